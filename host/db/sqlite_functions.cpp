// The ERP database's own functions and packages as SQLite functions. Names follow
// the dialect: KOVRA.PKG_KOVRA.GET_EMPRESA -> kovra_pkg_kovra_get_empresa,
// seq.NEXTVAL -> kovra_nextval('SEQ'). Functions that read or write tables run
// their statements on the calling connection; the library calls them from
// statements that read no table ("SELECT f() FROM DUAL", procedure blocks).
#include <QSqlDriver>
#include <QSqlDatabase>
#include <QVariant>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>

#include "hostdb.h"
#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"

namespace kovra::hostdb {

namespace {

std::atomic<qint64> gServerClockOffset{0};

// What the ERP keeps per session: the current company and user.
struct SessionState {
    double empresa = 1;
    QString usuario = QStringLiteral("KOVRA");
};

// Connections whose functions are registered. The state dies with the connection
// (destructor of the marker function), so a reused handle address starts afresh.
std::mutex gRegistryMutex;
std::unordered_map<sqlite3*, SessionState*> gRegistry;

void destroyState(void* p)
{
    auto* state = static_cast<SessionState*>(p);
    std::lock_guard lock(gRegistryMutex);
    for (auto it = gRegistry.begin(); it != gRegistry.end(); ++it) {
        if (it->second == state) {
            gRegistry.erase(it);
            break;
        }
    }
    delete state;
}

SessionState* stateOf(sqlite3_context* ctx)
{
    return static_cast<SessionState*>(sqlite3_user_data(ctx));
}

// --- value helpers ----------------------------------------------------------------

QString textOf(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

QString columnText(sqlite3_stmt* stmt, int column)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, column)) : QString();
}

bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

// A number as Oracle gives it back: integral values as integers.
void resultNumber(sqlite3_context* ctx, double d)
{
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, sqlite3_int64(d));
    else
        sqlite3_result_double(ctx, d);
}

// Value of a date argument: stored text, or a Julian/epoch number is not expected.
std::optional<QDateTime> dateArg(sqlite3_value* v)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    return ParseStoredDate(textOf(v));
}

// One statement on the calling connection, finalized on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db)
    {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return rc_ == SQLITE_OK || rc_ == SQLITE_ROW || rc_ == SQLITE_DONE; }
    sqlite3_stmt* get() const { return stmt_; }
    void bind(int i, const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, sqlite3_value* v) { sqlite3_bind_value(stmt_, i, v); }
    // Steps once: SQLITE_ROW, SQLITE_DONE or an error code.
    int step()
    {
        rc_ = sqlite3_step(stmt_);
        return rc_;
    }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

// Runs a statement without result; false (and the error set) on failure.
bool run(sqlite3_context* ctx, const char* sql)
{
    Statement st(sqlite3_context_db_handle(ctx), sql);
    if (!st.ok() || st.step() != SQLITE_DONE) {
        resultError(ctx, st.error());
        return false;
    }
    return true;
}

