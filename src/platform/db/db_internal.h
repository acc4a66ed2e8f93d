#pragma once
// Running one engine statement with :name parameters, shared by Database and Query.

#include "kovrabank/db.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace kovra::db::detail {

// The value as the engine stores it: dates as "yyyy-MM-dd[ HH:mm:ss]" text,
// booleans as 0/1 (neither engine schema has a boolean where Oracle has NUMBER(1)).
QVariant BindForm(const QVariant& v);

[[noreturn]] void RaiseDatabaseError(const QSqlError& error, const QString& sql);

// Prepares `engineSql` (already translated), binds each :name occurrence with
// valueOf(name) and executes it. Raises kovra::DatabaseError on failure.
void Exec(QSqlQuery& q, const QString& engineSql,
          const std::function<QVariant(const QString&)>& valueOf);

// Exec on PostgreSQL: the values go to the server as parameters through libpq,
// never into the SQL text; q then reads the result.
void ExecPostgres(QSqlQuery& q, const QString& engineSql,
                  const std::function<QVariant(const QString&)>& valueOf);

// One engine statement run on a Database's connection: the statement prepared
// for that SQL text is reused (SQLite) when no other cursor holds it, a fresh
// query is used otherwise. The destructor ends the statement (finish), so no
// read lock outlives the cursor.
class Cursor {
public:
    Cursor(Database& db, const QString& engineSql, const std::function<QVariant(const QString&)>& valueOf);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    QSqlQuery& query() { return cached_ ? cachedQuery() : own_; }

private:
    QSqlQuery& cachedQuery();
    std::shared_ptr<Database::Prepared> cached_;
    QSqlQuery own_;
};

// PQtransactionStatus of a libpq connection; -1 when libpq is not loaded.
int PgTransactionStatus(void* conn);

}  // namespace kovra::db::detail
