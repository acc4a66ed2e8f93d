// What the search dialogs share: instances, grid, title-click ordering, the
// wrapped-statement search.
#include "forms/pesquisa_comum.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "forms/C_PesquisaGlobal.h"
#include "forms/C_PesquisaGlobal2.h"
#include "forms/C_PesquisaGlobal5.h"
#include "forms/C_PesquisaGlobal5Report.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/ui.h"
#include "platform/db/sql_lexer.h"

namespace kovra::forms {

// --- instances ------------------------------------------------------------------

namespace {

// Each search dialog is created on first use and kept in its own pointer until LiberaPesquisas
// runs.
TF_PesquisaGlobal* pesquisaGlobal = nullptr;
TF_PesquisaGlobal2* pesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* pesquisaGlobal5 = nullptr;
TF_PesquisaGlobal5Report* pesquisaGlobal5Report = nullptr;

// The dialogs are widgets, which need a QApplication; a plain QCoreApplication is not enough.
bool temAplicacao()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Creates the dialog with no parent on the first call and returns that same object on later calls;
// without a GUI application it throws instead.
template <typename T>
T& instancia(T*& variavel)
{
    if (!variavel) {
        if (!temAplicacao())
            throw Error(QStringLiteral("A pesquisa precisa da interface gráfica, que não foi iniciada."));
        variavel = new T();
    }
    return *variavel;
}

// The pointer is cleared before the delete, so a call made during the destruction never returns
// the dialog being destroyed.
template <typename T>
void libera(T*& variavel)
{
    T* dialogo = variavel;
    variavel = nullptr;
    delete dialogo;
}

}  // namespace

TF_PesquisaGlobal& F_PesquisaGlobal() { return instancia(pesquisaGlobal); }
TF_PesquisaGlobal2& F_PesquisaGlobal2() { return instancia(pesquisaGlobal2); }
TF_PesquisaGlobal5& F_PesquisaGlobal5() { return instancia(pesquisaGlobal5); }
TF_PesquisaGlobal5Report& F_PesquisaGlobal5Report() { return instancia(pesquisaGlobal5Report); }

// Creates all four dialogs up front; in a process without a GUI it does nothing instead of
// throwing.
void CriaPesquisas()
{
    if (!temAplicacao())
        return;
    F_PesquisaGlobal();
    F_PesquisaGlobal2();
    F_PesquisaGlobal5();
    F_PesquisaGlobal5Report();
}

// Every pointer ends null, so a second call deletes nothing and a later accessor builds a new
// dialog.
void LiberaPesquisas()
{
    libera(pesquisaGlobal);
    libera(pesquisaGlobal2);
    libera(pesquisaGlobal5);
    libera(pesquisaGlobal5Report);
}

// --- helpers --------------------------------------------------------------------

CursorEspera::CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
CursorEspera::~CursorEspera() { QApplication::restoreOverrideCursor(); }

// Doubles each inner quote: the name a"b becomes "a""b", and Nome becomes "Nome".
QString AspasDuplas(const QString& nome)
{
    QString dentro = nome;
    dentro.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + dentro + QLatin1Char('"');
}

namespace {

using db::lex::Kind;
using db::lex::Token;
using db::lex::Tokens;

// A piece of SQL to be followed by more text on the same line: a trailing
// "--" comment would swallow it.
QString SemCortar(const QString& pedaco)
{
    // Example: 'SELECT a FROM t -- x' gains a newline, so a following ' where ...' starts below
    // the comment instead of inside it.
    const QString t = pedaco.trimmed();
    const Tokens tokens = db::lex::Tokenise(t);
    if (!tokens.empty() && tokens.back().is(Kind::Comment) && tokens.back().text.startsWith(QLatin1String("--")))
        return t + QLatin1Char('\n');
    return t;
}

}  // namespace

QString OrdenaPorColuna(const QString& sql, const QString& coluna)
{
    // Only the statement's own clauses count: a WHERE inside a subquery, a
    // literal or a comment (the ordering markers) must not split it.
    const Tokens t = db::lex::Tokenise(sql);
    // nivel counts open parentheses, and only level-0 tokens are the statement's own clauses; a
    // WHERE counts only before ORDER, and ORDER counts only when BY follows it.
    int where = -1, order = -1, by = -1, nivel = 0;
    for (int i = 0; i < int(t.size()); ++i) {
        if (t[i].isPunct("(")) {
            ++nivel;
        } else if (t[i].isPunct(")")) {
            --nivel;
        } else if (nivel == 0 && where < 0 && order < 0 && t[i].isWord("WHERE")) {
            where = i;
        } else if (nivel == 0 && order < 0 && t[i].isWord("ORDER")) {
            const int seguinte = db::lex::nextSig(t, i);
            if (seguinte >= 0 && t[seguinte].isWord("BY")) {
                order = i;
                by = seguinte;
            }
        }
    }
    // Example: 'SELECT * FROM t WHERE a = 1 ORDER BY "B" ASC' splits into base 'SELECT * FROM t',
    // condition 'a = 1' and ordering '"B" ASC'.
    const int fimBase = where >= 0 ? where : (order >= 0 ? order : int(t.size()));
    const QString base = db::lex::Join(t, 0, fimBase);
    const QString condicao = where >= 0 ? db::lex::Join(t, where + 1, order >= 0 ? order : t.size()) : QString();
    const QString ordem = order >= 0 ? db::lex::Join(t, by + 1) : QString();

    const QString nome = AspasDuplas(coluna);
    // Clicking the same title toggles: if this column is already ordered ASC with the marker, it
    // becomes DESC; any other case becomes ASC. The old ordering is dropped, so only one column
    // orders at a time.
    const bool jaAscendente = ordem.contains(nome + QStringLiteral(" ASC /* ORDER ASC */"));
    QString novo = SemCortar(base);
    if (!condicao.trimmed().isEmpty())
        novo += QStringLiteral(" where ") + SemCortar(condicao);
    novo += QStringLiteral(" order by ") + nome +
            (jaAscendente ? QStringLiteral(" DESC /* ORDER DESC */") : QStringLiteral(" ASC /* ORDER ASC */"));
    return novo;
}

// --- the grid dialog ------------------------------------------------------------

TF_PesquisaBase::TF_PesquisaBase(QWidget* parent) : QDialog(parent)
{
    resize(640, 440);

    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The grid shows the query's own model, which the destructor detaches because the model
    // belongs to Query.
    Grid->setModel(Query.Model());
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setAlternatingRowColors(true);
    Grid->setSortingEnabled(false);  // ordered by the database, through the SQL
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setSortIndicatorShown(true);
    // Column -1 shows no sort arrow until a title is clicked.
    Grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    Grid->horizontalHeader()->setStretchLastSection(true);
    // Keys pressed on the grid reach eventFilter first, which handles Enter and TeclaDaGrade.
    Grid->installEventFilter(this);
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { GuardEvent(this, [&] { GridTitleClick(coluna); }); });
    // A double-click chooses the row, like OK.
    connect(Grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { GuardEvent(this, [&] { OKClick(); }); });

