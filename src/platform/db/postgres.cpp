// PostgreSQL statements with values. Qt's QPSQL driver cannot bind: its prepared
// queries are PREPARE ... AS (DML only) and EXECUTE with the values written back
// into the text as literals, escaped for the session settings it saw at connect.
// So values go through libpq's extended protocol, apart from the SQL text, and
// the result is handed back to Qt behind a QSqlResult of our own.

#include "db_internal.h"
#include "kovrabank/error.h"
#include "sql_lexer.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <limits>
#include <mutex>

namespace kovra::db::detail {

namespace {

using Oid = unsigned int;

// Type OIDs fixed in PostgreSQL's catalog.
enum : Oid {
    kUnknown = 0,  // typed by the server from the context, as an untyped literal
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestamptz = 1184,
    kTimetz = 1266,
    kNumeric = 1700,
};

enum { PGRES_COMMAND_OK = 1, PGRES_TUPLES_OK = 2 };
enum { PQTRANS_ACTIVE = 1 };
constexpr int PG_DIAG_SQLSTATE = 'C';

// libpq is loaded by Qt's PostgreSQL plug-in, not linked by us: its functions
// are looked up in the already loaded library.
struct LibPq {
    int (*transactionStatus)(const void* conn);
    void* (*execParams)(void* conn, const char* command, int nParams, const Oid* types,
                        const char* const* values, const int* lengths, const int* formats, int resultFormat);
    void* (*getResult)(void* conn);
    char* (*errorMessage)(const void* conn);
    int (*resultStatus)(const void* res);
    char* (*resultErrorMessage)(const void* res);
    char* (*resultErrorField)(const void* res, int field);
    void (*clear)(void* res);
    int (*ntuples)(const void* res);
    int (*nfields)(const void* res);
    char* (*fname)(const void* res, int col);
    Oid (*ftype)(const void* res, int col);
    int (*fmod)(const void* res, int col);
    int (*fsize)(const void* res, int col);
    char* (*getvalue)(const void* res, int row, int col);
    int (*getlength)(const void* res, int row, int col);
    int (*getisnull)(const void* res, int row, int col);
    char* (*cmdTuples)(void* res);
    unsigned char* (*unescapeBytea)(const unsigned char* from, size_t* length);
    void (*freemem)(void* p);
};

// Null until a PostgreSQL connection has loaded libpq; a failed look-up is not
// remembered, the library may come later.
const LibPq* libpq()
{
    static std::mutex mutex;
    static LibPq api;
    static bool loaded = false;
    const std::lock_guard lock(mutex);
    if (loaded) return &api;
    void* lib = dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return nullptr;
    bool ok = true;
    auto get = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
        ok = ok && fn;
    };
    get(api.transactionStatus, "PQtransactionStatus");
    get(api.execParams, "PQexecParams");
    get(api.getResult, "PQgetResult");
    get(api.errorMessage, "PQerrorMessage");
    get(api.resultStatus, "PQresultStatus");
    get(api.resultErrorMessage, "PQresultErrorMessage");
    get(api.resultErrorField, "PQresultErrorField");
    get(api.clear, "PQclear");
    get(api.ntuples, "PQntuples");
    get(api.nfields, "PQnfields");
    get(api.fname, "PQfname");
    get(api.ftype, "PQftype");
    get(api.fmod, "PQfmod");
    get(api.fsize, "PQfsize");
    get(api.getvalue, "PQgetvalue");
    get(api.getlength, "PQgetlength");
    get(api.getisnull, "PQgetisnull");
    get(api.cmdTuples, "PQcmdTuples");
    get(api.unescapeBytea, "PQunescapeBytea");
    get(api.freemem, "PQfreemem");
    loaded = ok;  // the reference NOLOAD took is kept: the pointers live on
    return ok ? &api : nullptr;
}

void* connectionOf(const QSqlDriver* driver)
{
    if (!driver) return nullptr;
    const QVariant h = driver->handle();
    if (!h.isValid() || !h.data()) return nullptr;
    return *static_cast<void* const*>(h.constData());
}

// --- values ------------------------------------------------------------------

struct Value {
    Oid type = kUnknown;
    QByteArray bytes;
    bool null = true;
    bool binary = false;
};

// Null as Qt's drivers (and so SQLite) take it: a null string, null bytes or an
// invalid date are NULL too.
bool isNullValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return !v.toDate().isValid();
    case QMetaType::QDateTime:
        return !v.toDateTime().isValid();
    default:
        return false;
    }
}

