#pragma once
// The list of issued cheques ("Relação Cheques Emitidos"), printed from the
// cheque screen: one line for each title a listed cheque paid and one for each
// listed cheque that paid none, grouped by supplier (or customer, for a title
// paid to a customer), with the total of each group and of the list.

#include <QList>
#include <QString>

#include "forms/C_Relatorio_Default.h"
#include "kovrabank/db.h"

namespace kovra::cheques {

// An amount as the cheque reports print it, "1.234,56", whatever the locale of
// the process.
QString ValorBrasileiro(double valor);

// "coluna IN (k1, k2, ...)" for a list of movement keys, written from the
// numbers only; a list longer than Oracle takes in one IN goes in pieces joined
// with OR. No key gives "1 = 0". `coluna` is a column name of the caller's own
// statement, never a value.
QString CondicaoMovimentos(const QString& coluna, const QList<qint64>& movimentos);

class TF_Rel_Cheque_Emitido : public forms::TF_Relatorio_Default {
public:
    // `nomeBanco`: the bank as the cheque screen shows it ("Banco: " in the header).
    explicit TF_Rel_Cheque_Emitido(const QString& nomeBanco);

    db::Query Q_Relatorio;

    // Writes Q_Relatorio for these movements, opens it and takes its rows, with
    // the running total of each group (TOTAL_GRUPO) and the total of the list.
    void DefineMovimentos(const QList<qint64>& movimentos);

    // Point size of the captions, lines and totals (8 unless set).
    void DefineTamanhoFonte(double pontos);

    QString NomeBanco() const { return nomeBanco_; }
    double Total() const { return total_; }

private:
    void montaBandas();

    QString nomeBanco_;
    double total_ = 0;
    int banco_ = -1;  // the "Banco:" item of the page header
    int totalGeral_ = -1;  // the total of the summary band
};

}  // namespace kovra::cheques