    B_OK = new QPushButton(QStringLiteral("&OK"), this);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    B_Cancela = new QPushButton(QStringLiteral("&Cancela"), this);
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    // No default button: Enter belongs to the field or the grid that has the focus.
    for (QPushButton* b : {B_OK, B_Cancela}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(B_OK, &QPushButton::clicked, this, [this] { GuardEvent(this, [&] { OKClick(); }); });
    // Cancel rejects without taking a row, so Executa returns false with Results empty.
    connect(B_Cancela, &QPushButton::clicked, this, &QDialog::reject);

    layoutPrincipal_ = new QVBoxLayout(this);
    layoutPrincipal_->addWidget(Grid, 1);
    layoutBotoes_ = new QHBoxLayout;
    layoutBotoes_->addStretch(1);
    layoutBotoes_->addWidget(B_OK);
    layoutBotoes_->addWidget(B_Cancela);
    layoutPrincipal_->addLayout(layoutBotoes_);
}

TF_PesquisaBase::~TF_PesquisaBase()
{
    // The model belongs to the query, which goes before the grid does.
    Grid->setModel(nullptr);
}

QVariant TF_PesquisaBase::GetResults(int i) const
{
    // i is 1-based: GetResults(1) is the first column of the chosen row, and any index out of
    // range gives an invalid QVariant.
    return i >= 1 && i <= Results.size() ? Results.at(i - 1) : QVariant();
}

bool TF_PesquisaBase::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the grid chooses the row; other keys are offered to TeclaDaGrade, and only the keys
    // it takes are consumed.
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            GuardEvent(this, [&] { OKClick(); });
            return true;
        }
        bool tomada = false;
        GuardEvent(this, [&] { tomada = TeclaDaGrade(tecla); });
        if (tomada)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PesquisaBase::LimpaOrdem()
{
    colunaOrdem_ = -1;
    ordemDesc_ = false;
    Grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

bool TF_PesquisaBase::Ordenavel(int coluna) const
{
    // Only columns in the query's field list can order the listing.
    return coluna >= 0 && coluna < Query.FieldCount();
}

void TF_PesquisaBase::OrdenaPor(const QString& coluna)
{
    Query.SetSQL(OrdenaPorColuna(Query.SQLText(), coluna));
}

void TF_PesquisaBase::GridTitleClick(int coluna)
{
    if (!Query.Active() || !Ordenavel(coluna))
        return;
    const QString nome = Query.Fields(coluna).FieldName();
    // The SQL text, column and direction are saved so that a failed reopen can bring back the
    // previous listing.
    const QStringList antes = Query.SQLLines();
    const int colunaAntes = colunaOrdem_;
    const bool descAntes = ordemDesc_;
    OrdenaPor(nome);
    // The new ordering shows in the header once the listing is back.
    colunaOrdem_ = coluna;
    // The direction is read back from the new SQL, because OrdenaPor decides whether the click
    // toggles it.
    ordemDesc_ = Query.SQLText().contains(AspasDuplas(nome) + QStringLiteral(" DESC /* ORDER DESC */"));
    try {
        Reabre();
    } catch (const std::exception&) {
        // The error is shown, the old SQL and ordering state are restored, and the listing is
        // reopened; an error in that second reopen propagates.
        ui::Current().Message(QStringLiteral("Erro no filtro!"), ui::Icon::Error);
        colunaOrdem_ = colunaAntes;
        ordemDesc_ = descAntes;
        Query.SetSQL(antes);
        Reabre();
    }
}

void TF_PesquisaBase::Reabre()
{
    CursorEspera espera;
    Query.Close();
    Query.Open();
    AjustaColunas();
    // Columns are sized to their contents and then capped at 320 pixels, so one long value cannot
    // push the others out of view.
    Grid->resizeColumnsToContents();
    for (int c = 0; c < Query.FieldCount(); ++c)
        Grid->setColumnWidth(c, qMin(Grid->columnWidth(c), 320));
    // Widths set by hand take the stretch off the last column: give it back.
    Grid->horizontalHeader()->setStretchLastSection(false);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->horizontalHeader()->setSortIndicator(colunaOrdem_,
                                               ordemDesc_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The first row becomes current after every reopen.
    SelecionaLinha(0);
}

bool TF_PesquisaBase::Executa()
{
    // Results are cleared first, so a cancelled search leaves none.
    Results.clear();
    escolhida_ = false;
    if (ui::Current().ShowModal(this) != QDialog::Accepted)
        return false;
    if (!escolhida_)
        TomaLinha();  // a service that shows no window accepts the current row
    return true;
}

void TF_PesquisaBase::TomaLinha()
{
    Results.clear();
    // With no current row, Results stays empty but the row still counts as chosen.
    const int linha = LinhaAtual();
    if (linha >= 0)
        for (int c = 0; c < Query.FieldCount(); ++c)
            Results.append(Valor(linha, c));
    escolhida_ = true;
}

void TF_PesquisaBase::OKClick()
{
    TomaLinha();
    accept();
}

QVariant TF_PesquisaBase::Valor(int linha, int coluna) const
{
    QAbstractItemModel* modelo = Grid->model();
    if (!modelo || linha < 0 || linha >= modelo->rowCount() || coluna < 0 || coluna >= modelo->columnCount())
        return {};
    // EditRole gives the value as stored, not as displayed.
    return modelo->index(linha, coluna).data(Qt::EditRole);
}

int TF_PesquisaBase::LinhaAtual() const
{
    const QModelIndex atual = Grid->currentIndex();
    return atual.isValid() ? atual.row() : -1;
}

void TF_PesquisaBase::SelecionaLinha(int linha)
{
    QAbstractItemModel* modelo = Grid->model();
    if (!modelo || linha < 0 || linha >= modelo->rowCount())
        return;
    int coluna = 0;
    // Takes the first column the user sees, in visual order and not hidden; for example, a leading
    // ROWID that is hidden is skipped.
    for (int visual = 0; visual < modelo->columnCount(); ++visual) {
        const int logica = Grid->horizontalHeader()->logicalIndex(visual);
        if (!Grid->isColumnHidden(logica)) {
            coluna = logica;
            break;
        }
    }
    Grid->setCurrentIndex(modelo->index(linha, coluna));
    Grid->scrollTo(Grid->currentIndex());
}

void TF_PesquisaBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to whatever FocoInicial names, only after the dialog is shown; in the base dialog
    // that is the grid.
    if (QWidget* foco = FocoInicial())
        foco->setFocus();
}

QWidget* TF_PesquisaBase::FocoInicial() { return Grid; }

// --- the wrapped-statement search -----------------------------------------------

const QString TF_PesquisaCampo::kMarcaWhere = QStringLiteral("/* Clausula WHERE */");
const QString TF_PesquisaCampo::kMarcaOrder = QStringLiteral("/* Clausula ORDER BY */");

namespace {
// The one bind parameter name that every generated condition uses.
const QString kParametro = QStringLiteral("pValor");
}

TF_PesquisaCampo::TF_PesquisaCampo(const Variante& variante, QWidget* parent)
    : TF_PesquisaBase(parent), variante_(variante)
{
    setWindowTitle(QStringLiteral("Pesquisa"));

    Panel_Pesquisa = new QFrame(this);
    Panel_Pesquisa->setObjectName(QStringLiteral("Panel_Pesquisa"));
    Panel_Pesquisa->setFrameShape(QFrame::StyledPanel);

    auto* lCampo = new QLabel(QStringLiteral("Campo:"), Panel_Pesquisa);
    lCampo->setObjectName(QStringLiteral("L_Campo"));
    CB_Campo = new QComboBox(Panel_Pesquisa);
    CB_Campo->setObjectName(QStringLiteral("CB_Campo"));
    CB_Campo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lCampo->setBuddy(CB_Campo);

    auto* lOperador = new QLabel(QStringLiteral("Operador:"), Panel_Pesquisa);
    lOperador->setObjectName(QStringLiteral("L_Operador"));
    CB_Operador = new QComboBox(Panel_Pesquisa);
    CB_Operador->setObjectName(QStringLiteral("CB_Operador"));
    CB_Operador->addItems(variante_.operadores);
    lOperador->setBuddy(CB_Operador);

    auto* lValor = new QLabel(QStringLiteral("Valor:"), Panel_Pesquisa);
    lValor->setObjectName(QStringLiteral("L_Valor"));
    // The value field starts as %, so the search button is enabled once construction ends.
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel_Pesquisa);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    lValor->setBuddy(Word_Search);

    B_Pesquisar = new QPushButton(variante_.botao, Panel_Pesquisa);
    B_Pesquisar->setObjectName(variante_.nomeBotao);
    // Not auto-default, so Enter stays with the focused field.
    B_Pesquisar->setAutoDefault(false);

    auto* caixa = new QGroupBox(QStringLiteral("Caixa"), Panel_Pesquisa);
    caixa->setObjectName(QStringLiteral("GB_Caixa"));
    RB_Maiusculas = new QRadioButton(QStringLiteral("&Maiúsculas"), caixa);
    RB_Maiusculas->setObjectName(QStringLiteral("RB_Maiusculas"));
    RB_Minusculas = new QRadioButton(QStringLiteral("Mi&núsculas"), caixa);
    RB_Minusculas->setObjectName(QStringLiteral("RB_Minusculas"));
    RB_Identico = new QRadioButton(QStringLiteral("&Idêntico"), caixa);
    RB_Identico->setObjectName(QStringLiteral("RB_Identico"));
    RB_Maiusculas->setChecked(true);
    auto* layoutCaixa = new QHBoxLayout(caixa);
    layoutCaixa->addWidget(RB_Maiusculas);
    layoutCaixa->addWidget(RB_Minusculas);
    layoutCaixa->addWidget(RB_Identico);
    layoutCaixa->addStretch(1);

    layoutPesquisa_ = new QGridLayout(Panel_Pesquisa);
    layoutPesquisa_->addWidget(lCampo, 0, 0);
    layoutPesquisa_->addWidget(lOperador, 0, 1);
    layoutPesquisa_->addWidget(lValor, 0, 2);
    layoutPesquisa_->addWidget(CB_Campo, 1, 0);
    layoutPesquisa_->addWidget(CB_Operador, 1, 1);
    layoutPesquisa_->addWidget(Word_Search, 1, 2);
    layoutPesquisa_->addWidget(B_Pesquisar, 1, 3);
    layoutPesquisa_->addWidget(caixa, 2, 0, 1, 4);
    layoutPesquisa_->setColumnStretch(2, 1);
    layoutPrincipal_->insertWidget(0, Panel_Pesquisa);

    connect(Word_Search, &QLineEdit::textChanged, this, [this] { AtualizaBotao(); });
    connect(Word_Search, &QLineEdit::returnPressed, this, [this] { GuardEvent(this, [&] { Pesquisa(); }); });
    connect(B_Pesquisar, &QPushButton::clicked, this, [this] { GuardEvent(this, [&] { Pesquisa(); }); });
    AtualizaBotao();
}

