// The occurrence codes of Bradesco's PagFor return, kept under bank 237.
#include "layouts/pagfor/module.h"

namespace kovra::leiautes::pagfor {

namespace {

// Bradesco PagFor (500 positions), return positions 279-288: the confirmations,
// which mean otherwise than in FEBRABAN (there HA and HF reject), and the usual
// rejections of the favoured party's data. Bradesco's CNAB 240 returns also say
// bank 237 but answer with FEBRABAN codes: the host lists theirs under bank 0
// (BancoDasOcorrencias in retorno_host.h).
const Ocorrencia kOcorrencias[] = {
    {"BW", "Pagamento efetuado"},
    {"BD", "Pagamento agendado"},
    {"HA", "Agendamento confirmado"},
    {"HF", "Pagamento confirmado"},
    {"AG", "Agência/conta corrente do favorecido inválida"},
    {"AL", "Código do banco do favorecido inválido"},
    {"AM", "Agência do favorecido inválida"},
    {"AN", "Conta corrente do favorecido inválida"},
    {"AO", "Nome do favorecido não informado"},
    {"AP", "Data de pagamento inválida"},
    {"AR", "Valor do pagamento inválido"},
    {"AT", "CPF/CNPJ do favorecido inválido"},
    {"CF", "Valor do documento inválido"},
};

}  // namespace

std::span<const Ocorrencia> Ocorrencias()
{
    return kOcorrencias;
}

}  // namespace kovra::leiautes::pagfor
