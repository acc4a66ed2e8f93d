/*
 * Prepares the host database on SQLite or PostgreSQL. OpenEmbedded builds a SQLite connection from
 * one main file plus one attached file per schema, then calls CreateSchema. CreateSchema applies
 * the schema blocks whose names are not yet in the registry table kovra_esquema. For each block,
 * the Oracle text is split, translated by db::Dialect for the engine and run, and then the
 * engine-native script runs. The block and its registry row share one BlockTransaction, so a
 * failed block stays unrecorded and is tried again on the next call. LoadDemoData follows the same
 * pattern with "demo:" keys, and on PostgreSQL SchemaLock makes sessions take turns through an
 * advisory lock.
 */
#include "hostdb.h"

#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "schema.h"

namespace kovra::hostdb {

namespace {

using db::Dialect;
using db::Engine;

// Maps the connection's driver to an engine and throws for anything other than SQLite or
// PostgreSQL, so later branches in this file only need to tell those two apart.
Engine engineOf(const QSqlDatabase& db)
{
    const Engine engine = Dialect::EngineForDriver(db.driverName());
    if (engine != Engine::SQLite && engine != Engine::PostgreSQL)
        throw Error(QStringLiteral("O banco de dados do host de referência deve ser SQLite ou PostgreSQL."),
                    db.driverName());
    return engine;
}

// Without binds the SQL runs directly; with binds it is prepared and the values are bound
// positionally in list order. On failure the thrown detail holds the driver's text followed by the
// SQL itself.
void exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(db);
    bool ok;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        // If prepare failed, exec is skipped and ok stays false, so the error raised is the
        // prepare error.
        ok = ok && q.exec();
    }
    if (!ok)
        throw DatabaseError(QStringLiteral("Falha ao preparar o banco de dados do host."),
                            q.lastError().text() + QStringLiteral("\n") + sql);
}

// Runs Oracle statements (a script) translated for the connection's engine.
void execOracleScript(const QSqlDatabase& db, const Dialect& dialect, const QString& script)
{
    // One piece of the split script may translate into several statements, or into ones that are
    // blank for this engine; blank ones are skipped rather than sent.
    for (const QString& statement : schema::SplitScript(script)) {
        for (const db::Statement& s : dialect.Translate(statement)) {
            if (!s.sql.trimmed().isEmpty())
                exec(db, s.sql);
        }
    }
}

// Runs the engine's own script statement by statement as written, with no dialect translation.
void execNativeScript(const QSqlDatabase& db, const QString& script)
{
    for (const QString& statement : schema::SplitScript(script))
        exec(db, statement);
}

QString registryTable(Engine engine)
{
    // On SQLite the registry lives in the main file; on PostgreSQL it lives in schema kovra, which
    // CreateSchema creates before the registry table.
    return engine == Engine::SQLite ? QStringLiteral("main.kovra_esquema") : QStringLiteral("kovra.kovra_esquema");
}

// True when the query with one bound value returns a row.
bool exists(const QSqlDatabase& db, const QString& sql, const QString& value)
{
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(value);
    if (!q.exec())
        throw DatabaseError(QStringLiteral("Falha ao ler a estrutura do banco de dados do host."),
                            q.lastError().text() + QStringLiteral("\n") + sql);
    // Only whether a first row exists counts; its contents are not read.
    return q.next();
}

// LoadDemoData stores "demo:"-prefixed keys in the same registry, so a block and its demo data are
// tracked separately.
bool applied(const QSqlDatabase& db, Engine engine, const QString& key)
{
    return exists(db, QStringLiteral("SELECT 1 FROM %1 WHERE bloco = ?").arg(registryTable(engine)), key);
}

void markApplied(const QSqlDatabase& db, Engine engine, const QString& key)
{
    // Called before the block's transaction commits, so the block's objects and its registry row
    // are kept or undone together.
    exec(db, QStringLiteral("INSERT INTO %1 (bloco, aplicado_em) VALUES (?, CURRENT_TIMESTAMP)")
                 .arg(registryTable(engine)),
         {key});
}

