// The occurrence codes of Unibanco's return, kept under bank 409.
#include "layouts/unibanco/module.h"

namespace kovra::leiautes::unibanco {

namespace {

// The status of a record (positions 376-377) and the reasons of a refusal
// (the item's five occurrence codes).
const Ocorrencia kOcorrencias[] = {
    {"17", "Título liquidado"},
    {"22", "Título pago"},
    {"52", "Pagamento efetuado"},
    {"01", "Agência/conta corrente do favorecido inválida"},
    {"02", "Código do banco do favorecido inválido"},
    {"03", "Valor do pagamento inválido"},
    {"04", "Data de pagamento inválida"},
    {"05", "Título não localizado"},
    {"06", "Saldo insuficiente"},
    {"07", "Código de barras inválido"},
    {"08", "CPF/CNPJ do favorecido inválido"},
    {"09", "Código de receita do tributo inválido"},
    {"10", "Número de controle não confere"},
};

}  // namespace

std::span<const Ocorrencia> Ocorrencias()
{
    return kOcorrencias;
}

}  // namespace kovra::leiautes::unibanco
