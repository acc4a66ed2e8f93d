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

using ExportaRemessa = void (*)(TF_Enviar_Pagamento_Banco** form, TGeradorRemessa* gerador);
using ExportaRetorno = void (*)(TF_Processar_Retorno** form);

}  // namespace kovra

extern "C" {

// Adopts the host's open connection: `handle` is a QSqlDatabase* of the host.
KOVRA_EXPORT void DBSync(void* ignored1, void* handle, void* ignored2);
// Frees everything the library created at load.
KOVRA_EXPORT void LibExit();

// The bank layouts' routines, one pair per layout of the registry
// (kovrabank/layouts.h: Leiaute::ExportRemessa and ExportRetorno):
//
//   void ex_gera_pagamento_eletronico_<sufixo>(TF_Enviar_Pagamento_Banco** form, TGeradorRemessa* gerador);
//   void ex_processar_retorno_<sufixo>(TF_Processar_Retorno** form);
//
// `form` is the address of the host's form pointer; `gerador` the host's
// generator object.

}  // extern "C"
