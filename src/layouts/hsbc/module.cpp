// HSBC in the registry, and its exports.
#include "layouts/hsbc/module.h"

#include "layouts/hsbc/reader.h"
#include "layouts/hsbc/writer.h"

namespace kovra::leiautes::hsbc {

std::unique_ptr<remessa::GeradorBanco> Gerador()
{
    return std::make_unique<remessa::GeradorHSBC>();
}

std::unique_ptr<retorno::LeitorRetorno> Leitor()
{
    return std::make_unique<retorno::LeitorHSBC>();
}

std::vector<DescricaoRegistro> Registros()
{
    return remessa::hsbc::Descricao();
}

std::vector<CampoLido> CamposLidos()
{
    return retorno::LeitorHSBC::Campos();
}

}  // namespace kovra::leiautes::hsbc

KOVRA_EXPORTA_REMESSA(hsbc)
KOVRA_EXPORTA_RETORNO(hsbc)
