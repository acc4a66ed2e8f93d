// The occurrence codes of the generic CNAB 240 return, kept under bank 0: every
// bank without a table of its own answers with them.
#include "layouts/cnab240/module.h"

namespace kovra::leiautes::cnab240 {

namespace {

// FEBRABAN CNAB 240, payments: occurrence codes of the return (positions 231-240).
const Ocorrencia kOcorrencias[] = {
    {"00", "Crédito ou Débito Efetivado"},
    {"01", "Insuficiência de Fundos - Débito Não Efetuado"},
    {"02", "Crédito ou Débito Cancelado pelo Pagador/Credor"},
    {"03", "Débito Autorizado pela Agência - Efetuado"},
    {"AA", "Controle Inválido"},
    {"AB", "Tipo de Operação Inválido"},
    {"AC", "Tipo de Serviço Inválido"},
    {"AD", "Forma de Lançamento Inválida"},
    {"AE", "Tipo/Número de Inscrição Inválido"},
    {"AF", "Código de Convênio Inválido"},
    {"AG", "Agência/Conta Corrente/DV Inválido"},
    {"AH", "Nº Seqüencial do Registro no Lote Inválido"},
    {"AI", "Código de Segmento de Detalhe Inválido"},
    {"AJ", "Tipo de Movimento Inválido"},
    {"AK", "Código da Câmara de Compensação do Banco Favorecido/Depositário Inválido"},
    {"AL", "Código do Banco Favorecido ou Depositário Inválido"},
    {"AM", "Agência Mantenedora da Conta Corrente do Favorecido Inválida"},
    {"AN", "Conta Corrente/DV do Favorecido Inválido"},
    {"AO", "Nome do Favorecido Não Informado"},
    {"AP", "Data Lançamento Inválido"},
    {"AQ", "Tipo/Quantidade da Moeda Inválido"},
    {"AR", "Valor do Lançamento Inválido"},
    {"AS", "Aviso ao Favorecido - Identificação Inválida"},
    {"AT", "Tipo/Número de Inscrição do Favorecido Inválido"},
    {"AU", "Logradouro do Favorecido Não Informado"},
    {"AV", "Nº do Local do Favorecido Não Informado"},
    {"AW", "Cidade do Favorecido Não Informada"},
    {"AX", "CEP/Complemento do Favorecido Inválido"},
    {"AY", "Sigla do Estado do Favorecido Inválida"},
    {"AZ", "Código/Nome do Banco Depositário Inválido"},
    {"BA", "Código/Nome da Agência Depositária Não Informado"},
    {"BB", "Seu Número Inválido"},
    {"BC", "Nosso Número Inválido"},
    {"BD", "Inclusão Efetuada com Sucesso"},
    {"BE", "Alteração Efetuada com Sucesso"},
    {"BF", "Exclusão Efetuada com Sucesso"},
    {"BG", "Agência/Conta Impedida Legalmente"},
    {"CA", "Código de Barras - Código do Banco Inválido"},
    {"CB", "Código de Barras - Código da Moeda Inválido"},
    {"CC", "Código de Barras - Dígito Verificador Geral Inválido"},
    {"CD", "Código de Barras - Valor do Título Inválido"},
    {"CE", "Código de Barras - Campo Livre Inválido"},
    {"CF", "Valor do Documento Inválido"},
    {"CG", "Valor do Abatimento Inválido"},
    {"CH", "Valor do Desconto Inválido"},
    {"CI", "Valor de Mora Inválido"},
    {"CJ", "Valor da Multa Inválido"},
    {"CK", "Valor do IR Inválido"},
    {"CL", "Valor do ISS Inválido"},
    {"CM", "Valor do IOF Inválido"},
    {"CN", "Valor de Outras Deduções Inválido"},
    {"CO", "Valor de Outros Acréscimos Inválido"},
    {"CP", "Valor do INSS Inválido"},
    {"HA", "Lote Não Aceito"},
    {"HB", "Inscrição da Empresa Inválida para o Contrato"},
    {"HC", "Convênio com a Empresa Inexistente/Inválido para o Contrato"},
    {"HD", "Agência/Conta Corrente da Empresa Inexistente/Inválido para o Contrato"},
    {"HE", "Tipo de Serviço Inválido para o Contrato"},
    {"HF", "Conta Corrente da Empresa com Saldo Insuficiente"},
    {"HG", "Lote de Serviço Fora de Seqüência"},
    {"HH", "Lote de Serviço Inválido"},
    {"HI", "Arquivo Não Aceito"},
    {"HJ", "Tipo de Registro Inválido"},
    {"HK", "Código Remessa/Retorno Inválido"},
    {"HL", "Versão de Leiaute Inválida"},
    {"TA", "Lote Não Aceito - Totais do Lote com Diferença"},
    {"YA", "Título Não Encontrado"},
    {"YB", "Identificador Registro Opcional Inválido"},
    {"YC", "Código Padrão Inválido"},
    {"YD", "Código de Ocorrência Inválido"},
    {"YE", "Complemento de Ocorrência Inválido"},
    {"YF", "Alegação já Informada"},
    {"ZA", "Agência/Conta do Favorecido Substituída"},
    {"ZB", "Divergência entre o Primeiro e Último Nome do Beneficiário e o Nome na Receita Federal"},
    {"ZC", "Confirmação de Antecipação de Valor"},
    {"ZD", "Antecipação Parcial de Valor"},
    {"ZE", "Título Bloqueado na Base"},
    {"ZF", "Sistema em Contingência - Título de Valor Maior que a Referência"},
    {"ZG", "Sistema em Contingência - Título Vencido"},
    {"ZH", "Sistema em Contingência - Título Indexado"},
    {"ZI", "Beneficiário Divergente"},
    {"ZJ", "Limite de Pagamentos Parciais Excedido"},
    {"ZK", "Boleto já Liquidado"},
};

}  // namespace

std::span<const Ocorrencia> Ocorrencias()
{
    return kOcorrencias;
}

}  // namespace kovra::leiautes::cnab240
