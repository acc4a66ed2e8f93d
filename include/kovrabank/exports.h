#pragma once
// The routines a host calls by name (dlsym). Arguments marked ignored are accepted
// and not read. None returns a value.

#include <QtGlobal>

#if defined(_WIN32)
#define KOVRA_EXPORT __declspec(dllexport)
#else
#define KOVRA_EXPORT __attribute__((visibility("default")))
#endif

namespace kovra {
struct TF_Processar_Retorno;
struct TF_Enviar_Pagamento_Banco;
class TGeradorRemessa;
}  // namespace kovra

extern "C" {

// Adopts the host's open connection: `handle` is a QSqlDatabase* of the host.
KOVRA_EXPORT void DBSync(void* ignored1, void* handle, void* ignored2);
// Frees everything the library created at load.
KOVRA_EXPORT void LibExit();

// Return run of the generic FEBRABAN CNAB 240 payment file: fills the host
// form's result grid (`form` = address of the host's form pointer).
KOVRA_EXPORT void ex_processar_retorno_cnab240(kovra::TF_Processar_Retorno** form);

// Remittance run of the generic FEBRABAN CNAB 240 payment file (`form` = address
// of the host's form pointer; `gerador` = the host's generator object).
KOVRA_EXPORT void ex_gera_pagamento_eletronico_cnab240(kovra::TF_Enviar_Pagamento_Banco** form,
                                                       kovra::TGeradorRemessa* gerador);

// Remittance run of Bradesco's PagFor payment file (500 positions).
KOVRA_EXPORT void ex_gera_pagamento_eletronico_bradesco(kovra::TF_Enviar_Pagamento_Banco** form,
                                                        kovra::TGeradorRemessa* gerador);
// Return run of Bradesco's PagFor file: scheduling or payment confirmation.
KOVRA_EXPORT void ex_processar_retorno_bradesco(kovra::TF_Processar_Retorno** form);

}  // extern "C"
