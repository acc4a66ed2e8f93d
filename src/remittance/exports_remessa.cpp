// The remittance exports: the host's send-payments form by reference and its
// generator object, one bank generator each.
#include "entry/export_guard.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/host.h"
#include "remittance/U_GeraPagamentoEletronicoBradesco.h"
#include "remittance/U_GeraPagamentoEletronicoCNAB240.h"
#include "remittance/remessa.h"

namespace {

// Runs the remittance of one bank on the host's objects (missing ones are an
// error the host sees, never a crash).
template <class Gerador>
void GeraRemessa(kovra::TF_Enviar_Pagamento_Banco** form, kovra::TGeradorRemessa* gerador)
{
    kovra::RunExport([&] {
        if (!form || !*form)
            throw kovra::Error(QStringLiteral("Formulário de envio de pagamentos não informado."));
        if (!gerador)
            throw kovra::Error(QStringLiteral("Gerador de remessa não informado."));
        Gerador banco;
        kovra::remessa::ExecutaRemessa(**form, *gerador, banco);
    });
}

}  // namespace

extern "C" {

void ex_gera_pagamento_eletronico_cnab240(kovra::TF_Enviar_Pagamento_Banco** form, kovra::TGeradorRemessa* gerador)
{
    GeraRemessa<kovra::remessa::GeradorCNAB240>(form, gerador);
}

void ex_gera_pagamento_eletronico_bradesco(kovra::TF_Enviar_Pagamento_Banco** form, kovra::TGeradorRemessa* gerador)
{
    GeraRemessa<kovra::remessa::GeradorBradesco>(form, gerador);
}

}  // extern "C"
