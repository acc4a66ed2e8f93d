#pragma once
// The host side of boleto printing, as the ERP's boleto screen does it: the
// dataset of the titles to print (one row per boleto, in print order, with the
// fields the layouts read), the matrix-printer component set up for the
// destination chosen, and the layout's export called on both.

#include <QJsonArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

#include "kovrabank/db.h"
#include "kovrabank/exports.h"

namespace kovra::hostdb {

// A boleto form the host can print on, and the export that composes it.
struct LeiauteBoleto {
    QString nome;       // --layout: brasil, bradesco, pradelvia, real, ostrivo
    QString descricao;  // the form's name in the print job's title
    QString exporta;    // the export's name
    // The form leaves the page geometry to the host (the export sets none).
    bool geometriaDoHost = false;
};
const std::vector<LeiauteBoleto>& LeiautesBoleto();
const LeiauteBoleto* LeiauteBoletoPorNome(const QString& nome);  // nullptr when unknown
QString NomesLeiautesBoleto();  // "brasil, bradesco, ..."

// The dataset's fields, as the layouts name them, in order.
const QStringList& CamposBoletos();

// The dataset's SQL (Oracle; translated by the library's dialect) over the
// receivable titles, their customers, the company and its collection
// parameters, with :NUMERO_PRIMEIRO_BOLETO on every row. With `titulos` > 0 it
// selects the titles :TITULO1 .. :TITULOn in that order; with 0, every title of
// the current company in SITUACAO 'G', by due date, then number.
QString SqlBoletos(int titulos = 0);

// The number of the next boleto: one more than the highest NUMERO_TITULO_BANCO
// of the current company's titles, or 1.
qint64 ProximoNumeroBoleto();  // on "Data_Base"

// Opens `dados` (bound to "Data_Base", so after DBSync) on the titles given, in
// that order, or on the pending ones when `titulos` is empty.
void AbreBoletos(db::Query& dados, const QList<qint64>& titulos, qint64 primeiro);

// The keys among `titulos` that have no receivable title in the database.
QList<qint64> TitulosInexistentes(const QSqlDatabase& db, const QList<qint64>& titulos);

// --- a dataset from a file (--dados) ----------------------------------------------

// Reads a JSON file holding an array of objects, one per boleto, with the
// dataset's field names (case-insensitive; dates "AAAA-MM-DD"; a missing field
// is null) and checks it: every row an object, names known, each value of its
// field's kind, sequencial_titulo_receber given (a positive whole number, once
// per file). Raises kovra::Error with a Portuguese message naming the row.
QJsonArray LeDadosBoletos(const QString& caminho);
// The title keys of the rows, in order.
QList<qint64> TitulosDosDados(const QJsonArray& linhas);
// The first boleto number the rows give (their first row's
// numero_primeiro_boleto), if any.
std::optional<qint64> PrimeiroDosDados(const QJsonArray& linhas);
// Fills `dados` with the rows (a dataset of its own, no SQL: the columns typed as
// the titles' SQL gives them, so dates show as dd/mm/aaaa) with
// numero_primeiro_boleto = `primeiro` on every row, and goes to the first row.
void CarregaBoletos(db::Query& dados, const QJsonArray& linhas, qint64 primeiro);

// --- the run -----------------------------------------------------------------------

struct DestinoBoletos {
    QString pasta;  // Arquivo: <pasta>/boletos-<layout>.prn/.pdf/.txt
    QString fila;   // Impressora: the raw queue (empty: the default one)
    bool impressora = false;
};

struct ResultadoBoletos {
    QStringList arquivos;  // written by the component
    QString trabalho;      // the print job sent, if any
};

// Creates the matrix-printer component, sets its title and destination (and,
// for a form that leaves it to the host, the page geometry: 80 columns of
// 10 cpi, 24 lines at 6 lpi), and calls the export on `dados`.
ResultadoBoletos ImprimeBoletos(ExportaBoletos exporta, const LeiauteBoleto& leiaute, db::Query& dados,
                                const DestinoBoletos& destino);

// A title as the run left it.
struct TituloBoleto {
    qint64 sequencial = 0;
    QString numeroTitulo;
    QVariant numeroTituloBanco;  // null when it has none
    QString situacao;
};
// The titles of `titulos` in that order, read back from the database (keys with
// no title are left out).
QList<TituloBoleto> LeTitulosBoleto(const QSqlDatabase& db, const QList<qint64>& titulos);

// Puts titles back to 'G' without a boleto number (the demo's titles, before
// each demo run prints them again).
void ReabreTitulos(const QSqlDatabase& db, const QList<qint64>& titulos);
// The receivable titles of the demo data (schema_receber.cpp).
QList<qint64> TitulosDeDemonstracao();

}  // namespace kovra::hostdb
