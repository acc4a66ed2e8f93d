/*
 * Runs a modal editor for one row of a dataset the caller hands in, and reports whether OK was
 * pressed. NovoRegistro, AlteraRegistro and ConsultaRegistro store the dataset and an operation
 * letter, then show the dialog modally. When the editor is activated, ativa resets press_ok, puts
 * the row in insert or edit mode (or, for a consult, disables the tab-focusable controls) and
 * loads the fields. OK posts the row and either closes or starts the next inserted row. AoFechar
 * cancels any pending edit or insert and re-enables, through desabilitados_, whatever a consult
 * turned off.
 */
#include "forms/C_Detail_Grid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/forms_comum.h"
#include "kovrabank/db.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/ui.h"

namespace kovra::forms {

namespace {
const QString kAtivacaoInvalida = QStringLiteral("Procedimento inválido de ativação do formulário.");
}

TF_Detail_Grid::TF_Detail_Grid(QWidget* parent) : TF_Global_Form(parent)
{
    setObjectName(QStringLiteral("F_Detail_Grid"));
    TeclaEnter = new FiltroEnter(this, FiltroEnter::Modo::Grade, true);

    Panel_OK = new QFrame(this);
    Panel_OK->setObjectName(QStringLiteral("Panel_OK"));
    B_OK = new QPushButton(QStringLiteral("&OK"), Panel_OK);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancela = new QPushButton(QStringLiteral("&Cancela"), Panel_OK);
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    auto* linha = new QHBoxLayout(Panel_OK);
    linha->setObjectName(QStringLiteral("LayoutOK"));
    linha->addStretch(1);
    linha->addWidget(B_OK);
    linha->addWidget(B_Cancela);
    // The panel goes at the bottom of the base form's layout, which this cast takes to be a
    // QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(Panel_OK);

    connect(B_OK, &QPushButton::clicked, this, [this] { B_OKClick(); });
    connect(B_Cancela, &QPushButton::clicked, this, [this] { B_CancelaClick(); });
}

// 'N' makes ativa call Insert, and makes OK keep the dialog open for the next record.
bool TF_Detail_Grid::NovoRegistro(db::Query* dataSet)
{
    return exibe(dataSet, u'N');
}

bool TF_Detail_Grid::AlteraRegistro(db::Query* dataSet)
{
    return exibe(dataSet, u'A');
}

bool TF_Detail_Grid::ConsultaRegistro(db::Query* dataSet)
{
    return exibe(dataSet, u'C');
}

bool TF_Detail_Grid::exibe(db::Query* dataSet, QChar op)
{
    // A library never ends the application: the caller gets the error instead.
    if (!dataSet)
        throw Error(kAtivacaoInvalida);
    // Both fields are set before ShowModal because ativa reads them while the dialog is being
    // shown.
    MainTable = dataSet;
    operation = op;
    ui::Current().ShowModal(this);
    // Stays false when the editor closes without OK. For "N" it is true once any row was posted,
    // even if the user later leaves with Cancela.
    return press_ok;
}

void TF_Detail_Grid::Ativa()
{
    try {
        ativa();
    } catch (...) {
        // The editor cannot work on this showing: the error is shown (by the
        // caller of Ativa) and the editor closes without asking anything.
        QMetaObject::invokeMethod(
            this, [this] { QDialog::done(QDialog::Rejected); }, Qt::QueuedConnection);
        // The error still reaches the caller of Ativa; the queued rejection runs from the event
        // loop only after that.
        throw;
    }
}

void TF_Detail_Grid::ativa()
{
    press_ok = false;
    if (!MainTable)
        throw Error(kAtivacaoInvalida);
    // A reused editor gets back the controls a previous consult disabled before this showing
    // decides which controls to disable.
    reabilita();
    if (operation == u'A') {
        MainTable->Edit();
    } else if (operation == u'N') {
        MainTable->Insert();
    } else if (operation == u'C') {
        // Only descendants that accept tab focus and were not already explicitly disabled are
        // turned off and recorded, so reabilita re-enables exactly these. B_Cancela is among them,
        // so a consult closes through OK or the window itself.
        for (QWidget* w : findChildren<QWidget*>()) {
            if (w == B_OK || !(w->focusPolicy() & Qt::TabFocus) || w->testAttribute(Qt::WA_ForceDisabled))
                continue;
            w->setEnabled(false);
            desabilitados_.emplace_back(w);
        }
        B_OK->setEnabled(true);
    }
    // Loaded after Edit/Insert so the controls show the row in its new state, blank for an insert.
    CarregaCampos(this);
    FormShow();
    if (operation == u'C')
        B_OK->setFocus(Qt::OtherFocusReason);
    else
        focaPrimeiro();
}

void TF_Detail_Grid::focaPrimeiro()
{
    if (FirstTabField)
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_Detail_Grid::reabilita()
{
    // QPointer entries become null when their widget has been destroyed since the consult; those
    // are skipped.
    for (const QPointer<QWidget>& w : desabilitados_)
        if (w)
            w->setEnabled(true);
    desabilitados_.clear();
}

void TF_Detail_Grid::B_OKClick()
{
    GuardEvent(this, [this] {
        ExecutaOnExit(this);
        press_ok = true;
        if (operation == u'A') {
            MainTable->Post();
            Refresh();
            accept();
        } else if (operation == u'N') {
            MainTable->Post();
            Refresh();
            // After posting a new row the dialog stays open: a fresh blank row is inserted and the
            // fields are reloaded for it.
            MainTable->Insert();
            CarregaCampos(this);
            focaPrimeiro();
        } else {
            // A consult only closes; nothing is posted.
            accept();
        }
    });
}

void TF_Detail_Grid::B_CancelaClick()
{
    reject();
}

void TF_Detail_Grid::AoFechar()
{
    // Closing by any way but OK drops what was typed; after OK there is nothing
    // pending but the blank row "N" had started for the next record.
    if (MainTable && (MainTable->State() == db::DataSetState::Edit ||
                      MainTable->State() == db::DataSetState::Insert))
        MainTable->Cancel();
    // Runs whether or not a dataset was set, so a closing after a refused activation still
    // restores the controls.
    reabilita();
}

}  // namespace kovra::forms
