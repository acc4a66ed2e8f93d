// The general search dialog.
#include "forms/C_PesquisaGlobal.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "kovrabank/entry.h"

namespace kovra::forms {

// Inserts the search panel at the top of the base layout, above the grid.
TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_PesquisaBase(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));

    Panel_Pesquisa = new QFrame(this);
    Panel_Pesquisa->setObjectName(QStringLiteral("Panel_Pesquisa"));
    Panel_Pesquisa->setFrameShape(QFrame::StyledPanel);
    // This "%" is only the widget's starting text; Open clears it.
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel_Pesquisa);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisar = new QPushButton(QStringLiteral("&Pesquisar"), Panel_Pesquisa);
    B_Pesquisar->setObjectName(QStringLiteral("B_Pesquisar"));
    // With this off, the button does not become the dialog's default button when it takes focus.
    B_Pesquisar->setAutoDefault(false);
    auto* modo = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel_Pesquisa);
    modo->setObjectName(QStringLiteral("L_Modo"));
    RB_Conteudo = new QRadioButton(QStringLiteral("Conteúdo"), Panel_Pesquisa);
    RB_Conteudo->setObjectName(QStringLiteral("RB_Conteudo"));
    RB_IniciadoPor = new QRadioButton(QStringLiteral("Iniciado por"), Panel_Pesquisa);
    RB_IniciadoPor->setObjectName(QStringLiteral("RB_IniciadoPor"));
    RB_FinalizadoPor = new QRadioButton(QStringLiteral("Finalizado por"), Panel_Pesquisa);
    RB_FinalizadoPor->setObjectName(QStringLiteral("RB_FinalizadoPor"));
    RB_Conteudo->setChecked(true);

    auto* linhaTexto = new QHBoxLayout;
    linhaTexto->addWidget(Word_Search, 1);
    linhaTexto->addWidget(B_Pesquisar);
    auto* linhaModo = new QHBoxLayout;
    linhaModo->addWidget(modo);
    linhaModo->addWidget(RB_Conteudo);
    linhaModo->addWidget(RB_IniciadoPor);
    linhaModo->addWidget(RB_FinalizadoPor);
    linhaModo->addStretch(1);
    auto* painel = new QVBoxLayout(Panel_Pesquisa);
    painel->addLayout(linhaTexto);
    painel->addLayout(linhaModo);
    layoutPrincipal_->insertWidget(0, Panel_Pesquisa);

    // The menu items of the grid: F3 searches, Enter (handled by the grid) chooses.
    A_Pesquisar = new QAction(QStringLiteral("&Pesquisar"), this);
    A_Pesquisar->setObjectName(QStringLiteral("A_Pesquisar"));
    A_Pesquisar->setShortcut(QKeySequence(Qt::Key_F3));
    addAction(A_Pesquisar);
    A_OK = new QAction(QStringLiteral("OK"), this);
    A_OK->setObjectName(QStringLiteral("A_OK"));
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    Grid->addAction(A_Pesquisar);
    Grid->addAction(A_OK);

    // One handler is shared by F3, the button and Enter in the text box. GuardEvent keeps search
    // errors out of the event loop.
    const auto pesquisa = [this] { GuardEvent(this, [&] { Pesquisa(); }); };
    connect(A_Pesquisar, &QAction::triggered, this, pesquisa);
    connect(B_Pesquisar, &QPushButton::clicked, this, pesquisa);
    connect(Word_Search, &QLineEdit::returnPressed, this, pesquisa);
    connect(A_OK, &QAction::triggered, this, [this] { GuardEvent(this, [&] { OKClick(); }); });
}

void TF_PesquisaGlobal::DefineParametro()
{
    // The text is upper-cased and trimmed, then wrapped in wildcards by mode. "abc" becomes "ABC%"
    // for Iniciado por, "%ABC" for Finalizado por, and "%ABC%" for Conteúdo. Every parameter named
    // WordSearch, compared without case, gets this value.
    const QString texto = Word_Search->text().toUpper().trimmed();
    QString valor;
    if (RB_IniciadoPor->isChecked())
        valor = texto + QLatin1Char('%');
    else if (RB_FinalizadoPor->isChecked())
        valor = QLatin1Char('%') + texto;
    else
        valor = QLatin1Char('%') + texto + QLatin1Char('%');
    // A caller's query without the parameter lists as it is.
    for (int i = 0; i < Query.ParamCount(); ++i)
        if (Query.Params(i).Name().compare(QLatin1String("WordSearch"), Qt::CaseInsensitive) == 0)
            Query.Params(i).SetValue(valor);
}

void TF_PesquisaGlobal::Pesquisa()
{
    // With WordSearch off, the panel is hidden and the search actions are disabled, so this does
    // nothing.
    if (!WordSearch)
        return;
    DefineParametro();
    Reabre();
}

QWidget* TF_PesquisaGlobal::FocoInicial()
{
    // Focus starts in the text box when searching is on, and in the grid otherwise.
    return WordSearch ? static_cast<QWidget*>(Word_Search) : Grid;
}

QVariant TF_PesquisaGlobal::Open()
{
    Results.clear();
    // Clears the results and ordering left from the previous Open before the dialog is used again.
    LimpaOrdem();
    A_Pesquisar->setEnabled(WordSearch);
    B_Pesquisar->setEnabled(WordSearch);
    Word_Search->clear();
    Panel_Pesquisa->setVisible(WordSearch);
    if (WordSearch)
        DefineParametro();  // empty text: the first listing shows every row
    QVariant resultado;
    try {
        Reabre();
        // Results are read only when Executa returns true; otherwise an invalid QVariant is
        // returned.
        if (Executa())
            resultado = GetResults(ResultField);
    } catch (...) {
        // The query is closed on failure as well as on success, so the next Open always finds it
        // closed. The exception is then passed on.
        Query.Close();
        throw;
    }
    Query.Close();
    return resultado;
}

}  // namespace kovra::forms
