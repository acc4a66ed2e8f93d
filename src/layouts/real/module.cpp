// Banco Real in the registry, and its exports.
#include "layouts/real/module.h"

#include "layouts/real/reader.h"
#include "layouts/real/writer.h"

namespace kovra::leiautes::real {

// Each call builds a new generator and hands ownership to the caller.
std::unique_ptr<remessa::GeradorBanco> Gerador()
{
    return std::make_unique<remessa::GeradorReal>();
}

// Each call builds a new return reader, owned by the caller.
std::unique_ptr<retorno::LeitorRetorno> Leitor()
{
    return std::make_unique<retorno::LeitorReal>();
}

// The writer's record tables, built once and copied out.
std::vector<DescricaoRegistro> Registros()
{
    return remessa::real::Descricao();
}

std::vector<CampoLido> CamposLidos()
{
    return retorno::LeitorReal::Campos();
}

}  // namespace kovra::leiautes::real

// Exports this module's remittance and return entry points.
KOVRA_EXPORTA_REMESSA(real)
KOVRA_EXPORTA_RETORNO(real)
