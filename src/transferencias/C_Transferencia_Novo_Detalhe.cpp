/*
 * The detail form for one transfer. It builds a date row, an origin and a destination box with
 * identical company, account, bank/agency, history and kind rows, an index-and-rate panel, and a
 * footer with document, amount and complement. It then binds each edit to a column of the list's
 * query. Leaving an edit runs its side's exit, which looks up names, account keys, kinds and
 * descriptions and writes them into the current row, putting a browsing row into edit first.
 * Account exits end in VerificaIndice, which shows the rate panel and fills a rate when the two
 * accounts are kept in different indexes. FormShow replays those lookups for the row shown,
 * AposInserir seeds a new row, and AntesDeGravar and AntesDeExcluir abort with a message when the
 * row breaks a rule.
 */
#include "transferencias/C_Transferencia_Novo_Detalhe.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/C_PesquisaGlobal.h"
#include "forms/forms_comum.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/db.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/text.h"
#include "kovrabank/ui.h"

namespace kovra::transferencias {

namespace {

using forms::TDBEdit;
using ui::Icon;

// Indexed by the side: entry 0 is the origin's suffix and 1 the destination's. FormShow's 0/1 loop
// and AntesDeExcluir's field index rely on the same order.
const char* const kSufixo[] = {"_ORIGEM", "_DESTINO"};

// E.g. Coluna("NOME_CONTA", Destino) gives NOME_CONTA_DESTINO.
QString Coluna(const char* base, int lado)
{
    return QString::fromLatin1(base) + QString::fromLatin1(kSufixo[lado]);
}

// The account of a side by number, company and ATIVA 'S' (and by key when one
// is given: numbers may repeat between banks).
const char* const kConta = R"SQL(SELECT C.SEQUENCIAL_CONTA_CORRENTE, C.NOME, C.CODIGO_BANCO, B.NOME NOME_BANCO,
       C.CODIGO_AGENCIA, A.NOME NOME_AGENCIA
  FROM KOVRA_FIN.CONTA_CORRENTE C
  LEFT JOIN KOVRA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = C.SEQUENCIAL_AGENCIA
  LEFT JOIN KOVRA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO
 WHERE C.NUMERO_CONTA = :conta
   AND C.CODIGO_EMPRESA = :empresa
   AND C.ATIVA = 'S')SQL";

// An amount as typed with thousands separators ("1.500" or "1.500,00") loses
// them; any other text is left for the column to judge ("1500.50" keeps its
// decimal point).
QString SemMilhar(const QString& texto)
{
    // Needs at least one group of exactly three digits after a dot. So "1.500,00" and
    // "-12.345.678" match and lose their dots, while "1500.50" (four digits before the dot) and
    // "1.5" do not match and stay as typed.
    static const QRegularExpression agrupado(QStringLiteral("^\\s*[-+]?\\d{1,3}(\\.\\d{3})+(,\\d*)?\\s*$"));
    return agrupado.match(texto).hasMatch() ? SubstituiTodos(texto, QStringLiteral("."), QString()) : texto;
}

// Null gives an empty string, so a missing flag compares as unset instead of as some text.
QString Trimmed(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

}  // namespace

TF_Transferencia_Novo_Detalhe::TF_Transferencia_Novo_Detalhe(QWidget* parent) : forms::TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("F_Transferencia_Novo_Detalhe"));
    setWindowTitle(QStringLiteral("Detalhes Transferência"));

    // A width of zero or less leaves the field free to stretch, as the payee and complement do.
    auto campo = [](QWidget* pai, const char* nome, int largura) {
        auto* e = new TDBEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        if (largura > 0)
            e->setFixedWidth(largura);
        return e;
    };
    // What a field looks up: shown, never typed, never in the tab order.
    auto mostrador = [](QWidget* pai, const char* nome) {
        auto* e = new TDBEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
        return e;
    };
    // Buttons take no focus, so clicking one leaves the field focused and runs no exit; the search
    // runs the exit itself once it writes a value.
    auto lupa = [](QWidget* pai, const char* nome, const QString& dica) {
        auto* b = new QToolButton(pai);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        b->setToolTip(dica + QStringLiteral(" (F3)"));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // The buddy lets the label's & mnemonic move the focus to its field.
    auto rotulo = [](QWidget* pai, const QString& texto, QWidget* buddy) {
        auto* l = new QLabel(texto, pai);
        l->setBuddy(buddy);
        return l;
    };

    auto* principal = new QVBoxLayout(Corpo);
    principal->setObjectName(QStringLiteral("LayoutCorpo"));
    principal->setContentsMargins(8, 8, 8, 8);

    auto* linhaData = new QHBoxLayout();
    DBDateEdit1 = campo(Corpo, "DBDateEdit1", 110);
    DBDateEdit1->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    linhaData->addWidget(rotulo(Corpo, QStringLiteral("&Data"), DBDateEdit1));
    linhaData->addWidget(DBDateEdit1);
    linhaData->addStretch(1);
    principal->addLayout(linhaData);

    // One box per side, the same rows in both.
    struct Lado {
        // Each pointer addresses a member of the form, so the loop below creates every widget
        // straight into that member.
        QGroupBox* caixa;
        TDBEdit** empresa;
        TDBEdit** razao;
        QToolButton** bEmpresa;
        TDBEdit** conta;
        TDBEdit** nomeConta;
        TDBEdit** banco;
        TDBEdit** agencia;
        QToolButton** bConta;
        TDBEdit** historico;
        TDBEdit** descHistorico;
        QToolButton** bHistorico;
        TDBEdit** especie;
        QToolButton** bEspecie;
    };
    GroupBoxOrigem = new QGroupBox(QStringLiteral("Origem"), Corpo);
    GroupBoxOrigem->setObjectName(QStringLiteral("GroupBoxOrigem"));
    GroupBoxDestino = new QGroupBox(QStringLiteral("Destino"), Corpo);
    GroupBoxDestino->setObjectName(QStringLiteral("GroupBoxDestino"));
    const Lado lados[] = {
        {GroupBoxOrigem, &DBEdit2, &RazaoOrigem, &b_EmpresaO, &DBEdit3, &NomeContaOrigem, &BancoOrigem,
         &AgenciaOrigem, &b_conta, &DBEdit5, &DescHistoricoOrigem, &b_historico, &DBEdit4, &b_especie},
        {GroupBoxDestino, &DBEdit6, &RazaoDestino, &b_EmpresaD, &DBEdit8, &NomeContaDestino, &BancoDestinoNome,
         &AgenciaDestinoNome, &b_conta2, &DBEdit10, &DescHistoricoDestino, &b_historico2, &DBEdit9, &b_especie2},
    };
    // Object names in the same order as the Lado members after the box: n[k] names the k-th widget
    // created in the loop.
    const char* const nomes[2][14] = {
        {"DBEdit2", "RazaoOrigem", "b_EmpresaO", "DBEdit3", "NomeContaOrigem", "BancoOrigem", "AgenciaOrigem",
         "b_conta", "DBEdit5", "DescHistoricoOrigem", "b_historico", "DBEdit4", "b_especie", ""},
        {"DBEdit6", "RazaoDestino", "b_EmpresaD", "DBEdit8", "NomeContaDestino", "BancoDestinoNome",
         "AgenciaDestinoNome", "b_conta2", "DBEdit10", "DescHistoricoDestino", "b_historico2", "DBEdit9",
         "b_especie2", ""},
    };
    // Origin first, so the origin box sits above the destination in the body layout.
    for (int i = 0; i < 2; ++i) {
        const Lado& l = lados[i];
        const auto& n = nomes[i];
        QGroupBox* c = l.caixa;
        *l.empresa = campo(c, n[0], 70);
        *l.razao = mostrador(c, n[1]);
        *l.bEmpresa = lupa(c, n[2], QStringLiteral("Pesquisar empresas"));
        *l.conta = campo(c, n[3], 110);
        *l.nomeConta = mostrador(c, n[4]);
        *l.banco = mostrador(c, n[5]);
        *l.agencia = mostrador(c, n[6]);
        *l.bConta = lupa(c, n[7], QStringLiteral("Pesquisar contas ativas da empresa"));
        *l.historico = campo(c, n[8], 70);
        *l.descHistorico = mostrador(c, n[9]);
        *l.bHistorico = lupa(c, n[10], QStringLiteral("Pesquisar históricos de transferência"));
        *l.especie = campo(c, n[11], 50);
        *l.bEspecie = lupa(c, n[12], QStringLiteral("Pesquisar espécies"));

        // Label | field and its search | what it looks up.
        auto* g = new QGridLayout(c);
        // E.g. the origin box's layout is named LayoutGroupBoxOrigem.
        g->setObjectName(QStringLiteral("Layout") + c->objectName());
        // Field, then its button when there is one, then a stretch, so the pair keeps its width at
        // the left of the column.
        auto comLupa = [](QWidget* campo, QToolButton* botao) {
            auto* h = new QHBoxLayout();
            h->setSpacing(2);
            h->addWidget(campo);
            if (botao)
                h->addWidget(botao);
            h->addStretch(1);
            return h;
        };
        g->addWidget(rotulo(c, QStringLiteral("Empresa"), *l.empresa), 0, 0);
        g->addLayout(comLupa(*l.empresa, *l.bEmpresa), 0, 1);
        g->addWidget(*l.razao, 0, 2);
        g->addWidget(rotulo(c, QStringLiteral("Conta"), *l.conta), 1, 0);
        g->addLayout(comLupa(*l.conta, *l.bConta), 1, 1);
        g->addWidget(*l.nomeConta, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Banco"), c), 2, 0);
        auto* bancoAgencia = new QHBoxLayout();
        bancoAgencia->addWidget(*l.banco, 1);
        bancoAgencia->addWidget(new QLabel(QStringLiteral("Agência"), c));
        bancoAgencia->addWidget(*l.agencia, 1);
        g->addLayout(bancoAgencia, 2, 1, 1, 2);
        g->addWidget(rotulo(c, QStringLiteral("Histórico"), *l.historico), 3, 0);
        g->addLayout(comLupa(*l.historico, *l.bHistorico), 3, 1);
        g->addWidget(*l.descHistorico, 3, 2);
        g->addWidget(rotulo(c, QStringLiteral("Espécie"), *l.especie), 4, 0);
        g->addLayout(comLupa(*l.especie, *l.bEspecie), 4, 1);
        // Column 2, holding the looked-up names, takes the spare width.
        g->setColumnStretch(2, 1);
        principal->addWidget(c);
    }

    // The payee, under the origin's kind.
    {
        // The cast holds because the loop gave each box a QGridLayout. Row 5 sits below the kind;
        // mostraNominal shows or hides this row's label and field together.
        auto* g = static_cast<QGridLayout*>(GroupBoxOrigem->layout());
        DBEdit7 = campo(GroupBoxOrigem, "DBEdit7", 0);
        // 40 characters, the same length EspecieOrigemExit cuts the company name to when it fills
        // an empty payee.
        DBEdit7->setMaxLength(40);
        lblNominal = rotulo(GroupBoxOrigem, QStringLiteral("Nominal"), DBEdit7);
        lblNominal->setObjectName(QStringLiteral("lblNominal"));
        g->addWidget(lblNominal, 5, 0);
        g->addWidget(DBEdit7, 5, 1, 1, 2);
    }
    // The index and rate, at the foot of the destination.
    {
        auto* g = static_cast<QGridLayout*>(GroupBoxDestino->layout());
        // Hidden at the end of the constructor. mostraIndice shows it when the accounts' indexes
        // differ and grows the window by its height.
        PanelIndice = new QWidget(GroupBoxDestino);
        PanelIndice->setObjectName(QStringLiteral("PanelIndice"));
        auto* h = new QHBoxLayout(PanelIndice);
        h->setContentsMargins(0, 0, 0, 0);
        // Shows the destination index's description, set by VerificaIndice.
        lblIndice = new QLabel(PanelIndice);
        lblIndice->setObjectName(QStringLiteral("lblIndice"));
        edtCambio = campo(PanelIndice, "edtCambio", 110);
        h->addWidget(new QLabel(QStringLiteral("Índice"), PanelIndice));
        h->addWidget(lblIndice, 1);
        h->addWidget(rotulo(PanelIndice, QStringLiteral("&Câmbio"), edtCambio));
        h->addWidget(edtCambio);
        g->addWidget(PanelIndice, 5, 0, 1, 3);
    }

    PanelFinal = new QWidget(Corpo);
    PanelFinal->setObjectName(QStringLiteral("PanelFinal"));
    {
        auto* g = new QGridLayout(PanelFinal);
        g->setContentsMargins(0, 4, 0, 0);
        DBEdit1 = campo(PanelFinal, "DBEdit1", 110);
        DBEdit1->setMaxLength(10);
        DBEdit11 = campo(PanelFinal, "DBEdit11", 130);
        DBEdit11->setAlignment(Qt::AlignRight);
        DBEdit12 = campo(PanelFinal, "DBEdit12", 0);
        DBEdit12->setMaxLength(100);
        g->addWidget(rotulo(PanelFinal, QStringLiteral("D&ocumento"), DBEdit1), 0, 0);
        g->addWidget(DBEdit1, 0, 1);
        g->addWidget(rotulo(PanelFinal, QStringLiteral("&Valor"), DBEdit11), 0, 2);
        g->addWidget(DBEdit11, 0, 3);
        g->setColumnStretch(4, 1);
        g->addWidget(rotulo(PanelFinal, QStringLiteral("&Histórico"), DBEdit12), 1, 0);
        g->addWidget(DBEdit12, 1, 1, 1, 4);
    }
    principal->addWidget(PanelFinal);
    principal->addStretch(1);

    // Tab order: each side's company, account, history (it sets the kind), kind;
    // the payee; then the rate, document, amount and complement.
    const QList<QWidget*> ordem{DBDateEdit1, DBEdit2, DBEdit3, DBEdit5,  DBEdit4,   DBEdit7, DBEdit6,
                                DBEdit8,     DBEdit10, DBEdit9, edtCambio, DBEdit1, DBEdit11, DBEdit12};
    // Chains each widget to the next, starting from the date. Displays and buttons take no focus
    // and stay out of the chain.
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    // Companies, accounts, kinds and histories on both sides each get an exit keyed by their
    // field; saida also puts the field under this form's event filter.
    saida(DBEdit2, &TF_Transferencia_Novo_Detalhe::EmpresaOrigemExit);
    saida(DBEdit6, &TF_Transferencia_Novo_Detalhe::EmpresaDestinoExit);
    saida(DBEdit3, &TF_Transferencia_Novo_Detalhe::ContaOrigemExit);
    saida(DBEdit8, &TF_Transferencia_Novo_Detalhe::ContaDestinoExit);
    saida(DBEdit4, &TF_Transferencia_Novo_Detalhe::EspecieOrigemExit);
    saida(DBEdit9, &TF_Transferencia_Novo_Detalhe::EspecieDestinoExit);
    saida(DBEdit5, &TF_Transferencia_Novo_Detalhe::HistoricoOrigemExit);
    saida(DBEdit10, &TF_Transferencia_Novo_Detalhe::HistoricoDestinoExit);
    // The amount has no exit: the filter only strips its thousands separators on focus in and out.
    DBEdit11->installEventFilter(this);

    // A click runs its search inside GuardEvent with this form; the action lambda is captured by
    // copy into both closures.
    auto liga = [this](QToolButton* b, auto acao) {
        connect(b, &QToolButton::clicked, this, [this, acao] { GuardEvent(this, [this, acao] { acao(); }); });
    };
    liga(b_EmpresaO, [this] { pesquisaEmpresa(Origem); });
    liga(b_EmpresaD, [this] { pesquisaEmpresa(Destino); });
    liga(b_conta, [this] { pesquisaConta(Origem); });
    liga(b_conta2, [this] { pesquisaConta(Destino); });
    liga(b_especie, [this] { pesquisaEspecie(Origem); });
    liga(b_especie2, [this] { pesquisaEspecie(Destino); });
    liga(b_historico, [this] { pesquisaHistorico(Origem); });
    liga(b_historico2, [this] { pesquisaHistorico(Destino); });
    // F3 in an account, company or history field presses its search button.
    const std::pair<QWidget*, QToolButton*> comF3[] = {{DBEdit2, b_EmpresaO}, {DBEdit6, b_EmpresaD},
                                                       {DBEdit3, b_conta},    {DBEdit8, b_conta2},
                                                       {DBEdit5, b_historico}, {DBEdit10, b_historico2}};
    for (auto [campoF3, botao] : comF3) {
        // WidgetShortcut makes F3 act only while that field has the focus. Buttons disabled by
        // LiberaChaves(false) are skipped, so F3 does nothing in a locked field.
        auto* atalho = new QShortcut(QKeySequence(Qt::Key_F3), campoF3, nullptr, nullptr, Qt::WidgetShortcut);
        connect(atalho, &QShortcut::activated, botao, [botao] {
            if (botao->isEnabled())
                botao->click();
        });
    }

    // Set again by FormShow each time the form is shown.
    FirstTabField = DBDateEdit1;
    // The detail starts with the rate panel and the payee row hidden; FormShow and the exits show
    // them as the row requires.
    PanelIndice->setVisible(false);
    mostraNominal(false);
    // mostraIndice grows and shrinks from this height.
    resize(640, 563);
}

// Binds each edit to the alias of the same name that the list screen's Colunas builds, so names
// here must match that select list. Bank and agency codes have no edit: contaExit writes them to
// the row directly.
void TF_Transferencia_Novo_Detalhe::Vincula(db::Query* query)
{
    const std::pair<TDBEdit*, const char*> campos[] = {
        {DBDateEdit1, "DATA"},
        {DBEdit2, "CODIGO_EMPRESA_ORIGEM"},
        {RazaoOrigem, "RAZAO_EMPRESA_ORIGEM"},
        {DBEdit3, "NUMERO_CONTA_ORIGEM"},
        {NomeContaOrigem, "NOME_CONTA_ORIGEM"},
        {BancoOrigem, "NOME_BANCO_ORIGEM"},
        {AgenciaOrigem, "NOME_AGENCIA_ORIGEM"},
        {DBEdit4, "CODIGO_ESPECIE_ORIGEM"},
        {DBEdit5, "CODIGO_HISTORICO_ORIGEM"},
        {DescHistoricoOrigem, "DESCRICAO_HISTORICO_ORIGEM"},
        {DBEdit7, "NOMINAL"},
        {DBEdit6, "CODIGO_EMPRESA_DESTINO"},
        {RazaoDestino, "RAZAO_EMPRESA_DESTINO"},
        {DBEdit8, "NUMERO_CONTA_DESTINO"},
        {NomeContaDestino, "NOME_CONTA_DESTINO"},
        {BancoDestinoNome, "NOME_BANCO_DESTINO"},
        {AgenciaDestinoNome, "NOME_AGENCIA_DESTINO"},
        {DBEdit9, "CODIGO_ESPECIE_DESTINO"},
        {DBEdit10, "CODIGO_HISTORICO_DESTINO"},
        {DescHistoricoDestino, "DESCRICAO_HISTORICO_DESTINO"},
        {edtCambio, "VALOR_CAMBIO"},
        {DBEdit1, "DOCUMENTO"},
        {DBEdit11, "VALOR"},
        {DBEdit12, "HISTORICO"},
    };
    for (auto [e, coluna] : campos)
        e->SetDataField(query, QString::fromLatin1(coluna));
}

// --- field state ------------------------------------------------------------------------

void TF_Transferencia_Novo_Detalhe::LiberaChaves(bool liberadas)
{
    // Remembered for liberaEspecie and historicoExit, which leave the kinds as stored while keys
    // are locked.
    chavesLiberadas_ = liberadas;
    // Date, company, account and kind on both sides. History codes stay typeable either way, and
    // their search buttons are not in the list below.
    for (TDBEdit* e : {DBDateEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit6, DBEdit8, DBEdit9}) {
        e->setReadOnly(!liberadas);
        e->setStyleSheet(liberadas ? QString() : QStringLiteral("QLineEdit { background: palette(window); }"));
    }
    for (QToolButton* b : {b_EmpresaO, b_EmpresaD, b_conta, b_conta2, b_especie, b_especie2})
        b->setEnabled(liberadas);
}

void TF_Transferencia_Novo_Detalhe::liberaEspecie(Lado lado, bool liberada)
{
    // A change keeps the kinds as they were stored.
    liberada = liberada && chavesLiberadas_;
    // E.g. on a change (keys locked), a history that allows kind edits still leaves the kind
    // read-only and gray.
    TDBEdit* e = lado == Origem ? DBEdit4 : DBEdit9;
    e->setReadOnly(!liberada);
    e->setStyleSheet(liberada ? QString() : QStringLiteral("QLineEdit { background: palette(window); color: gray; }"));
    (lado == Origem ? b_especie : b_especie2)->setEnabled(liberada);
}

void TF_Transferencia_Novo_Detalhe::mostraNominal(bool mostra)
{
    lblNominal->setVisible(mostra);
    DBEdit7->setVisible(mostra);
}

void TF_Transferencia_Novo_Detalhe::mostraIndice(bool mostra)
{
    // Returns early when the panel is already in the wanted state, so the window does not grow
    // twice. isVisibleTo reads the panel's own flag, which holds even before the form is shown.
    if (PanelIndice->isVisibleTo(this) == mostra)
        return;
    PanelIndice->setVisible(mostra);
    // The screen grows by the rate's row and shrinks back without it.
    const int passo = PanelIndice->sizeHint().height() + 6;
    resize(width(), height() + (mostra ? passo : -passo));
}

// --- data helpers -------------------------------------------------------------------------

QString TF_Transferencia_Novo_Detalhe::texto(const char* campo) const
{
    // Trimmed text of a column of the current row, or empty without a query; the exits compare
    // codes through it.
    return MainTable ? MainTable->FieldByName(QString::fromLatin1(campo)).AsString().trimmed() : QString();
}

// A browsing row is put into edit before the write, so an exit can change the row before anything
// was typed. A row already inserting or editing is written as it is.
void TF_Transferencia_Novo_Detalhe::escreve(const char* campo, const QVariant& valor)
{
    if (!MainTable)
        return;
    if (MainTable->State() == db::DataSetState::Browse)
        MainTable->Edit();
    MainTable->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
}

// Focus returns only to a visible field, so a hidden payee field is not focused.
void TF_Transferencia_Novo_Detalhe::falha(const QString& mensagem, QWidget* campo)
{
    ui::Current().Message(mensagem, Icon::Error);
    if (campo && campo->isVisible())
        campo->setFocus(Qt::OtherFocusReason);
}

// --- exits ----------------------------------------------------------------------------------

// A field's exit runs when the focus leaves it for another field of this screen
// (not for another window: a message, a search). A window that is not active
// gets no focus events: there the field's editingFinished (a host typing into
// the screen, the save running the focused field's exit) runs it instead, once.
void TF_Transferencia_Novo_Detalhe::saida(TDBEdit* campo, void (TF_Transferencia_Novo_Detalhe::*handler)())
{
    // The map is what executaSaida and eventFilter consult to know that a field has an exit and
    // which one.
    saidas_.insert(campo, handler);
    campo->installEventFilter(this);
    // editingFinished runs the exit only if no focus-out has run it since the field was last
    // entered.
    connect(campo, &QLineEdit::editingFinished, this, [this, campo] {
        if (!saiuPorFoco_.contains(campo))
            executaSaida(campo);
    });
}

void TF_Transferencia_Novo_Detalhe::executaSaida(TDBEdit* campo)
{
    const auto it = saidas_.constFind(campo);
    // Skips a field with no exit, a hidden form, and any exit started while another is running
    // (from a message or a setFocus inside one).
    if (it == saidas_.constEnd() || emSaida_ || !isVisible())
        return;
    const auto handler = it.value();
    // The flag covers the whole handler, so focus moves the handler makes (EspecieOrigemExit moves
    // focus on) start no nested exit.
    emSaida_ = true;
    GuardEvent(this, [this, campo, handler] {
        // UpdateRecord pushes the typed text into the column first, so the handler reads what was
        // typed.
        campo->UpdateRecord();
        (this->*handler)();
    });
    emSaida_ = false;
}

bool TF_Transferencia_Novo_Detalhe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Entering clears the mark, so this visit's exit may run again.
        saiuPorFoco_.remove(watched);
        // Entering an account records its number; entering the amount drops its
        // thousands separators, so it is edited as a plain number.
        if (watched == DBEdit3)
            OldContaOrigem = DBEdit3->text().trimmed();
        else if (watched == DBEdit8)
            OldContaDestino = DBEdit8->text().trimmed();
        else if (watched == DBEdit11 && !DBEdit11->isReadOnly())
            DBEdit11->setText(SemMilhar(DBEdit11->text()));
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the amount reapplies SemMilhar and writes only when the text changed.
        if (watched == DBEdit11 && !DBEdit11->isReadOnly()) {
            const QString valor = SemMilhar(DBEdit11->text());
            if (valor != DBEdit11->text())
                DBEdit11->setText(valor);
        }
        if (saidas_.contains(watched)) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost to another window or a popup runs no exit but still marks the field, so
            // the editingFinished that follows skips it too. The exit then waits for the field to
            // be entered again and left within the form.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                executaSaida(static_cast<TDBEdit*>(watched));
            // After the exit: one that put the focus back has entered the field
            // again, and the line edit's own editingFinished is still to come.
            saiuPorFoco_.insert(watched);
        }
    }
    return forms::TF_DetailGrid2::eventFilter(watched, event);
}