// --- clock, sequences, dates ----------------------------------------------------

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QDateTime now = Clock::Now().addSecs(gServerClockOffset.load());
    resultText(ctx, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QString wanted = textOf(argv[0]).trimmed().toUpper();
    sqlite3* db = sqlite3_context_db_handle(ctx);
    // An unqualified name resolves to the only sequence of that name in any
    // schema, as a public synonym would.
    QString name = wanted;
    {
        Statement find(db, "SELECT nome FROM main.kovra_sequence WHERE nome = ?1 "
                           "OR (instr(?1, '.') = 0 AND nome LIKE '%.' || ?1) ORDER BY nome = ?1 DESC");
        if (!find.ok()) {
            resultError(ctx, find.error());
            return;
        }
        find.bind(1, wanted);
        QStringList names;
        while (find.step() == SQLITE_ROW)
            names << columnText(find.get(), 0);
        if (names.isEmpty() || (names.first() != wanted && names.size() > 1)) {
            resultError(ctx, QStringLiteral("ORA-02289: sequence does not exist"));
            return;
        }
        name = names.first();
    }
    Statement upd(db, "UPDATE main.kovra_sequence SET valor = valor + incremento WHERE nome = ?1 RETURNING valor");
    if (!upd.ok()) {
        resultError(ctx, upd.error());
        return;
    }
    upd.bind(1, name);
    if (upd.step() != SQLITE_ROW) {
        resultError(ctx, upd.error());
        return;
    }
    const sqlite3_int64 value = sqlite3_column_int64(upd.get(), 0);
    while (upd.step() == SQLITE_ROW) {
    }
    sqlite3_result_int64(ctx, value);
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Oracle: an empty text is Null.
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = textOf(argv[0]);
    if (text.trimmed().isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    QString error;
    const auto value = ParseOracleDate(text, argc > 1 ? textOf(argv[1]) : QString(), &error);
    if (!value) {
        resultError(ctx, error);
        return;
    }
    resultText(ctx, StoredDateText(*value));
}

std::optional<QDateTime> truncDate(const QDateTime& d, const QString& format, QString* error)
{
    const QString f = format.trimmed().toUpper();
    const QDate day = d.date();
    if (f.isEmpty() || f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J"))
        return QDateTime(day, QTime(0, 0));
    if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH") ||
        f == QLatin1String("RM"))
        return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
    static const QStringList years = {QStringLiteral("YYYY"), QStringLiteral("YYY"), QStringLiteral("YY"),
                                      QStringLiteral("Y"),    QStringLiteral("YEAR"), QStringLiteral("SYYYY"),
                                      QStringLiteral("SYEAR"), QStringLiteral("RRRR")};
    if (years.contains(f))
        return QDateTime(QDate(day.year(), 1, 1), QTime(0, 0));
    if (f == QLatin1String("HH") || f == QLatin1String("HH12") || f == QLatin1String("HH24"))
        return QDateTime(day, QTime(d.time().hour(), 0));
    if (f == QLatin1String("MI"))
        return QDateTime(day, QTime(d.time().hour(), d.time().minute()));
    *error = QStringLiteral("ORA-01821: date format not recognized");
    return std::nullopt;
}

// TRUNC(number[, decimals]) toward zero; a value a hair below a boundary because of
// binary floating point (1.15 * 100 = 114.999...) is taken at the boundary.
double truncNumber(double x, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    double scaled = x * factor;
    const double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) < 1e-9 * std::max(1.0, std::fabs(scaled)))
        scaled = nearest;
    return std::trunc(scaled) / factor;
}

void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sqlite3_value* x = argv[0];
    if (isNull(x) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (auto date = dateArg(x)) {
        QString error;
        const auto t = truncDate(*date, argc > 1 ? textOf(argv[1]) : QString(), &error);
        if (!t)
            resultError(ctx, error);
        else
            resultText(ctx, StoredDateText(*t));
        return;
    }
    const int decimals = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
    switch (sqlite3_value_numeric_type(x)) {
    case SQLITE_INTEGER:
        if (decimals >= 0) {
            sqlite3_result_int64(ctx, sqlite3_value_int64(x));
        } else {
            resultNumber(ctx, truncNumber(double(sqlite3_value_int64(x)), decimals));
        }
        return;
    case SQLITE_FLOAT:
        resultNumber(ctx, truncNumber(sqlite3_value_double(x), decimals));
        return;
    default:
        resultError(ctx, QStringLiteral("ORA-01722: invalid number"));
        return;
    }
}

// --- PKG_KOVRA -------------------------------------------------------------------

void fnGetEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultNumber(ctx, stateOf(ctx)->empresa);
}

