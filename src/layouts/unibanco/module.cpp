// Unibanco in the registry, and its exports.
#include "layouts/unibanco/module.h"

#include "layouts/unibanco/reader.h"
#include "layouts/unibanco/writer.h"

namespace kovra::leiautes::unibanco {

// Each call returns a new writer that the caller owns.
std::unique_ptr<remessa::GeradorBanco> Gerador()
{
    return std::make_unique<remessa::GeradorUnibanco>();
}

std::unique_ptr<retorno::LeitorRetorno> Leitor()
{
    return std::make_unique<retorno::LeitorUnibanco>();
}

// The remittance's record tables; LeitorUnibanco::Campos and the simulator look their positions up
// here by record and field name.
std::vector<DescricaoRegistro> Registros()
{
    return remessa::unibanco::Descricao();
}

std::vector<CampoLido> CamposLidos()
{
    return retorno::LeitorUnibanco::Campos();
}

}  // namespace kovra::leiautes::unibanco

KOVRA_EXPORTA_REMESSA(unibanco)
KOVRA_EXPORTA_RETORNO(unibanco)
