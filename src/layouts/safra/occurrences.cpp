// The occurrence codes of Safra's payment return, kept under bank 422.
#include "layouts/safra/module.h"

namespace kovra::leiautes::safra {

namespace {

// Positions 109-110 of a detail record: "00" the payment made; the codes of the
// list below carry a second code (166-168) and further codes (from 169) that say
// why, and the payment stands only when one of them is "00".
const Ocorrencia kOcorrencias[] = {
    {"00", "Pagamento efetuado"},
    {"11", "Pagamento com pendência: ver os códigos complementares"},
    {"12", "Dados do favorecido com pendência: ver os códigos complementares"},
    {"13", "Dados bancários do favorecido com pendência: ver os códigos complementares"},
    {"14", "Valor ou data do pagamento com pendência: ver os códigos complementares"},
    {"15", "Código de barras com pendência: ver os códigos complementares"},
    {"16", "Modalidade de pagamento com pendência: ver os códigos complementares"},
    {"19", "Pagamento não efetuado: ver os códigos complementares"},
    {"20", "Pagamento devolvido: ver os códigos complementares"},
    {"21", "Pagamento cancelado: ver os códigos complementares"},
};

}  // namespace

std::span<const Ocorrencia> Ocorrencias()
{
    return kOcorrencias;
}

}  // namespace kovra::leiautes::safra