void TF_Transferencia_Novo_Detalhe::EmpresaOrigemExit() { empresaExit(Origem); }
void TF_Transferencia_Novo_Detalhe::EmpresaDestinoExit() { empresaExit(Destino); }
void TF_Transferencia_Novo_Detalhe::ContaOrigemExit() { contaExit(Origem); }
void TF_Transferencia_Novo_Detalhe::ContaDestinoExit() { contaExit(Destino); }
void TF_Transferencia_Novo_Detalhe::HistoricoOrigemExit() { historicoExit(Origem); }
void TF_Transferencia_Novo_Detalhe::HistoricoDestinoExit() { historicoExit(Destino); }

// A locked field (a change) is skipped, so the stored company name is not looked up again. An
// empty code reports and refocuses; otherwise the company name is looked up by code and written
// into the row.
void TF_Transferencia_Novo_Detalhe::empresaExit(Lado lado)
{
    TDBEdit* campo = lado == Origem ? DBEdit2 : DBEdit6;
    if (!MainTable || campo->isReadOnly())
        return;
    const QString codigo = texto(lado == Origem ? "CODIGO_EMPRESA_ORIGEM" : "CODIGO_EMPRESA_DESTINO");
    if (codigo.isEmpty()) {
        falha(QStringLiteral("Informe a Empresa! "), campo);
        return;
    }
    const QVariant razao =
        BuscaValor(QStringLiteral("KOVRA_FIS.empresa"), QStringLiteral("razao_social"), QStringLiteral("codigo_empresa"),
                   codigo);
    escreve(lado == Origem ? "RAZAO_EMPRESA_ORIGEM" : "RAZAO_EMPRESA_DESTINO", razao);
}

