// Banco do Brasil in the registry, and its exports.
#include "layouts/brasil/module.h"

#include "layouts/brasil/reader.h"
#include "layouts/brasil/writer.h"

namespace kovra::leiautes::brasil {

// Each call hands the caller a new Banco do Brasil remittance generator, which the caller then
// owns.
std::unique_ptr<remessa::GeradorBanco> Gerador()
{
    return std::make_unique<remessa::GeradorBrasil>();
}

// Each call likewise gives a new return reader, owned by the caller.
std::unique_ptr<retorno::LeitorRetorno> Leitor()
{
    return std::make_unique<retorno::LeitorBrasil>();
}

// These descriptions come from the writer's own tables, the same ones the return reader looks its
// positions up in.
std::vector<DescricaoRegistro> Registros()
{
    return remessa::brasil::Descricao();
}

std::vector<CampoLido> CamposLidos()
{
    return retorno::LeitorBrasil::Campos();
}

}  // namespace kovra::leiautes::brasil

KOVRA_EXPORTA_REMESSA(brasil)
KOVRA_EXPORTA_RETORNO(brasil)