// A transaction of our own unless the caller already has one open.
class BlockTransaction {
public:
    // When transaction() returns false, for example because the caller already has one open, own_
    // stays false and the commit or rollback is left to whoever opened it.
    explicit BlockTransaction(const QSqlDatabase& db) : db_(db) { own_ = db_.transaction(); }
    ~BlockTransaction()
    {
        // Reached without commit() when an exception leaves the scope, undoing the block's
        // statements and its registry row together.
        if (own_ && !done_)
            db_.rollback();
    }
    void commit()
    {
        done_ = true;
        if (own_ && !db_.commit())
            throw DatabaseError(QStringLiteral("Falha ao preparar o banco de dados do host."),
                                db_.lastError().text());
    }

private:
    QSqlDatabase db_;
    bool own_ = false;
    bool done_ = false;
};

// Two workstations preparing one server database at once take turns: the second
// finds the blocks the first applied (an advisory lock of the session; advisory
// locks nest, so LoadDemoData may hold it around CreateSchema).
class SchemaLock {
public:
    // Only PostgreSQL takes the lock; on SQLite the object does nothing. The constructor waits
    // until another session holding the same key pair releases it.
    SchemaLock(const QSqlDatabase& db, Engine engine) : db_(db), held_(engine == Engine::PostgreSQL)
    {
        if (held_)
            exec(db_, QStringLiteral("SELECT pg_advisory_lock(?, ?)"), {kLockKovra, kLockSchema});
    }
    ~SchemaLock()
    {
        if (!held_)
            return;
        // Runs in a destructor, possibly while an exception unwinds, so a failed unlock is not
        // raised.
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"));
        q.addBindValue(kLockKovra);
        q.addBindValue(kLockSchema);
        q.exec();
    }
    SchemaLock(const SchemaLock&) = delete;
    SchemaLock& operator=(const SchemaLock&) = delete;

private:
    static constexpr int kLockKovra = 0x4B4F5652;  // "KOVR"; 1 is the send lock (servidor.cpp)
    // Second key of the pair; together with kLockKovra it names the schema lock.
    static constexpr int kLockSchema = 2;
    QSqlDatabase db_;
    bool held_;
};

// Makes an SQL string literal by doubling single quotes, so a'b becomes 'a''b'. It is used for the
// ATTACH file path, which goes into the statement text rather than being bound.
QString quoted(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

}  // namespace

// OpenEmbedded attaches the schemas and CreateSchema creates them in this order.
QStringList SchemaNames()
{
    return {QStringLiteral("KOVRA"),     QStringLiteral("KOVRA_FIN"), QStringLiteral("KOVRA_MAT"),
            QStringLiteral("KOVRA_VEN"), QStringLiteral("KOVRA_FIS"), QStringLiteral("KOVRA_COOP"), QStringLiteral("KOVRA_GER")};
}

