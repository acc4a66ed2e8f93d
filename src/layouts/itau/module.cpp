// Itaú SISPAG in the registry, and its exports.
#include "layouts/itau/module.h"

#include "layouts/itau/reader.h"
#include "layouts/itau/writer.h"

namespace kovra::leiautes::itau {

// Each call hands the registry a new Itaú SISPAG writer that the caller owns.
std::unique_ptr<remessa::GeradorBanco> Gerador()
{
    return std::make_unique<remessa::GeradorItau>();
}

std::unique_ptr<retorno::LeitorRetorno> Leitor()
{
    return std::make_unique<retorno::LeitorItau>();
}

// The record tables that Descricao builds once. The reader and ComplementoJ52 look positions up by
// these record names.
std::vector<DescricaoRegistro> Registros()
{
    return remessa::itau::Descricao();
}

std::vector<CampoLido> CamposLidos()
{
    return retorno::LeitorItau::Campos();
}

}  // namespace kovra::leiautes::itau

KOVRA_EXPORTA_REMESSA(itau)
KOVRA_EXPORTA_RETORNO(itau)
