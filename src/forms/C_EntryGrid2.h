#pragma once
// A list screen: a grid over MainTable and the buttons "&Novo", "&Altera" (or
// "&Visualiza" without the update right), "&Exclui", "&Filtro", "&Imprime" and
// "&Sair", repeated in the pop-up menu.
//
// The derived screen sets MainTable (and, when the filter must rewrite another
// query, SetMaintableFiltro), Detalhe (its TF_DetailGrid2) and the grid's
// columns, and overrides the click handlers it changes (B_NovoClick ...), each
// run inside GuardEvent. By default "&Novo", "&Altera"/"&Visualiza" (also a
// double-click in the grid) and "&Exclui" go through Detalhe, "&Filtro" opens
// the filter dialog, "&Imprime" previews the grid as a listing, and a click on
// a column title sorts by that column, ascending then descending.
//
// Showing: the filtered query defaults to MainTable and its SQL is kept as
// SQL_INICIAL_Filtro; the rights are read; "&Novo" needs the insert right,
// "&Exclui" the delete right; MainTable is opened. Closing closes MainTable.
// Enter always moves to the next control.

#include <QStringList>

#include "forms/C_Global_Form.h"

namespace kovra::db {
class Query;
}

namespace kovra::forms {

class TDBGrid;
class TF_DetailGrid2;
class TF_FiltroGlobal;

class TF_EntryGrid2 : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_EntryGrid2(QWidget* parent = nullptr);

    db::Query* MainTable = nullptr;
    db::Query* MainTableFiltro = nullptr;  // MainTable unless SetMaintableFiltro chose another
    QString SQL_INICIAL_Filtro;            // its SQL when the screen was shown
    QString ULTIMO_CRITERIO_Filtro;
    QStringList ULTIMO_ORDER_BY_Filtro;    // "COL" / "COL desc", as the filter keeps it
    QString ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    TDBGrid* Grid = nullptr;               // printed by "&Imprime"
    TF_DetailGrid2* Detalhe = nullptr;     // the detail the default handlers open

    QToolButton* B_Novo = nullptr;
    QToolButton* B_Altera = nullptr;       // "&Altera" or "&Visualiza"
    QToolButton* B_Exclui = nullptr;
    QToolButton* B_Filtro = nullptr;
    QToolButton* B_Print = nullptr;        // "&Imprime"
    QAction* Novo1 = nullptr;
    QAction* Altera1 = nullptr;
    QAction* Exclui1 = nullptr;
    QAction* Filtro1 = nullptr;
    QAction* Imprime1 = nullptr;

    void SetMaintableFiltro(db::Query* query) { MainTableFiltro = query; }
    QString GetCriterioFiltro() const { return ULTIMO_CRITERIO_Filtro; }
    QString GetSQLPrincipal() const { return SQL_INICIAL_Filtro; }

    // The last criterion and ordering with `condicao` as the extra condition,
    // without showing the filter dialog.
    void AplicaFiltro(const QString& condicao);
    // Replaces the current row's values with the database's, found by `colunaChave`
    // in SQL_INICIAL_Filtro, without writing anything. The column may be given in
    // double quotes (an alias); its value is read from the field of that name.
    void AtualizaValueFields(const QString& colunaChave);
    // Sorts the grid's query by the column, ascending, or descending when it was
    // already sorted ascending by it.
    void OnCliqueTitulo(int coluna);
    // Sorts `query` by `campo` (always "ORDER BY" the quoted field, no direction),
    // remembering the ordering for the filter when it is MainTable.
    void OrdenaPorColuna(db::Query& query, const QString& campo);

    virtual void B_NovoClick();
    virtual void B_AlteraClick();
    virtual void B_ExcluiClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();

protected:
    void Ativa() override;
    void AoFechar() override;

private:
    void ordena(db::Query& query, const QString& campo, bool alterna);
    void filtra(bool oculto, const QString& condicaoExtra);
    void aplicaSql(db::Query& query, const QString& sql, const TF_FiltroGlobal& filtro);
    QString sqlBase() const;
};

}  // namespace kovra::forms
