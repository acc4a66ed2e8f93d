#pragma once
// The host's return form as the ERP builds it: the file chosen, the result grid
// opened on its one-row template, the item look-up, and what the form shows for
// each grid row (its occurrence codes with their descriptions).

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "kovrabank/host.h"

namespace kovra::hostdb {

// The grid's columns, in the order the host's template selects them.
QStringList ColunasRetorno();

// Prepares the form for a return export: Edit2 = `arquivo`; Q_Retorno opened (with
// cached updates) on the template "FROM DUAL" of one row with every column typed;
// Q_LocalizaPagamento set to its statement; Label8 empty, ModoAgendamento 0,
// b_processa disabled. The datasets bind to the shared "Data_Base", so DBSync
// must have been called on the host's connection first.
void PreparaFormRetorno(TF_Processar_Retorno& form, const QString& arquivo);

// The description of each occurrence code (empty codes skipped), in order, as the
// host form lists them for a row's CODIGO_BANCO: the bank's own row, else the
// FEBRABAN row of bank 0, else "Ocorrência não cadastrada".
QStringList DescricoesOcorrencias(const QSqlDatabase& db, const QVariant& codigoBanco, const QStringList& codigos);

// One object per grid row: every column (dates "AAAA-MM-DD", numbers as numbers,
// empty as null) plus "OCORRENCIAS": [{"codigo", "descricao"}, ...]. The codes
// are described for `codigoBanco` when given (the host knows which layout it
// read), else for each row's CODIGO_BANCO. The grid's current row is kept.
QList<QJsonObject> LinhasRetorno(TF_Processar_Retorno& form, const QSqlDatabase& db,
                                 const QVariant& codigoBanco = QVariant());
// The same rows one at a time, for a return of many items.
void PercorreLinhasRetorno(TF_Processar_Retorno& form, const QSqlDatabase& db, const QVariant& codigoBanco,
                           const std::function<void(const QJsonObject&)>& linha);

// The bank whose occurrence descriptions fit the rows of a return export (its
// suffix, as `retorno --banco` takes it), for LinhasRetorno, from the registry of
// layouts: 237 for Bradesco's PagFor, whose reader leaves CODIGO_BANCO empty; 0
// (FEBRABAN) for the CNAB 240 exports, whose rows carry the bank of the record
// (237 included) but whose codes are FEBRABAN's; null (each row's own bank) for
// the others.
QVariant BancoDasOcorrencias(const QString& exportacao);

// The one-line text of a row object of LinhasRetorno, for the console.
QString TextoLinhaRetorno(const QJsonObject& linha);
// The same row as named values in the grid's column order, then "OCORRENCIAS"
// ("00 Crédito ou Débito Efetivado; ..."): for ConsoleInteraction::PrintFields.
QList<QPair<QString, QVariant>> CamposLinhaRetorno(const QJsonObject& linha);

}  // namespace kovra::hostdb
