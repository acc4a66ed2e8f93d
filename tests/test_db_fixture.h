#pragma once
// A real database for the db-layer tests, once per engine: an in-memory SQLite
// always, and PostgreSQL when scripts/pg-test-server (or the caller) exported
// KOVRA_PG_HOST; each PostgreSQL test works in a schema of its own, so test
// executables may run at the same time.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "kovrabank/db.h"
#include "support/testdb.h"

namespace kovra::db {
// Test names and messages show the engine by name.
inline void PrintTo(Engine e, std::ostream* os)
{
    *os << (e == Engine::SQLite ? "SQLite" : e == Engine::PostgreSQL ? "PostgreSQL" : "Oracle");
}
}  // namespace kovra::db

namespace dbtest {

using kovra::db::Engine;

// The functions the reference host registers on SQLite, in their simplest form.
inline void RegisterSqliteFunctions(const QSqlDatabase& db)
{
    auto* h = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
    sqlite3_create_function(
        h, "sysdate", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* c, int, sqlite3_value**) {
            sqlite3_result_text(c, "2024-05-06 07:08:09", -1, SQLITE_TRANSIENT);
        },
        nullptr, nullptr);
    sqlite3_create_function(
        h, "kovra_nextval", 1, SQLITE_UTF8, h,
        [](sqlite3_context* c, int, sqlite3_value** v) {
            auto* db = static_cast<sqlite3*>(sqlite3_user_data(c));
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db,
                               "UPDATE main.kovra_sequence SET valor = valor + 1 WHERE nome = ?1 RETURNING valor",
                               -1, &st, nullptr);
            sqlite3_bind_value(st, 1, v[0]);
            if (sqlite3_step(st) == SQLITE_ROW)
                sqlite3_result_int64(c, sqlite3_column_int64(st, 0));
            else
                sqlite3_result_error(c, "sequence does not exist", -1);
            sqlite3_finalize(st);
        },
        nullptr, nullptr);
}

class DbTest : public ::testing::TestWithParam<Engine> {
protected:
    // Not "Data_Base": the library's own data module already holds that name.
    static inline const QString kName = QStringLiteral("Banco_Teste");

    void SetUp() override
    {
        static std::atomic<int> serial{0};
        const int n = ++serial;
        connection_ = QStringLiteral("dbtest-%1").arg(n);
        if (GetParam() == Engine::SQLite) {
            conn_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
            conn_.setDatabaseName(QStringLiteral(":memory:"));
            ASSERT_TRUE(conn_.open());
            RegisterSqliteFunctions(conn_);
            Raw("CREATE TABLE main.kovra_sequence(nome TEXT PRIMARY KEY, valor INTEGER)");
        } else {
            const QByteArray host = qgetenv("KOVRA_PG_HOST");
            if (host.isEmpty()) GTEST_SKIP() << "KOVRA_PG_HOST not set: no PostgreSQL server";
            conn_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
            conn_.setHostName(QString::fromLocal8Bit(host));
            conn_.setPort(qEnvironmentVariableIntValue("KOVRA_PG_PORT"));
            conn_.setDatabaseName(qEnvironmentVariable("KOVRA_PG_DB"));
            conn_.setUserName(qEnvironmentVariable("KOVRA_PG_USER"));
            conn_.setPassword(qEnvironmentVariable("KOVRA_PG_PASSWORD"));
            ASSERT_TRUE(conn_.open()) << conn_.lastError().text().toStdString();
            schema_ = QStringLiteral("kt_%1_%2").arg(getpid()).arg(n);
            Raw("CREATE SCHEMA " + schema_);
            Raw("SET search_path TO " + schema_);
            Raw("SET client_min_messages TO warning");
        }
        db_ = std::make_unique<kovra::db::Database>(kName);
        db_->Adopt(conn_);
    }

    void TearDown() override
    {
        if (db_ && db_->Connected() && db_->InTransaction()) db_->Rollback();
        db_.reset();
        if (conn_.isOpen()) {
            if (!schema_.isEmpty()) {
                QSqlQuery(conn_).exec("DROP SCHEMA " + schema_ + " CASCADE");
            }
            conn_.close();
        }
        conn_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }

    // Native SQL, outside the library.
    void Raw(const QString& sql)
    {
        QSqlQuery q(conn_);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    // First column of the first row of a native query.
    QVariant Scalar(const QString& sql)
    {
        QSqlQuery q(conn_);
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return {};
        }
        return q.value(0);
    }

    bool Sqlite() const { return GetParam() == Engine::SQLite; }

    QString connection_;
    QString schema_;
    QSqlDatabase conn_;
    std::unique_ptr<kovra::db::Database> db_;
};

}  // namespace dbtest

#define KOVRA_DB_ENGINES(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, ::testing::ValuesIn(kovra::test::kMotores), kovra::test::NomeDoMotor)
