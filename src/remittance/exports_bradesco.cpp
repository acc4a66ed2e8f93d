// Bradesco PagFor exports: the remittance (the host's send-payments form by
// reference and its generator object) and the return (the host's return form by
// reference).
#include "entry/export_guard.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/host.h"
#include "remittance/U_GeraPagamentoEletronicoBradesco.h"
#include "returns/U_ProcessarRetornoBradesco.h"

extern "C" {

void ex_gera_pagamento_eletronico_bradesco(kovra::TF_Enviar_Pagamento_Banco** form, kovra::TGeradorRemessa* gerador)
{
    kovra::RunExport([&] {
        if (!form || !*form)
            throw kovra::Error(QStringLiteral("Formulário de envio de pagamentos não informado."));
        if (!gerador)
            throw kovra::Error(QStringLiteral("Gerador de remessa não informado."));
        kovra::remessa::GeraPagamentoEletronicoBradesco(**form, *gerador);
    });
}

void ex_processar_retorno_bradesco(kovra::TF_Processar_Retorno** form)
{
    kovra::RunExport([&] {
        if (!form || !*form)
            throw kovra::Error(QStringLiteral("Formulário de retorno não informado."));
        kovra::retorno::ProcessarRetornoBradesco(**form);
    });
}

}  // extern "C"
