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
class TRDprint;
struct TF_Duplicata;
namespace db {
class Query;
}

using ExportaRemessa = void (*)(TF_Enviar_Pagamento_Banco** form, TGeradorRemessa* gerador);
using ExportaRetorno = void (*)(TF_Processar_Retorno** form);
using ExportaBoletos = void (*)(db::Query** dados, TRDprint** impressora);
using ExportaDuplicatas = void (*)(TF_Duplicata** tela);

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

// Boletos of outgoing invoices on pre-printed forms: `dados` is the address of the
// host's dataset (one row per boleto, in print order), `impressora` of the host's
// matrix-printer component (kovrabank/rdprint.h). Each boleto gets the next
// number from the dataset's `numero_primeiro_boleto` and its title is marked
// issued, committed one by one.
KOVRA_EXPORT void ex_imprime_boletos_nota_saida_banco_do_brasil(kovra::db::Query** dados,
                                                                kovra::TRDprint** impressora);
KOVRA_EXPORT void ex_imprime_boletos_nota_saida_bradesco(kovra::db::Query** dados,
                                                         kovra::TRDprint** impressora);
KOVRA_EXPORT void ex_imprime_boletos_nota_saida_pradelvia(kovra::db::Query** dados,
                                                          kovra::TRDprint** impressora);
KOVRA_EXPORT void ex_imprime_boletos_nota_saida_real(kovra::db::Query** dados,
                                                     kovra::TRDprint** impressora);
KOVRA_EXPORT void ex_impressao_boleto_ostrivo(kovra::db::Query** dados, kovra::TRDprint** impressora);

// Duplicatas on the forms of two customer firms, from the host's duplicata
// screen (`tela`: the address of its pointer). Each printed title goes from
// situacao_duplicata 'G' to 'I' in the host's transaction.
// Grelmorant: a text file with printer codes in the working folder
// (kovrabank/impressora.h), sent to the default raw queue.
KOVRA_EXPORT void ex_impressao_duplicata_grelmorant(kovra::TF_Duplicata** tela);
// Dorvalena: one report per duplicata on the screen's matrix component, each
// with its print dialog; only confirmed duplicatas are marked.
KOVRA_EXPORT void ex_impressao_duplicata_dorvalena(kovra::TF_Duplicata** tela);

// The treasury's cheque printing screen "Impressão dos Cheques" (the first
// argument is ignored): shown modally or not as `modal` says, freed once closed.
KOVRA_EXPORT void ex_impressao_cheque_tarquel(void* ignorado, bool modal);

// "Transferência": transfers between the company's own accounts (also between
// companies of the group), with their detail; the first argument is ignored.
KOVRA_EXPORT void ex_transferencia(void* ignorado, bool modal);

}  // extern "C"