void fnSetEmpresa(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Null returns to the default company.
    if (isNull(argv[0])) {
        stateOf(ctx)->empresa = 1;
    } else if (sqlite3_value_numeric_type(argv[0]) == SQLITE_TEXT ||
               sqlite3_value_numeric_type(argv[0]) == SQLITE_BLOB) {
        resultError(ctx, QStringLiteral("ORA-06502: PL/SQL: numeric or value error"));
        return;
    } else {
        stateOf(ctx)->empresa = sqlite3_value_double(argv[0]);
    }
    sqlite3_result_null(ctx);
}

void fnGetUsuario(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, stateOf(ctx)->usuario);
}

void fnSetUsuario(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QString user = textOf(argv[0]).trimmed().toUpper();
    stateOf(ctx)->usuario = user.isEmpty() ? QStringLiteral("KOVRA") : user;
    sqlite3_result_null(ctx);
}

void fnSetNlsParameters(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_null(ctx);
}

// NO_INSERT / NO_UPDATE / NO_DELETE of the session user (or of '*'); 0 by default.
void permission(sqlite3_context* ctx, const char* sql)
{
    Statement st(sqlite3_context_db_handle(ctx), sql);
    if (!st.ok()) {
        resultError(ctx, st.error());
        return;
    }
    st.bind(1, stateOf(ctx)->usuario);
    const int rc = st.step();
    if (rc == SQLITE_ROW && sqlite3_column_type(st.get(), 0) != SQLITE_NULL)
        sqlite3_result_value(ctx, sqlite3_column_value(st.get(), 0));
    else if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        sqlite3_result_int(ctx, 0);
    else
        resultError(ctx, st.error());
}

#define KOVRA_PERMISSION_SQL(column)                                                   \
    "SELECT " column " FROM kovra.permissao_usuario WHERE upper(usuario) IN (?1, '*') " \
    "ORDER BY usuario = '*' LIMIT 1"

void fnNoInsert(sqlite3_context* ctx, int, sqlite3_value**)
{
    permission(ctx, KOVRA_PERMISSION_SQL("no_insert"));
}
void fnNoUpdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    permission(ctx, KOVRA_PERMISSION_SQL("no_update"));
}
void fnNoDelete(sqlite3_context* ctx, int, sqlite3_value**)
{
    permission(ctx, KOVRA_PERMISSION_SQL("no_delete"));
}

// --- PKG_ERRO --------------------------------------------------------------------

void fnMensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString raw = textOf(argv[0]);
    // Matched here rather than in SQL: SQLite's upper() folds ASCII only. Without
    // the map table (a database being built) the cleaned text still helps.
    Statement st(sqlite3_context_db_handle(ctx),
                 "SELECT trecho, mensagem FROM kovra.mensagem_erro "
                 "ORDER BY ordem IS NULL, ordem, trecho");
    if (st.ok()) {
        while (st.step() == SQLITE_ROW) {
            const QString trecho = columnText(st.get(), 0);
            if (!trecho.isEmpty() && raw.contains(trecho, Qt::CaseInsensitive)) {
                sqlite3_result_value(ctx, sqlite3_column_value(st.get(), 1));
                return;
            }
        }
    }
    resultText(ctx, CleanDatabaseMessage(raw));
}

// kovra_erro(text): fails the statement with `text`. The triggers refuse with a
// message built from the row (this SQLite's RAISE takes a literal only).
void fnErro(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    resultError(ctx, textOf(argv[0]));
}

// --- KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL ---------------------------------------

void fnGravaInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    if (!run(ctx, "INSERT INTO kovra_fis.inconsistencia_contabilizacao "
                  "(data, especie, documento, descricao_erro, usuario, codigo_empresa) "
                  "SELECT data, especie, documento, descricao_erro, usuario, codigo_empresa "
                  "FROM kovra_fis.inconsistencia_pendente"))
        return;
    if (!run(ctx, "DELETE FROM kovra_fis.inconsistencia_pendente"))
        return;
    sqlite3_result_null(ctx);
}