QSqlDatabase OpenEmbedded(const QString& dir, const QString& connectionName)
{
    // Checked up front, because addDatabase with a name already in use would replace that
    // connection.
    if (QSqlDatabase::contains(connectionName))
        throw Error(QStringLiteral("Já existe uma conexão de banco de dados chamada \"%1\".").arg(connectionName));
    if (!QDir().mkpath(dir))
        throw Error(QStringLiteral("Não foi possível criar a pasta do banco de dados: %1").arg(dir));
    const QString path = QDir(dir).absolutePath();
    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(path + QStringLiteral("/main.db"));
        // The busy timeout is in milliseconds: a locked database file is waited on for up to 5
        // seconds instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            throw Error(QStringLiteral("Não foi possível abrir o banco de dados em %1.").arg(path),
                        db.lastError().text());
        for (const QString& schemaName : SchemaNames()) {
            // For example, KOVRA_FIN becomes <dir>/kovra_fin.db, attached as KOVRA_FIN so that its
            // tables are addressed as KOVRA_FIN.<table>.
            const QString file = path + QLatin1Char('/') + schemaName.toLower() + QStringLiteral(".db");
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("ATTACH DATABASE %1 AS %2").arg(quoted(file), schemaName)))
                throw Error(QStringLiteral("Não foi possível abrir o arquivo do esquema %1 em %2.")
                                .arg(schemaName, path),
                            q.lastError().text());
        }
        // Functions are registered before CreateSchema runs the schema scripts on this connection.
        RegisterFunctions(db);
        CreateSchema(db);
        return db;
    } catch (...) {
        {
            // The inner scope destroys this handle before removeDatabase, which expects no live
            // QSqlDatabase copies of the connection.
            QSqlDatabase db = QSqlDatabase::database(connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
}

void CreateSchema(const QSqlDatabase& db)
{
    const Engine engine = engineOf(db);
    const Dialect dialect(engine);
    // The lock is held for the whole call, so a second workstation waits here and then finds the
    // first one's blocks already recorded.
    const SchemaLock lock(db, engine);
    if (engine == Engine::SQLite) {
        // The sequences of every schema (kovra_nextval): valor is the last value
        // handed out. And the blocks applied.
        exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS main.kovra_sequence "
                                "(nome TEXT PRIMARY KEY, valor INTEGER NOT NULL, "
                                "incremento INTEGER NOT NULL DEFAULT 1)"));
        exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS main.kovra_esquema "
                                "(bloco TEXT PRIMARY KEY, aplicado_em TEXT)"));
    } else {
        // Checked first: "IF NOT EXISTS" would print a notice on every open.
        for (const QString& schemaName : SchemaNames()) {
            // PostgreSQL schema names are stored in lower case, so the lookup and the CREATE use
            // the lowered name.
            if (!exists(db, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), schemaName.toLower()))
                exec(db, QStringLiteral("CREATE SCHEMA ") + schemaName.toLower());
        }
        // to_regclass yields NULL for a table that does not exist, so this tests existence without
        // raising an error.
        if (!exists(db, QStringLiteral("SELECT 1 WHERE to_regclass(?) IS NOT NULL"),
                    QStringLiteral("kovra.kovra_esquema")))
            exec(db, QStringLiteral("CREATE TABLE kovra.kovra_esquema "
                                    "(bloco varchar(100) PRIMARY KEY, aplicado_em timestamp)"));
    }
    // Blocks run in the order schema::Blocks() returns them. Recorded ones are skipped, so a
    // database that already has some blocks only receives the rest.
    for (const schema::Block& block : schema::Blocks()) {
        if (applied(db, engine, block.name))
            continue;
        BlockTransaction transaction(db);
        try {
            // The translated Oracle DDL runs first, then the engine's native script for the same
            // block.
            execOracleScript(db, dialect, block.ddl);
            if (engine == Engine::PostgreSQL)
                execNativeScript(db, block.postgres);
            else
                execNativeScript(db, block.sqlite);
        } catch (const Error& e) {
            // A kovra::Error is rethrown with the block's name in the message, keeping the
            // original detail.
            throw DatabaseError(QStringLiteral("Falha ao criar o bloco \"%1\" do banco de dados do host.")
                                    .arg(block.name),
                                e.Detail());
        }
        markApplied(db, engine, block.name);
        transaction.commit();
    }
}

void LoadDemoData(const QSqlDatabase& db)
{
    const Engine engine = engineOf(db);
    const SchemaLock lock(db, engine);
    CreateSchema(db);
    const Dialect dialect(engine);
    for (const schema::Block& block : schema::Blocks()) {
        const QString key = QStringLiteral("demo:") + block.name;
        // A block with neither demo SQL nor demo code has nothing to write, so it gets no registry
        // row.
        if ((block.demo.isEmpty() && !block.demoCode) || applied(db, engine, key))
            continue;
        BlockTransaction transaction(db);
        try {
            execOracleScript(db, dialect, block.demo);
            // demoCode runs inside the block's transaction, after the translated demo SQL.
            if (block.demoCode)
                block.demoCode(db);
        } catch (const Error& e) {
            // When the error has no detail, its message is used instead.
            throw DatabaseError(QStringLiteral("Falha ao gravar os dados de demonstração (\"%1\").")
                                    .arg(block.name),
                                e.Detail().isEmpty() ? e.Message() : e.Detail());
        }
        markApplied(db, engine, key);
        transaction.commit();
    }
}

void WriteSessionParams(const QSqlDatabase& db, const QList<QPair<QString, QString>>& params)
{
    // The delete and the inserts share one transaction unless the caller already has one open, so
    // the set is replaced as a unit.
    BlockTransaction transaction(db);
    // LIKE treats '*' as a literal character and '%' as the wildcard, so only rows whose name
    // starts with *BDE* are removed; other session rows stay.
    exec(db, QStringLiteral("DELETE FROM kovra.kovra_session WHERE name LIKE '*BDE*%'"));
    int order = 0;
    // order is pre-incremented in the bind list, so the first parameter gets N_VALUE 1.
    for (const auto& [name, value] : params)
        exec(db, QStringLiteral("INSERT INTO kovra.kovra_session (name, c_value, n_value) VALUES (?, ?, ?)"),
             {QStringLiteral("*BDE*") + name, value, ++order});
    transaction.commit();
}

}  // namespace kovra::hostdb