void TF_Transferencia_Novo_Detalhe::contaExit(Lado lado)
{
    TDBEdit* campo = lado == Origem ? DBEdit3 : DBEdit8;
    if (!MainTable || campo->isReadOnly())
        return;
    const QString numero = MainTable->FieldByName(Coluna("NUMERO_CONTA", lado)).AsString().trimmed();
    // A number that differs from the one last picked in the search drops the picked key, so the
    // lookup goes by number and company again. E.g. picking key 17 numbered 1234 and then typing
    // 1235 clears the 17.
    if (numero != numeroPesquisado_[lado]) {
        contaPesquisada_[lado] = 0;
        numeroPesquisado_[lado].clear();
    }
    // Six nulls by default, so an empty number, an empty company or no matching active account
    // clears key, name, bank and agency alike.
    QVariantList valores(6);
    const QString empresa = MainTable->FieldByName(Coluna("CODIGO_EMPRESA", lado)).AsString().trimmed();
    if (!numero.isEmpty() && !empresa.isEmpty()) {
        db::Query q;
        q.SQLAdd(QString::fromUtf8(kConta));
        // With a picked key, the lookup is pinned to that one account, since the same number may
        // exist at more than one bank.
        if (contaPesquisada_[lado] != 0)
            q.SQLAdd(QStringLiteral(" and c.sequencial_conta_corrente = :sequencial "));
        // Without a key, several accounts with this number put the lowest key first, and its
        // values are the ones taken.
        q.SQLAdd(QStringLiteral(" ORDER BY C.SEQUENCIAL_CONTA_CORRENTE"));
        q.ParamByName(QStringLiteral("conta")).SetAsString(numero);
        // A non-numeric company code becomes 0 through toLongLong.
        q.ParamByName(QStringLiteral("empresa")).SetAsInteger(empresa.toLongLong());
        if (contaPesquisada_[lado] != 0)
            q.ParamByName(QStringLiteral("sequencial")).SetAsInteger(contaPesquisada_[lado]);
        q.Open();
        if (!q.IsEmpty())
            for (int i = 0; i < 6; ++i)
                valores[i] = q.Fields(i).Value();
    }
    // Written through escreve first, so the row is already in edit for the direct SetValue calls
    // below.
    escreve(lado == Origem ? "SEQUENCIAL_CONTA_ORIGEM" : "SEQUENCIAL_CONTA_DESTINO", valores[0]);
    // These match fields 1 to 5 of kConta: name, bank code, bank name, agency code, agency name.
    const char* const destinos[] = {"NOME_CONTA", "CODIGO_BANCO", "NOME_BANCO", "CODIGO_AGENCIA", "NOME_AGENCIA"};
    for (int i = 0; i < 5; ++i)
        MainTable->FieldByName(Coluna(destinos[i], lado)).SetValue(valores[i + 1]);

    // NewConta holds the number just applied; VerificaIndice compares it with OldConta, taken on
    // focus in, to decide whether to refresh the rate.
    if (lado == Origem)
        NewContaOrigem = numero;
    else
        NewContaDestino = numero;
    // Either account may change the pair of indexes.
    VerificaIndice();
}