void fnZeraInconsistencia(sqlite3_context* ctx, int, sqlite3_value**)
{
    if (run(ctx, "DELETE FROM kovra_fis.inconsistencia_pendente"))
        sqlite3_result_null(ctx);
}

// --- KOVRA_FIN.VALOR_INDICE ------------------------------------------------------

// The quotation in force on the day: the latest one on or before it; Null when none.
void fnValorIndice(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto date = dateArg(argv[1]);
    if (!date) {
        resultError(ctx, QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected"));
        return;
    }
    Statement st(sqlite3_context_db_handle(ctx),
                 "SELECT valor FROM kovra_fin.indice_valor "
                 "WHERE codigo_indice = ?1 AND substr(data, 1, 10) <= ?2 "
                 "ORDER BY data DESC LIMIT 1");
    if (!st.ok()) {
        resultError(ctx, st.error());
        return;
    }
    st.bind(1, argv[0]);
    st.bind(2, date->date().toString(QStringLiteral("yyyy-MM-dd")));
    const int rc = st.step();
    if (rc == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(st.get(), 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(ctx);
    else
        resultError(ctx, st.error());
}

// --- KOVRA_FIN.TRANSFERENCIA_VALOR_DESTINO --------------------------------------
// The same results as the PostgreSQL function of the transfer block.

// round(a x b / c), half away from zero, on the exact 128-bit product (cents
// times a rate with 8 decimals passes 64 bits). Nullopt when c is 0 or the result
// passes qint64.
std::optional<qint64> multiplicaDivide(qint64 a, qint64 b, qint64 c)
{
    if (c == 0)
        return std::nullopt;
    const bool negativo = ((a < 0) != (b < 0)) != (c < 0);
    const auto modulo = [](qint64 v) { return v < 0 ? quint64(0) - quint64(v) : quint64(v); };
    const quint64 x = modulo(a), y = modulo(b), d = modulo(c);

    // x * y = alto:baixo, from the four 32-bit partial products.
    const quint64 xb = x & 0xffffffffu, xa = x >> 32, yb = y & 0xffffffffu, ya = y >> 32;
    const quint64 bb = xb * yb, ba = xb * ya, ab = xa * yb, aa = xa * ya;
    const quint64 meio = (bb >> 32) + (ba & 0xffffffffu) + (ab & 0xffffffffu);
    const quint64 baixo = (meio << 32) | (bb & 0xffffffffu);
    const quint64 alto = aa + (ba >> 32) + (ab >> 32) + (meio >> 32);

    // Long division, one bit at a time; the remainder stays below d.
    quint64 quociente = 0, resto = 0;
    for (int i = 127; i >= 0; --i) {
        const bool transbordou = resto >> 63;
        resto = (resto << 1) | (((i >= 64 ? alto >> (i - 64) : baixo >> i)) & 1u);
        if (transbordou || resto >= d) {
            if (i >= 63)
                return std::nullopt;  // the quotient does not fit in qint64
            resto -= d;
            quociente |= quint64(1) << i;
        }
    }
    if (resto >= d - resto)
        ++quociente;
    if (quociente > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return negativo ? -qint64(quociente) : qint64(quociente);
}

// The first column of the first row of `sql` (?1.. bound to `args`), as a
// value; Null when there is no row. False (and the error set) on failure.
bool consulta(sqlite3_context* ctx, const char* sql, std::initializer_list<sqlite3_value*> args,
              std::optional<double>* valor)
{
    Statement st(sqlite3_context_db_handle(ctx), sql);
    if (!st.ok()) {
        resultError(ctx, st.error());
        return false;
    }
    int i = 0;
    for (sqlite3_value* arg : args)
        st.bind(++i, arg);
    const int rc = st.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        resultError(ctx, st.error());
        return false;
    }
    valor->reset();
    if (rc == SQLITE_ROW && sqlite3_column_type(st.get(), 0) != SQLITE_NULL)
        *valor = sqlite3_column_double(st.get(), 0);
    return true;
}

// kovra_fin_transferencia_valor_destino(valor, cambio, conta origem, conta destino,
// data): what the destination movement of a transfer receives. The rate is the
// quotation of the origin's index in national currency when that index is
// foreign (destination = valor x rate, over the destination index's quotation
// of the day when that one is foreign too), else the destination's (valor /
// rate). Without a rate, or with 0, the destination gets valor. Worked out on
// cents and on the rate's 8 decimals, so 5743.20 / 5.7432 is 1000.00 exactly.
void fnTransferenciaValorDestino(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* valor = argv[0];
    sqlite3_value* cambio = argv[1];
    if (isNull(valor) || isNull(cambio) || Escala(sqlite3_value_double(cambio), 8) == 0) {
        sqlite3_result_value(ctx, valor);
        return;
    }
    std::optional<double> nacional, origem, destino;
    if (!consulta(ctx, "SELECT moeda_nacional FROM kovra.config_kovra LIMIT 1", {}, &nacional) ||
        !consulta(ctx, "SELECT codigo_indice FROM kovra_fin.conta_corrente WHERE sequencial_conta_corrente = ?1",
                  {argv[2]}, &origem) ||
        !consulta(ctx, "SELECT codigo_indice FROM kovra_fin.conta_corrente WHERE sequencial_conta_corrente = ?1",
                  {argv[3]}, &destino))
        return;
    // An account without index is kept in the national currency.
    if (!origem)
        origem = nacional;
    if (!destino)
        destino = nacional;

    constexpr qint64 kUmaUnidade = 100000000;  // 1 with the rate's 8 decimals
    const qint64 centavos = Centavos(sqlite3_value_double(valor));
    const qint64 taxa = Escala(sqlite3_value_double(cambio), 8);
    std::optional<qint64> resultado;
    if (origem == nacional) {
        resultado = multiplicaDivide(centavos, kUmaUnidade, taxa);
    } else {
        qint64 divisor = kUmaUnidade;
        if (destino != nacional) {
            std::optional<double> cotacao;
            if (!consulta(ctx, "SELECT kovra_fin_valor_indice(codigo_indice, ?1) FROM kovra_fin.conta_corrente "
                               "WHERE sequencial_conta_corrente = ?2",
                          {argv[4], argv[3]}, &cotacao))
                return;
            if (cotacao && Escala(*cotacao, 8) != 0)
                divisor = Escala(*cotacao, 8);
        }
        resultado = multiplicaDivide(centavos, taxa, divisor);
    }
    if (!resultado) {
        resultError(ctx, QStringLiteral("O valor da transferência na conta destino é grande demais."));
        return;
    }
    resultNumber(ctx, double(*resultado) / 100.0);
}

// --- KOVRA_FIN.DESCRICAO_TITULO, KOVRA_FIN.F_TITULOS_PAGOS_CHEQUE -------------------
// The same results as the PostgreSQL functions of the cheque block.

// The first column of the first row of `sql` with ?1 bound to `arg`; Null when
// there is no row. False (and the error set) on failure.
bool primeiroValor(sqlite3_context* ctx, const char* sql, sqlite3_value* arg, QString* valor, bool* achou)
{
    Statement st(sqlite3_context_db_handle(ctx), sql);
    if (!st.ok()) {
        resultError(ctx, st.error());
        return false;
    }
    st.bind(1, arg);
    const int rc = st.step();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        resultError(ctx, st.error());
        return false;
    }
    *achou = rc == SQLITE_ROW && sqlite3_column_type(st.get(), 0) != SQLITE_NULL;
    if (*achou)
        *valor = columnText(st.get(), 0);
    return true;
}

// Who a payable title is owed to: the supplier, else the customer, else its number.
void fnDescricaoTitulo(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    QString valor;
    bool achou = false;
    if (!primeiroValor(ctx,
                       "SELECT COALESCE(f.razao_social, c.razao_social, t.numero_titulo) "
                       "FROM kovra_fin.titulo_pagar t "
                       "LEFT JOIN kovra_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor "
                       "LEFT JOIN kovra_fin.cliente c ON c.codigo_cliente = t.codigo_cliente "
                       "WHERE t.sequencial_titulo_pagar = ?1",
                       argv[0], &valor, &achou))
        return;
    if (achou)
        resultText(ctx, valor);
    else
        sqlite3_result_null(ctx);
}

// What a cheque paid: "NF 88120, DUP 88121"; else its commitment; else its
// complement; else ''.
void fnTitulosPagosCheque(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Statement st(sqlite3_context_db_handle(ctx),
                 "SELECT trim(COALESCE(t.codigo_especie || ' ', '') || t.numero_titulo) "
                 "FROM kovra_fin.pagamento_titulo p "
                 "JOIN kovra_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar "
                 "WHERE p.sequencial_movimento_bancario = ?1 "
                 "ORDER BY t.numero_titulo, t.sequencial_titulo_pagar");
    if (!st.ok()) {
        resultError(ctx, st.error());
        return;
    }
    st.bind(1, argv[0]);
    QStringList titulos;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        if (sqlite3_column_type(st.get(), 0) != SQLITE_NULL)
            titulos << columnText(st.get(), 0);
    if (rc != SQLITE_DONE) {
        resultError(ctx, st.error());
        return;
    }
    if (!titulos.isEmpty()) {
        resultText(ctx, titulos.join(QStringLiteral(", ")));
        return;
    }
    QString valor;
    bool achou = false;
    if (!primeiroValor(ctx,
                       "SELECT 'Empenho ' || e.numero_empenho || ' - ' || e.descricao "
                       "FROM kovra_fin.movimento_bancario m "
                       "JOIN kovra_ger.empenho e ON e.sequencial_empenho = m.sequencial_empenho "
                       "WHERE m.sequencial_movimento_bancario = ?1",
                       argv[0], &valor, &achou))
        return;
    if (!achou && !primeiroValor(ctx,
                                 "SELECT complemento FROM kovra_fin.movimento_bancario "
                                 "WHERE sequencial_movimento_bancario = ?1",
                                 argv[0], &valor, &achou))
        return;
    resultText(ctx, achou ? valor : QString());
}

// Oracle date format elements: YYYY, RRRR, YY, MM, DD, HH24, HH, MI, SS; anything
// else is copied.
QString formataData(const QDateTime& d, const QString& formato)
{
    static const QList<QPair<QString, QString>> elementos{
        {QStringLiteral("YYYY"), QStringLiteral("yyyy")}, {QStringLiteral("RRRR"), QStringLiteral("yyyy")},
        {QStringLiteral("HH24"), QStringLiteral("HH")},   {QStringLiteral("YY"), QStringLiteral("yy")},
        {QStringLiteral("MM"), QStringLiteral("MM")},     {QStringLiteral("DD"), QStringLiteral("dd")},
        {QStringLiteral("HH"), QStringLiteral("hh")},     {QStringLiteral("MI"), QStringLiteral("mm")},
        {QStringLiteral("SS"), QStringLiteral("ss")}};
    QString out;
    const QString f = formato.toUpper();
    for (int i = 0; i < f.size();) {
        bool achou = false;
        for (const auto& [oracle, qt] : elementos) {
            if (f.mid(i, oracle.size()) == oracle) {
                out += d.toString(qt);
                i += int(oracle.size());
                achou = true;
                break;
            }
        }
        if (!achou)
            out += formato.at(i++);
    }
    return out;
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int tipo = sqlite3_value_type(argv[0]);
    if (tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT || argc < 2) {
        const QByteArray t = textOf(argv[0]).toUtf8();
        sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    const auto data = ParseStoredDate(textOf(argv[0]).trimmed());
    if (!data) {
        const QByteArray erro = QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected")
                                    .toUtf8();
        sqlite3_result_error(ctx, erro.constData(), int(erro.size()));
        return;
    }
    const QByteArray t = formataData(*data, textOf(argv[1])).toUtf8();
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
}


using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

struct FunctionDef {
    const char* name;
    int args;  // -1: any
    bool deterministic;
    Fn fn;
};

const FunctionDef kFunctions[] = {
    {"sysdate", 0, false, fnSysdate},
    {"kovra_nextval", 1, false, fnNextval},
    {"to_date", 1, true, fnToDate},
    {"to_date", 2, true, fnToDate},
    {"to_char", 1, true, fnToChar},
    {"to_char", 2, true, fnToChar},
    {"trunc", 1, true, fnTrunc},
    {"trunc", 2, true, fnTrunc},
    {"kovra_set_nls_parameters", 0, false, fnSetNlsParameters},
    {"kovra_pkg_kovra_get_empresa", 0, false, fnGetEmpresa},
    {"kovra_pkg_kovra_set_empresa", 1, false, fnSetEmpresa},
    {"kovra_pkg_kovra_get_usuario", 0, false, fnGetUsuario},
    {"kovra_pkg_kovra_set_usuario", 1, false, fnSetUsuario},
    {"kovra_pkg_kovra_get_no_insert", 0, false, fnNoInsert},
    {"kovra_pkg_kovra_get_no_update", 0, false, fnNoUpdate},
    {"kovra_pkg_kovra_get_no_delete", 0, false, fnNoDelete},
    {"kovra_pkg_erro_mensagem_erro", 1, false, fnMensagemErro},
    {"kovra_erro", 1, false, fnErro},
    {"kovra_fis_pkg_inconsistencia_contabil_grava_inconsistencia", 0, false, fnGravaInconsistencia},
    {"kovra_fis_pkg_inconsistencia_contabil_zera_inconsistencia", 0, false, fnZeraInconsistencia},
    {"kovra_fin_valor_indice", 2, false, fnValorIndice},
    {"kovra_fin_transferencia_valor_destino", 5, false, fnTransferenciaValorDestino},
    {"kovra_fin_descricao_titulo", 1, false, fnDescricaoTitulo},
    {"kovra_fin_f_titulos_pagos_cheque", 1, false, fnTitulosPagosCheque},
};

void fnMarker(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int(ctx, 1);
}

}  // namespace

void SetServerClockOffset(qint64 seconds)
{
    gServerClockOffset.store(seconds);
}

qint64 ServerClockOffset()
{
    return gServerClockOffset.load();
}

void RegisterFunctions(const QSqlDatabase& db)
{
    if (!db.isOpen() || !db.driver())
        throw Error(QStringLiteral("O banco de dados não está aberto."));
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;  // not SQLite: the functions live in the schema scripts
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    if (!h)
        throw Error(QStringLiteral("O banco de dados não está aberto."));

    {
        std::lock_guard lock(gRegistryMutex);
        if (gRegistry.count(h))
            return;
    }
    // The marker owns the state: SQLite calls destroyState when the connection
    // closes (or at once when the registration fails).
    auto* state = new SessionState;
    int rc = sqlite3_create_function_v2(h, "kovra_hostdb_funcoes", 0, SQLITE_UTF8, state, fnMarker,
                                        nullptr, nullptr, destroyState);
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("Não foi possível registrar as funções do banco de dados."),
                    QString::fromUtf8(sqlite3_errmsg(h)));
    {
        std::lock_guard lock(gRegistryMutex);
        gRegistry[h] = state;
    }
    for (const auto& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        rc = sqlite3_create_function_v2(h, f.name, f.args, flags, state, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw Error(QStringLiteral("Não foi possível registrar as funções do banco de dados."),
                        QStringLiteral("%1: %2").arg(QString::fromLatin1(f.name),
                                                      QString::fromUtf8(sqlite3_errmsg(h))));
    }
}

}  // namespace kovra::hostdb
