#pragma once
// The reference host's side of the cheque screen: the cheques of an account as
// the database holds them (what a scripted run reports), and the reopening of
// the demo cheques so the demo can print them again.

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace kovra::hostdb {

struct ChequeDaConta {
    qint64 movimento = 0;
    QString documento;  // '-' until printed
    QString nominal;
    double valor = 0;
    QString data;  // dd/mm/yyyy
};

// The account of bank/agency/number (0 when there is none).
qint64 ContaDoCheque(const QSqlDatabase& db, int banco, const QString& agencia, const QString& numero);
// The cheques ('CHE') of the account, by movement.
std::vector<ChequeDaConta> ChequesDaConta(const QSqlDatabase& db, qint64 conta);
// Puts the demo cheques back as payables recorded them (waiting for printing).
void ReabreChequesDeDemonstracao(const QSqlDatabase& db);

}  // namespace kovra::hostdb
