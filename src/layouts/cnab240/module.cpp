// The generic CNAB 240 layout in the registry, and its exports.
#include "layouts/cnab240/module.h"

#include "layouts/cnab240/reader.h"
#include "layouts/cnab240/writer.h"
#include "layouts/layout.h"

namespace kovra::leiautes::cnab240 {

std::unique_ptr<remessa::GeradorBanco> Gerador()
{
    return std::make_unique<remessa::GeradorCNAB240>();
}

std::unique_ptr<retorno::LeitorRetorno> Leitor()
{
    return std::make_unique<retorno::LeitorCNAB240>();
}

std::vector<DescricaoRegistro> Registros()
{
    return layout::Descreve(remessa::cnab240::Tabelas(remessa::cnab240::FontesVazias()));
}

std::vector<CampoLido> CamposLidos()
{
    return retorno::LeitorCNAB240::Campos();
}

}  // namespace kovra::leiautes::cnab240

KOVRA_EXPORTA_REMESSA(cnab240)
KOVRA_EXPORTA_RETORNO(cnab240)
