#include "db_internal.h"
#include "kovrabank/error.h"

#include <QSqlDriver>
#include <sqlite3.h>

namespace kovra::db {

namespace {

std::vector<Database*>& registry()
{
    static std::vector<Database*> all;
    return all;
}

void* nativeHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || !h.data()) return nullptr;
    return *static_cast<void* const*>(h.constData());
}

}  // namespace

namespace detail {

QVariant BindForm(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

void RaiseDatabaseError(const QSqlError& error, const QString& sql)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.driverText().trimmed();
    throw DatabaseError(QStringLiteral("Erro no banco de dados: ") + text,
                        error.text() + QStringLiteral("\n") + sql);
}

void Exec(QSqlQuery& q, const QString& engineSql, const std::function<QVariant(const QString&)>& valueOf)
{
    q.setForwardOnly(true);
    const QSqlDriver* driver = q.driver();
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL) {
        // Qt's QPSQL only pretends to bind (see postgres.cpp).
        ExecPostgres(q, engineSql, valueOf);
        return;
    }
    const ParsedSql parsed = ParseParameters(engineSql);
    if (parsed.occurrences.isEmpty()) {
        if (!q.exec(parsed.sql)) RaiseDatabaseError(q.lastError(), engineSql);
        return;
    }
    if (!q.prepare(parsed.sql)) RaiseDatabaseError(q.lastError(), engineSql);
    for (const QString& name : parsed.occurrences) q.addBindValue(BindForm(valueOf(name)));
    if (!q.exec()) RaiseDatabaseError(q.lastError(), engineSql);
}

}  // namespace detail

struct Database::Prepared {
    QSqlQuery query;
    QStringList occurrences;
    bool busy = false;
};

namespace {
// Enough for every statement of the runs; past it the idle ones are dropped.
constexpr std::size_t kStatementsKept = 256;
}  // namespace

const std::vector<Statement>& Database::translated(const QString& oracleSql)
{
    auto it = translated_.find(oracleSql);
    if (it == translated_.end()) {
        if (std::size_t(translated_.size()) >= kStatementsKept) translated_.clear();
        it = translated_.insert(oracleSql, dialect_.Translate(oracleSql));
    }
    return it.value();
}

void Database::forgetStatements()
{
    // A cursor still reading one keeps it alive until it ends.
    translated_.clear();
    prepared_.clear();
}

namespace detail {

Cursor::Cursor(Database& db, const QString& engineSql, const std::function<QVariant(const QString&)>& valueOf)
{
    const QSqlDriver* driver = db.handle_.driver();
    const bool reusable = driver && driver->dbmsType() == QSqlDriver::SQLite;
    if (reusable) {
        auto it = db.prepared_.find(engineSql);
        if (it == db.prepared_.end()) {
            if (db.prepared_.size() >= kStatementsKept) db.forgetStatements();
            auto p = std::make_shared<Database::Prepared>();
            p->query = QSqlQuery(db.handle_);
            p->query.setForwardOnly(true);
            const ParsedSql parsed = ParseParameters(engineSql);
            if (!p->query.prepare(parsed.sql)) RaiseDatabaseError(p->query.lastError(), engineSql);
            p->occurrences = parsed.occurrences;
            it = db.prepared_.emplace(engineSql, std::move(p)).first;
        }
        std::shared_ptr<Database::Prepared> p = it->second;
        if (!p->busy) {
            for (int i = 0; i < p->occurrences.size(); ++i)
                p->query.bindValue(i, BindForm(valueOf(p->occurrences[i])));
            if (!p->query.exec()) {
                const QSqlError error = p->query.lastError();
                p->query.finish();
                RaiseDatabaseError(error, engineSql);
            }
            p->busy = true;
            cached_ = p;
            return;
        }
    }
    own_ = QSqlQuery(db.handle_);
    Exec(own_, engineSql, valueOf);
}

Cursor::~Cursor()
{
    if (cached_) {
        cached_->query.finish();
        cached_->busy = false;
    } else {
        own_.finish();
    }
}

QSqlQuery& Cursor::cachedQuery() { return cached_->query; }

}  // namespace detail

Database::Database(const QString& databaseName) : name_(databaseName)
{
    registry().push_back(this);
}