// Numbers, dates and blobs go typed, as their literals would be (an integer that
// fits is int4, so SUBSTR(x, :n) finds its function; a date is a timestamp, so
// TO_CHAR is the date one). Text goes untyped, as a quoted literal is, so
// "ID = :s" compares as a number where ID is one; only where nothing around it
// gives a type (":x IS NULL") is it text, which is what the literal would become.
Value pgValue(const QVariant& original, bool standsAlone)
{
    Value out;
    const int id = original.typeId();
    if (isNullValue(original)) {
        // A NULL date keeps its type, as a date value does; other NULLs take theirs
        // from the context, as a NULL literal did.
        const bool date = id == QMetaType::QDate || id == QMetaType::QDateTime;
        out.type = date ? kTimestamp : standsAlone ? kText : kUnknown;
        return out;
    }
    out.null = false;
    switch (id) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        out.type = kTimestamp;
        out.bytes = BindForm(original).toString().toUtf8();
        return out;
    case QMetaType::Bool:
        out.type = kInt4;
        out.bytes = original.toBool() ? "1" : "0";
        return out;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong: {
        const qint64 n = original.toLongLong();
        const bool small = n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
        out.type = small ? kInt4 : kInt8;
        out.bytes = QByteArray::number(n);
        return out;
    }
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 n = original.toULongLong();
        out.type = n <= quint64(std::numeric_limits<qint32>::max())   ? kInt4
                   : n <= quint64(std::numeric_limits<qint64>::max()) ? kInt8
                                                                       : kNumeric;
        out.bytes = QByteArray::number(n);
        return out;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = original.toDouble();
        if (std::isfinite(d)) {
            out.type = kNumeric;
            out.bytes = QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        } else {
            out.type = kFloat8;  // numeric has no infinity before PostgreSQL 14
            out.bytes = std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity";
        }
        return out;
    }
    case QMetaType::QByteArray:
        out.type = kBytea;
        out.bytes = original.toByteArray();
        out.binary = true;
        return out;
    default: {
        out.type = standsAlone ? kText : kUnknown;
        out.bytes = BindForm(original).toString().toUtf8();
        return out;
    }
    }
}

// --- placeholders --------------------------------------------------------------

using lex::Kind;
using lex::Tokens;
using lex::nextSig;
using lex::prevSig;

// Functions whose arguments are "any": PostgreSQL gives an untyped parameter
// there no type at all.
const QSet<QString>& anyArgumentFunctions()
{
    static const QSet<QString> f{"CONCAT", "CONCAT_WS", "FORMAT", "NUM_NULLS", "NUM_NONNULLS",
                                 "JSON_BUILD_ARRAY", "JSON_BUILD_OBJECT", "JSONB_BUILD_ARRAY",
                                 "JSONB_BUILD_OBJECT"};
    return f;
}

// Words after which "(" only groups (anything else before it makes a call).
bool groupsAfter(const lex::Token& t)
{
    static const QSet<QString> k{"AND", "OR", "NOT", "WHERE", "WHEN", "THEN", "ELSE",
                                 "ON", "HAVING", "SELECT", "CASE", "RETURN"};
    return t.kind != Kind::Quoted && (t.kind != Kind::Word || k.contains(t.text.toUpper()));
}

// True where nothing around the parameter at t[i] gives it a type: the operand
// of IS [NOT] NULL (also in grouping parentheses) or a direct argument of an
// "any" function (`call` is the function whose parentheses hold it).
bool standsAlone(const Tokens& t, int i, const QString& call)
{
    int l = i, r = i;
    for (;;) {
        const int p = prevSig(t, l), n = nextSig(t, r);
        if (p < 0 || n < 0 || !t[p].isPunct("(") || !t[n].isPunct(")")) break;
        const int before = prevSig(t, p);
        if (before >= 0 && !groupsAfter(t[before])) break;
        l = p;
        r = n;
    }
    const int n = nextSig(t, r);
    if (n >= 0 && (t[n].isWord("ISNULL") || t[n].isWord("NOTNULL"))) return true;
    if (n >= 0 && t[n].isWord("IS")) {
        int k = nextSig(t, n);
        if (k >= 0 && t[k].isWord("NOT")) k = nextSig(t, k);
        if (k >= 0 && t[k].isWord("NULL")) return true;
    }
    if (!anyArgumentFunctions().contains(call)) return false;
    const int p = prevSig(t, i), after = nextSig(t, i);
    return p >= 0 && after >= 0 && (t[p].isPunct("(") || t[p].isPunct(",")) &&
           (t[after].isPunct(")") || t[after].isPunct(","));
}

struct Bound {
    QByteArray sql;  // with $1, $2 ... one per occurrence, as each literal was
    std::vector<Value> values;
};