void TF_Transferencia_Novo_Detalhe::VerificaIndice()
{
    // Needs an open query on a current record (RecNo above zero).
    if (!MainTable || !MainTable->Active() || MainTable->RecNo() <= 0)
        return;
    const QVariant nacional = ValorConfiguracao(QStringLiteral("moeda_nacional"));
    // The index an account is kept in; an account without one is kept in the
    // national currency.
    auto indiceDa = [&](const char* chave) -> QVariant {
        const QVariant conta = MainTable->FieldByName(QString::fromLatin1(chave)).Value();
        // An account key still null yields null, which sends VerificaIndice to its hide-and-clear
        // branch.
        if (conta.isNull())
            return {};
        db::Query q;
        q.SQLAdd(QStringLiteral("SELECT CODIGO_INDICE FROM KOVRA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :conta"));
        q.ParamByName(QStringLiteral("conta")).SetValue(conta);
        q.Open();
        if (q.IsEmpty())
            return {};
        const QVariant indice = q.Fields(0).Value();
        return indice.isNull() ? nacional : indice;
    };
    const QVariant origem = indiceDa("SEQUENCIAL_CONTA_ORIGEM");
    const QVariant destino = indiceDa("SEQUENCIAL_CONTA_DESTINO");

    // Both indexes must be known and differ. E.g. origin in index 1 and destination in index 2
    // shows the panel labelled with index 2's description.
    if (!origem.isNull() && !destino.isNull() && origem.toLongLong() != destino.toLongLong()) {
        IndiceDiferente = true;
        mostraIndice(true);
        lblIndice->setText(BuscaValor(QStringLiteral("KOVRA_FIN.Indice"), QStringLiteral("DESCRICAO"),
                                      QStringLiteral("CODIGO_INDICE"), destino)
                               .toString());
        const bool contaMudou = NewContaOrigem != OldContaOrigem || NewContaDestino != OldContaDestino;
        // A rate already agreed stays when neither account changed (a change of
        // the transfer reopens it with the rate it was stored with).
        if (contaMudou || MainTable->FieldByName(QStringLiteral("VALOR_CAMBIO")).IsNull()) {
            // The rate comes from the origin's index when that is not the national one, or when no
            // national one is configured; otherwise from the destination's. E.g. national 1,
            // origin 1 and destination 2 uses index 2 on the transfer's date.
            const bool origemEstrangeira = nacional.isNull() || origem.toLongLong() != nacional.toLongLong();
            const QVariant indice = origemEstrangeira ? origem : destino;
            double cotacao = 0;
            db::Query q;
            // NVL makes the database answer 1 when VALOR_INDICE gives null; cotacao stays 0 only
            // if no row comes back.
            q.SQLAdd(QStringLiteral("SELECT NVL(KOVRA_FIN.VALOR_INDICE(:INDICE, :DATA),1) COTACAO FROM DUAL"));
            q.ParamByName(QStringLiteral("INDICE")).SetValue(indice);
            q.ParamByName(QStringLiteral("DATA")).SetAsDate(MainTable->FieldByName(QStringLiteral("DATA")).AsDate());
            q.Open();
            if (!q.IsEmpty())
                cotacao = q.Fields(0).AsFloat();
            escreve("VALOR_CAMBIO", cotacao);
        }
    } else {
        // Equal or unknown indexes clear the flag, hide the panel and empty a rate the row held.
        IndiceDiferente = false;
        mostraIndice(false);
        lblIndice->clear();
        if (!MainTable->FieldByName(QStringLiteral("VALOR_CAMBIO")).IsNull())
            escreve("VALOR_CAMBIO", QVariant());
    }
}

