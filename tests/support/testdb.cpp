#include "support/testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "db/hostdb.h"
#include "kovrabank/db.h"
#include "kovrabank/error.h"

namespace kovra::test {

namespace {

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q(db);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        ok = ok && q.exec();
    }
    if (!ok)
        throw DatabaseError(QStringLiteral("Falha no SQL de teste: ") + q.lastError().text() +
                                QStringLiteral(" | ") + sql,
                            q.lastError().text());
    return q;
}

// Folder for the test databases: memory-backed when the system has one (the
// schema is built per test, and disk syncs would dominate), else the temp folder.
QString tempTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.absoluteFilePath() : QDir::tempPath();
    return base + QStringLiteral("/kovra-test-XXXXXX");
}

void removeConnection(const QString& name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

std::string NomeDoMotor(const ::testing::TestParamInfo<db::Engine>& info)
{
    return info.param == db::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

QString UniqueConnectionName(const QString& prefix)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("%1-%2-%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter);
}

void Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    run(db, sql, binds);
}

QVariant Scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = run(db, sql, binds);
    return q.next() ? q.value(0) : QVariant();
}

void ExecOracle(const QSqlDatabase& db, const QString& oracleSql)
{
    const db::Dialect dialect(db::Dialect::EngineForDriver(db.driverName()));
    for (const db::Statement& s : dialect.Translate(oracleSql)) {
        if (!s.sql.trimmed().isEmpty())
            Exec(db, s.sql);
    }
}

QVariant ScalarOracle(const QSqlDatabase& db, const QString& oracleSql)
{
    const db::Dialect dialect(db::Dialect::EngineForDriver(db.driverName()));
    const auto statements = dialect.Translate(oracleSql);
    QVariant last;
    for (const db::Statement& s : statements) {
        if (!s.sql.trimmed().isEmpty())
            last = Scalar(db, s.sql);
    }
    return last;
}

// --- embedded ------------------------------------------------------------------

TempEmbeddedDb::TempEmbeddedDb(bool demoData)
    : dir_(tempTemplate()), name_(UniqueConnectionName(QStringLiteral("kovra-test")))
{
    if (!dir_.isValid())
        throw Error(QStringLiteral("Não foi possível criar a pasta temporária do banco de teste."));
    hostdb::OpenEmbedded(dir_.path(), name_);
    if (demoData)
        hostdb::LoadDemoData(db());
}

TempEmbeddedDb::~TempEmbeddedDb()
{
    close();
}

QSqlDatabase TempEmbeddedDb::db() const
{
    return QSqlDatabase::database(name_, false);
}

void TempEmbeddedDb::close()
{
    removeConnection(name_);
}

void TempEmbeddedDb::reopen()
{
    close();
    hostdb::OpenEmbedded(dir_.path(), name_);
}

void EmbeddedDbTest::SetUp()
{
    db_ = std::make_unique<TempEmbeddedDb>(WithDemoData());
}

void EmbeddedDbTest::TearDown()
{
    db_.reset();
}

// --- PostgreSQL ----------------------------------------------------------------

namespace {

struct PgParams {
    QString host, db, user, password;
    int port = 5432;
};

PgParams pgParams()
{
    PgParams p;
    p.host = qEnvironmentVariable("KOVRA_PG_HOST");
    p.db = qEnvironmentVariable("KOVRA_PG_DB", QStringLiteral("postgres"));
    p.user = qEnvironmentVariable("KOVRA_PG_USER");
    p.password = qEnvironmentVariable("KOVRA_PG_PASSWORD");
    bool ok = false;
    const int port = qEnvironmentVariable("KOVRA_PG_PORT").toInt(&ok);
    if (ok)
        p.port = port;
    return p;
}

QSqlDatabase addPg(const QString& connectionName, const QString& database)
{
    const PgParams p = pgParams();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(p.host);
    db.setPort(p.port);
    db.setDatabaseName(database);
    if (!p.user.isEmpty())
        db.setUserName(p.user);
    if (!p.password.isEmpty())
        db.setPassword(p.password);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    return db;
}

// Databases OpenPg created, by connection name (dropped by ClosePg).
QHash<QString, QString>& createdDatabases()
{
    static QHash<QString, QString> map;
    return map;
}

void dropPgSchemas(const QSqlDatabase& db)
{
    for (const QString& schema : hostdb::SchemaNames())
        Exec(db, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema.toLower()));
}

}  // namespace

bool PgAvailable()
{
    static const bool available = [] {
        if (qEnvironmentVariable("KOVRA_PG_HOST").isEmpty())
            return false;
        const QString name = UniqueConnectionName(QStringLiteral("kovra-pg-probe"));
        bool ok;
        {
            QSqlDatabase db = addPg(name, pgParams().db);
            ok = db.open();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }();
    return available;
}

QSqlDatabase OpenPg(const QString& connectionName, bool demoData)
{
    const PgParams p = pgParams();
    QString database = QStringLiteral("kovra_t_%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(UniqueConnectionName(QStringLiteral("x")).section(u'-', -1));
    bool created = false;
    {
        const QString admin = UniqueConnectionName(QStringLiteral("kovra-pg-admin"));
        {
            QSqlDatabase db = addPg(admin, p.db);
            if (!db.open())
                throw Error(QStringLiteral("Não foi possível conectar ao PostgreSQL de teste."),
                            db.lastError().text());
            QSqlQuery q(db);
            created = q.exec(QStringLiteral("CREATE DATABASE %1").arg(database));
            db.close();
        }
        QSqlDatabase::removeDatabase(admin);
    }
    if (!created)
        database = p.db;  // no CREATEDB right: reuse the given database

    if (created)
        createdDatabases().insert(connectionName, database);
    try {
        QSqlDatabase db = addPg(connectionName, database);
        if (!db.open())
            throw Error(QStringLiteral("Não foi possível conectar ao PostgreSQL de teste."),
                        db.lastError().text());
        if (!created)
            dropPgSchemas(db);
        hostdb::CreateSchema(db);
        if (demoData)
            hostdb::LoadDemoData(db);
        return db;
    } catch (...) {
        ClosePg(connectionName);
        throw;
    }
}

void ClosePg(const QString& connectionName)
{
    removeConnection(connectionName);
    const QString database = createdDatabases().take(connectionName);
    if (database.isEmpty())
        return;
    const QString admin = UniqueConnectionName(QStringLiteral("kovra-pg-admin"));
    {
        QSqlDatabase db = addPg(admin, pgParams().db);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(admin);
}

TempPgDb::TempPgDb(bool demoData) : name_(UniqueConnectionName(QStringLiteral("kovra-test-pg")))
{
    OpenPg(name_, demoData);
}

TempPgDb::~TempPgDb()
{
    ClosePg(name_);
}

QSqlDatabase TempPgDb::db() const
{
    return QSqlDatabase::database(name_, false);
}

}  // namespace kovra::test
