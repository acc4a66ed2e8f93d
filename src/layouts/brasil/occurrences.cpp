// The occurrence codes of Banco do Brasil's payment return, kept under bank 1. The
// bank answers with FEBRABAN's codes (kept under bank 0, which the host falls back
// to); these are the ones it words its own way or adds.
#include "layouts/brasil/module.h"

namespace kovra::leiautes::brasil {

namespace {

const Ocorrencia kOcorrencias[] = {
    {"00", "Crédito ou débito efetivado"},
    {"01", "Insuficiência de fundos - débito não efetuado"},
    {"02", "Crédito ou débito cancelado pelo pagador/credor"},
    {"03", "Débito autorizado pela agência - efetuado"},
    {"AG", "Agência/conta corrente/DV da empresa inválido"},
    {"AK", "Câmara de compensação do banco favorecido inválida (DOC extinto: use TED)"},
    {"AL", "Código do banco favorecido inválido"},
    {"AM", "Agência do favorecido inválida"},
    {"AN", "Conta corrente/DV do favorecido inválido"},
    {"BD", "Pagamento agendado"},
    {"CA", "Código de barras - código do banco inválido"},
    {"CC", "Código de barras - dígito verificador geral inválido"},
    {"CD", "Código de barras - valor do título inválido"},
    {"CE", "Código de barras - fator de vencimento inválido"},
    {"HA", "Lote não aceito"},
    {"HC", "Convênio com a empresa inexistente ou inválido para o contrato"},
    {"HF", "Conta corrente da empresa com saldo insuficiente"},
    {"TA", "Lote não aceito - totais do lote com diferença"},
    {"ZA", "Agência/conta do favorecido substituída"},
    {"ZB", "Nome do favorecido divergente do cadastro da Receita Federal"},
    {"ZC", "Confirmação de antecipação de valor"},
    {"ZD", "Antecipação parcial de valor"},
    {"ZE", "Título bloqueado na base"},
    {"ZF", "Sistema em contingência - título com valor maior que o de referência"},
    {"ZG", "Sistema em contingência - título vencido"},
    {"ZH", "Sistema em contingência - título indexado"},
    {"ZI", "Beneficiário divergente"},
    {"ZJ", "Limite de pagamentos parciais excedido"},
    {"ZK", "Boleto já liquidado"},
};

}  // namespace

std::span<const Ocorrencia> Ocorrencias()
{
    return kOcorrencias;
}

}  // namespace kovra::leiautes::brasil
