#pragma once
// The host's send-payments form as the ERP builds it: the batch, its paying
// account's parameters, its items (titles and transfers), the file numbering and
// the lots, each with the host's own SQL; and the import of a batch file into the
// host's tables.

#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include "kovrabank/host.h"

namespace kovra::hostdb {

// Sets up `form` for the remittance export of bank `banco` (the export's suffix:
// "cnab240", "itau", ...) on batch `sequencialPagamento`: Q_Pagamento (the batch
// row of KOVRA_FIN.V_PAGAMENTO_ELETRONICO plus DATA_PAGAMENTO_ARQUIVO, YYYYMMDD)
// and Q_Parametro (its account's parameters) opened; sSQLArquivo set and Q_Arquivo
// opened on it; Q_Remessa (parameter data) and Q_Lote (parameter
// SEQUENCIAL_PAGAMENTO) opened for the batch. The datasets bind to the shared
// "Data_Base", so DBSync must have been called on the host's connection first.
// Raises kovra::Error when the batch does not exist.
void PreparaFormRemessa(TF_Enviar_Pagamento_Banco& form, const QString& banco, qint64 sequencialPagamento);

// The host's SQL texts (Oracle; translated by the library's dialect).
// sSQLArquivo: SELECT * FROM ( titles UNION ALL transfers ) V, with the
// parameters :SEQUENCIAL_PAGAMENTO and :DATA_PAGAMENTO; a bank unit may append
// "WHERE V.<column> = ..." lines.
QString SqlArquivo(const QString& banco);
QString SqlPagamento();  // parameter :SEQUENCIAL_PAGAMENTO
QString SqlParametro();  // parameter :SEQUENCIAL_CONTA_CORRENTE
QString SqlRemessa();    // parameter :data
QString SqlLote();       // parameter :SEQUENCIAL_PAGAMENTO

// Empties the remittance validation log. The host does it before each send, so
// that the run sees only its own messages.
void LimpaLogRemessa(const QSqlDatabase& db);

// What an import does with a batch already marked sent (SITUACAO 'E'): the bank
// has its file, so replacing it must be asked for.
enum class LoteEnviado { Recusa, Substitui };

// Imports a batch file: {"pagamento": {...}, "parametro": {...}, "itens": [...]},
// field names of Q_Pagamento, Q_Parametro and Q_Arquivo (case-insensitive), plus
// data_baixa and tipo_pessoa for the titles and suppliers; dates "AAAA-MM-DD"; a
// missing field is null. Keys given in the file are kept (an unsent batch stored
// under the same key is replaced; a sent one only with LoteEnviado::Substitui);
// missing keys get the next free number. Keys are positive integers that fit their
// column; an item or title key that belongs to another batch is refused, and so is
// a field name the import does not know (columns the item SQL computes, such as
// valor_total, are accepted and ignored). Bank, account, account parameters and
// suppliers are completed: fields the file does not give keep their stored values.
// Everything in one transaction: a refused batch raises kovra::Error with a
// Portuguese message and writes nothing.
// Returns the batch key (SEQUENCIAL_PAGAMENTO).
qint64 ImportaLote(QSqlDatabase db, const QJsonObject& lote, LoteEnviado enviado = LoteEnviado::Recusa);
// The same from a JSON file.
qint64 ImportaLoteArquivo(QSqlDatabase db, const QString& caminho, LoteEnviado enviado = LoteEnviado::Recusa);

// Reads a batch file as a JSON object; kovra::Error when it cannot be read or is
// not a JSON object.
QJsonObject LeLoteArquivo(const QString& caminho);
// Every check of the import that needs no database (structure, field names,
// values, keys repeated in the file). Returns the batch key the file gives, 0 when
// it gives none. Raises kovra::Error as ImportaLote does.
qint64 ConfereLote(const QJsonObject& lote);

}  // namespace kovra::hostdb