void TF_PesquisaCampo::AtualizaBotao()
{
    // An empty value disables the button, but Enter in the field still calls Pesquisa through
    // returnPressed.
    B_Pesquisar->setEnabled(!Word_Search->text().isEmpty());
}

QWidget* TF_PesquisaCampo::FocoInicial()
{
    // When the search panel is hidden (a plain listing), the grid takes the focus.
    return Panel_Pesquisa->isVisible() ? static_cast<QWidget*>(Word_Search) : Grid;
}

QStringList TF_PesquisaCampo::ComWhere(const QString& where) const
{
    // The SQL has three parts: the wrapped base of linhasBase_ lines, the WHERE marker with its
    // condition, and the ORDER BY marker with its ordering; only the middle part is replaced.
    const QStringList atual = Query.SQLLines();
    QStringList linhas = atual.mid(0, linhasBase_);
    linhas << kMarcaWhere;
    if (!where.isEmpty())
        linhas << QStringLiteral("WHERE ") + where;
    // The ordering after the second marker stays as it is.
    const int marca = atual.indexOf(kMarcaOrder, linhasBase_);
    linhas << (marca >= 0 ? atual.mid(marca) : QStringList{kMarcaOrder});
    return linhas;
}

void TF_PesquisaCampo::OrdenaPor(const QString& coluna)
{
    QStringList linhas = Query.SQLLines();
    // The marker is searched from linhasBase_ onward, so matching text inside the caller's own SQL
    // is not taken.
    const int marca = linhas.indexOf(kMarcaOrder, linhasBase_);
    const QString ordem = marca >= 0 ? linhas.mid(marca + 1).join(QLatin1Char('\n')) : QString();
    const QString nome = AspasDuplas(coluna);
    const bool jaAscendente = ordem.contains(nome + QStringLiteral(" ASC /* ORDER ASC */"));
    // Everything after the marker is replaced by a single ORDER BY line; if the marker is missing,
    // it is appended first.
    if (marca >= 0)
        linhas = linhas.mid(0, marca + 1);
    else
        linhas << kMarcaOrder;
    linhas << QStringLiteral("ORDER BY ") + nome +
                  (jaAscendente ? QStringLiteral(" DESC /* ORDER DESC */") : QStringLiteral(" ASC /* ORDER ASC */"));
    Query.SetSQL(linhas);
}

