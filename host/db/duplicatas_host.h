#pragma once
// The host side of duplicata printing, as the ERP's duplicata screen does it: the
// selection written into KOVRA.CLAUSULA_IN, the screen object the exports work on
// (its base SQL texts, the current shipping list, the matrix-printer component),
// the printer port pointed at the destination chosen, and the layout's export
// called inside one transaction of the host.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

#include "kovrabank/exports.h"
#include "kovrabank/host.h"

namespace kovra::hostdb {

// A duplicata form the host can print on, and the export that composes it.
struct LeiauteDuplicata {
    QString nome;       // --layout: grelmorant, dorvalena
    QString descricao;  // the form's name in the print job's title
    QString exporta;    // the export's name
    int chave = 0;      // the key its selection takes in KOVRA.CLAUSULA_IN
    bool porNota = false;  // selects invoices (Grelmorant) rather than titles
};
const std::vector<LeiauteDuplicata>& LeiautesDuplicata();
const LeiauteDuplicata* LeiauteDuplicataPorNome(const QString& nome);  // nullptr when unknown
QString NomesLeiautesDuplicata();  // "grelmorant, dorvalena"

// --- the screen's SQL (Oracle; translated by the library's dialect) -------------------

// sSQLDuplicata: one row per open title of an invoice (alias nf), with the fields
// the Grelmorant form reads. It ends inside its WHERE clause: the export adds the
// invoices selected under key 0 and the order.
QString SqlDuplicata();
// sSQLDuplicataRomaneio, the base the export falls back to when the first one
// gives no row and the current shipping list has invoices: "the selected
// invoices, or, when none is selected, those of shipping list `romaneio`". Its
// WHERE ends in an OR whose second branch the export's own line completes, so
// that the line keeps its meaning (a selection, when there is one, still wins;
// the text can stay in the screen for later calls, as the export leaves it).
QString SqlDuplicataRomaneio(qint64 romaneio);
// Q_Romaneio (the shipping list :SEQUENCIAL_ROMANEIO) and Q_QuantidadeRomaneio
// (how many invoices it carries, as QUANTIDADE).
QString SqlRomaneio();
QString SqlQuantidadeRomaneio();

// --- the selection -------------------------------------------------------------------------

struct SelecaoDuplicatas {
    enum class Origem { Pendentes, Titulos, Notas, Romaneio };
    Origem origem = Origem::Pendentes;
    QList<qint64> chaves;  // the titles, the invoices, or the one shipping list
};

// The keys `leiaute` gets under its key of KOVRA.CLAUSULA_IN for `selecao`, in
// key order:
// - Grelmorant (invoices): --notas as given; --titulos the invoices of those
//   titles; pending: the invoices with an open title still 'G' of the current
//   company; a shipping list: none, so that the export takes the shipping list's
//   base SQL.
// - Dorvalena (titles): --titulos as given; --notas and a shipping list the open
//   titles of those invoices; pending: the open titles still 'G' of the current
//   company.
// Reads through "Data_Base" (after DBSync).
QList<qint64> ChavesDaSelecao(const LeiauteDuplicata& leiaute, const SelecaoDuplicatas& selecao);

// Replaces the rows of `chave` in KOVRA.CLAUSULA_IN by `numeros` (bound values).
void GravaSelecao(const QSqlDatabase& db, int chave, const QList<qint64>& numeros);

// The keys among `notas` with no invoice; whether the shipping list exists.
QList<qint64> NotasInexistentes(const QSqlDatabase& db, const QList<qint64>& notas);
bool RomaneioExiste(const QSqlDatabase& db, qint64 romaneio);

// --- the run ---------------------------------------------------------------------------------

struct DestinoDuplicatas {
    QString pasta;  // files: Dup.txt, duplicatas-<layout>.prn (jobs), duplicata-dorvalena.prn/.pdf/.txt
    QString fila;   // a queue (empty: the default one)
    bool impressora = false;
};

// Fills the screen as the ERP's duplicata screen does: the base SQL texts, the
// datasets of the current shipping list (open on `romaneio` when > 0, else
// closed: no shipping list is current), and the matrix-printer component of the
// Dorvalena form: 80 columns of 10 cpi and 36 lines at 6 lpi (a 6-inch form that
// holds the layout's rows 1-33 and the observation rows that run on from row 13),
// titled and sent to the destination given (Arquivo <pasta>/duplicata-dorvalena,
// or the queue).
void PreparaTelaDuplicata(TF_Duplicata& tela, const LeiauteDuplicata& leiaute, qint64 romaneio,
                          const DestinoDuplicatas& destino);

struct ResultadoDuplicatas {
    QList<qint64> selecionados;  // the keys written into CLAUSULA_IN (invoices or titles)
    QList<qint64> titulos;  // the titles the export's selection gave, in its order
    QStringList arquivos;   // files written: jobs kept in the folder, the Dorvalena reports
    QStringList trabalhos;  // jobs a queue took (the Dorvalena component tells only its last one)
    int relatorios = 0;     // Dorvalena reports delivered (one per confirmed duplicata)
};

// The whole run in one transaction of the host (when none is open yet): the
// selection written, the screen prepared, the export called, the selection
// cleared again; committed when the export returns, rolled back when it raises,
// so that a failed run leaves no title marked (files already written stay). For
// the run the printer port takes the destination: with a folder, its working
// folder and every job as a file there (duplicatas-<layout>.prn, never over an
// earlier one); with a queue, the default queue.
ResultadoDuplicatas ImprimeDuplicatas(const QSqlDatabase& db, ExportaDuplicatas exporta,
                                      const LeiauteDuplicata& leiaute, const SelecaoDuplicatas& selecao,
                                      TF_Duplicata& tela, const DestinoDuplicatas& destino);

// A title as the run left it.
struct TituloDuplicata {
    qint64 sequencial = 0;
    QString numeroTitulo;
    QString situacao;  // SITUACAO_DUPLICATA
};
// The titles of `titulos` in that order (keys with no title are left out).
QList<TituloDuplicata> LeTitulosDuplicata(const QSqlDatabase& db, const QList<qint64>& titulos);

// Puts duplicatas back to 'G' (the demo's, before each demo run prints them again).
void ReabreDuplicatas(const QSqlDatabase& db, const QList<qint64>& titulos);
// The titles of the demo data with a duplicata (schema_receber.cpp, schema_duplicata.cpp).
QList<qint64> DuplicatasDeDemonstracao();

}  // namespace kovra::hostdb
