/*
 * Runs the treasury's cheque-printing screen. The user picks a bank, an agency and an account
 * through a chain of look-ups and sees that account's cheques from a ListaCheques work list in a
 * grid. From there the screen prints the cheques, their backs, copies, a list of issued cheques or
 * receipts. The look-ups share seq_agencia and seq_conta: BancoExit fills the agency and calls
 * AgenciaExit, which sets seq_agencia for ContaExit, which sets seq_conta and proposes the first
 * cheque number. aplicaFiltro re-reads Q_Cheques for seq_conta after every change to the list. The
 * add dialog feeds the same ListaCheques from the account's cheque movements, and the modify
 * dialog edits the payee of the current row of Q_Cheques.
 */
#include "cheques/C_Impressao_Cheque_Tarquel.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "cheques/C_Rel_Cheque_Emitido.h"
#include "cheques/C_Relatorio_Recibo.h"
#include "cheques/dados_cheque.h"
#include "cheques/impressao_cheque.h"
#include "entry/export_guard.h"
#include "forms/C_PesquisaGlobal.h"
#include "forms/forms_comum.h"
#include "forms/pesquisa_comum.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/impressora.h"
#include "kovrabank/text.h"
#include "kovrabank/ui.h"

namespace kovra::cheques {

namespace {

using ui::Button;
using ui::Icon;

// Shows an error box through the current service; every caller here returns right after it, so the
// screen's state stays as it was.
void Erro(const QString& texto) { ui::Current().Message(texto, Icon::Error); }

bool Pergunta(const QString& texto)
{
    // Yes is also the default button, so where no answer can be read (a console service with no
    // input, a scripted one with an empty queue) the question counts as yes.
    return ui::Current().Confirm(texto, {Button::Yes, Button::No}, Icon::Question, Button::Yes) == Button::Yes;
}

QSpinBox* NovoNumero(QWidget* pai, const char* nome, int maximo)
{
    // Spin edits with no arrows, from 0 to `maximo`; 0 is what the handlers treat as nothing
    // entered (BancoExit, ContaExit, faixaValida).
    auto* s = new QSpinBox(pai);
    s->setObjectName(QString::fromLatin1(nome));
    s->setRange(0, maximo);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignRight);
    return s;
}

QLineEdit* NovoTexto(QWidget* pai, const char* nome, bool somenteLeitura)
{
    // A read-only field also takes no focus, so Tab skips the name fields Edit2 to Edit4 and the
    // total.
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(somenteLeitura);
    if (somenteLeitura)
        e->setFocusPolicy(Qt::NoFocus);
    return e;
}

QToolButton* NovaLupa(QWidget* pai, const char* nome, const QString& dica)
{
    // The search buttons take no focus either; from the keyboard they are reached with F2 in their
    // field (see pesquisaPorTecla).
    auto* b = new QToolButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setText(QStringLiteral("..."));
    b->setToolTip(dica);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* NovoBotaoCorpo(QWidget* pai, const char* nome, const QString& legenda)
{
    // autoDefault off: in a QDialog a focused auto-default button becomes the default, and Enter
    // typed in a field would click it.
    auto* b = new QPushButton(legenda, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

QLabel* Rotulo(QWidget* pai, const QString& texto, QWidget* campo)
{
    // The buddy makes the label's & shortcut (Alt+N for "&Nominal") move the focus to the field.
    auto* l = new QLabel(texto, pai);
    l->setBuddy(campo);
    return l;
}

// The current value of a spin edit as typed (a half-typed number is judged
// when the field is left; a handler run by a button reads what is shown).
int Numero(QSpinBox* s)
{
    // Without this, value() would still hold the last number the spin committed, not the digits on
    // screen.
    s->interpretText();
    return s->value();
}

}  // namespace

// --- "Modificar Cheque" ------------------------------------------------------------------

TF_Impressao_Cheque_Modifica_Tarquel::TF_Impressao_Cheque_Modifica_Tarquel(QWidget* parent)
    : TF_Detail_Grid(parent)
{
    setObjectName(QStringLiteral("F_Impressao_Cheque_Modifica_Tarquel"));
    setWindowTitle(QStringLiteral("Modificar Cheque"));
    // Only the payee can be edited: document and amount are shown disabled, and the payee field
    // takes at most 40 characters and gets the first focus.
    DBEdit1 = new forms::TDBEdit(Corpo);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setEnabled(false);
    DBEdit1->setMaximumWidth(120);
    DBEdit2 = new forms::TDBEdit(Corpo);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setEnabled(false);
    DBEdit2->setMaximumWidth(140);
    DBEdit3 = new forms::TDBEdit(Corpo);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->setMaxLength(40);
    auto* layout = new QFormLayout(Corpo);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addRow(Rotulo(Corpo, QStringLiteral("Documento"), DBEdit1), DBEdit1);
    layout->addRow(Rotulo(Corpo, QStringLiteral("Valor"), DBEdit2), DBEdit2);
    layout->addRow(Rotulo(Corpo, QStringLiteral("&Nominal"), DBEdit3), DBEdit3);
    FirstTabField = DBEdit3;
    resize(460, 200);
}

void TF_Impressao_Cheque_Modifica_Tarquel::Vincula(db::Query* lista)
{
    // Binds the three edits to fields of the given query; Q_Cheques, the main screen's list,
    // offers Documento, Valor and Nominal.
    DBEdit1->SetDataField(lista, QStringLiteral("Documento"));
    DBEdit2->SetDataField(lista, QStringLiteral("Valor"));
    DBEdit3->SetDataField(lista, QStringLiteral("Nominal"));
}

// --- "Adicionar Cheques" -----------------------------------------------------------------

TF_Impressao_Cheque_Adiciona_Tarquel::TF_Impressao_Cheque_Adiciona_Tarquel(ListaCheques& lista, qint64 conta,
                                                                           QWidget* parent)
    : TF_Single_Form(parent), lista_(lista), conta_(conta)
{
    setObjectName(QStringLiteral("F_Impressao_Cheque_Adiciona_Tarquel"));
    setWindowTitle(QStringLiteral("Adicionar Cheques"));

    // Not printed is the starting choice; the period applies only to printed cheques (tipoMudou).
    auto* grupo = new QGroupBox(QStringLiteral("Cheques"), Corpo);
    grupo->setObjectName(QStringLiteral("RadioGroup1"));
    RB_NaoImpressos = new QRadioButton(QStringLiteral("Não Impre&ssos"), grupo);
    RB_NaoImpressos->setObjectName(QStringLiteral("RB_NaoImpressos"));
    RB_Impressos = new QRadioButton(QStringLiteral("I&mpressos"), grupo);
    RB_Impressos->setObjectName(QStringLiteral("RB_Impressos"));
    RB_NaoImpressos->setChecked(true);
    auto* lg = new QVBoxLayout(grupo);
    lg->addWidget(RB_NaoImpressos);
    lg->addWidget(RB_Impressos);

    // A date edit cannot be empty, so 01/01/1900, the minimum, stands for no date: it shows as the
    // blank special text and b_executaClick reads it back as an invalid QDate.
    auto novaData = [this](const char* nome) {
        auto* d = new QDateEdit(Corpo);
        d->setObjectName(QString::fromLatin1(nome));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setMinimumDate(QDate(1900, 1, 1));
        d->setSpecialValueText(QStringLiteral(" "));  // the minimum shows as blank: no date
        d->setDate(d->minimumDate());
        return d;
    };
    DataInicial = novaData("DataInicial");
    DataFinal = novaData("DataFinal");
    b_executa = NovoBotaoCorpo(Corpo, "b_executa", QStringLiteral("&Executa"));
    b_executa->setToolTip(QStringLiteral("Executa a consulta"));

    DBGrid1 = new forms::TDBGrid(Corpo);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    B_OK = NovoBotaoCorpo(Corpo, "B_OK", QStringLiteral("&OK"));
    B_Cancela = NovoBotaoCorpo(Corpo, "B_Cancela", QStringLiteral("&Cancela"));

    auto* periodo = new QHBoxLayout;
    periodo->addWidget(Rotulo(Corpo, QStringLiteral("&Período de"), DataInicial));
    periodo->addWidget(DataInicial);
    periodo->addWidget(Rotulo(Corpo, QStringLiteral("&até"), DataFinal));
    periodo->addWidget(DataFinal);
    periodo->addWidget(b_executa);
    periodo->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(B_OK);
    botoes->addWidget(B_Cancela);
    auto* layout = new QVBoxLayout(Corpo);
    layout->addWidget(grupo);
    layout->addLayout(periodo);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(botoes);

    Q_Movimentos.SetDisplayFormat(QStringLiteral("Valor"), QStringLiteral("###,###,##0.00"));
    DBGrid1->SetDataSet(&Q_Movimentos);

    // toggled fires for both changes of the pair, since checking one radio button unchecks the
    // other.
    connect(RB_NaoImpressos, &QRadioButton::toggled, this, [this] { GuardEvent(this, [this] { tipoMudou(); }); });
    connect(b_executa, &QPushButton::clicked, this, [this] { GuardEvent(this, [this] { b_executaClick(); }); });
    connect(B_OK, &QPushButton::clicked, this, [this] { GuardEvent(this, [this] { B_OKClick(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { GuardEvent(this, [this] { B_OKClick(); }); });
    connect(B_Cancela, &QPushButton::clicked, this, &QDialog::reject);
    // setChecked ran before this connection existed, so the period's enabled state is set by hand
    // once.
    tipoMudou();
    resize(640, 420);
}

TF_Impressao_Cheque_Adiciona_Tarquel::~TF_Impressao_Cheque_Adiciona_Tarquel()
{
    delete DBGrid1;  // the grid goes before its query
    DBGrid1 = nullptr;
}

void TF_Impressao_Cheque_Adiciona_Tarquel::tipoMudou()
{
    // Switching to not printed puts both dates back to the blank minimum, so a period typed
    // earlier does not stay in the disabled fields.
    const bool impressos = RB_Impressos->isChecked();
    DataInicial->setEnabled(impressos);
    DataFinal->setEnabled(impressos);
    if (!impressos) {
        DataInicial->setDate(DataInicial->minimumDate());
        DataFinal->setDate(DataFinal->minimumDate());
    }
}

void TF_Impressao_Cheque_Adiciona_Tarquel::b_executaClick()
{
    const bool impressos = RB_Impressos->isChecked();
    // The blank minimum becomes an invalid date, which the printed case refuses below.
    const QDate de = DataInicial->date() == DataInicial->minimumDate() ? QDate() : DataInicial->date();
    const QDate ate = DataFinal->date() == DataFinal->minimumDate() ? QDate() : DataFinal->date();
    if (impressos) {
        if (!de.isValid() || !ate.isValid()) {
            Erro(QStringLiteral("Período inicial e/ou final não pode ficar em branco !"));
            DataInicial->setFocus();
            return;
        }
        if (de > ate) {
            Erro(QStringLiteral("Período inicial não pode ser maior que o final !"));
            DataInicial->setFocus();
            return;
        }
    }
    // Closed before the SQL changes, since the statement differs between the two cases.
    Q_Movimentos.Close();
    QString sql = QStringLiteral(
        "SELECT m.documento \"Documento\", m.nominal \"Nominal\", m.valor \"Valor\", m.data \"Data\","
        " m.sequencial_movimento_bancario"
        " FROM kovra_fin.movimento_bancario m"
        " WHERE m.sequencial_conta_corrente = :conta AND m.codigo_especie_movimento = 'CHE'");
    // A cheque not yet printed is one whose document is still '-'. The period is half open: for
    // 01/03 to 31/03 the parameters are 01/03 and 01/04, so movements at any hour of 31/03 are
    // included.
    sql += impressos ? QStringLiteral(" AND m.documento <> '-' AND m.data >= :de AND m.data < :ate")
                     : QStringLiteral(" AND m.documento = '-'");
    // Movements already in the work table with imprime = 1 are left out; the table is the one
    // named by ListaCheques::Tabela, the same one the main screen lists.
    sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 w WHERE w.sequencial_movimento_bancario ="
                          " m.sequencial_movimento_bancario AND w.imprime = 1)"
                          " ORDER BY m.documento")
               .arg(lista_.Tabela());
    Q_Movimentos.SetSQL(sql);
    Q_Movimentos.ParamByName(QStringLiteral("conta")).SetAsInteger(conta_);
    if (impressos) {
        Q_Movimentos.ParamByName(QStringLiteral("de")).SetAsDate(de);
        Q_Movimentos.ParamByName(QStringLiteral("ate")).SetAsDate(ate.addDays(1));
    }
    Q_Movimentos.Open();
    DBGrid1->SetColunaVisivel(QStringLiteral("sequencial_movimento_bancario"), false);
    DBGrid1->SetLarguraColuna(QStringLiteral("Nominal"), 260);
}

void TF_Impressao_Cheque_Adiciona_Tarquel::B_OKClick()
{
    // Nothing to add when Executa has not run or found no cheque; this also covers a double-click
    // on an empty grid.
    if (!Q_Movimentos.Active() || Q_Movimentos.IsEmpty())
        return;
    const qint64 movimento =
        Q_Movimentos.FieldByName(QStringLiteral("sequencial_movimento_bancario")).AsInteger();
    // Adiciona reports JaListado for a movement already on the list; only a real addition is
    // counted in adicionados_.
    if (lista_.Adiciona(movimento) == ListaCheques::Adicao::JaListado) {
        Erro(QStringLiteral("Este registro já existe !"));
        return;
    }
    ++adicionados_;
    b_executaClick();  // the cheque leaves this list; the dialog stays open for more
}

// --- "Impressão dos Cheques" -------------------------------------------------------------

TF_Impressao_Cheque_Tarquel::TF_Impressao_Cheque_Tarquel(QWidget* parent) : TF_Single_Form(parent)
{
    setObjectName(QStringLiteral("F_Impressao_Cheque_Tarquel"));
    setWindowTitle(QStringLiteral("Impressão dos Cheques"));

    B_Print = NovoBotao(QStringLiteral("B_Print"), QStringLiteral("&Cheque"), QStyle::SP_FileDialogDetailedView);
    b_verso = NovoBotao(QStringLiteral("b_verso"), QStringLiteral("&Verso"), QStyle::SP_BrowserReload);
    SpeedButton1 = NovoBotao(QStringLiteral("SpeedButton1"), QStringLiteral("Cóp&ia "), QStyle::SP_FileIcon);
    b_relacao = NovoBotao(QStringLiteral("b_relacao"), QStringLiteral("&Relação"), QStyle::SP_FileDialogListView);
    SpeedButton2 = NovoBotao(QStringLiteral("SpeedButton2"), QStringLiteral("Reci&bo"), QStyle::SP_DialogApplyButton);
    B_selecionar = NovoBotao(QStringLiteral("B_selecionar"), QStringLiteral("Selecio&nar Todos"),
                             QStyle::SP_DialogYesButton);

    // Bank code up to three digits, agency as text of up to 10 characters, account as an integer
    // up to 999999999, so an account number with letters or a dash cannot be typed here.
    AdrockSpinEdit1 = NovoNumero(Corpo, "AdrockSpinEdit1", 999);
    b_conta = NovaLupa(Corpo, "b_conta", QStringLiteral("Pesquisa os bancos"));
    Edit1 = NovoTexto(Corpo, "Edit1", false);
    Edit1->setMaxLength(10);
    SpeedButton3 = NovaLupa(Corpo, "SpeedButton3", QStringLiteral("Pesquisa as agências do banco"));
    AdrockSpinEdit2 = NovoNumero(Corpo, "AdrockSpinEdit2", 999999999);
    SpeedButton4 = NovaLupa(Corpo, "SpeedButton4", QStringLiteral("Pesquisa as contas da agência"));
    Edit2 = NovoTexto(Corpo, "Edit2", true);
    Edit3 = NovoTexto(Corpo, "Edit3", true);
    Edit4 = NovoTexto(Corpo, "Edit4", true);
    b_executa = NovoBotaoCorpo(Corpo, "b_executa", QStringLiteral("&Executa"));
    b_executa->setToolTip(QStringLiteral("Executa a consulta"));

    GroupBox1 = new QGroupBox(QStringLiteral("Numeração de Cheques"), Corpo);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    AdrockSpinEdit3 = NovoNumero(GroupBox1, "AdrockSpinEdit3", 999999999);
    AdrockSpinEdit4 = NovoNumero(GroupBox1, "AdrockSpinEdit4", 999999999);
    // The range starts at 0 to 999999: a start of 0 lets ContaExit propose the account's next
    // cheque number, and BancoExit puts these values back.
    AdrockSpinEdit3->setValue(0);
    AdrockSpinEdit4->setValue(999999);
    auto* numeracao = new QHBoxLayout(GroupBox1);
    numeracao->addWidget(Rotulo(GroupBox1, QStringLiteral("&Inicial"), AdrockSpinEdit3));
    numeracao->addWidget(AdrockSpinEdit3);
    numeracao->addSpacing(12);
    numeracao->addWidget(Rotulo(GroupBox1, QStringLiteral("&Final"), AdrockSpinEdit4));
    numeracao->addWidget(AdrockSpinEdit4);

    DBGrid1 = new forms::TDBGrid(Corpo);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBEdit1 = NovoTexto(Corpo, "DBEdit1", true);
    DBEdit1->setAlignment(Qt::AlignRight);
    DBEdit1->setMaximumWidth(160);
    b_adiciona = NovoBotaoCorpo(Corpo, "b_adiciona", QStringLiteral("A&dicionar"));
    b_modifica = NovoBotaoCorpo(Corpo, "b_modifica", QStringLiteral("&Modificar"));
    b_exclui = NovoBotaoCorpo(Corpo, "b_exclui", QStringLiteral("E&xcluir"));

    auto* conta = new QGridLayout;
    auto linha = [&](int l, const QString& rotulo, QWidget* campo, QToolButton* lupa, QLineEdit* nome) {
        conta->addWidget(Rotulo(Corpo, rotulo, campo), l, 0);
        conta->addWidget(campo, l, 1);
        conta->addWidget(lupa, l, 2);
        conta->addWidget(nome, l, 3);
    };
    linha(0, QStringLiteral("&Banco"), AdrockSpinEdit1, b_conta, Edit2);
    linha(1, QStringLiteral("A&gência"), Edit1, SpeedButton3, Edit3);
    linha(2, QStringLiteral("C&onta"), AdrockSpinEdit2, SpeedButton4, Edit4);
    conta->addWidget(b_executa, 2, 4);
    conta->setColumnMinimumWidth(1, 110);
    conta->setColumnStretch(3, 1);
    auto* topo = new QHBoxLayout;
    topo->addLayout(conta, 1);
    topo->addWidget(GroupBox1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(b_adiciona);
    rodape->addWidget(b_modifica);
    rodape->addWidget(b_exclui);
    rodape->addStretch();
    rodape->addWidget(Rotulo(Corpo, QStringLiteral("Valor &Total"), DBEdit1));
    rodape->addWidget(DBEdit1);
    auto* layout = new QVBoxLayout(Corpo);
    layout->addLayout(topo);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(rodape);
    // The tab order follows the look-up chain (bank, agency, account), then Executa and the range,
    // before the grid and its buttons.
    setTabOrder(AdrockSpinEdit1, Edit1);
    setTabOrder(Edit1, AdrockSpinEdit2);
    setTabOrder(AdrockSpinEdit2, b_executa);
    setTabOrder(b_executa, AdrockSpinEdit3);
    setTabOrder(AdrockSpinEdit3, AdrockSpinEdit4);
    setTabOrder(AdrockSpinEdit4, DBGrid1);
    setTabOrder(DBGrid1, b_adiciona);
    setTabOrder(b_adiciona, b_modifica);
    setTabOrder(b_modifica, b_exclui);

    // Opening: the buttons wait for a list; the screen's own list of every
    // cheque waiting for printing.
    for (QWidget* b : std::initializer_list<QWidget*>{B_Print, SpeedButton1, b_modifica, b_exclui, SpeedButton2,
                                                      b_verso, b_relacao, B_selecionar})
        b->setEnabled(false);
    lista_ = std::make_unique<ListaCheques>();
    Q_Cheques.SetSQL(lista_->SqlLista(-1));  // unfiltered until an account is chosen
    // Only the payee is written back: edits to the list go to the work table through this
    // statement, keyed on the movement's value before the edit.
    Q_Cheques.ModifySQL = QStringList{
        QStringLiteral("UPDATE %1 SET nominal = :Nominal WHERE sequencial_movimento_bancario = "
                       ":OLD_sequencial_movimento_bancario")
            .arg(lista_->Tabela())};
    Q_Cheques.SetDisplayFormat(QStringLiteral("Valor"), QStringLiteral("###,###,##0.00"));
    Q_Cheques.Open();
    DBGrid1->SetDataSet(&Q_Cheques);
    // Columns the code needs but does not show; MovimentosSelecionados still reads
    // sequencial_movimento_bancario through the model.
    for (const char* oculta : {"imprime", "recibo", "sequencial_movimento_bancario", "sequencial_conta_corrente", "DATA"})
        DBGrid1->SetColunaVisivel(QString::fromLatin1(oculta), false);
    DBGrid1->SetLarguraColuna(QStringLiteral("Documento"), 110);
    DBGrid1->SetLarguraColuna(QStringLiteral("Nominal"), 340);
    DBGrid1->SetLarguraColuna(QStringLiteral("Valor"), 120);
    // One modify dialog, parented to this screen and bound to Q_Cheques, is reused for every row.
    F_Modifica = new TF_Impressao_Cheque_Modifica_Tarquel(this);
    F_Modifica->Vincula(&Q_Cheques);

    // Each button runs its handler inside GuardEvent; the member pointer lets one lambda serve all
    // thirteen buttons connected below.
    auto liga = [this](QAbstractButton* b, void (TF_Impressao_Cheque_Tarquel::*h)()) {
        connect(b, &QAbstractButton::clicked, this, [this, h] { GuardEvent(this, [this, h] { (this->*h)(); }); });
    };
    liga(B_Print, &TF_Impressao_Cheque_Tarquel::B_PrintClick);
    liga(b_verso, &TF_Impressao_Cheque_Tarquel::b_versoClick);
    liga(SpeedButton1, &TF_Impressao_Cheque_Tarquel::SpeedButton1Click);
    liga(b_relacao, &TF_Impressao_Cheque_Tarquel::b_relacaoClick);
    liga(SpeedButton2, &TF_Impressao_Cheque_Tarquel::SpeedButton2Click);
    liga(B_selecionar, &TF_Impressao_Cheque_Tarquel::B_selecionarClick);
    liga(b_executa, &TF_Impressao_Cheque_Tarquel::b_executaClick);
    liga(b_adiciona, &TF_Impressao_Cheque_Tarquel::b_adicionaClick);
    liga(b_modifica, &TF_Impressao_Cheque_Tarquel::b_modificaClick);
    liga(b_exclui, &TF_Impressao_Cheque_Tarquel::b_excluiClick);
    liga(b_conta, &TF_Impressao_Cheque_Tarquel::pesquisaBanco);
    liga(SpeedButton3, &TF_Impressao_Cheque_Tarquel::pesquisaAgencia);
    liga(SpeedButton4, &TF_Impressao_Cheque_Tarquel::pesquisaConta);
    // A double-click edits the row only while Modificar is enabled, that is while the list has
    // rows.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { GuardEvent(this, [this] { if (b_modifica->isEnabled()) b_modificaClick(); }); });
    // F2 in a look-up field opens its search, for the keyboard alone.
    auto pesquisaPorTecla = [this](QWidget* campo, QToolButton* lupa) {
        // WidgetShortcut: F2 acts only while that field has the focus, so each field opens its own
        // search.
        auto* atalho = new QShortcut(QKeySequence(Qt::Key_F2), campo, nullptr, nullptr, Qt::WidgetShortcut);
        connect(atalho, &QShortcut::activated, lupa, &QToolButton::click);
        lupa->setToolTip(lupa->toolTip() + QStringLiteral(" (F2)"));
    };
    pesquisaPorTecla(AdrockSpinEdit1, b_conta);
    pesquisaPorTecla(Edit1, SpeedButton3);
    pesquisaPorTecla(AdrockSpinEdit2, SpeedButton4);
    // Generic, because QSpinBox and QLineEdit each declare their own editingFinished.
    auto saida = [this](auto* campo, void (TF_Impressao_Cheque_Tarquel::*h)()) {
        using Campo = std::remove_pointer_t<decltype(campo)>;
        connect(campo, &Campo::editingFinished, this, [this, h] {
            // A message shown by the exit takes the focus away and would run the
            // exit again.
            if (emSaida_)
                return;
            // The guard covers only exits raised by the signal; BancoExit calls AgenciaExit and
            // ContaExit directly, without it.
            emSaida_ = true;
            GuardEvent(this, [this, h] { (this->*h)(); });
            emSaida_ = false;
        });
    };
    saida(AdrockSpinEdit1, &TF_Impressao_Cheque_Tarquel::BancoExit);
    saida(Edit1, &TF_Impressao_Cheque_Tarquel::AgenciaExit);
    saida(AdrockSpinEdit2, &TF_Impressao_Cheque_Tarquel::ContaExit);
    resize(820, 560);
}

TF_Impressao_Cheque_Tarquel::~TF_Impressao_Cheque_Tarquel()
{
    // The forms and the grid bound to the list go before it.
    delete F_Modifica;
    F_Modifica = nullptr;
    delete DBGrid1;
    DBGrid1 = nullptr;
    Q_Cheques.Close();
}

void TF_Impressao_Cheque_Tarquel::AoFechar()
{
    // Closing the screen closes the list query; lista_ itself lives until the form is destroyed.
    Q_Cheques.Close();
}

// --- the look-up chain ------------------------------------------------------------------

void TF_Impressao_Cheque_Tarquel::BancoExit()
{
    // Every exit of the bank field restores the range, so the next account chosen gets its own
    // first number proposed (ContaExit proposes only when the start is 0).
    AdrockSpinEdit3->setValue(0);
    AdrockSpinEdit4->setValue(999999);
    const int codigo = Numero(AdrockSpinEdit1);
    // 0 means no bank: the fields below are left as they are.
    if (codigo == 0)
        return;
    db::Query q;
    // The left joins keep a bank without an account of its own: agency and account come back null
    // and the chain stops after the bank's name.
    q.SetSQL(QStringLiteral("SELECT b.nome, b.codigo_banco, b.sequencial_conta_corrente, c.numero_conta,"
                            " a.codigo_agencia"
                            " FROM KOVRA_FIN.Banco b"
                            " LEFT JOIN KOVRA_FIN.Conta_Corrente c ON c.sequencial_conta_corrente = b.sequencial_conta_corrente"
                            " LEFT JOIN KOVRA_FIN.Agencia a ON a.sequencial_agencia = c.sequencial_agencia"
                            " WHERE b.codigo_banco = :banco"));
    q.ParamByName(QStringLiteral("banco")).SetAsInteger(codigo);
    q.Open();
    if (q.IsEmpty()) {
        // The previous bank's agency and account go too: nothing of another bank
        // may stay selected under this code.
        Edit2->clear();
        Edit1->clear();
        Edit3->clear();
        AdrockSpinEdit2->setValue(0);
        Edit4->clear();
        seq_conta = 0;
        seq_agencia = 0;
        Erro(QStringLiteral("Banco Inexistente !"));
        AdrockSpinEdit1->setFocus();
        return;
    }
    // A bank that is found also clears the agency, the account and seq_agencia / seq_conta, so an
    // account of the previous bank cannot be used with this one.
    Edit2->setText(q.FieldByName(QStringLiteral("nome")).AsString());
    Edit1->clear();
    Edit3->clear();
    AdrockSpinEdit2->setValue(0);
    Edit4->clear();
    seq_conta = 0;
    seq_agencia = 0;
    // The bank's own account, when the register names one.
    const QString agencia = q.FieldByName(QStringLiteral("codigo_agencia")).AsString().trimmed();
    const QString numero = q.FieldByName(QStringLiteral("numero_conta")).AsString().trimmed();
    // The bank's own agency is looked up as if typed. Its account follows only when the number is
    // a plain integer within the spin's range and the agency was found: '12345' fills 12345, while
    // '12345-6' fails toLongLong and is left for the user.
    if (!agencia.isEmpty()) {
        Edit1->setText(agencia);
        AgenciaExit();
        bool ok = false;
        const qint64 n = numero.toLongLong(&ok);
        if (ok && n > 0 && n <= AdrockSpinEdit2->maximum() && seq_agencia != 0) {
            AdrockSpinEdit2->setValue(int(n));
            ContaExit();
        }
    }
}

void TF_Impressao_Cheque_Tarquel::AgenciaExit()
{
    // An empty field changes nothing: seq_agencia and Edit3 keep what they had.
    const QString codigo = Edit1->text().trimmed();
    if (codigo.isEmpty())
        return;
    db::Query q;
    q.SetSQL(QStringLiteral("SELECT Nome, sequencial_agencia FROM KOVRA_FIN.Agencia"
                            " WHERE codigo_banco = :banco AND codigo_agencia = :agencia"));
    // The agency is looked up within the bank typed now, read with Numero so that a half-typed
    // bank code counts.
    q.ParamByName(QStringLiteral("banco")).SetAsInteger(Numero(AdrockSpinEdit1));
    q.ParamByName(QStringLiteral("agencia")).SetAsString(codigo);
    q.Open();
    if (q.IsEmpty()) {
        // An unknown agency zeroes seq_agencia, which ContaExit and pesquisaConta then pass as the
        // agency.
        seq_agencia = 0;
        Edit3->clear();
        Erro(QStringLiteral("Agência Inexistente !"));
        Edit1->setFocus();
        return;
    }
    seq_agencia = q.FieldByName(QStringLiteral("sequencial_agencia")).AsInteger();
    Edit3->setText(q.FieldByName(QStringLiteral("Nome")).AsString());
}

void TF_Impressao_Cheque_Tarquel::ContaExit()
{
    // Cleared first, so every path that finds no account, an empty number included, leaves
    // seq_conta at 0, which b_adicionaClick refuses.
    seq_conta = 0;
    const int numero = Numero(AdrockSpinEdit2);
    if (numero == 0)
        return;
    // The account number is kept as text; it is compared as the digits typed.
    db::Query q;
    q.SetSQL(QStringLiteral("SELECT nome, sequencial_conta_corrente FROM KOVRA_FIN.Conta_Corrente"
                            " WHERE sequencial_agencia = :agencia AND numero_conta = :numero"));
    q.ParamByName(QStringLiteral("agencia")).SetAsInteger(seq_agencia);
    // The spin's 123 is sent as the text '123'.
    q.ParamByName(QStringLiteral("numero")).SetAsString(QString::number(numero));
    q.Open();
    if (q.IsEmpty()) {
        Edit4->clear();
        Erro(QStringLiteral("Conta Inexistente !"));
        AdrockSpinEdit2->setFocus();
        return;
    }
    Edit4->setText(q.FieldByName(QStringLiteral("nome")).AsString());
    seq_conta = q.FieldByName(QStringLiteral("sequencial_conta_corrente")).AsInteger();
    // The next number is proposed only when the range starts at 0, and is clamped to the spin's
    // maximum of 999999999.
    if (Numero(AdrockSpinEdit3) == 0) {
        const qint64 proximo = ProximoNumeroCheque(seq_conta);
        AdrockSpinEdit3->setValue(int(std::min<qint64>(proximo, AdrockSpinEdit3->maximum())));
    }
}

void TF_Impressao_Cheque_Tarquel::pesquisaBanco()
{
    // The shared search form is set up on each use: the SQL and result column given here replace
    // those of the previous search.
    forms::TF_PesquisaGlobal& p = forms::F_PesquisaGlobal();
    p.Query.SetSQL(QStringLiteral("SELECT CODIGO_BANCO \"Código\",NOME \"Nome do Banco\" FROM KOVRA_FIN.BANCO"
                                  " WHERE Upper(NOME) like :wordsearch ORDER BY CODIGO_BANCO"));
    p.ResultField = 1;
    p.WordSearch = true;
    const QVariant v = p.Open();
    // A null result leaves the bank as it was.
    if (v.isNull())
        return;
    // setValue does not emit editingFinished, so the look-up chain is run directly.
    AdrockSpinEdit1->setValue(v.toInt());
    BancoExit();
}

void TF_Impressao_Cheque_Tarquel::pesquisaAgencia()
{
    forms::TF_PesquisaGlobal& p = forms::F_PesquisaGlobal();
    p.Query.SetSQL(QStringLiteral("SELECT Codigo_Agencia \"Código\",Nome \"Nome\" FROM Kovra_Fin.Agencia "
                                  "WHERE (Codigo_Banco = :banco) AND Upper(Nome) LIKE :WordSearch ORDER BY Codigo_Agencia"));
    // Agencies of the bank in the field now, read with Numero like the exit handlers do.
    p.Query.ParamByName(QStringLiteral("banco")).SetAsInteger(Numero(AdrockSpinEdit1));
    p.ResultField = 1;
    p.WordSearch = true;
    const QVariant v = p.Open();
    if (v.isNull())
        return;
    Edit1->setText(v.toString().trimmed());
    AgenciaExit();
}

void TF_Impressao_Cheque_Tarquel::pesquisaConta()
{
    forms::TF_PesquisaGlobal& p = forms::F_PesquisaGlobal();
    p.Query.SetSQL(QStringLiteral("SELECT Numero_Conta \"Nro. da Conta\",Nome \"Nome\" FROM Kovra_Fin.Conta_Corrente"
                                  "  WHERE (Sequencial_Agencia = :agencia AND  Codigo_Empresa = :empresa) AND "
                                  "Upper(Nome) LIKE :WordSearch ORDER BY Numero_Conta"));
    // Unlike ContaExit, which matches the agency alone, the search also filters by the current
    // company.
    p.Query.ParamByName(QStringLiteral("agencia")).SetAsInteger(seq_agencia);
    p.Query.ParamByName(QStringLiteral("empresa")).SetAsInteger(EmpresaAtual());
    p.ResultField = 1;
    p.WordSearch = true;
    const QVariant v = p.Open();
    if (v.isNull())
        return;
    bool ok = false;
    // The stored number is text; only one that fits the integer spin can be taken: '4567' is
    // accepted, '4567-8' is refused with a message.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n <= 0 || n > AdrockSpinEdit2->maximum()) {
        Erro(QStringLiteral("O número da conta %1 não é um número que esta tela aceite.").arg(v.toString()));
        return;
    }
    AdrockSpinEdit2->setValue(int(n));
    ContaExit();
}

// --- the list -----------------------------------------------------------------------------

void TF_Impressao_Cheque_Tarquel::aplicaFiltro()
{
    // Every change to the list ends here: the query is re-read for seq_conta, the buttons follow
    // whether it has rows, and the total is the list's own figure for that account, not a sum of
    // the grid.
    Q_Cheques.Close();
    Q_Cheques.SetSQL(lista_->SqlLista(seq_conta));
    Q_Cheques.Open();
    regraDosBotoes();
    DBEdit1->setText(FormatFloat(QStringLiteral("###,###,##0.00"), lista_->Total(seq_conta)));
}

void TF_Impressao_Cheque_Tarquel::regraDosBotoes()
{
    // An inactive query counts as empty; these are the same eight buttons the constructor
    // disables.
    const bool temCheques = Q_Cheques.Active() && !Q_Cheques.IsEmpty();
    for (QWidget* b : std::initializer_list<QWidget*>{B_Print, SpeedButton1, b_modifica, b_exclui, SpeedButton2,
                                                      b_verso, b_relacao, B_selecionar})
        b->setEnabled(temCheques);
}

void TF_Impressao_Cheque_Tarquel::b_executaClick()
{
    // ContaExit runs again first, so an account number typed without leaving the field is looked
    // up; when none is found the list is re-read for seq_conta 0.
    ContaExit();
    aplicaFiltro();
}

void TF_Impressao_Cheque_Tarquel::b_adicionaClick()
{
    // The dialog lists the movements of one account, so the account has to be known.
    if (seq_conta == 0) {
        Erro(QStringLiteral("Informe o banco, a agência e a conta antes de adicionar cheques."));
        AdrockSpinEdit1->setFocus();
        return;
    }
    // The dialog lives on the stack, parented to this form, and adds to the same lista_ while
    // open; the list is re-read whatever its result.
    TF_Impressao_Cheque_Adiciona_Tarquel dialogo(*lista_, seq_conta, this);
    ui::Current().ShowModal(&dialogo);
    aplicaFiltro();
}

void TF_Impressao_Cheque_Tarquel::b_modificaClick()
{
    if (!Q_Cheques.Active() || Q_Cheques.IsEmpty())
        return;
    // The payee is a key of the list's order: read the list again, so that the
    // first rows the grid shows are the ones a run prints.
    if (F_Modifica->AlteraRegistro(&Q_Cheques))
        aplicaFiltro();
}

void TF_Impressao_Cheque_Tarquel::b_excluiClick()
{
    if (!Q_Cheques.Active() || Q_Cheques.IsEmpty())
        return;
    if (!Pergunta(QStringLiteral("Deseja excluir o registro ?")))
        return;
    // The movement removed is the current row's, not the selection's.
    lista_->Exclui(Q_Cheques.FieldByName(QStringLiteral("sequencial_movimento_bancario")).AsInteger());
    aplicaFiltro();
}

// The selection serves the receipts (SpeedButton2Click); cheques, backs, copies and the list of
// issued cheques go by the numbering range instead.
void TF_Impressao_Cheque_Tarquel::B_selecionarClick() { DBGrid1->selectAll(); }

QList<qint64> TF_Impressao_Cheque_Tarquel::ChequesDaFaixa() const
{
    // value() with no interpretText: every caller runs faixaValida first, which has read the text.
    // The count is final - inicial + 1: 101 to 105 asks Listados for 5, and a final below the
    // start for 0.
    const qint64 inicial = AdrockSpinEdit3->value();
    const qint64 final = AdrockSpinEdit4->value();
    return lista_->Listados(seq_conta, int(std::max<qint64>(0, final - inicial + 1)));
}

QList<qint64> TF_Impressao_Cheque_Tarquel::MovimentosSelecionados()
{
    QList<qint64> movimentos;
    // Empty once the grid is destroyed or the list query is closed, as after AoFechar.
    if (!DBGrid1 || !DBGrid1->selectionModel() || !Q_Cheques.Active())
        return movimentos;
    QModelIndexList linhas = DBGrid1->selectionModel()->selectedRows();
    // selectedRows follows the order of selection; sorted, the movements follow the grid's order.
    std::sort(linhas.begin(), linhas.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    // The key column is hidden but still in the model; EditRole gives its raw value rather than a
    // formatted text.
    const int coluna = DBGrid1->ColunaDoCampo(QStringLiteral("sequencial_movimento_bancario"));
    for (const QModelIndex& l : linhas)
        movimentos << DBGrid1->model()->index(l.row(), coluna).data(Qt::EditRole).toLongLong();
    return movimentos;
}

ContextoCheques TF_Impressao_Cheque_Tarquel::Contexto()
{
    ContextoCheques c;
    c.nomeBanco = Edit2->text();
    c.tabelaTrabalho = lista_->Tabela();
    c.contaCorrente = seq_conta;
    // The lambda reads the selection when the receipt form calls it, not now, and it captures
    // this, so it is only good while the screen exists.
    c.movimentosSelecionados = [this] { return MovimentosSelecionados(); };
    return c;
}

// --- printing -----------------------------------------------------------------------------

bool TF_Impressao_Cheque_Tarquel::faixaValida()
{
    // Both ends are required and nonzero, and the start may not pass the end: 101 to 100 is
    // refused, 101 to 101 is one cheque.
    const int inicial = Numero(AdrockSpinEdit3);
    const int final = Numero(AdrockSpinEdit4);
    if (inicial == 0 || final == 0) {
        Erro(QStringLiteral("Número inicial e/ou final não pode ser ZERO !"));
        AdrockSpinEdit3->setFocus();
        return false;
    }
    if (final < inicial) {
        Erro(QStringLiteral("Número inicial não pode ser maior que o final !"));
        AdrockSpinEdit3->setFocus();
        return false;
    }
    return true;
}

void TF_Impressao_Cheque_Tarquel::B_PrintClick()
{
    if (!faixaValida())
        return;
    // The first number, read again once faixaValida has accepted it.
    const qint64 inicial = Numero(AdrockSpinEdit3);
    // The cheques of this run, fixed once: the ones numbered are the ones printed.
    const QList<qint64> movimentos = ChequesDaFaixa();
    if (Pergunta(QStringLiteral("Deseja imprimir o(s) cheque(s) ?")))
        imprimeCheques(movimentos, inicial);
    // Numera gets the same movements and first number that imprimeCheques numbered from.
    lista_->Numera(movimentos, inicial);
    // Re-read before the follow-up questions; those steps work on the fixed `movimentos`, not on
    // the grid.
    Q_Cheques.Close();
    Q_Cheques.Open();
    if (Pergunta(QStringLiteral("Deseja imprimir o(s) verso(s) do(s) cheque(s) ?")))
        imprimeVersos(movimentos);
    if (Pergunta(QStringLiteral("Deseja imprimir a(s) cópia(s) de cheque(s) ?")))
        imprimeCopias(movimentos);
    if (Pergunta(QStringLiteral("Deseja imprimir a relação de cheques emitidos ?")))
        mostraRelacao(movimentos);
    // The run's cheques leave the list only after the last question, and the grid and total are
    // then refreshed.
    lista_->TiraDaLista(movimentos);
    aplicaFiltro();
}

bool TF_Impressao_Cheque_Tarquel::imprimeCheques(const QList<qint64>& movimentos, qint64 inicial)
{
    // With no cheque in the range nothing is composed and nothing is written.
    if (movimentos.isEmpty())
        return false;
    // The layout follows the code in the bank field.
    const LeiauteCheque leiaute = LeLeiauteCheque(Numero(AdrockSpinEdit1));
    std::vector<ChequeImpresso> cheques = lista_->Cheques(movimentos);
    qint64 numero = inicial;
    // Numbers follow the list's order: with inicial 101 and three cheques they get 101, 102 and
    // 103.
    for (ChequeImpresso& c : cheques)
        c.numero = QString::number(numero++);
    const QString cidade = CidadeEmpresaAtual();

    // The pages are composed first, so that the print dialog shows how many
    // there are.
    RDprint1.Titulo = QStringLiteral("Cheques");
    ConfiguraFolha(RDprint1, leiaute, true);
    RDprint1.Abrir();
    ImprimeCheques(RDprint1, leiaute, cheques, cidade);
    if (!RDprint1.Setup())
        return false;  // nothing printed: no movement gets a number

    // Numbers and payees are written in one transaction that is committed only
    // once the cheques went to the printer: a printer that refuses the job
    // leaves no movement numbered with a cheque that was never printed.
    db::Database& banco = DataModule_Library->Database1;
    // A transaction already open belongs to the caller: it is neither committed nor rolled back
    // here, and the numbers become final with it.
    const bool propria = !banco.InTransaction();
    if (propria)
        banco.StartTransaction();
    try {
        GravaNumeros(cheques);
        // Sending the pages comes after the numbers are written and before the commit, so an
        // exception from either rolls the numbers back.
        RDprint1.Fechar();
        if (propria)
            banco.Commit();
    } catch (...) {
        if (propria)
            banco.Rollback();
        // Rethrown to the caller once this method's own transaction has been undone.
        throw;
    }
    return true;
}

void TF_Impressao_Cheque_Tarquel::b_versoClick()
{
    if (faixaValida())
        imprimeVersos(ChequesDaFaixa());
}

void TF_Impressao_Cheque_Tarquel::imprimeVersos(const QList<qint64>& movimentos)
{
    // One list of paid titles per movement, in the run's order, empty for a cheque that paid none;
    // all_of over an empty run is true, so a range with no cheques also ends with the message.
    const LeiauteCheque leiaute = LeLeiauteCheque(Numero(AdrockSpinEdit1));
    std::vector<QString> listas;
    for (qint64 m : movimentos)
        listas.push_back(ListaTitulosVerso(TitulosPagos(m)));
    if (std::all_of(listas.begin(), listas.end(), [](const QString& l) { return l.isEmpty(); })) {
        ui::Current().Message(QStringLiteral("Nenhum dos cheques pagou títulos: não há verso a imprimir."),
                              Icon::Information);
        return;
    }
    RDprint1.Titulo = QStringLiteral("Versos dos cheques");
    ConfiguraFolha(RDprint1, leiaute, false);
    RDprint1.Abrir();
    ImprimeVersos(RDprint1, leiaute, listas);
    // The pages are composed before the dialog, as for the cheques; when Setup returns false
    // Fechar is not called.
    if (RDprint1.Setup())
        RDprint1.Fechar();
}

void TF_Impressao_Cheque_Tarquel::SpeedButton1Click()
{
    if (faixaValida())
        imprimeCopias(ChequesDaFaixa());
}

void TF_Impressao_Cheque_Tarquel::imprimeCopias(const QList<qint64>& movimentos)
{
    // The copy number proposed is 1; a cancel ends quietly, and a text that is not a positive
    // integer, such as "0" or "a", is refused.
    std::optional<QString> resposta =
        ui::Current().InputBox(QStringLiteral("Informe o número da cópia cheque..."), QStringLiteral("Cópia"),
                               QStringLiteral("1"));
    if (!resposta)
        return;
    bool ok = false;
    const int primeira = resposta->trimmed().toInt(&ok);
    if (!ok || primeira <= 0) {
        Erro(QStringLiteral("Número da cópia inválido: \"%1\". Informe um número maior que zero.").arg(*resposta));
        return;
    }
    std::vector<CopiaCheque> copias;
    // Bank name and agency come from the screen's fields; a cheque whose copy has no lines is
    // skipped.
    for (const ChequeImpresso& c : lista_->Cheques(movimentos)) {
        CopiaCheque copia;
        copia.nomeBanco = Edit2->text();
        copia.agencia = Edit1->text();
        copia.cheque = c;
        copia.linhas = LinhasDaCopia(c);
        if (!copia.linhas.empty())
            copias.push_back(std::move(copia));
    }
    if (copias.empty()) {
        ui::Current().Message(QStringLiteral("Nenhum dos cheques pagou títulos ou tem empenho: não há cópia a imprimir."),
                              Icon::Information);
        return;
    }
    // The copies are written as text to Cheque.txt in the work folder, the same path on every run,
    // and sent to the default queue; the path and the job are kept in arquivoCopias_ and
    // trabalhoCopias_.
    arquivoCopias_ = QDir(impressora::PastaTrabalho()).filePath(QStringLiteral("Cheque.txt"));
    GravaCopias(arquivoCopias_, CopiasCheque(copias, primeira));
    trabalhoCopias_ =
        impressora::EnviaArquivo(arquivoCopias_, impressora::FilaPadrao(), QStringLiteral("Cópias de cheques"));
}

void TF_Impressao_Cheque_Tarquel::b_relacaoClick()
{
    if (faixaValida())
        mostraRelacao(ChequesDaFaixa());
}

void TF_Impressao_Cheque_Tarquel::mostraRelacao(const QList<qint64>& movimentos)
{
    // A report on the stack for the bank name shown and the given movements, previewed with this
    // screen as parent.
    TF_Rel_Cheque_Emitido relatorio(Edit2->text());
    relatorio.DefineMovimentos(movimentos);
    relatorio.Visualiza(this);
}

void TF_Impressao_Cheque_Tarquel::SpeedButton2Click()
{
    // Receipts work on the grid's selection, not on the numbering range.
    if (MovimentosSelecionados().isEmpty()) {
        ui::Current().Message(QStringLiteral("ATENÇÃO: É necessário selecionar os cheques pra emitir o recibo !"),
                              Icon::Information);
        return;
    }
    // The receipt form gets the work table, the account and the live selection reader through
    // Contexto.
    TF_Relatorio_Recibo recibos(Contexto(), this);
    ui::Current().ShowModal(&recibos);
}

}  // namespace kovra::cheques

// The treasury's cheque screen, as the ERP opens it from its menu.
extern "C" KOVRA_EXPORT void ex_impressao_cheque_tarquel(void* /*ignorado*/, bool modal)
{
    // The screen is created without a parent and handed to ExibeFormulario, modal or not as the
    // caller asks, inside RunExport.
    kovra::RunExport([&] { kovra::ExibeFormulario(new kovra::cheques::TF_Impressao_Cheque_Tarquel(), modal); });
}
