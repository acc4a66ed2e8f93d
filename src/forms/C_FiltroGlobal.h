#pragma once
// The filter dialog of the entry grids: the user writes a selection criterion
// (free SQL, helped by operator buttons that append "COL" <op> value) and picks
// the ordering; the dialog answers with the grid's new SQL.
//
// How a list screen uses it:
//
//   TF_FiltroGlobal* f = forms::F_FiltroGlobal();
//   f->SQL_MAINTABLE  = <the grid's SQL when the screen was shown>;
//   f->Criterio       = <last criterion>;          // memo text to start with
//   f->CONDICAO_EXTRA = <extra condition>;         // always added, never shown
//   f->Ordenacao      = <last ordering>;           // {"COL", "OUTRA desc"}
//   const QString sql = f->Filtro(query, /*hidden*/ false);
//   if (sql.toLower() != query.SQLText().toLower()) {
//       lastCriterion = f->Criterio;  lastOrdering = f->Ordenacao;
//       query.SetSQL(sql);
//       for (const auto& p : f->ParametersValues)      // the query's parameters
//           query.ParamByName(p.Name).SetValue(p.Value);
//       query.Open();
//   }
//
// Filtro never touches the query: it reads its columns and parameters, and
// returns either the new SQL (OK, or `hidden`, once the statement has been
// proved on the database) or the query's current SQL unchanged (Cancel, or a
// criterion the database refused while hidden).

#include <QDialog>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

#include "kovrabank/db.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kovra::forms {

// One parameter of the filtered query as it was when Filtro was called.
struct ParametroFiltro {
    QString Name;
    QMetaType DataType;  // of the value; invalid for a parameter never given one
    QVariant Value;
};

class TF_FiltroGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal(QWidget* parent = nullptr);
    ~TF_FiltroGlobal() override;

    // --- Set by the caller before Filtro --------------------------------------
    // The base SQL the filter wraps ("SELECT * FROM ( base) X ..."); empty: the
    // query's current SQL.
    QString SQL_MAINTABLE;
    // The criterion the memo starts with (also what "&Restaurar" puts back).
    // After OK: the criterion the user confirmed.
    QString Criterio;
    // A condition always ANDed to the criterion (the screen's own restriction).
    QString CONDICAO_EXTRA;
    // Ordering: one column name per entry, " desc" appended for descending.
    // After OK: the ordering the user confirmed, names as the query spells them.
    QStringList Ordenacao;

    // --- Results --------------------------------------------------------------
    QString ResultCommand;  // the new SQL after OK
    int ParametersCount = 0;
    QList<ParametroFiltro> ParametersValues;

    // Prepares the lists from the query's columns, shows the dialog (or, with
    // `hidden`, confirms at once) and returns the new SQL text; the query's
    // current SQL when the user cancels or the criterion is refused. Raises
    // kovra::Error only when the query has no database, or is closed and its
    // base cannot be asked for its columns.
    QString Filtro(db::Query& query, bool hidden);

    // --- Widgets --------------------------------------------------------------
    QTabWidget* PageControl = nullptr;
    // "Critério de Seleção"
    QListWidget* ListCampos = nullptr;  // "Campos disponíveis"
    QPlainTextEdit* MemoWhere = nullptr;  // "Critério"
    QPushButton* BtnLimpar = nullptr;
    QPushButton* BtnRestaurar = nullptr;
    QPushButton* BtnIgual = nullptr;
    QPushButton* BtnDiferente = nullptr;
    QPushButton* BtnMenor = nullptr;
    QPushButton* BtnMenorIgual = nullptr;
    QPushButton* BtnMaior = nullptr;
    QPushButton* BtnMaiorIgual = nullptr;
    QPushButton* BtnAbreParentese = nullptr;
    QPushButton* BtnFechaParentese = nullptr;
    QPushButton* BtnE = nullptr;
    QPushButton* BtnOu = nullptr;
    QPushButton* BtnIniciado = nullptr;
    QPushButton* BtnContendo = nullptr;
    QPushButton* BtnFinalizado = nullptr;
    QPushButton* BtnPeriodo = nullptr;
    // "Classificação"
    QListWidget* ListDisponiveis = nullptr;  // "Campos disponíveis"
    QListWidget* ListClassificar = nullptr;  // "Classificar por"
    QCheckBox* CheckDecrescente = nullptr;
    QPushButton* BtnAdiciona = nullptr;
    QPushButton* BtnRemove = nullptr;
    // Dialog
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancela = nullptr;

private:
    // The buttons' handlers.
    void Comparacao(const QString& op);  // "=", "<>", "<", "<=", ">", ">="
    void Semelhanca(const QString& pergunta, bool curingaAntes, bool curingaDepois);  // like
    void Periodo();
    void Adiciona();
    void Remove();
    // OK: composes the statement and proves it on the database; false (and the
    // message shown) when the database refuses it.
    bool Confirma();

    struct Coluna {
        QString nome;
        db::FieldType tipo = db::FieldType::Unknown;
    };

    void preparaColunas(db::Query& query);
    void preparaClassificacao();
    const Coluna* colunaSelecionada() const;
    const Coluna* coluna(const QString& nome) const;
    // The value of a column as SQL text; nothing (and a message) when the typed
    // value does not suit the column.
    std::optional<QString> valorSql(const Coluna& c, const QString& digitado) const;
    void acrescenta(const QString& texto);
    QString ordenacaoSql() const;

    std::vector<Coluna> colunas_;
    QString base_;  // SQL_MAINTABLE, or the query's SQL when none was set
    db::Database* banco_ = nullptr;
    db::Engine motor_ = db::Engine::Oracle;
    QString criterioInicial_;
    bool confirmado_ = false;
};

// The library's filter dialog, created on first use once a QApplication exists
// (nullptr before that).
TF_FiltroGlobal* F_FiltroGlobal();
// Frees it (library exit).
void LiberaFiltro();

// Pieces of the statement, shared with the tests: a column name in double
// quotes, and a value as a text literal that no quote or backslash in it can end.
QString NomeSql(const QString& coluna);
QString TextoSql(const QString& valor, db::Engine motor);

}  // namespace kovra::forms