// --- histories and kinds ------------------------------------------------------------------

bool TF_Transferencia_Novo_Detalhe::validaHistorico(Lado lado)
{
    const QString origem = texto("CODIGO_HISTORICO_ORIGEM");
    const QString destino = texto("CODIGO_HISTORICO_DESTINO");
    // Both codes empty passes for either side, at an exit and at the save alike.
    if (origem.isEmpty() && destino.isEmpty())
        return true;
    const QString codigo = lado == Origem ? origem : destino;
    bool valido = false;
    // A non-numeric code fails without a query.
    if (!codigo.isEmpty()) {
        bool numero = false;
        const qint64 c = codigo.toLongLong(&numero);
        if (numero) {
            db::Query q;
            // Valid only for a history flagged TRANSFERENCIA = 1 whose kind exists in
            // ESPECIE_MOVIMENTO.
            q.SQLAdd(QStringLiteral("SELECT H.CODIGO_HISTORICO FROM KOVRA_FIN.HISTORICO_BANCARIO H, KOVRA_FIN.ESPECIE_MOVIMENTO E"));
            q.SQLAdd(QStringLiteral(" WHERE E.CODIGO_ESPECIE_MOVIMENTO = H.CODIGO_ESPECIE_MOVIMENTO"));
            q.SQLAdd(QStringLiteral("   AND H.TRANSFERENCIA = 1 AND H.CODIGO_HISTORICO = :historico"));
            q.ParamByName(QStringLiteral("historico")).SetAsInteger(c);
            q.Open();
            valido = !q.IsEmpty();
        }
    }
    if (!valido)
        falha(lado == Origem ? QStringLiteral("Histórico de Origem Inválido! Utilize somente históricos para transferência manual.")
                             : QStringLiteral("Histórico de Destino Inválido! Utilize somente históricos para transferência manual."),
              lado == Origem ? DBEdit5 : DBEdit10);
    return valido;
}

