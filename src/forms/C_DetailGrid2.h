#pragma once
// The modal detail of an entry grid: "&Novo", "&Grava", "&Sair" (and the same
// items in the pop-up menu) over the list's query, whose changes are cached
// updates saved in one transaction.
//
// The list calls NovoRegistro / AlteraRegistro / ConsultaRegistro / ExcluiRegistro
// with its query. The derived screen binds its fields (TDBEdit) to MainTable,
// sets FirstTabField, and overrides what it needs:
//   FormShow()          its show handler (again after "&Novo" saved and inserted);
//   AposInserir()       defaults of a new row (after Novo inserted it);
//   AntesDeGravar()     checks before the row is posted (raise kovra::Abort, after
//                       showing why, to abandon the save);
//   AntesDeExcluir()    the same before a delete;
//   OnCommit(operacao)  inside the transaction, after the updates were applied
//                       (0 save, 1 delete): more statements of the same unit;
//   OnCancel()          after Cancela dropped the cached updates.
//
// Saving (Grava): the exit of the focused field runs; a transaction starts unless
// one is open on the connection; post, apply the updates, OnCommit(0), commit. On
// any error: roll back, put the row back in edit mode with the user's values and
// raise again. After success the updates are marked committed. As on the BDE,
// the connection's open transaction is the one committed or rolled back, whoever
// opened it.
//
// Without the update right (read from the database on every opening) a change
// opens read-only: on that showing every speed button but "&Sair", every menu
// item but "&Sair" and every grid are locked, their previous states kept, and the
// screen's show handler is held back; the next NovoRegistro puts all of it back.
//
// Closing with changes (pending cached updates, or a row that differs from what
// was read) asks "Dados alterados. Deseja gravar o registro?": Sim saves, Não
// drops the changes, Cancelar keeps the screen open as it is. Not asked without
// the update right, nor while consulting.

#include <QPointer>
#include <vector>

#include "forms/C_Global_Form.h"

namespace kovra::db {
class Query;
}

namespace kovra::forms {

class TF_DetailGrid2 : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_DetailGrid2(QWidget* parent = nullptr);

    db::Query* MainTable = nullptr;
    QWidget* FirstTabField = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    bool SaveObjectsNow = false;  // lock the screen on its next showing
    int SavedObjectsCount = 0;    // states kept by the read-only opening

    QToolButton* B_Novo = nullptr;   // "&Novo"
    QToolButton* B_Grava = nullptr;  // "&Grava"
    QAction* Novo1 = nullptr;
    QAction* Grava1 = nullptr;

    // Show the screen modally on `query` (the list's query); return the modal
    // result. A row still in insert or edit mode afterwards is cancelled.
    int NovoRegistro(db::Query* query);
    int AlteraRegistro(db::Query* query);
    int ConsultaRegistro(db::Query* query);
    // Asks "Deseja excluir registro?" and deletes the current row in a
    // transaction (OnCommit(1)); on error rolls back, drops the cached updates
    // and raises again.
    void ExcluiRegistro(db::Query* query);

    void Grava();
    void Novo();
    void Altera();
    void Cancela();

    void B_NovoClick();
    void B_GravaClick();

protected:
    virtual void OnCommit(int operacao) {}
    virtual void OnCancel() {}
    virtual void AntesDeGravar() {}
    virtual void AntesDeExcluir() {}
    virtual void AposInserir() {}

    void Ativa() override;
    bool PodeFechar() override;

private:
    struct Estado {
        QPointer<QObject> objeto;
        bool habilitado = true;
        int editTriggers = 0;
        bool somenteLeitura = false;
    };

    void exige(db::Query* query) const;
    void leDireitos();
    void travaSomenteLeitura();
    void restauraObjetos();
    void cancelaPendente();
    void focaPrimeiro();

    std::vector<Estado> salvos_;
    bool showRetido_ = false;
    bool consultando_ = false;
};

}  // namespace kovra::forms
