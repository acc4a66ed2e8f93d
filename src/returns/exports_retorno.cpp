// The return exports: the host's return form by reference, one reader each.
#include "entry/export_guard.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/host.h"
#include "returns/U_ProcessarRetornoBradesco.h"
#include "returns/U_ProcessarRetornoCNAB240.h"

namespace {

kovra::TF_Processar_Retorno& FormularioRetorno(kovra::TF_Processar_Retorno** form)
{
    if (!form || !*form)
        throw kovra::Error(QStringLiteral("Formulário de retorno não informado."));
    return **form;
}

}  // namespace

extern "C" {

void ex_processar_retorno_cnab240(kovra::TF_Processar_Retorno** form)
{
    kovra::RunExport([&] { kovra::retorno::ProcessarRetornoCNAB240(FormularioRetorno(form)); });
}

void ex_processar_retorno_bradesco(kovra::TF_Processar_Retorno** form)
{
    kovra::RunExport([&] { kovra::retorno::ProcessarRetornoBradesco(FormularioRetorno(form)); });
}

}  // extern "C"
