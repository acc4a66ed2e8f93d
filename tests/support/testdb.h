#pragma once
// Real databases for tests: the embedded SQLite database of the reference host in
// a temporary folder, and (when scripts/pg-test-server is up) a throw-away
// PostgreSQL database with the same schema.

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantList>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "kovrabank/db.h"

namespace kovra::test {

// The engines a database case runs on (PostgreSQL only when a server is up), and
// their names in the test names.
inline constexpr db::Engine kMotores[] = {db::Engine::SQLite, db::Engine::PostgreSQL};
std::string NomeDoMotor(const ::testing::TestParamInfo<db::Engine>& info);

// Runs native SQL (no dialect translation) with positional '?' values; raises
// kovra::DatabaseError naming the statement and the driver's text on failure.
void Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});
// First column of the first row; a null QVariant when there is no row.
QVariant Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {});
// Runs Oracle SQL translated for the connection's engine by kovra::db::Dialect.
void ExecOracle(const QSqlDatabase& db, const QString& oracleSql);
QVariant ScalarOracle(const QSqlDatabase& db, const QString& oracleSql);

// The embedded database in a fresh temporary folder, under a unique connection
// name; removed (connection and files) on destruction.
class TempEmbeddedDb {
public:
    explicit TempEmbeddedDb(bool demoData = true);
    ~TempEmbeddedDb();
    TempEmbeddedDb(const TempEmbeddedDb&) = delete;
    TempEmbeddedDb& operator=(const TempEmbeddedDb&) = delete;

    QSqlDatabase db() const;
    const QString& connectionName() const { return name_; }
    QString dir() const { return dir_.path(); }

    void exec(const QString& sql, const QVariantList& binds = {}) const { Exec(db(), sql, binds); }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const
    {
        return Scalar(db(), sql, binds);
    }

    // Closes the connection and opens the same files again (persistence checks).
    void reopen();

private:
    void close();

    QTemporaryDir dir_;
    QString name_;
};

// Fixture: a fresh embedded database per test (with demo data unless a derived
// fixture says otherwise).
class EmbeddedDbTest : public ::testing::Test {
protected:
    virtual bool WithDemoData() const { return true; }
    void SetUp() override;
    void TearDown() override;

    TempEmbeddedDb& edb() { return *db_; }
    QSqlDatabase db() const { return db_->db(); }
    void exec(const QString& sql, const QVariantList& binds = {}) const { db_->exec(sql, binds); }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const { return db_->scalar(sql, binds); }

private:
    std::unique_ptr<TempEmbeddedDb> db_;
};

// PostgreSQL: KOVRA_PG_HOST, KOVRA_PG_PORT, KOVRA_PG_DB, KOVRA_PG_USER,
// KOVRA_PG_PASSWORD (set by scripts/pg-test-server). True when they are set and
// the server answers (checked once per process).
bool PgAvailable();

// Opens a connection named `connectionName` on a fresh database of its own
// (tests run in parallel processes, and the schemas have fixed names) with the
// schema created; with `demoData` also the demo rows. When the server refuses
// CREATE DATABASE, falls back to KOVRA_PG_DB with the kovra* schemas dropped
// first. Raises kovra::Error on failure. Close with ClosePg.
QSqlDatabase OpenPg(const QString& connectionName, bool demoData = false);
// Closes and removes the connection and drops the database OpenPg created.
void ClosePg(const QString& connectionName);

// RAII over OpenPg/ClosePg with a unique connection name.
class TempPgDb {
public:
    explicit TempPgDb(bool demoData = false);
    ~TempPgDb();
    TempPgDb(const TempPgDb&) = delete;
    TempPgDb& operator=(const TempPgDb&) = delete;

    QSqlDatabase db() const;
    const QString& connectionName() const { return name_; }
    void exec(const QString& sql, const QVariantList& binds = {}) const { Exec(db(), sql, binds); }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const
    {
        return Scalar(db(), sql, binds);
    }

private:
    QString name_;
};

// A connection name no other connection of the process uses.
QString UniqueConnectionName(const QString& prefix);

}  // namespace kovra::test
