#pragma once
// What the four search dialogs share: the library-wide instances, the grid over
// the dialog's query with its title-click ordering written into the SQL, the
// choice of a row and the wrapped-statement search of the variants 2, 5 and
// 5Report.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "kovrabank/db.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QTableView;
class QVBoxLayout;

namespace kovra::forms {

class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;

// ---------------------------------------------------------------------------
// Library-wide instances
// ---------------------------------------------------------------------------

// The shared search dialogs, created on first use (a QApplication must exist:
// kovra::Error otherwise) and reused by every screen until LiberaPesquisas.
TF_PesquisaGlobal& F_PesquisaGlobal();
TF_PesquisaGlobal2& F_PesquisaGlobal2();
TF_PesquisaGlobal5& F_PesquisaGlobal5();
TF_PesquisaGlobal5Report& F_PesquisaGlobal5Report();
// Creates the four, in this order, when a QApplication exists; does nothing
// otherwise (they are then created on first use). Safe to call again.
void CriaPesquisas();
// Frees the four (library exit). Call it while the QApplication still exists;
// a later use creates them again.
void LiberaPesquisas();

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

// Whether the search panel is shown (word-search style) or the dialog only lists.
enum class EstiloPesquisa { Normal, WordSearch };

// The hourglass for the lifetime of the object.
class CursorEspera {
public:
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// A column name as an SQL quoted identifier: "name", inner quotes doubled.
QString AspasDuplas(const QString& nome);

// The statement `sql` ordered by the column `coluna` as a title click asks:
// split at its first WHERE and ORDER BY (outside parentheses, literals, quoted
// names and comments) into base, condition and ordering, and rebuilt as
// base + " where " + condition (when there is one) + " order by " + "coluna"
// + " ASC /* ORDER ASC */" — or " DESC /* ORDER DESC */" when the ordering
// already sorts that column ascending.
QString OrdenaPorColuna(const QString& sql, const QString& coluna);

// ---------------------------------------------------------------------------
// The grid dialog
// ---------------------------------------------------------------------------

// A modal dialog over the rows of `Query`: Enter or a double click in the grid
// chooses the current row (OK), a click on a column title reorders the listing
// through its SQL. After OK, Results holds every value of the chosen row.
class TF_PesquisaBase : public QDialog {
    Q_OBJECT
public:
    ~TF_PesquisaBase() override;

    db::Query Query;
    QVariantList Results;
    // The i-th (1-based) value of Results; Null when out of range.
    QVariant GetResults(int i) const;

    QTableView* Grid = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_Cancela = nullptr;

    // The title click on the grid column `coluna` (0-based), as the header does it.
    void GridTitleClick(int coluna);
    // OK: takes the current row into Results and closes the dialog accepted.
    void OKClick();

protected:
    explicit TF_PesquisaBase(QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Rewrites the query's SQL to order by the column named `coluna`.
    virtual void OrdenaPor(const QString& coluna);
    // Whether a grid column belongs to the statement (only those are ordered).
    virtual bool Ordenavel(int coluna) const;
    // Hides and moves columns after each opening.
    virtual void AjustaColunas() {}
    // Keys the grid does not handle itself (true when taken).
    virtual bool TeclaDaGrade(int tecla) { return false; }

    // Opens the query again under the hourglass and selects its first row.
    void Reabre();
    // Takes the current row into Results (nothing when there is none).
    void TomaLinha();
    void showEvent(QShowEvent* event) override;
    // The widget that has the focus when the dialog shows.
    virtual QWidget* FocoInicial();
    // Shows the dialog modally; true when the user chose a row.
    bool Executa();
    // Value of the grid cell (null when Null or out of range).
    QVariant Valor(int linha, int coluna) const;
    int LinhaAtual() const;
    void SelecionaLinha(int linha);

    QVBoxLayout* layoutPrincipal_ = nullptr;
    QHBoxLayout* layoutBotoes_ = nullptr;

    void LimpaOrdem();

private:
    int colunaOrdem_ = -1;
    bool ordemDesc_ = false;
    bool escolhida_ = false;  // OK took a row during this showing
};

// ---------------------------------------------------------------------------
// The wrapped-statement search (variants 2, 5 and 5Report)
// ---------------------------------------------------------------------------

// The caller's SQL runs wrapped as
//   SELECT * FROM ( / <sql> / ) X / /* Clausula WHERE */ / [WHERE ...] /
//   /* Clausula ORDER BY */ / [ORDER BY ...]
// and a search writes the WHERE line: the chosen column, quoted exactly as the
// query reports it, with the value always bound as :pValor.
class TF_PesquisaCampo : public TF_PesquisaBase {
    Q_OBJECT
public:
    static const QString kMarcaWhere;  // "/* Clausula WHERE */"
    static const QString kMarcaOrder;  // "/* Clausula ORDER BY */"

    int ResultField = 1;  // 1-based column whose value is returned

    QFrame* Panel_Pesquisa = nullptr;
    QComboBox* CB_Campo = nullptr;     // the query's columns
    QComboBox* CB_Operador = nullptr;  // the operators
    QLineEdit* Word_Search = nullptr;  // the value
    QPushButton* B_Pesquisar = nullptr;
    QRadioButton* RB_Maiusculas = nullptr;
    QRadioButton* RB_Minusculas = nullptr;
    QRadioButton* RB_Identico = nullptr;

    // The search of the panel (its button, Enter in the value field).
    void Pesquisa();

protected:
    struct Variante {
        QStringList operadores;
        QString botao;       // caption of the search button
        QString nomeBotao;   // its object name
        bool ocultaRowid = false;
        bool escolheUnica = false;  // a search with one row found chooses it
    };
    TF_PesquisaCampo(const Variante& variante, QWidget* parent);

    // Writes the wrapped SQL, opens it and fills the lists (the first half of
    // every Open).
    void Prepara(const QString& sql, int resultField, const QString& orderField, EstiloPesquisa style,
                 const QString& defaultOperator, const QString& defaultField);

    // The column of the query named `nome` as the query reports it (case
    // ignored; empty when none).
    QString NomeDaColuna(const QString& nome) const;
    // A condition always added to a search (5Report's active column).
    virtual QString CondicaoExtra() const { return {}; }
    // A column the list does not offer.
    virtual bool Oculta(const QString& nome) const;
    // False when the search cannot run now (it says why).
    virtual bool PodePesquisar() { return true; }
    // Before the probe that learns the column names: whether one is needed.
    virtual bool PrecisaNomes() const { return false; }
    // After the column names are known, before the first listing.
    virtual void NomesConhecidos() {}

    void OrdenaPor(const QString& coluna) override;
    void AjustaColunas() override;
    QWidget* FocoInicial() override;
    bool UsaEscolhaUnica() const { return variante_.escolheUnica; }
    void EscolhaUnica(bool sim) { variante_.escolheUnica = sim; }
    // The SQL lines with `where` (without "WHERE") between the markers.
    QStringList ComWhere(const QString& where) const;
    QStringList Colunas() const;  // the query's columns offered in the list

    QGridLayout* layoutPesquisa_ = nullptr;

private:
    void AtualizaBotao();
    // The condition on the chosen column, and the value to bind to it.
    QString Condicao(const QString& valor, QVariant& ligado);

    Variante variante_;
    int linhasBase_ = 0;  // lines of the wrapper before the WHERE marker
    QVariant valorLigado_;  // the value the current listing was opened with
};

}  // namespace kovra::forms
