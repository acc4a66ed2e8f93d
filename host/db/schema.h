#pragma once
// Schema blocks of the host database. Each feature of the host owns one block: its
// tables, sequences and rows in Oracle SQL (translated for the engine by
// kovra::db::Dialect), the PostgreSQL text of its functions (the SQLite
// equivalents are registered in C++, sqlite_functions.cpp) and its demo rows.
// A block is applied once per database and recorded under its name, so a block
// added later completes databases created before it.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QSqlDatabase;

namespace kovra::hostdb::schema {

struct Block {
    QString name;        // recorded in kovra_esquema; never rename a released block
    QString ddl;         // Oracle DDL, statements separated by ';'
    QString postgres;    // PostgreSQL-only statements (functions), run untranslated
    QString sqlite;      // SQLite-only statements, run untranslated
    QString demo;        // Oracle DML of the demo rows (LoadDemoData), separated by ';'
    // Demo rows that need bound values (pictures ...); runs after `demo`.
    std::function<void(const QSqlDatabase&)> demoCode;
};

// The indexes the runs' look-ups need (items of a batch, a title's items, the
// tracking code of a modality, the log of a title).
Block IndicesBlock();

// Every block, in the order they are applied.
std::vector<Block> Blocks();

// The blocks (one function per feature, each in its own schema_<feature>.cpp).
Block BaseBlock();
Block RetornoBlock();  // schema_retorno.cpp: occurrence codes of the return files
Block RemessaBlock();  // schema_remessa.cpp: batches, items, titles, suppliers, accounts, log
Block ReceberBlock();  // schema_receber.cpp: receivable titles, their observations, customers
Block DuplicataBlock();
Block ChequesBlock();
Block TransferenciasBlock();
// schema_remessa.cpp: the batch view of the embedded database redone so that its
// file opens on its own.
Block VisaoRemessaNoArquivoBlock();  // schema_transferencias.cpp: transfers between the company's own accounts
  // schema_cheques.cpp: bank movements, paid titles, cheque forms, agencies  // schema_duplicata.cpp: invoices, shipping lists, title origins, CLAUSULA_IN
// schema_retorno.cpp: the occurrence codes of each layout of the registry that
// has a block of its own.
std::vector<Block> OcorrenciasBlocks();

// Splits a script into statements at top-level ';' (not inside '...', "...",
// comments or $tag$ bodies). Blank statements are dropped; text is trimmed.
QStringList SplitScript(const QString& script);

}  // namespace kovra::hostdb::schema
