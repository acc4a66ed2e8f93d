/*
 * Implements the shared form helpers: a wait-cursor guard, a rights lookup, focus stepping, the
 * Enter-key event filter, and the data-aware grid and line edit. TDBGrid and TDBEdit both attach
 * to a db::Query through its item model. They listen to the model's reset and change signals to
 * redisplay the query's current row. They push user actions back into the query: the grid by
 * walking the query to the selected row, the edit by putting the query into edit mode and setting
 * the field. Each keeps the model in a QPointer and treats the query as gone once the model is.
 * Each also uses a flag (sincronizando_, gravando_) to ignore the signals that its own writes
 * cause.
 */
#include "forms/forms_comum.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

#include "kovrabank/entry.h"
#include "kovrabank/error.h"

namespace kovra::forms {

// --- hourglass --------------------------------------------------------------------

Ampulheta::Ampulheta() : ativa_(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
{
    // Without a QApplication (a console run) no cursor is pushed, and ativa_ tells the destructor
    // that it must then pop none.
    if (ativa_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

Ampulheta::~Ampulheta()
{
    if (ativa_)
        QApplication::restoreOverrideCursor();
}

// --- rights -----------------------------------------------------------------------

Direitos LeDireitos()
{
    // NVL makes a missing setting read as 0, so only an exact 1 withdraws a right; a value of 2,
    // for example, leaves the right granted.
    db::Query q;
    q.SQLAdd(QStringLiteral("SELECT NVL(kovra.pkg_kovra.get_NO_INSERT,0) NO_INSERT, "
                            "NVL(kovra.pkg_kovra.get_NO_UPDATE,0) NO_UPDATE, "
                            "NVL(kovra.pkg_kovra.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q.Open();
    Direitos d;
    d.NO_Insert = q.FieldByName(QStringLiteral("NO_INSERT")).AsInteger() == 1;
    d.NO_Update = q.FieldByName(QStringLiteral("NO_UPDATE")).AsInteger() == 1;
    d.NO_Delete = q.FieldByName(QStringLiteral("NO_DELETE")).AsInteger() == 1;
    return d;
}

// --- focus ------------------------------------------------------------------------

void FocaProximo(QWidget* atual)
{
    if (!atual)
        return;
    QWidget* janela = atual->window();
    // Walks the focus chain once around; stopping on reaching atual again ends the loop when no
    // other control qualifies.
    for (QWidget* w = atual->nextInFocusChain(); w && w != atual; w = w->nextInFocusChain()) {
        // Widgets of other windows, widgets with a focus proxy, and hidden, disabled or non-Tab
        // controls are passed over.
        if (w->window() != janela || w->focusProxy() || !w->isVisibleTo(janela) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}

void ExecutaOnExit(QWidget* form)
{
    QWidget* campo = form ? form->focusWidget() : nullptr;
    if (!campo)
        return;
    // The bound edit writes first, so a refused value raises here before any exit handler runs.
    if (auto* edit = qobject_cast<TDBEdit*>(campo))
        edit->UpdateRecord();
    if (campo->hasFocus()) {
        // A real focus-out: what the screen hooked to the field's exit runs once,
        // with no control focused meanwhile, and focus returns where it was.
        campo->clearFocus();
        campo->setFocus(Qt::OtherFocusReason);
    } else if (auto* linha = qobject_cast<QLineEdit*>(campo)) {
        // The window is not active (no focus-out would come): run the exit itself.
        emit linha->editingFinished();
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(campo)) {
        emit spin->editingFinished();
    }
}

void CarregaCampos(QWidget* form)
{
    if (!form)
        return;
    // findChildren searches recursively, so edits inside nested panels reload too.
    for (TDBEdit* edit : form->findChildren<TDBEdit*>())
        edit->Carrega();
}

// --- Enter key --------------------------------------------------------------------

FiltroEnter::FiltroEnter(QWidget* form, Modo m, bool memo)
    : QObject(form), modo(m), memoRecebeEnter(memo), form_(form)
{
    setObjectName(QStringLiteral("FiltroEnter"));
    observa(form);
}

void FiltroEnter::observa(QWidget* widget)
{
    widget->installEventFilter(this);  // installing again does not duplicate it
    // Children present at install time are hooked here; widgets added later arrive through
    // ChildAdded.
    for (QWidget* filho : widget->findChildren<QWidget*>())
        filho->installEventFilter(this);
}

bool FiltroEnter::eventFilter(QObject* watched, QEvent* event)
{
    // A widget added under any watched widget is hooked along with its own children; returning
    // false lets the event carry on.
    if (event->type() == QEvent::ChildAdded) {
        QObject* filho = static_cast<QChildEvent*>(event)->child();
        if (filho->isWidgetType())
            observa(static_cast<QWidget*>(filho));
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* tecla = static_cast<QKeyEvent*>(event);
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter)
        return false;
    // KeypadModifier alone is allowed, so the keypad's Enter behaves like Return.
    if (tecla->modifiers() & ~Qt::KeypadModifier)
        return false;  // Ctrl+Enter and the like keep their meaning
    auto* w = qobject_cast<QWidget*>(watched);
    // The key also reaches every watched ancestor; acting only on this form's focused widget keeps
    // one press from moving focus twice and ignores keys from other windows.
    if (!w || w->window() != form_ || w != form_->focusWidget())
        return false;

    // Returning false leaves the push button's own Enter handling in place.
    if (qobject_cast<QPushButton*>(w))
        return false;
    if (auto* botao = qobject_cast<QToolButton*>(w)) {
        botao->click();
        return true;
    }
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
        if (memoRecebeEnter)
            return false;
        FocaProximo(w);
        return true;
    }
    // In ProximoControle mode a grid falls through to the focus move at the end.
    if (auto* grade = qobject_cast<QTableView*>(w); grade && modo == Modo::Grade) {
        if (auto* dbgrid = qobject_cast<TDBGrid*>(grade)) {
            dbgrid->ProximaColuna();
        } else if (grade->model() && grade->model()->columnCount() > 0) {
            const QModelIndex atual = grade->currentIndex();
            const int linha = atual.isValid() ? atual.row() : 0;
            const int coluna = atual.isValid() ? (atual.column() + 1) % grade->model()->columnCount() : 0;
            grade->setCurrentIndex(grade->model()->index(linha, coluna));
        }
        return true;
    }
    FocaProximo(w);
    return true;
}

// --- grid -------------------------------------------------------------------------

namespace {

// Settings are stored under the upper-cased name, so "nome" and "Nome" share one entry.
QString chave(const QString& campo)
{
    return campo.toUpper();
}

class DelegadoAlinhado : public QStyledItemDelegate {
public:
    explicit DelegadoAlinhado(TDBGrid* grade) : QStyledItemDelegate(grade), grade_(grade) {}

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        // Vertical centring is always added; only the horizontal part comes from the grid's
        // settings.
        opcao->displayAlignment = grade_->Alinhamento(indice.column()) | Qt::AlignVCenter;
    }

private:
    TDBGrid* grade_;
};

}  // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new DelegadoAlinhado(this));
    // Cells are never edited in place in this grid.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);  // Tab leaves the grid, as in the other controls
    verticalHeader()->setVisible(false);
    // Rows are as tall as the font's height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::TituloClicado);
    // A width the user drags is remembered by field name so aplicaColunas can restore it; while
    // the grid applies widths itself, sincronizando_ keeps them from being stored back.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int coluna, int, int nova) {
        if (!sincronizando_ && !NomeDoCampo(coluna).isEmpty())
            larguras_.insert(chave(NomeDoCampo(coluna)), nova);
    });
}

void TDBGrid::SetDataSet(db::Query* dataSet)
{
    // Signals from the previous model are dropped first, so a reset of an older query no longer
    // moves this grid.
    if (modelo_)
        disconnect(modelo_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    setModel(dataSet ? dataSet->Model() : nullptr);
    modelo_ = dataSet ? dataSet->Model() : nullptr;
    if (modelo_)
        connect(modelo_, &QAbstractItemModel::modelReset, this, &TDBGrid::aposReset);
    // setModel gives the view a new selection model, so currentChanged is connected again for each
    // data set.
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& atual) { linhaMudou(atual); });
    // For a query that is already open, applies the stored column settings and selects its current
    // row at once.
    aposReset();
}

db::Query* TDBGrid::DataSet() const
{
    // A query whose model has been destroyed is reported as none, so no member reaches a dangling
    // dataSet_.
    return modelo_ ? dataSet_ : nullptr;
}

QString TDBGrid::NomeDoCampo(int coluna) const
{
    db::Query* q = DataSet();
    if (!q || !q->Active() || coluna < 0 || coluna >= q->FieldCount())
        return {};
    return q->FieldNames().at(coluna);
}

QString TDBGrid::Titulo(int coluna) const
{
    return model() ? model()->headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

int TDBGrid::ColunaDoCampo(const QString& campo) const
{
    db::Query* q = DataSet();
    if (!q || !q->Active())
        return -1;
    const QStringList nomes = q->FieldNames();
    for (int i = 0; i < nomes.size(); ++i)
        if (nomes.at(i).compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TDBGrid::SetLarguraColuna(const QString& campo, int pixels)
{
    larguras_.insert(chave(campo), pixels);
    aplicaColunas();
}

void TDBGrid::SetAlinhamentoColuna(const QString& campo, Qt::Alignment alinhamento)
{
    alinhamentos_.insert(chave(campo), alinhamento & Qt::AlignHorizontal_Mask);
    viewport()->update();
}

void TDBGrid::SetColunaVisivel(const QString& campo, bool visivel)
{
    visiveis_.insert(chave(campo), visivel);
    aplicaColunas();
}

Qt::Alignment TDBGrid::Alinhamento(int coluna) const
{
    const QString nome = NomeDoCampo(coluna);
    if (nome.isEmpty())
        return Qt::AlignLeft;
    if (const auto it = alinhamentos_.constFind(chave(nome)); it != alinhamentos_.constEnd())
        return it.value();
    // dataSet_ is usable here because NomeDoCampo returns a name only for an active query.
    const db::FieldType tipo = dataSet_->Fields(coluna).DataType();
    return tipo == db::FieldType::Integer || tipo == db::FieldType::Float ? Qt::AlignRight : Qt::AlignLeft;
}

void TDBGrid::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    // The flag only records the state; edit triggers stay off either way.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TDBGrid::ProximaColuna()
{
    if (!model() || model()->columnCount() == 0)
        return;
    const QModelIndex atual = currentIndex();
    const int linha = atual.isValid() ? atual.row() : 0;
    // With no current cell and no rows, linha is 0 and rowCount is 0, so nothing moves.
    if (linha >= model()->rowCount())
        return;
    const int colunas = model()->columnCount();
    int coluna = atual.isValid() ? atual.column() : -1;
    // The next column the user can see; hidden ones are passed over.
    for (int passo = 0; passo < colunas; ++passo) {
        // With 4 columns, column 1 hidden and column 0 current: the first step reaches 1 (hidden)
        // and the second stops at 2; if every column is hidden, the loop ends after colunas steps.
        coluna = (coluna + 1) % colunas;
        if (!isColumnHidden(coluna))
            break;
    }
    setCurrentIndex(model()->index(linha, coluna));
}

void TDBGrid::aplicaColunas()
{
    db::Query* q = DataSet();
    if (!q || !q->Active())
        return;
    // The previous value is saved and restored because aposReset calls this while it is already
    // synchronising.
    const bool antes = sincronizando_;
    sincronizando_ = true;
    const QStringList nomes = q->FieldNames();
    for (int i = 0; i < nomes.size(); ++i) {
        const QString k = chave(nomes.at(i));
        if (const auto l = larguras_.constFind(k); l != larguras_.constEnd())
            setColumnWidth(i, l.value());
        if (const auto v = visiveis_.constFind(k); v != visiveis_.constEnd())
            setColumnHidden(i, !v.value());
    }
    sincronizando_ = antes;
}

void TDBGrid::aposReset()
{
    sincronizando_ = true;
    aplicaColunas();
    db::Query* q = DataSet();
    // RecNo is 1-based and 0 means no current row, so RecNo 3 selects model row 2.
    if (q && q->Active() && q->RecNo() > 0 && model()) {
        // The remembered column is clamped to the present column count: column 5 in a 3-column
        // query becomes 2.
        const int coluna = std::clamp(colunaAtual_, 0, std::max(0, model()->columnCount() - 1));
        setCurrentIndex(model()->index(q->RecNo() - 1, coluna));
    }
    // While the selection follows the query, sincronizando_ stops linhaMudou from moving the query
    // back.
    sincronizando_ = false;
}

void TDBGrid::linhaMudou(const QModelIndex& atual)
{
    if (!atual.isValid())
        return;
    // The column is remembered even while synchronising, so the next reset restores it.
    colunaAtual_ = atual.column();
    db::Query* q = DataSet();
    // The query moves only when the user selects a row other than its current one.
    if (sincronizando_ || !q || !q->Active() || atual.row() == q->RecNo() - 1)
        return;
    GuardEvent(this, [&] {
        // The query is stepped forward from its first row atual.row() times; Eof stops early if
        // there are fewer rows.
        q->First();
        for (int i = 0; i < atual.row() && !q->Eof(); ++i)
            q->Next();
        emit RegistroMudou();
    });
}

// --- bound edit -------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString& texto) { digitou(texto); });
    connect(this, &QLineEdit::editingFinished, this, [this] { GuardEvent(this, [this] { UpdateRecord(); }); });
}

void TDBEdit::SetDataField(db::Query* dataSet, const QString& campo)
{
    if (modelo_)
        disconnect(modelo_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    campo_ = campo;
    modelo_ = dataSet ? dataSet->Model() : nullptr;
    if (modelo_) {
        // A reset (post, cancel, reopen) always reloads the text; a data change reloads it only
        // when its column range covers this field's column.
        connect(modelo_, &QAbstractItemModel::modelReset, this, &TDBEdit::Carrega);
        connect(modelo_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& de, const QModelIndex& ate) {
            db::Query* q = DataSet();
            const auto f = q && q->Active() ? q->FindField(campo_) : std::nullopt;
            if (f && f->Index() >= de.column() && f->Index() <= ate.column())
                Carrega();
        });
    }
    Carrega();
}

db::Query* TDBEdit::DataSet() const
{
    return modelo_ ? dataSet_ : nullptr;
}

bool TDBEdit::ligado() const
{
    db::Query* q = DataSet();
    return q && q->Active() && q->FindField(campo_).has_value();
}

void TDBEdit::Carrega()
{
    // The dataChanged caused by escreve's own write would overwrite the text being typed;
    // gravando_ skips that reload.
    if (gravando_)
        return;
    QString texto;
    // When the edit is unbound or there is no current row (RecNo 0), it shows an empty text.
    if (ligado() && DataSet()->RecNo() > 0)
        texto = DataSet()->FieldByName(campo_).AsString();
    // setText is skipped when the text is unchanged, so the cursor position is kept.
    if (texto != text())
        setText(texto);
}

void TDBEdit::digitou(const QString& texto)
{
    GuardEvent(this, [&] {
        if (!ligado() || isReadOnly())
            return;
        // The first keystroke on a browsed row puts the query in edit mode; later keystrokes find
        // it already editing.
        if (DataSet()->State() == db::DataSetState::Browse)
            DataSet()->Edit();
        // Not strict: a half-typed value that the column cannot take yet stays in the edit and
        // raises nothing.
        escreve(texto, false);
    });
}

void TDBEdit::UpdateRecord()
{
    if (!ligado() || isReadOnly())
        return;
    db::Query* q = DataSet();
    if (q->State() == db::DataSetState::Browse) {
        // In browse mode, leaving a field untouched (still showing "341", say) writes nothing and
        // does not call Edit.
        if (q->RecNo() <= 0 || text() == q->FieldByName(campo_).AsString())
            return;  // nothing typed since the row was shown
        q->Edit();
    }
    escreve(text(), true);
}

void TDBEdit::escreve(const QString& texto, bool estrito)
{
    const db::Field f = DataSet()->FieldByName(campo_);
    // An empty text becomes a null QVariant, so clearing a field stores Null, not an empty string.
    const QVariant valor = texto.isEmpty() ? QVariant() : QVariant(texto);
    gravando_ = true;
    try {
        f.SetValue(valor);
    } catch (const ConversionError&) {
        gravando_ = false;
        // Half-typed numbers and dates wait for the exit to be judged.
        if (estrito)
            throw;
        return;
    } catch (...) {
        // gravando_ is reset before any other error propagates, so later row changes still reload
        // the edit.
        gravando_ = false;
        throw;
    }
    gravando_ = false;
}

}  // namespace kovra::forms
