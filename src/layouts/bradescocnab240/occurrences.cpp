// Bradesco's CNAB 240 return answers with FEBRABAN's codes, kept under bank 0
// with the generic layout's. Its PIX payments add FEBRABAN's PIX codes, which
// the generic table does not carry: they are seeded here, under bank 0 too.
#include "layouts/bradescocnab240/module.h"

namespace kovra::leiautes::bradescocnab240 {

namespace {

const Ocorrencia kOcorrencias[] = {
    {"PA", "PIX não efetivado"},
    {"PB", "Transação interrompida devido a erro no PSP do recebedor"},
    {"PC", "Número da conta transacional encerrada no PSP do recebedor"},
    {"PD", "Tipo incorreto para a conta transacional especificada"},
    {"PE", "Tipo de transação não é suportado ou autorizado na conta transacional especificada"},
    {"PF", "CPF/CNPJ do usuário recebedor não é consistente com o titular da conta transacional especificada"},
    {"PG", "CPF/CNPJ do usuário recebedor incorreto"},
    {"PH", "Ordem rejeitada pelo PSP do recebedor"},
    {"PI", "ISPB do PSP do pagador inválido ou inexistente"},
    {"PJ", "Chave não cadastrada no DICT"},
    {"PK", "QR Code inválido ou vencido"},
    {"PL", "Forma de iniciação inválida"},
    {"PM", "Chave de pagamento inválida"},
    {"PN", "Chave de pagamento não informada"},
};

}  // namespace

std::span<const Ocorrencia> Ocorrencias()
{
    return kOcorrencias;
}

}  // namespace kovra::leiautes::bradescocnab240