bool TF_Transferencia_Novo_Detalhe::validaEspecie(Lado lado)
{
    const QString origem = texto("CODIGO_ESPECIE_ORIGEM");
    const QString destino = texto("CODIGO_ESPECIE_DESTINO");
    if (origem.isEmpty() && destino.isEmpty())
        return true;
    // With only the other side filled, this side's empty code finds no kind and fails.
    const QString codigo = lado == Origem ? origem : destino;
    db::Query q;
    q.SQLAdd(QStringLiteral("SELECT TIPO FROM KOVRA_FIN.ESPECIE_MOVIMENTO WHERE CODIGO_ESPECIE_MOVIMENTO = :especie"));
    q.ParamByName(QStringLiteral("especie")).SetAsString(codigo);
    q.Open();
    const QString tipo = q.IsEmpty() ? QString() : q.Fields(0).AsString().trimmed();
    // Origin needs tipo D and destination tipo C; a kind not found gives an empty tipo and fails.
    if (tipo == (lado == Origem ? QLatin1String("D") : QLatin1String("C")))
        return true;
    falha(lado == Origem
              ? QStringLiteral("ATENÇÃO: Apenas é permitido informar espécie de origem do tipo 'Débito'. Por favor verifique!")
              : QStringLiteral("ATENÇÃO! Apenas é permitido informar espécie de destino do tipo 'Crédito'. Por favor verifique!"),
          lado == Origem ? DBEdit4 : DBEdit9);
    return false;
}

void TF_Transferencia_Novo_Detalhe::historicoExit(Lado lado)
{
    // A failed check has already reported and refocused; nothing below runs.
    if (!MainTable || !validaHistorico(lado))
        return;
    const QString codigo = texto(lado == Origem ? "CODIGO_HISTORICO_ORIGEM" : "CODIGO_HISTORICO_DESTINO");
    QVariant especie, permite, descricao;
    bool numero = false;
    const qint64 c = codigo.toLongLong(&numero);
    if (numero) {
        db::Query q;
        q.SQLAdd(QStringLiteral("SELECT codigo_especie_movimento, permite_alterar_especie, descricao"
                                " FROM KOVRA_FIN.HISTORICO_BANCARIO WHERE CODIGO_HISTORICO = :historico"));
        q.ParamByName(QStringLiteral("historico")).SetAsInteger(c);
        q.Open();
        if (!q.IsEmpty()) {
            especie = q.Fields(0).Value();
            permite = q.Fields(1).Value();
            descricao = q.Fields(2).Value();
        }
    }
    // Historico_Origem and Historico_Destino hold the code last applied. The kind is written only
    // when the code changed, so leaving an unchanged history keeps a hand-typed kind.
    QString& aplicado = lado == Origem ? Historico_Origem : Historico_Destino;
    if (codigo != aplicado) {
        aplicado = codigo;
        // The kind follows the history (a change keeps the stored kind).
        if (chavesLiberadas_)
            escreve(lado == Origem ? "CODIGO_ESPECIE_ORIGEM" : "CODIGO_ESPECIE_DESTINO", especie);
    }
    // permite_alterar_especie of 1 frees the kind; any other value, or no history found, locks it.
    liberaEspecie(lado, Trimmed(permite) == QLatin1String("1"));
    // The description stays null when no history row was found, clearing the display.
    escreve(lado == Origem ? "DESCRICAO_HISTORICO_ORIGEM" : "DESCRICAO_HISTORICO_DESTINO", descricao);
}

