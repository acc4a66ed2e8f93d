#include "forms/C_DetailGrid2.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include "forms/forms_comum.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/db.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/ui.h"

namespace kovra::forms {

namespace {

// The screen's own speed buttons, not the tool buttons Qt puts inside other
// widgets (a line edit's clear button, a tab bar's scroll arrows).
bool botaoDaTela(const QToolButton* b)
{
    const QWidget* pai = b->parentWidget();
    return !b->objectName().isEmpty() && !b->objectName().startsWith(QLatin1String("qt_")) &&
           !qobject_cast<const QLineEdit*>(pai) && !qobject_cast<const QTabBar*>(pai);
}

bool editando(const db::Query& q)
{
    return q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert;
}

// Rolls back what is open; a failure of the rollback itself must not hide the
// error that caused it.
void desfaz(db::Database* banco)
{
    try {
        if (banco->InTransaction())
            banco->Rollback();
    } catch (...) {
    }
}

}  // namespace

TF_DetailGrid2::TF_DetailGrid2(QWidget* parent) : TF_Global_Form(parent)
{
    setObjectName(QStringLiteral("F_DetailGrid2"));
    TeclaEnter = new FiltroEnter(this, FiltroEnter::Modo::Grade, true);

    B_Novo = NovoBotao(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStyle::SP_FileIcon);
    B_Grava = NovoBotao(QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStyle::SP_DialogSaveButton);
    Novo1 = NovoItem(QStringLiteral("Novo1"), QStringLiteral("&Novo"));
    Grava1 = NovoItem(QStringLiteral("Grava1"), QStringLiteral("&Grava"));
    connect(B_Novo, &QToolButton::clicked, this, [this] { B_NovoClick(); });
    connect(B_Grava, &QToolButton::clicked, this, [this] { B_GravaClick(); });
    connect(Novo1, &QAction::triggered, this, [this] { B_NovoClick(); });
    connect(Grava1, &QAction::triggered, this, [this] { B_GravaClick(); });
}

void TF_DetailGrid2::exige(db::Query* query) const
{
    if (!query)
        throw Error(QStringLiteral("Procedimento inválido de ativação do formulário."));
}

void TF_DetailGrid2::leDireitos()
{
    const Direitos d = LeDireitos();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

int TF_DetailGrid2::NovoRegistro(db::Query* query)
{
    exige(query);
    MainTable = query;
    leDireitos();
    restauraObjetos();
    Novo();
    const int r = ui::Current().ShowModal(this);
    cancelaPendente();
    return r;
}

int TF_DetailGrid2::AlteraRegistro(db::Query* query)
{
    exige(query);
    MainTable = query;
    leDireitos();
    if (NO_Update)
        SaveObjectsNow = true;
    Altera();
    const int r = ui::Current().ShowModal(this);
    cancelaPendente();
    return r;
}

int TF_DetailGrid2::ConsultaRegistro(db::Query* query)
{
    exige(query);
    MainTable = query;
    QObject* const travados[] = {B_Novo, B_Grava, Novo1, Grava1};
    std::vector<std::pair<QObject*, bool>> antes;
    for (QObject* o : travados) {
        auto* w = qobject_cast<QWidget*>(o);
        auto* a = qobject_cast<QAction*>(o);
        antes.emplace_back(o, w ? w->isEnabled() : a->isEnabled());
        w ? w->setEnabled(false) : a->setEnabled(false);
    }
    consultando_ = true;
    struct Devolve {
        TF_DetailGrid2* form;
        std::vector<std::pair<QObject*, bool>>& antes;
        ~Devolve()
        {
            form->consultando_ = false;
            for (auto [o, habilitado] : antes) {
                if (auto* w = qobject_cast<QWidget*>(o))
                    w->setEnabled(habilitado);
                else
                    static_cast<QAction*>(o)->setEnabled(habilitado);
            }
        }
    } devolve{this, antes};
    const int r = ui::Current().ShowModal(this);
    cancelaPendente();
    return r;
}

void TF_DetailGrid2::cancelaPendente()
{
    if (MainTable && editando(*MainTable))
        MainTable->Cancel();
}

void TF_DetailGrid2::ExcluiRegistro(db::Query* query)
{
    exige(query);
    MainTable = query;
    if (ui::Current().Confirm(QStringLiteral("Deseja excluir registro?"), {ui::Button::Yes, ui::Button::No},
                              ui::Icon::Question, ui::Button::No) != ui::Button::Yes)
        return;
    AntesDeExcluir();
    db::Database* banco = MainTable->ResolveDatabase();
    if (!banco->InTransaction())
        banco->StartTransaction();
    try {
        MainTable->Delete();
        MainTable->ApplyUpdates();
        OnCommit(1);
        if (banco->InTransaction())
            banco->Commit();
    } catch (...) {
        desfaz(banco);
        Cancela();
        throw;
    }
    MainTable->CommitUpdates();
}

void TF_DetailGrid2::Grava()
{
    exige(MainTable);
    ExecutaOnExit(this);
    db::Database* banco = MainTable->ResolveDatabase();
    if (!banco->InTransaction())
        banco->StartTransaction();
    try {
        if (editando(*MainTable)) {
            AntesDeGravar();
            MainTable->Post();
        }
        MainTable->ApplyUpdates();
        OnCommit(0);
        if (banco->InTransaction())
            banco->Commit();
    } catch (...) {
        desfaz(banco);
        // The posted row keeps the user's values and its pending mark; editing it
        // again lets the user correct them and save once more.
        try {
            if (MainTable->Active() && !MainTable->IsEmpty() && !editando(*MainTable))
                MainTable->Edit();
        } catch (...) {
        }
        CarregaCampos(this);
        throw;
    }
    MainTable->CommitUpdates();
}

void TF_DetailGrid2::Novo()
{
    exige(MainTable);
    MainTable->Insert();
    AposInserir();
    CarregaCampos(this);
}

void TF_DetailGrid2::Altera()
{
    exige(MainTable);
    MainTable->Edit();
    CarregaCampos(this);
}

void TF_DetailGrid2::Cancela()
{
    exige(MainTable);
    MainTable->CancelUpdates();
    OnCancel();
    CarregaCampos(this);
}

void TF_DetailGrid2::B_GravaClick()
{
    GuardEvent(this, [this] {
        Grava();
        accept();
    });
}

void TF_DetailGrid2::B_NovoClick()
{
    GuardEvent(this, [this] {
        Grava();
        Novo();
        if (!showRetido_)
            FormShow();
        focaPrimeiro();
    });
}

void TF_DetailGrid2::focaPrimeiro()
{
    if (FirstTabField)
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

void TF_DetailGrid2::Ativa()
{
    if (SaveObjectsNow) {
        SaveObjectsNow = false;
        travaSomenteLeitura();
    }
    CarregaCampos(this);
    if (!showRetido_)
        FormShow();
    focaPrimeiro();
}

void TF_DetailGrid2::travaSomenteLeitura()
{
    if (!salvos_.empty())
        return;  // still locked by an earlier read-only opening: keep the states saved then
    for (QToolButton* b : findChildren<QToolButton*>()) {
        if (b == B_Sair || !botaoDaTela(b))
            continue;
        salvos_.push_back({b, b->isEnabled()});
        b->setEnabled(false);
    }
    for (QMenu* menu : findChildren<QMenu*>()) {
        for (QAction* a : menu->actions()) {
            if (a == Sair1 || a->isSeparator())
                continue;
            salvos_.push_back({a, a->isEnabled()});
            a->setEnabled(false);
        }
    }
    for (QTableView* grade : findChildren<QTableView*>()) {
        Estado e{grade, grade->isEnabled(), int(grade->editTriggers())};
        if (auto* dbgrid = qobject_cast<TDBGrid*>(grade)) {
            e.somenteLeitura = dbgrid->ReadOnly();
            dbgrid->SetReadOnly(true);
        }
        grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        salvos_.push_back(e);
    }
    SavedObjectsCount = int(salvos_.size());
    showRetido_ = true;
}

void TF_DetailGrid2::restauraObjetos()
{
    for (const Estado& e : salvos_) {
        if (!e.objeto)
            continue;
        if (auto* grade = qobject_cast<QTableView*>(e.objeto)) {
            if (auto* dbgrid = qobject_cast<TDBGrid*>(grade))
                dbgrid->SetReadOnly(e.somenteLeitura);
            grade->setEditTriggers(QAbstractItemView::EditTriggers(e.editTriggers));
        } else if (auto* w = qobject_cast<QWidget*>(e.objeto)) {
            w->setEnabled(e.habilitado);
        } else if (auto* a = qobject_cast<QAction*>(e.objeto)) {
            a->setEnabled(e.habilitado);
        }
    }
    salvos_.clear();
    SavedObjectsCount = 0;
    showRetido_ = false;
}

bool TF_DetailGrid2::PodeFechar()
{
    if (consultando_ || NO_Update || !MainTable || !MainTable->Active() || !MainTable->CachedUpdates)
        return true;
    if (!MainTable->UpdatesPending() && !DataSetAlterado(MainTable))
        return true;
    switch (ui::Current().Confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                  {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}, ui::Icon::Question,
                                  ui::Button::Yes)) {
    case ui::Button::Yes:
        Grava();
        return true;
    case ui::Button::No:
        Cancela();
        return true;
    default:
        return false;
    }
}

}  // namespace kovra::forms
