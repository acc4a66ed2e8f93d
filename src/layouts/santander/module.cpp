// Santander in the registry, and its exports.
#include "layouts/santander/module.h"

#include "layouts/santander/reader.h"
#include "layouts/santander/writer.h"

namespace kovra::leiautes::santander {

// Each call returns a new generator, owned by the caller through the unique_ptr.
std::unique_ptr<remessa::GeradorBanco> Gerador()
{
    return std::make_unique<remessa::GeradorSantander>();
}

std::unique_ptr<retorno::LeitorRetorno> Leitor()
{
    return std::make_unique<retorno::LeitorSantander>();
}

// The registry's tables are the writer's own description, the same tables the reader and simulator
// look their positions up in.
std::vector<DescricaoRegistro> Registros()
{
    return remessa::santander::Descricao();
}

std::vector<CampoLido> CamposLidos()
{
    return retorno::LeitorSantander::Campos();
}

}  // namespace kovra::leiautes::santander

KOVRA_EXPORTA_REMESSA(santander)
KOVRA_EXPORTA_RETORNO(santander)