QString TF_PesquisaCampo::NomeDaColuna(const QString& nome) const
{
    const QStringList nomes = Query.FieldNames();
    // An exact match wins; otherwise the first case-insensitive one does, so "nome" finds a column
    // reported as "NOME"; with no match the result is empty.
    if (nomes.contains(nome))
        return nome;
    for (const QString& n : nomes)
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

bool TF_PesquisaCampo::Oculta(const QString& nome) const
{
    // Only ROWID is hidden, and only in variants that ask for it.
    return variante_.ocultaRowid && nome.compare(QLatin1String("ROWID"), Qt::CaseInsensitive) == 0;
}

QStringList TF_PesquisaCampo::Colunas() const
{
    QStringList colunas;
    for (const QString& nome : Query.FieldNames())
        if (!Oculta(nome))
            colunas << nome;
    return colunas;
}

void TF_PesquisaCampo::AjustaColunas()
{
    for (int c = 0; c < Query.FieldCount(); ++c)
        Grid->setColumnHidden(c, Oculta(Query.Fields(c).FieldName()));
}

void TF_PesquisaCampo::Prepara(const QString& sql, int resultField, const QString& orderField,
                               EstiloPesquisa style, const QString& defaultOperator, const QString& defaultField)
{
    Results.clear();
    ResultField = resultField;
    valorLigado_ = QVariant();
    LimpaOrdem();
    Word_Search->clear();
    CB_Campo->clear();

    // The derived table needs a name on PostgreSQL; Oracle and SQLite accept one.
    QStringList base{QStringLiteral("SELECT * FROM (")};
    base << sql.split(QLatin1Char('\n'));
    base << QStringLiteral(") X");
    // linhasBase_ counts the wrapper lines: a two-line sql gives 4, and ComWhere and OrdenaPor
    // keep those 4 lines untouched.
    linhasBase_ = int(base.size());

    // Names are quoted as the query reports them (PostgreSQL folds unquoted ones
    // to lower case): when a caller's name must be matched, learn them first
    // from an empty listing.
    if (!orderField.isEmpty() || PrecisaNomes()) {
        // WHERE 1 = 0 opens the query for its column names only, with no rows.
        Query.SetSQL(base + QStringList{kMarcaWhere, QStringLiteral("WHERE 1 = 0"), kMarcaOrder});
        {
            CursorEspera espera;
            Query.Open();
        }
        NomesConhecidos();
    }
    QString ordem;
    if (!orderField.isEmpty()) {
        const QString nome = NomeDaColuna(orderField);
        // If the column is not found, the caller's spelling is used as given.
        ordem = QStringLiteral("ORDER BY ") + AspasDuplas(nome.isEmpty() ? orderField : nome);
    }
    QStringList linhas = base;
    linhas << kMarcaWhere;
    // CondicaoExtra already applies to the first listing, not only after a search.
    const QString extra = CondicaoExtra();
    if (!extra.isEmpty())
        linhas << QStringLiteral("WHERE ") + extra;
    linhas << kMarcaOrder;
    if (!ordem.isEmpty())
        linhas << ordem;
    Query.SetSQL(linhas);
    Reabre();

    CB_Campo->addItems(Colunas());
    const QString campo = NomeDaColuna(defaultField);
    // The field combo lists only the visible columns; a default field that is not among them
    // leaves the first one selected.
    CB_Campo->setCurrentIndex(campo.isEmpty() ? 0 : qMax(0, CB_Campo->findText(campo, Qt::MatchExactly)));
    // The operator lookup ignores case (MatchFixedString); an unknown operator selects the first
    // one.
    const int operador = CB_Operador->findText(defaultOperator, Qt::MatchFixedString);
    CB_Operador->setCurrentIndex(operador >= 0 ? operador : 0);
    // The search panel appears only in the word-search style; any other style gives a plain
    // listing.
    Panel_Pesquisa->setVisible(style == EstiloPesquisa::WordSearch);
    AtualizaBotao();
}

QString TF_PesquisaCampo::Condicao(const QString& valor, QVariant& ligado)
{
    const QString campo = CB_Campo->currentText();
    const QString nome = AspasDuplas(campo);
    const auto coluna = Query.FindField(campo);
    const db::FieldType tipo = coluna ? coluna->DataType() : db::FieldType::String;
    // A column that cannot be found is treated as text.
    const bool texto = tipo == db::FieldType::String || tipo == db::FieldType::Unknown;
    // Upper/Lower and LIKE take text: PostgreSQL has neither for numbers or dates.
    const QString comoTexto = texto ? nome : QStringLiteral("CAST(") + nome + QStringLiteral(" AS VARCHAR(4000))");

    const QString operador = CB_Operador->currentText();
    const bool like = operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") ||
                      operador == QLatin1String("Finalizado");
    QString expressao;
    QString v = valor;
    // Example: with Maiúsculas, the text column Nome, operator Iniciado and value ab, the result
    // is Upper("Nome") LIKE :pValor with pValor = 'AB%'.
    if (RB_Minusculas->isChecked()) {
        expressao = QStringLiteral("Lower(") + comoTexto + QLatin1Char(')');
        v = valor.toLower();
    } else if (RB_Identico->isChecked()) {
        // A plain comparison keeps the column's own type (numbers compare as numbers).
        expressao = like ? comoTexto : nome;
    } else {
        expressao = QStringLiteral("Upper(") + comoTexto + QLatin1Char(')');
        v = valor.toUpper();
    }

    if (operador == QLatin1String("Contendo"))
        ligado = QString(QLatin1Char('%') + v + QLatin1Char('%'));
    else if (operador == QLatin1String("Iniciado"))
        ligado = QString(v + QLatin1Char('%'));
    else if (operador == QLatin1String("Finalizado"))
        ligado = QString(QLatin1Char('%') + v);
    else
        ligado = v;
    // Any operator other than the three LIKE ones is written into the SQL as its combo text,
    // between the expression and the parameter.
    return expressao + QLatin1Char(' ') + (like ? QStringLiteral("LIKE") : operador) + QStringLiteral(" :") +
           kParametro;
}

void TF_PesquisaCampo::Pesquisa()
{
    // There is nothing to search before a listing has been prepared.
    if (!Query.Active() && Query.SQLLines().isEmpty())
        return;
    if (!PodePesquisar())
        return;
    const QString valor = Word_Search->text().trimmed();
    QString where;
    QVariant ligado;
    // An empty value or no field leaves only the extra condition; with neither, the WHERE is
    // dropped and the whole listing comes back.
    if (!valor.isEmpty() && !CB_Campo->currentText().isEmpty())
        where = Condicao(valor, ligado);
    const QString extra = CondicaoExtra();
    if (!extra.isEmpty())
        where = where.isEmpty() ? extra : where + QStringLiteral(" AND ") + extra;

    const QStringList antes = Query.SQLLines();
    const QVariant ligadoAntes = valorLigado_;
    Query.SetSQL(ComWhere(where));
    // The parameter is bound only when a condition was built; a null ligado means the SQL contains
    // no :pValor.
    if (!ligado.isNull())
        Query.ParamByName(kParametro).SetValue(ligado);
    valorLigado_ = ligado;
    try {
        Reabre();
    } catch (...) {
        // The listing the user had stays; the error is still reported.
        Query.SetSQL(antes);
        valorLigado_ = ligadoAntes;
        if (!ligadoAntes.isNull())
            Query.ParamByName(kParametro).SetValue(ligadoAntes);
        Reabre();
        throw;
    }
    // In variants that choose a single match, a search that finds exactly one row takes it at once
    // and closes the dialog.
    if (variante_.escolheUnica && Query.RecordCount() == 1)
        OKClick();
}

}  // namespace kovra::forms
