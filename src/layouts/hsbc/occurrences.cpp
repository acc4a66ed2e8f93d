// The occurrence codes of HSBC's payment return, kept under bank 399: the
// FEBRABAN codes the bank answers with, worded for the payments this layout
// sends (credits, boletos, INSS), and its "BD" for a scheduled payment.
#include "layouts/hsbc/module.h"

namespace kovra::leiautes::hsbc {

namespace {

const Ocorrencia kOcorrencias[] = {
    {"00", "Crédito ou débito efetivado"},
    {"01", "Insuficiência de fundos - débito não efetuado"},
    {"02", "Crédito ou débito cancelado pelo pagador"},
    {"03", "Débito autorizado pela agência - efetuado"},
    {"AA", "Controle inválido"},
    {"AB", "Tipo de operação inválido"},
    {"AC", "Tipo de serviço inválido"},
    {"AD", "Forma de lançamento inválida"},
    {"AE", "Tipo ou número de inscrição inválido"},
    {"AF", "Código de identificação da empresa inválido"},
    {"AG", "Agência, conta ou dígito da empresa inválido"},
    {"AH", "Número sequencial do registro no lote inválido"},
    {"AI", "Código de segmento de detalhe inválido"},
    {"AJ", "Tipo de movimento inválido"},
    {"AK", "Câmara de compensação do banco do favorecido inválida (DOC extinto: use TED)"},
    {"AL", "Código do banco do favorecido inválido"},
    {"AM", "Agência do favorecido inválida"},
    {"AN", "Conta ou dígito da conta do favorecido inválido"},
    {"AO", "Nome do favorecido não informado"},
    {"AP", "Data de lançamento inválida"},
    {"AQ", "Tipo ou quantidade da moeda inválido"},
    {"AR", "Valor do lançamento inválido"},
    {"AT", "Tipo ou número de inscrição do favorecido inválido"},
    {"BD", "Pagamento agendado"},
    {"CA", "Código de barras - código do banco inválido"},
    {"CB", "Código de barras - código da moeda inválido"},
    {"CC", "Código de barras - dígito verificador geral inválido"},
    {"CD", "Código de barras - valor do título inválido"},
    {"CE", "Código de barras - fator de vencimento inválido"},
    {"CF", "Código de barras - campo livre inválido"},
    {"HA", "Lote não aceito"},
    {"HB", "Inscrição da empresa inválida para o contrato"},
    {"HC", "Convênio com a empresa inexistente ou inválido para o contrato"},
    {"HF", "Conta corrente da empresa com saldo insuficiente"},
    {"NA", "INSS - código de pagamento inválido"},
    {"NB", "INSS - competência inválida"},
    {"NC", "INSS - valor inválido"},
    {"TA", "Lote não aceito - totais do lote com diferença"},
    {"ZK", "Boleto já liquidado"},
};

}  // namespace

std::span<const Ocorrencia> Ocorrencias()
{
    return kOcorrencias;
}

}  // namespace kovra::leiautes::hsbc
