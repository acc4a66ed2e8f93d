#pragma once
// "Impressão de Recibos": the screen the cheque screen opens to preview or print
// the payment receipts of the cheques selected in its grid. "&Visualiza" and
// "&Imprime" run the same step, B_ImprimeClick, which previews or prints.

#include <QList>
#include <memory>
#include <vector>

#include "cheques/C_Recibo_Cheque.h"
#include "cheques/cheques.h"
#include "forms/C_Print_Form.h"
#include "kovrabank/report.h"

namespace kovra::cheques {

class TF_Relatorio_Recibo : public forms::TF_Print_Form {
    Q_OBJECT
public:
    explicit TF_Relatorio_Recibo(ContextoCheques contexto, QWidget* parent = nullptr);

    // The buttons' handlers (the base's, kept visible beside the one below).
    using forms::TF_Print_Form::B_ImprimeClick;

    // The receipts of the selected cheques: previewed when `visualizar`, printed
    // otherwise. Called from outside the buttons, it goes through the base's own
    // step first (focus off the active control, a second click refused, errors to
    // the error form), as a click does. Without a selected cheque nothing is made.
    void B_ImprimeClick(bool visualizar);

    // The receipts of these movements, opened and laid out but not shown: the
    // current company, the account of the work table. Null without a key.
    std::unique_ptr<TF_Recibo_Cheque> MontaRecibos(const QList<qint64>& movimentos);

    // The account of the receipts: the work table's, on the row of the first
    // selected movement; the screen's account when the work table has no such
    // row or no plain table name.
    qint64 ContaCorrente(const QList<qint64>& movimentos);

    // The rows the receipt query returned in the last run (empty when it made
    // nothing).
    std::vector<report::Row> LinhasRecibo;

    const ContextoCheques& Contexto() const { return contexto_; }

private:
    void imprimeRecibos(bool visualizar);

    ContextoCheques contexto_;
};

}  // namespace kovra::cheques
