// Bradesco CNAB 240 in the registry, and its exports.
#include "layouts/bradescocnab240/module.h"

#include "layouts/bradescocnab240/reader.h"
#include "layouts/bradescocnab240/writer.h"

namespace kovra::leiautes::bradescocnab240 {

// Each call builds a new Bradesco CNAB 240 writer, and the caller owns it through the unique_ptr.
std::unique_ptr<remessa::GeradorBanco> Gerador()
{
    return std::make_unique<remessa::GeradorBradescoCNAB240>();
}

// Each call likewise builds a new return reader, owned by the caller.
std::unique_ptr<retorno::LeitorRetorno> Leitor()
{
    return std::make_unique<retorno::LeitorBradescoCNAB240>();
}

std::vector<DescricaoRegistro> Registros()
{
    return remessa::bradescocnab240::Descricao();
}

// The fields read from a return file, as the reader class itself lists them.
std::vector<CampoLido> CamposLidos()
{
    return retorno::LeitorBradescoCNAB240::Campos();
}

}  // namespace kovra::leiautes::bradescocnab240

KOVRA_EXPORTA_REMESSA(bradescocnab240)
KOVRA_EXPORTA_RETORNO(bradescocnab240)
