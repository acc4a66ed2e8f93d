// Bradesco PagFor in the registry, and its exports.
#include "layouts/pagfor/module.h"

#include "layouts/pagfor/reader.h"
#include "layouts/pagfor/writer.h"

namespace kovra::leiautes::pagfor {

std::unique_ptr<remessa::GeradorBanco> Gerador()
{
    return std::make_unique<remessa::GeradorBradesco>();
}

std::unique_ptr<retorno::LeitorRetorno> Leitor()
{
    return std::make_unique<retorno::LeitorBradesco>();
}

std::vector<DescricaoRegistro> Registros()
{
    return remessa::pagfor::Descricao();
}

std::vector<CampoLido> CamposLidos()
{
    return retorno::LeitorBradesco::Campos();
}

}  // namespace kovra::leiautes::pagfor

KOVRA_EXPORTA_REMESSA(bradesco)
KOVRA_EXPORTA_RETORNO(bradesco)
