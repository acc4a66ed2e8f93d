#pragma once
// The payment receipt of a cheque: one receipt per cheque, two to an A4 page,
// for the payee to sign. A cheque that paid titles shows the sums of what it
// paid (gross, two additions, two deductions, net); one that paid none shows
// its amount, in the payee's name.

#include <QDate>
#include <QImage>
#include <QList>
#include <QString>

#include "kovrabank/db.h"
#include "kovrabank/report.h"

class QWidget;

namespace kovra::cheques {

// The month in capitals, as the receipt's date prints it: 1 "JANEIRO" ...
// 3 "MARÇO" ... 12 "DEZEMBRO"; any other number gives "".
QString MesPorExtenso(int mes);

// The place and date under a receipt: "RIBEIRÃO PRETO, 14 de MARÇO de 2025"
// (the day as the date's "dd").
QString LocalEData(const QString& cidade, const QDate& data);

class TF_Recibo_Cheque : public report::Report {
public:
    TF_Recibo_Cheque();

    // One row per receipt: the movement, the sums of the titles it paid, the
    // payee, the paying company and the bank. Parameters :empresa and
    // :sequencial_conta_corrente.
    db::Query Q_Recibo;

    // Writes Q_Recibo for these movements (the parameters are set afterwards).
    void DefineMovimentos(const QList<qint64>& movimentos);
    // Opens Q_Recibo and takes its rows, with the texts each receipt prints
    // (EXTENSO, LOCAL_DATA, the amounts in Brazilian form), and lays the receipt
    // out for the longest texts of the run.
    void Abre();

    // The company logo in each receipt (read once by Abre; none when the company
    // has none).
    QImage Logotipo;
    bool LogotipoEnabled = true;

    void Visualiza(QWidget* parent = nullptr);
    void Imprime(QWidget* parent = nullptr);

private:
    void montaRecibo();
    bool logotipoLido_ = false;
};

}  // namespace kovra::cheques