void TF_Transferencia_Novo_Detalhe::EspecieOrigemExit()
{
    if (!MainTable)
        return;
    const QString especie = texto("CODIGO_ESPECIE_ORIGEM");
    // A typed kind is uppercased before the check, only while the field is editable.
    if (!DBEdit4->isReadOnly() && especie != especie.toUpper())
        escreve("CODIGO_ESPECIE_ORIGEM", especie.toUpper());
    if (!validaEspecie(Origem))
        return;
    // Any kind other than CHE hides the payee and moves on to the destination company. CHE shows
    // the payee, fills an empty one with the origin company's name cut to 40, and focuses it.
    if (texto("CODIGO_ESPECIE_ORIGEM") != QLatin1String("CHE")) {
        mostraNominal(false);
        DBEdit6->setFocus(Qt::TabFocusReason);
        return;
    }
    mostraNominal(true);
    if (texto("NOMINAL").isEmpty())
        escreve("NOMINAL", texto("RAZAO_EMPRESA_ORIGEM").left(40));
    DBEdit7->setFocus(Qt::TabFocusReason);
}

void TF_Transferencia_Novo_Detalhe::EspecieDestinoExit()
{
    if (!MainTable)
        return;
    const QString especie = texto("CODIGO_ESPECIE_DESTINO");
    if (!DBEdit9->isReadOnly() && especie != especie.toUpper())
        escreve("CODIGO_ESPECIE_DESTINO", especie.toUpper());
    // No focus move here: the destination's kind is the last field of its box in the tab order's
    // key part.
    validaEspecie(Destino);
}

// --- searches -----------------------------------------------------------------------------

void TF_Transferencia_Novo_Detalhe::pesquisaEmpresa(Lado lado)
{
    forms::TF_PesquisaGlobal& p = forms::F_PesquisaGlobal();
    p.Query.SetSQL(QStringLiteral("Select razao_social \"Razão Social\", codigo_empresa \"Código\" FROM KOVRA_FIS.empresa"));
    // The second column, the company code, is the value returned.
    p.ResultField = 2;
    p.WordSearch = false;
    const QVariant v = p.Open();
    // A null result leaves the row untouched.
    if (v.isNull())
        return;
    escreve(lado == Origem ? "CODIGO_EMPRESA_ORIGEM" : "CODIGO_EMPRESA_DESTINO", v);
    // The exit runs directly, since the focus never left the field.
    empresaExit(lado);
}

