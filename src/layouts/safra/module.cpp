// Safra in the registry, and its exports.
#include "layouts/safra/module.h"

#include "layouts/safra/reader.h"
#include "layouts/safra/writer.h"

namespace kovra::leiautes::safra {

std::unique_ptr<remessa::GeradorBanco> Gerador()
{
    // Each call returns a new generator, owned by the caller.
    return std::make_unique<remessa::GeradorSafra>();
}

std::unique_ptr<retorno::LeitorRetorno> Leitor()
{
    return std::make_unique<retorno::LeitorSafra>();
}

std::vector<DescricaoRegistro> Registros()
{
    // The reader resolves its field positions from this same description.
    return remessa::safra::Descricao();
}

std::vector<CampoLido> CamposLidos()
{
    return retorno::LeitorSafra::Campos();
}

}  // namespace kovra::leiautes::safra

KOVRA_EXPORTA_REMESSA(safra)
KOVRA_EXPORTA_RETORNO(safra)