Database::~Database()
{
    try {
        Close();
    } catch (...) {
        // a destructor must not throw; closing our own connection cannot fail anyway
    }
    for (Query* q : datasets_)
        if (q->db_ == this) q->db_ = nullptr;
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Database* Database::Find(const QString& databaseName)
{
    for (Database* d : registry())
        if (d->name_.compare(databaseName, Qt::CaseInsensitive) == 0) return d;
    return nullptr;
}

bool Database::IsAlive(const Database* d)
{
    const auto& all = registry();
    return std::find(all.begin(), all.end(), d) != all.end();
}

QString Database::ParamValue(const QString& name) const
{
    for (const QString& line : Params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

void Database::Adopt(const QSqlDatabase& handle)
{
    Close();
    handle_ = handle;
    owns_ = false;
    ownTransaction_ = false;
    dialect_ = Dialect(Dialect::EngineForDriver(handle.driverName()));
}

void Database::Close()
{
    CloseDataSets();
    forgetStatements();
    if (owns_) {
        handle_.close();
        handle_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(ownConnectionName_);
        ownConnectionName_.clear();
    }
    handle_ = QSqlDatabase();
    owns_ = false;
    ownTransaction_ = false;
}

void Database::Open()
{
    if (Connected()) return;
    Close();
    static int serial = 0;
    QString driver = ParamValue(QStringLiteral("QT DRIVER")).trimmed();
    if (driver.isEmpty()) driver = QStringLiteral("QOCI");
    const QString connection = QStringLiteral("kovra-%1-%2").arg(name_).arg(++serial);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection);
        db.setHostName(ParamValue(QStringLiteral("SERVER NAME")).trimmed());
        db.setDatabaseName(ParamValue(QStringLiteral("DATABASE NAME")).trimmed());
        db.setUserName(ParamValue(QStringLiteral("USER NAME")).trimmed());
        db.setPassword(ParamValue(QStringLiteral("PASSWORD")));
        bool ok = false;
        const int port = ParamValue(QStringLiteral("PORT")).trimmed().toInt(&ok);
        if (ok) db.setPort(port);
        if (!db.isValid() || !db.open()) {
            const QSqlError e = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados: ") +
                                    (e.databaseText().isEmpty() ? e.driverText() : e.databaseText()),
                                QStringLiteral("driver %1: %2").arg(driver, e.text()));
        }
        handle_ = db;
    }
    ownConnectionName_ = connection;
    owns_ = true;
    ownTransaction_ = false;
    dialect_ = Dialect(Dialect::EngineForDriver(driver));
    if (AfterConnect) AfterConnect(*this);
}

bool Database::Connected() const
{
    return handle_.isValid() && handle_.isOpen();
}

void Database::checkConnected() const
{
    if (!Connected())
        throw DatabaseError(QStringLiteral("Banco de dados '%1' não está conectado").arg(name_));
}

void Database::StartTransaction()
{
    checkConnected();
    if (InTransaction())
        throw DatabaseError(QStringLiteral("Já existe uma transação ativa no banco de dados"));
    if (!handle_.transaction()) detail::RaiseDatabaseError(handle_.lastError(), QStringLiteral("BEGIN"));
    ownTransaction_ = true;
}

void Database::Commit()
{
    checkConnected();
    if (!InTransaction()) return;
    if (!handle_.commit()) detail::RaiseDatabaseError(handle_.lastError(), QStringLiteral("COMMIT"));
    ownTransaction_ = false;
}

void Database::Rollback()
{
    checkConnected();
    if (!InTransaction()) return;
    ownTransaction_ = false;
    if (!handle_.rollback()) detail::RaiseDatabaseError(handle_.lastError(), QStringLiteral("ROLLBACK"));
}

bool Database::InTransaction() const
{
    if (!Connected()) return false;
    switch (dialect_.engine()) {
    case Engine::SQLite:
        if (auto* h = static_cast<sqlite3*>(nativeHandle(handle_))) return sqlite3_get_autocommit(h) == 0;
        break;
    case Engine::PostgreSQL: {
        // PQTRANS_IDLE = 0, ACTIVE = 1, INTRANS = 2, INERROR = 3
        const int status = detail::PgTransactionStatus(nativeHandle(handle_));
        if (status >= 0) return status == 2 || status == 3;
        break;
    }
    case Engine::Oracle:
        break;
    }
    return ownTransaction_;
}

int Database::Execute(const QString& oracleSql, const QVariantMap& params)
{
    checkConnected();
    auto valueOf = [&](const QString& name) -> QVariant {
        for (auto it = params.begin(); it != params.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
        return QVariant();
    };
    int affected = 0;
    // A copy: a statement of the text may change what the cache holds.
    const std::vector<Statement> statements = translated(oracleSql);
    for (const Statement& st : statements) {
        if (st.commit) {
            Commit();
            continue;
        }
        detail::Cursor cursor(*this, st.sql, valueOf);
        affected = cursor.query().numRowsAffected();
    }
    return affected;
}

void Database::CloseDataSets()
{
    // Closing may not detach, but copy anyway: a close handler could.
    const std::vector<Query*> copy = datasets_;
    for (Query* q : copy) q->Close();
}

void Database::Attach(Query* q)
{
    if (std::find(datasets_.begin(), datasets_.end(), q) == datasets_.end()) datasets_.push_back(q);
}

void Database::Detach(Query* q)
{
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), q), datasets_.end());
}

}  // namespace kovra::db
