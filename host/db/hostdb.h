#pragma once
// The reference host's database: the embedded SQLite database that stands for the
// ERP's Oracle database (one file per schema, attached under the schema's name),
// its schema, its demo data and the SQLite functions that stand for the ERP
// database's own functions and packages. The same schema text also builds a
// PostgreSQL database (the functions are then SQL/plpgsql functions).

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace kovra::hostdb {

// Schemas of the ERP database, in the order they are attached / created.
QStringList SchemaNames();  // KOVRA, KOVRA_FIN, KOVRA_MAT, KOVRA_VEN, KOVRA_FIS, KOVRA_COOP, KOVRA_GER

// Opens the embedded database in folder `dir` (created when missing): main.db plus
// one file per schema (kovra.db, kovra_fin.db, ...) ATTACHed under the schema's
// name; registers the SQLite functions and creates (or completes) the schema.
// Returns the open connection, registered under `connectionName` (which must not
// be in use). Raises kovra::Error with a Portuguese message on failure.
QSqlDatabase OpenEmbedded(const QString& dir, const QString& connectionName = QStringLiteral("kovra-host"));

// Registers the functions of the embedded database on an open SQLite connection.
// Does nothing for other engines; a second call on the same connection does
// nothing (the per-connection state, e.g. the current company, is kept).
void RegisterFunctions(const QSqlDatabase& db);

// Creates the schema on SQLite or PostgreSQL. Idempotent: every schema block is
// applied once and recorded in the table kovra_esquema (SQLite: main, PostgreSQL:
// schema kovra); blocks added later are applied to existing databases on the next
// call. Each block runs in a transaction of its own (unless one is already open).
void CreateSchema(const QSqlDatabase& db);

// Demo data: company 1, the configuration row, the error-message map, indexes
// and quotations, plus the demo rows of every later schema block. Creates the
// schema first when needed. Idempotent: each block's demo rows are written once
// (recorded as "demo:<block>" in kovra_esquema).
void LoadDemoData(const QSqlDatabase& db);

// The server clock (sysdate() of the embedded database) is kovra::Clock::Now()
// plus this offset, so tests can put the "server" ahead of or behind the
// workstation. Process-wide; 0 at start. PostgreSQL keeps its own clock.
void SetServerClockOffset(qint64 seconds);
qint64 ServerClockOffset();

// Writes the host's connection parameters into kovra.kovra_session as the ERP does
// before calling DBSync: one row per parameter, NAME = "*BDE*" + name, C_VALUE =
// value, N_VALUE = its position (1, 2, ...). Parameter rows left from an earlier
// write are replaced, as the ERP writes the whole set each time.
void WriteSessionParams(const QSqlDatabase& db, const QList<QPair<QString, QString>>& params);

// --- Text routines behind the functions (also used by the tests) --------------

// TO_DATE for the Oracle formats DD, MM, YYYY, RRRR, HH24, MI, SS and separators
// (a separator in the format matches any separator; the input may stop early
// after a complete date, the time then being midnight). An empty format accepts
// "YYYY-MM-DD[ HH24:MI:SS]" and "DD/MM/YYYY[ HH24:MI:SS]". On failure returns
// nothing and, when `oraError` is given, the Oracle error text ("ORA-01843: ...").
std::optional<QDateTime> ParseOracleDate(const QString& text, const QString& format,
                                         QString* oraError = nullptr);

// Reads a stored date: "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.zzz]]" or the same with
// "T" (as Qt binds QDateTime values). Nothing when the text is not a date.
std::optional<QDateTime> ParseStoredDate(const QString& text);

// The stored form of a date: "yyyy-MM-dd" at midnight, else "yyyy-MM-dd HH:mm:ss".
QString StoredDateText(const QDateTime& value);

// The user-facing part of a raw database error: driver prefixes ("[vendor][driver]",
// "ERROR:"), Oracle codes ("ORA-20001: "), Oracle stack lines (ORA-06512, ORA-04088),
// PostgreSQL CONTEXT/HINT/QUERY lines and Qt's "Unable to ..." suffixes removed.
// The raw text trimmed when nothing would remain.
QString CleanDatabaseMessage(const QString& raw);

}  // namespace kovra::hostdb
