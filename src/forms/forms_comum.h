#pragma once
// What every base form shares: the Enter-key rules, the hourglass cursor, the
// user's rights, and the data-aware grid and edit the screens are built from
// (a QTableView over Query::Model() and a QLineEdit bound to one column of the
// current row).

#include <QHash>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTableView>

#include "kovrabank/db.h"

class QAbstractItemModel;

namespace kovra::forms {

// The hourglass while a step runs; guards nest (Qt keeps a stack of cursors).
class Ampulheta {
public:
    Ampulheta();
    ~Ampulheta();
    Ampulheta(const Ampulheta&) = delete;
    Ampulheta& operator=(const Ampulheta&) = delete;

private:
    bool ativa_ = false;
};

// The rights of the connected user, as the database package answers them
// (a value of 1 withdraws the right).
struct Direitos {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
Direitos LeDireitos();

// Enter pressed in a form. Installed on the form, it watches every widget in
// it, also those added later. The key is handled only where it arrives (the
// focused widget), so it never acts twice while it propagates to the parents.
//   Grade: in a grid Enter moves to the next column, from the last back to the
//          first; elsewhere it moves focus to the next control in tab order.
//   ProximoControle: Enter always moves focus to the next control.
// A memo keeps its Enter (a new line) only when `memoRecebeEnter`. A push button
// keeps its Enter (Qt clicks it), a focused tool button is clicked.
class FiltroEnter : public QObject {
    Q_OBJECT
public:
    enum class Modo { Grade, ProximoControle };
    FiltroEnter(QWidget* form, Modo modo, bool memoRecebeEnter);

    Modo modo;
    bool memoRecebeEnter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void observa(QWidget* widget);
    QWidget* form_;
};

// Gives focus to the control that follows `atual` in the tab order of its window
// (visible, enabled, taking focus by Tab). Does nothing when there is none.
void FocaProximo(QWidget* atual);

// Runs the exit of the focused field of `form` as if focus had left it: a bound
// edit writes its text into the row (raising on a value the column refuses),
// the handlers hooked to its exit run, and focus comes back to it.
void ExecutaOnExit(QWidget* form);

// Every bound edit of `form` shows its column of the current row again (a data
// control follows its row; ours are told when the row changes under them).
void CarregaCampos(QWidget* form);

// A grid over a query: its model is Query::Model(), so the column titles are the
// SQL aliases. Selecting a row moves the query to it, and the query's current row
// stays selected across the model's resets (post, insert, reopen). Widths,
// alignments and hidden columns are kept by field name, so they survive a new
// SQL text (a sort, a filter).
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    void SetDataSet(db::Query* dataSet);
    db::Query* DataSet() const;

    QString NomeDoCampo(int coluna) const;  // "" outside the columns
    QString Titulo(int coluna) const;       // the header's text
    int ColunaDoCampo(const QString& campo) const;  // -1 when missing

    // Column settings by field name (case-insensitive).
    void SetLarguraColuna(const QString& campo, int pixels);
    void SetAlinhamentoColuna(const QString& campo, Qt::Alignment alinhamento);
    void SetColunaVisivel(const QString& campo, bool visivel);
    // The horizontal alignment of a column: the one set, else numbers to the
    // right and everything else to the left.
    Qt::Alignment Alinhamento(int coluna) const;

    // A read-only grid takes no edits (the query's model never does: this is the
    // state a read-only opening saves and restores).
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

    // Enter in a grid of the detail forms: the next column of the same row, the
    // first after the last.
    void ProximaColuna();

signals:
    void TituloClicado(int coluna);
    void RegistroMudou();  // the query moved to another row from the grid

private:
    void aposReset();
    void linhaMudou(const QModelIndex& atual);
    void aplicaColunas();

    db::Query* dataSet_ = nullptr;
    QPointer<QAbstractItemModel> modelo_;  // gone with its query
    bool sincronizando_ = false;
    bool readOnly_ = false;
    int colunaAtual_ = 0;
    QHash<QString, int> larguras_;
    QHash<QString, Qt::Alignment> alinhamentos_;
    QHash<QString, bool> visiveis_;
};

// An edit bound to one column of a query's current row. Typing puts the query in
// edit mode (as a data-aware edit does) and writes the text at once when it suits
// the column, so a changed row is seen as changed before the field is left;
// leaving the field writes it strictly (a value the column refuses raises). An
// empty text is Null. The text follows the row: after post, cancel, insert or a
// new SQL, and on Carrega().
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr);

    void SetDataField(db::Query* dataSet, const QString& campo);
    db::Query* DataSet() const;
    const QString& DataField() const { return campo_; }

    void Carrega();        // shows the column's value of the current row
    void UpdateRecord();   // writes the text into the row; raises when refused

private:
    bool ligado() const;
    void digitou(const QString& texto);
    void escreve(const QString& texto, bool estrito);

    db::Query* dataSet_ = nullptr;
    QPointer<QAbstractItemModel> modelo_;
    QString campo_;
    bool gravando_ = false;
};

}  // namespace kovra::forms
