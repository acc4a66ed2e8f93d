#pragma once
// A modal record editor over a dataset the caller gives (the cheque payee
// dialog), with "&OK" and "&Cancela".
//
// The caller opens it with NovoRegistro (a new row, operation "N"), AlteraRegistro
// (the current row, "A") or ConsultaRegistro ("C": every control in tab order
// disabled, only "&OK" enabled). On each showing press_ok starts false and the
// row is put in insert or edit mode, focus on FirstTabField.
//   "&OK": press_ok := true; "A": post, Refresh, close; "N": post, Refresh, insert
//          the next row and stay open for more; "C": close.
//   "&Cancela", and any other way of closing: cancel the row being edited.
// The derived screen binds its fields to MainTable, sets FirstTabField and may
// override Refresh (re-read what the database computes after a post).
//
// Showing the editor without a dataset is refused with "Procedimento inválido
// de ativação do formulário.": the operations raise it to their caller; a
// showing by other means shows it on the error form and closes the editor.

#include <QPointer>
#include <vector>

#include "forms/C_Global_Form.h"

class QPushButton;

namespace kovra::db {
class Query;
}

namespace kovra::forms {

class TF_Detail_Grid : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Detail_Grid(QWidget* parent = nullptr);

    db::Query* MainTable = nullptr;
    QChar operation;  // 'N' new, 'A' change, 'C' consult
    bool press_ok = false;
    QWidget* FirstTabField = nullptr;

    QFrame* Panel_OK = nullptr;
    QPushButton* B_OK = nullptr;       // "&OK"
    QPushButton* B_Cancela = nullptr;  // "&Cancela"

    // Each shows the editor modally and returns press_ok.
    bool NovoRegistro(db::Query* dataSet);
    bool AlteraRegistro(db::Query* dataSet);
    bool ConsultaRegistro(db::Query* dataSet);

    void B_OKClick();
    void B_CancelaClick();

protected:
    void Ativa() override;
    void AoFechar() override;
    // After a post; the buffer already holds what was posted.
    virtual void Refresh() {}

private:
    bool exibe(db::Query* dataSet, QChar op);
    void ativa();
    void focaPrimeiro();
    void reabilita();

    std::vector<QPointer<QWidget>> desabilitados_;  // by a consult
};

}  // namespace kovra::forms
