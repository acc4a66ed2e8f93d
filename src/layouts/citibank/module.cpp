// Citibank in the registry, and its export.
#include "layouts/citibank/module.h"

#include "layouts/citibank/writer.h"

namespace kovra::leiautes::citibank {

std::unique_ptr<remessa::GeradorBanco> Gerador()
{
    return std::make_unique<remessa::GeradorCitibank>();
}

std::vector<DescricaoRegistro> Registros()
{
    return remessa::citibank::Descricao();
}

}  // namespace kovra::leiautes::citibank

KOVRA_EXPORTA_REMESSA(citibank)
