/*
 * Reads the cheques of a current account through Qt SQL with positional binds, and puts the demo
 * cheques back to their unprinted state. Every statement goes through one helper that prepares it,
 * binds the values in order and executes it, raising DatabaseError with the same message on any
 * failure. ContaDoCheque turns bank, agency and account number into the account key that
 * ChequesDaConta then lists.
 */
#include "cheques_host.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "kovrabank/error.h"

namespace kovra::hostdb {

namespace {

// Prepares `sql`, binds `valores` in order to its '?' placeholders and runs it, so a caller only
// ever gets back an executed query. A failed prepare or exec raises DatabaseError carrying the
// driver's text. The query is forward-only because every caller reads each row once, in order.
QSqlQuery executa(const QSqlDatabase& db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError(QStringLiteral("Falha ao ler os cheques."), q.lastError().text());
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!q.exec())
        throw DatabaseError(QStringLiteral("Falha ao ler os cheques."), q.lastError().text());
    return q;
}

}  // namespace

qint64 ContaDoCheque(const QSqlDatabase& db, int banco, const QString& agencia, const QString& numero)
{
    QSqlQuery q = executa(db,
                          QStringLiteral("SELECT c.sequencial_conta_corrente FROM kovra_fin.conta_corrente c"
                                         " JOIN kovra_fin.agencia a ON a.sequencial_agencia = c.sequencial_agencia"
                                         " WHERE a.codigo_banco = ? AND a.codigo_agencia = ? AND c.numero_conta = ?"),
                          {banco, agencia, numero});
    // Only the first matching row counts; with no match the result is 0, the header's value for no
    // account.
    return q.next() ? q.value(0).toLongLong() : 0;
}

std::vector<ChequeDaConta> ChequesDaConta(const QSqlDatabase& db, qint64 conta)
{
    QSqlQuery q = executa(db,
                          QStringLiteral("SELECT sequencial_movimento_bancario, documento, nominal, valor, data"
                                         " FROM kovra_fin.movimento_bancario"
                                         " WHERE sequencial_conta_corrente = ? AND codigo_especie_movimento = 'CHE'"
                                         " ORDER BY sequencial_movimento_bancario"),
                          {conta});
    std::vector<ChequeDaConta> cheques;
    while (q.next()) {
        ChequeDaConta c;
        c.movimento = q.value(0).toLongLong();
        c.documento = q.value(1).toString();
        c.nominal = q.value(2).toString();
        c.valor = q.value(3).toDouble();
        const QVariant data = q.value(4);
        // Some drivers return the date as text and others as a date-time. Text keeps its first 10
        // characters, read as yyyy-MM-dd, which drops any time part. Both cases end as dd/MM/yyyy.
        const QDateTime dt = data.typeId() == QMetaType::QString
                                 ? QDateTime::fromString(data.toString().left(10), QStringLiteral("yyyy-MM-dd"))
                                 : data.toDateTime();
        c.data = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        cheques.push_back(c);
    }
    return cheques;
}

void ReabreChequesDeDemonstracao(const QSqlDatabase& db)
{
    // Sets documento back to '-' on the fixed range of movements named here, leaving one of them
    // out. Nothing is bound, so the value list is empty.
    executa(db,
            QStringLiteral("UPDATE kovra_fin.movimento_bancario SET documento = '-'"
                           " WHERE sequencial_movimento_bancario BETWEEN 9101 AND 9108"
                           " AND sequencial_movimento_bancario <> 9105"),
            {});
}

}  // namespace kovra::hostdb