Bound bindParameters(const Tokens& t, const std::function<QVariant(const QString&)>& valueOf)
{
    Bound out;
    QString sql;
    std::vector<QString> calls;  // per open parenthesis: the function it calls, or ""
    for (int i = 0; i < int(t.size()); ++i) {
        const lex::Token& tok = t[i];
        if (tok.isPunct("(")) {
            const int p = prevSig(t, i);
            calls.push_back(p >= 0 && t[p].kind == Kind::Word ? t[p].text.toUpper() : QString());
        } else if (tok.isPunct(")") && !calls.empty()) {
            calls.pop_back();
        }
        if (tok.kind != Kind::Param) {
            sql += tok.text;
            continue;
        }
        const QString call = calls.empty() ? QString() : calls.back();
        out.values.push_back(pgValue(valueOf(tok.text.mid(1)), standsAlone(t, i, call)));
        // "x:a" must not become the identifier "x$1".
        if (!sql.isEmpty() && (sql.back().isLetterOrNumber() || sql.back() == u'_' || sql.back() == u'$'))
            sql += u' ';
        sql += u'$' + QString::number(out.values.size());
    }
    out.sql = sql.toUtf8();
    return out;
}

// --- results -------------------------------------------------------------------

QMetaType metaTypeOf(Oid type)
{
    switch (type) {
    case kBool:
        return QMetaType(QMetaType::Bool);
    case kInt8:
        return QMetaType(QMetaType::LongLong);
    case kInt2:
    case kInt4:
        return QMetaType(QMetaType::Int);
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return QMetaType(QMetaType::Double);
    case kDate:
        return QMetaType(QMetaType::QDate);
    case kTime:
    case kTimetz:
        return QMetaType(QMetaType::QTime);
    case kTimestamp:
    case kTimestamptz:
        return QMetaType(QMetaType::QDateTime);
    case kBytea:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// A libpq result read through QSqlQuery, with the types and values Qt's own
// driver gives for the same columns (text results, ISO DateStyle as it sets).
class BoundResult final : public QSqlResult {
public:
    BoundResult(const QSqlDriver* driver, const LibPq& pq, void* res, const QString& sql)
        : QSqlResult(driver), pq_(pq), res_(res), rows_(pq.ntuples(res))
    {
        setQuery(sql);
        setSelect(pq.resultStatus(res) == PGRES_TUPLES_OK);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }
    ~BoundResult() override { pq_.clear(res_); }

protected:
    QVariant data(int col) override
    {
        const Oid type = pq_.ftype(res_, col);
        const QMetaType meta = metaTypeOf(type);
        if (pq_.getisnull(res_, at(), col)) return QVariant(meta);
        const char* raw = pq_.getvalue(res_, at(), col);
        const QByteArray text = QByteArray::fromRawData(raw, pq_.getlength(res_, at(), col));
        switch (meta.id()) {
        case QMetaType::Bool:
            return text.startsWith('t');
        case QMetaType::LongLong:
            return text.toLongLong();
        case QMetaType::Int:
            return text.toInt();
        case QMetaType::Double:
            return number(type, text);
        case QMetaType::QDate:
            return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
        case QMetaType::QTime:
            return QTime::fromString(QString::fromLatin1(text), Qt::ISODate);
        case QMetaType::QDateTime: {
            QDateTime dt = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
            if (dt.timeSpec() != Qt::LocalTime) dt = dt.toLocalTime();  // timestamptz
            return dt;
        }
        case QMetaType::QByteArray: {
            size_t length = 0;
            unsigned char* bytes = pq_.unescapeBytea(reinterpret_cast<const unsigned char*>(raw), &length);
            const QByteArray out(reinterpret_cast<const char*>(bytes), qsizetype(length));
            pq_.freemem(bytes);
            return out;
        }
        default:
            return QString::fromUtf8(text);
        }
    }

    bool isNull(int col) override { return pq_.getisnull(res_, at(), col); }
    bool reset(const QString&) override { return false; }

    bool fetch(int row) override
    {
        if (row < 0 || row >= rows_) return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(rows_ - 1); }
    int size() override { return isSelect() ? rows_ : -1; }
    int numRowsAffected() override { return QByteArray(pq_.cmdTuples(res_)).toInt(); }

    QSqlRecord record() const override
    {
        QSqlRecord rec;
        const int n = pq_.nfields(res_);
        for (int c = 0; c < n; ++c) {
            const Oid type = pq_.ftype(res_, c);
            QSqlField f(QString::fromUtf8(pq_.fname(res_, c)), metaTypeOf(type));
            const int mod = pq_.fmod(res_, c);
            if (type == kNumeric) {
                // typmod of NUMERIC(p,s) is (p << 16 | s) + 4; -1 when unconstrained
                f.setLength(mod >= 4 ? ((mod - 4) >> 16) & 0xffff : -1);
                f.setPrecision(mod >= 4 ? (mod - 4) & 0xffff : -1);
            } else if (type == kVarchar || type == kBpchar) {
                f.setLength(mod >= 4 ? mod - 4 : -1);
            } else {
                f.setLength(pq_.fsize(res_, c));
            }
            rec.append(f);
        }
        return rec;
    }

private:
    QVariant number(Oid type, const QByteArray& text) const
    {
        if (type == kNumeric && numericalPrecisionPolicy() == QSql::HighPrecision) return QString::fromLatin1(text);
        bool ok = false;
        double d = text.toDouble(&ok);
        if (!ok) {
            if (text.compare("NaN", Qt::CaseInsensitive) == 0) d = std::numeric_limits<double>::quiet_NaN();
            else if (text.compare("Infinity", Qt::CaseInsensitive) == 0) d = std::numeric_limits<double>::infinity();
            else if (text.compare("-Infinity", Qt::CaseInsensitive) == 0) d = -std::numeric_limits<double>::infinity();
            else return QVariant();
        }
        if (type == kNumeric && numericalPrecisionPolicy() == QSql::LowPrecisionInt64) return qint64(d);
        if (type == kNumeric && numericalPrecisionPolicy() == QSql::LowPrecisionInt32) return int(d);
        return d;
    }

    const LibPq& pq_;
    void* res_;
    int rows_;
};

}  // namespace

int PgTransactionStatus(void* conn)
{
    const LibPq* pq = conn ? libpq() : nullptr;
    return pq ? pq->transactionStatus(conn) : -1;
}

void ExecPostgres(QSqlQuery& q, const QString& engineSql, const std::function<QVariant(const QString&)>& valueOf)
{
    const lex::Tokens tokens = lex::Tokenise(engineSql);
    const bool hasParams =
        std::any_of(tokens.begin(), tokens.end(), [](const lex::Token& t) { return t.kind == Kind::Param; });
    if (!hasParams) {
        // No values: Qt runs it as it stands (DDL, blocks' statements, scripts).
        if (!q.exec(engineSql)) RaiseDatabaseError(q.lastError(), engineSql);
        return;
    }

    const QSqlDriver* driver = q.driver();
    void* conn = connectionOf(driver);
    const LibPq* pq = libpq();
    if (!conn || !pq)
        throw DatabaseError(QStringLiteral("Erro no banco de dados: biblioteca do PostgreSQL (libpq) não carregada"),
                            engineSql);

    const Bound bound = bindParameters(tokens, valueOf);
    const int n = int(bound.values.size());
    std::vector<Oid> types(n);
    std::vector<const char*> values(n);
    std::vector<int> lengths(n), formats(n);
    for (int i = 0; i < n; ++i) {
        const Value& v = bound.values[i];
        // libpq reads a text value up to its first NUL, and PostgreSQL text holds none.
        if (!v.binary && v.bytes.contains('\0'))
            throw DatabaseError(QStringLiteral("Erro no banco de dados: caractere nulo (\\0) em um texto"), engineSql);
        types[i] = v.type;
        values[i] = v.null ? nullptr : v.bytes.constData();
        lengths[i] = int(v.bytes.size());
        formats[i] = v.binary ? 1 : 0;
    }

    // A query of Qt's still streaming rows on the connection would make libpq
    // refuse ours: its rest is dropped, as Qt itself does when another query runs.
    if (pq->transactionStatus(conn) == PQTRANS_ACTIVE)
        while (void* pending = pq->getResult(conn)) pq->clear(pending);

    void* res = pq->execParams(conn, bound.sql.constData(), n, types.data(), values.data(), lengths.data(),
                               formats.data(), 0);
    const int status = res ? pq->resultStatus(res) : -1;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // The same error Qt's driver reports: message, then "(SQLSTATE)".
        QString text = QString::fromUtf8(res ? pq->resultErrorMessage(res) : pq->errorMessage(conn));
        const QString state = res ? QString::fromLatin1(pq->resultErrorField(res, PG_DIAG_SQLSTATE)) : QString();
        if (!state.isEmpty()) text += u'(' + state + u')';
        if (res) pq->clear(res);
        RaiseDatabaseError(QSqlError(QStringLiteral("QPSQL: Unable to create query"), text,
                                     QSqlError::StatementError, state),
                           engineSql);
    }
    q = QSqlQuery(new BoundResult(driver, *pq, res, engineSql));
}

}  // namespace kovra::db::detail
