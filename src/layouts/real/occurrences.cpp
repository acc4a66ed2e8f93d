// The occurrence codes of Banco Real's payment return, kept under bank 356. The
// bank answers with FEBRABAN's codes (kept under bank 0, which the host falls
// back to); these are the ones its return words its own way or the ones a
// payment file of this layout meets most.
#include "layouts/real/module.h"

namespace kovra::leiautes::real {

namespace {

const Ocorrencia kOcorrencias[] = {
    {"00", "Pagamento efetuado"},
    {"01", "Saldo insuficiente - pagamento não efetuado"},
    {"02", "Pagamento cancelado pela empresa"},
    {"AA", "Controle inválido"},
    {"AB", "Tipo de operação inválido"},
    {"AC", "Tipo de serviço inválido"},
    {"AD", "Forma de lançamento inválida"},
    {"AE", "Tipo ou número de inscrição inválido"},
    {"AF", "Código do convênio (conta PG) inválido"},
    {"AG", "Agência/conta corrente/DV da empresa inválido"},
    {"AH", "Número sequencial do registro no lote inválido"},
    {"AJ", "Tipo de movimento inválido"},
    {"AK", "Câmara de compensação do banco favorecido inválida (DOC extinto: use TED)"},
    {"AL", "Código do banco favorecido inválido"},
    {"AM", "Agência do favorecido inválida"},
    {"AN", "Conta corrente/DV do favorecido inválido"},
    {"AP", "Data do pagamento inválida ou vencida"},
    {"AR", "Valor do pagamento inválido"},
    {"BD", "Pagamento agendado"},
    {"CA", "Código de barras - código do banco inválido"},
    {"CB", "Código de barras - código da moeda inválido"},
    {"CC", "Código de barras - dígito verificador geral inválido"},
    {"CD", "Código de barras - valor do título inválido"},
    {"CE", "Código de barras - fator de vencimento inválido"},
    {"HA", "Lote não aceito"},
    {"HF", "Conta corrente da empresa com saldo insuficiente"},
    {"NA", "Tributo - código da receita inválido"},
    {"NB", "Tributo - tipo ou identificação do contribuinte inválido"},
    {"NC", "Tributo - período de apuração ou competência inválido"},
    {"ND", "Tributo - valor inválido"},
    {"TA", "Lote não aceito - totais do lote com diferença"},
    {"ZK", "Boleto já liquidado"},
};

}  // namespace

std::span<const Ocorrencia> Ocorrencias()
{
    return kOcorrencias;
}

}  // namespace kovra::leiautes::real
