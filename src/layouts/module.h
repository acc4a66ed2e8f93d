#pragma once
// What each layout folder gives the registry (src/layouts/registry.cpp): declare
// these in the folder's module.h with KOVRA_MODULO_LEIAUTE, define them in its
// files, and export the host's routines with KOVRA_EXPORTA_REMESSA /
// KOVRA_EXPORTA_RETORNO in its module.cpp.

#include <QStringList>
#include <memory>
#include <span>
#include <vector>

#include "kovrabank/exports.h"
#include "kovrabank/layouts.h"

namespace kovra {
struct TF_Enviar_Pagamento_Banco;
struct TF_Processar_Retorno;
class TGeradorRemessa;
}  // namespace kovra

// The registry's functions of one layout, in namespace kovra::leiautes::<pasta>.
#define KOVRA_MODULO_LEIAUTE                                                             \
    std::unique_ptr<remessa::GeradorBanco> Gerador();                                      \
    std::unique_ptr<retorno::LeitorRetorno> Leitor();                                      \
    std::vector<DescricaoRegistro> Registros();                                            \
    std::vector<CampoLido> CamposLidos();                                                  \
    bool Reconhece(const QStringList& remessa);                                            \
    QStringList Responde(const QStringList& remessa, const CodigosDoItem& codigos);        \
    std::vector<CampoLido> CamposSimulados();                                              \
    std::span<const Ocorrencia> Ocorrencias();

namespace kovra::leiautes {

// The bodies of the exports: the host's objects checked, the run of the layout
// of `sufixo` in the registry, a silent abort swallowed.
void ExportaRemessa(const char* sufixo, TF_Enviar_Pagamento_Banco** form, TGeradorRemessa* gerador);
void ExportaRetorno(const char* sufixo, TF_Processar_Retorno** form);

}  // namespace kovra::leiautes

#define KOVRA_EXPORTA_REMESSA(sufixo)                                                                      \
    extern "C" KOVRA_EXPORT void ex_gera_pagamento_eletronico_##sufixo(kovra::TF_Enviar_Pagamento_Banco** form, \
                                                                      kovra::TGeradorRemessa* gerador)    \
    {                                                                                                      \
        kovra::leiautes::ExportaRemessa(#sufixo, form, gerador);                                           \
    }

#define KOVRA_EXPORTA_RETORNO(sufixo)                                                          \
    extern "C" KOVRA_EXPORT void ex_processar_retorno_##sufixo(kovra::TF_Processar_Retorno** form) \
    {                                                                                          \
        kovra::leiautes::ExportaRetorno(#sufixo, form);                                        \
    }