void TF_Transferencia_Novo_Detalhe::pesquisaConta(Lado lado)
{
    if (!MainTable)
        return;
    forms::TF_PesquisaGlobal& p = forms::F_PesquisaGlobal();
    p.Query.SetSQL(QStringLiteral(
        "SELECT C.nome \"Nome\", C.Numero_Conta \"Número\", B.nome \"Banco\", c.sequencial_conta_corrente \"Id\" "
        "FROM KOVRA_FIN.Conta_Corrente C, KOVRA_FIN.Agencia A, KOVRA_FIN.Banco B"
        " WHERE Upper(C.nome) like :wordsearch "
        " AND A.sequencial_agencia = C.sequencial_agencia AND B.codigo_banco = A.codigo_banco"
        " AND C.codigo_empresa = :codigo_empresa AND C.ativa = 'S'"
        " ORDER BY C.nome"));
    const QString empresa = MainTable->FieldByName(Coluna("CODIGO_EMPRESA", lado)).AsString().trimmed();
    bool ok = false;
    const qint64 codigo = empresa.toLongLong(&ok);
    // An empty or non-numeric company binds null, which SQL equality matches to no account, so the
    // search lists none.
    p.Query.ParamByName(QStringLiteral("codigo_empresa")).SetValue(ok ? QVariant(codigo) : QVariant());
    // The fourth column, the account key.
    p.ResultField = 4;
    p.WordSearch = true;
    const QVariant v = p.Open();
    if (v.isNull())
        return;
    const qint64 chave = v.toLongLong();
    const QVariant numero = BuscaValor(QStringLiteral("KOVRA_FIN.CONTA_CORRENTE"), QStringLiteral("NUMERO_CONTA"),
                                       QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"), chave);
    // Records the key and its number so contaExit pins its lookup to this account while the number
    // stays unchanged.
    contaPesquisada_[lado] = chave;
    numeroPesquisado_[lado] = Trimmed(numero);
    escreve(lado == Origem ? "NUMERO_CONTA_ORIGEM" : "NUMERO_CONTA_DESTINO", numero);
    contaExit(lado);
}

void TF_Transferencia_Novo_Detalhe::pesquisaEspecie(Lado lado)
{
    forms::TF_PesquisaGlobal& p = forms::F_PesquisaGlobal();
    // Only D kinds are offered for the origin and only C kinds for the destination, matching
    // validaEspecie.
    p.Query.SetSQL(QStringLiteral("SELECT CODIGO_ESPECIE_MOVIMENTO \"Espécie\", ") + QStringLiteral("TIPO \"Tipo\"") +
                   QStringLiteral(" FROM KOVRA_FIN.ESPECIE_MOVIMENTO ") +
                   (lado == Origem ? QStringLiteral("WHERE TIPO = 'D'") : QStringLiteral("WHERE TIPO = 'C'")));
    p.ResultField = 1;
    p.WordSearch = false;
    const QVariant v = p.Open();
    if (v.isNull())
        return;
    escreve(lado == Origem ? "CODIGO_ESPECIE_ORIGEM" : "CODIGO_ESPECIE_DESTINO", v);
    // Only the origin runs its exit here, for the payee row; the destination's kind is checked
    // when its field is left and at the save.
    if (lado == Origem)
        EspecieOrigemExit();
}

void TF_Transferencia_Novo_Detalhe::pesquisaHistorico(Lado lado)
{
    forms::TF_PesquisaGlobal& p = forms::F_PesquisaGlobal();
    p.Query.SetSQL(QStringLiteral("SELECT H.CODIGO_HISTORICO \"Código\", H.DESCRICAO \"Descrição\""
                                  " FROM KOVRA_FIN.HISTORICO_BANCARIO H WHERE H.TRANSFERENCIA = 1"
                                  " AND Upper(H.DESCRICAO) LIKE :WordSearch ORDER BY H.CODIGO_HISTORICO"));
    p.ResultField = 1;
    p.WordSearch = true;
    const QVariant v = p.Open();
    if (v.isNull())
        return;
    escreve(lado == Origem ? "CODIGO_HISTORICO_ORIGEM" : "CODIGO_HISTORICO_DESTINO", v);
    // Validates the picked code and brings in its kind and description.
    historicoExit(lado);
}

// --- showing, new rows, storing and deleting ------------------------------------------------

void TF_Transferencia_Novo_Detalhe::FormShow()
{
    FirstTabField = DBDateEdit1;
    if (!MainTable || !MainTable->Active())
        return;
    // Old and New start equal, so VerificaIndice keeps the rate stored with the row.
    OldContaOrigem = NewContaOrigem = texto("NUMERO_CONTA_ORIGEM");
    OldContaDestino = NewContaDestino = texto("NUMERO_CONTA_DESTINO");
    // The accounts the row names are the ones chosen, even where numbers repeat.
    for (int lado : {0, 1}) {
        contaPesquisada_[lado] = MainTable->FieldByName(Coluna("SEQUENCIAL_CONTA", lado)).AsInteger();
        numeroPesquisado_[lado] = texto(lado == Origem ? "NUMERO_CONTA_ORIGEM" : "NUMERO_CONTA_DESTINO");
    }
    // Runs before the history exits, with Old and New still equal.
    VerificaIndice();
    // Set before historicoExit, so unchanged codes do not rewrite the stored kinds.
    Historico_Origem = texto("CODIGO_HISTORICO_ORIGEM");
    Historico_Destino = texto("CODIGO_HISTORICO_DESTINO");
    historicoExit(Origem);
    historicoExit(Destino);
    // The payee row shows only for a CHE origin kind.
    mostraNominal(texto("CODIGO_ESPECIE_ORIGEM") == QLatin1String("CHE"));
}

void TF_Transferencia_Novo_Detalhe::AposInserir()
{
    LiberaChaves(true);
    IndiceDiferente = false;
    // The key is taken from the sequence as the new row is created.
    MainTable->FieldByName(QStringLiteral("SEQUENCIAL_TRANSFERENCIA"))
        .SetValue(ProximoValorSequence(QStringLiteral("KOVRA_FIN.SQ_TRANSFERENCIA_BANCARIA")));
    // Bank, agency and account start from RecebeParametros; of these, only the account number has
    // an edit.
    MainTable->FieldByName(QStringLiteral("CODIGO_BANCO_DESTINO"))
        .SetValue(BancoDestino != 0 ? QVariant(BancoDestino) : QVariant());
    MainTable->FieldByName(QStringLiteral("CODIGO_AGENCIA_DESTINO"))
        .SetValue(AgenciaDestino.isEmpty() ? QVariant() : QVariant(AgenciaDestino));
    MainTable->FieldByName(QStringLiteral("NUMERO_CONTA_DESTINO"))
        .SetValue(ContaDestino.isEmpty() ? QVariant() : QVariant(ContaDestino));
    // The document starts as "-".
    MainTable->FieldByName(QStringLiteral("DOCUMENTO")).SetValue(QStringLiteral("-"));
    // The date comes from the server's clock.
    MainTable->FieldByName(QStringLiteral("DATA")).SetValue(DataHoraServidor().date());
}

void TF_Transferencia_Novo_Detalhe::AntesDeGravar()
{
    // The row is what the fields show: a text a column refused on its way out
    // (a half-typed amount or date) stops the save here instead of leaving the
    // last value that fitted.
    const QString valor = SemMilhar(DBEdit11->text());
    if (valor != DBEdit11->text() && !DBEdit11->isReadOnly())
        DBEdit11->setText(valor);
    // Every editable bound edit pushes its text, not only the focused one.
    for (TDBEdit* e : findChildren<TDBEdit*>())
        if (!e->isReadOnly())
            e->UpdateRecord();
    // Checks run in order and stop at the first failure; each failure has already shown its
    // message and focused its field before Abort stops the save.
    if (!validaHistorico(Origem) || !validaHistorico(Destino) || !validaEspecie(Origem) || !validaEspecie(Destino))
        throw Abort();
    // What the database cannot store a transfer without, named field by field.
    if (MainTable->FieldByName(QStringLiteral("DATA")).IsNull()) {
        falha(QStringLiteral("Informe a data da transferência!"), DBDateEdit1);
        throw Abort();
    }
    // A null account key means either that no number was typed or that contaExit found no active
    // account for that number and company; the message says which.
    for (Lado lado : {Origem, Destino}) {
        if (!MainTable->FieldByName(Coluna("SEQUENCIAL_CONTA", lado)).IsNull())
            continue;
        const QString numero = texto(lado == Origem ? "NUMERO_CONTA_ORIGEM" : "NUMERO_CONTA_DESTINO");
        const QString nome = lado == Origem ? QStringLiteral("origem") : QStringLiteral("destino");
        falha(numero.isEmpty()
                  ? QStringLiteral("Informe a conta de %1!").arg(nome)
                  : QStringLiteral("A conta de %1 %2 não é uma conta ativa da empresa %3.")
                        .arg(nome, numero, texto(lado == Origem ? "CODIGO_EMPRESA_ORIGEM" : "CODIGO_EMPRESA_DESTINO")),
              lado == Origem ? DBEdit3 : DBEdit8);
        throw Abort();
    }
}

void TF_Transferencia_Novo_Detalhe::AntesDeExcluir()
{
    // The movements as the database has them (a row inserted in this session
    // does not carry their keys).
    db::Query t;
    t.SQLAdd(QStringLiteral("SELECT MOVIMENTO_BANCARIO_ORIGEM, MOVIMENTO_BANCARIO_DESTINO"
                            " FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA WHERE SEQUENCIAL_TRANSFERENCIA = :chave"));
    t.ParamByName(QStringLiteral("chave")).SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_TRANSFERENCIA")).Value());
    t.Open();
    // A row not yet in the database has no movements to check.
    if (t.IsEmpty())
        return;
    for (Lado lado : {Origem, Destino}) {
        // Field 0 is the origin's movement and field 1 the destination's, with the side used as
        // the index.
        const QVariant movimento = t.Fields(lado).Value();
        if (movimento.isNull())
            continue;
        db::Query m;
        m.SQLAdd(QStringLiteral("SELECT data_conciliacao FROM kovra_fin.movimento_bancario"
                                " WHERE sequencial_movimento_bancario = :movimento"));
        // Only a reconciled movement returns a row.
        m.SQLAdd(QStringLiteral("and data_conciliacao is not null"));
        m.ParamByName(QStringLiteral("movimento")).SetValue(movimento);
        m.Open();
        if (m.IsEmpty())
            continue;
        const QString conta = texto(lado == Origem ? "NUMERO_CONTA_ORIGEM" : "NUMERO_CONTA_DESTINO");
        ui::Current().Message(
            QStringLiteral("ATENÇÃO: ") + QChar(127) +
                (lado == Origem ? QStringLiteral("O movimento bancário referente a conta origem (")
                                : QStringLiteral("O movimento bancário referente a conta destino (")) +
                conta + QStringLiteral(") foi conciliado no dia ") +
                m.Fields(0).AsDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(". ") +
                QStringLiteral("Para realizar a exclusão deverá ser feito o cancelamento da conciliação!"),
            Icon::Warning);
        // The first reconciled side stops the delete.
        throw Abort();
    }
}

}  // namespace kovra::transferencias
