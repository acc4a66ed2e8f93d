/*
 * Builds the print screen's three buttons and wires them: preview and print go through executa,
 * which clears focus, blocks a second action while BotaoClicado is set and calls the derived
 * screen's handler; the set-up edits a copy of OpcoesImpressao. Ativa re-enables both buttons
 * before FormShow.
 */
#include "forms/C_Print_Form.h"

#include <QToolButton>

#include "forms/forms_comum.h"
#include "kovrabank/entry.h"

namespace kovra::forms {

TF_Print_Form::TF_Print_Form(QWidget* parent) : TF_Global_Form(parent)
{
    setObjectName(QStringLiteral("F_Print_Form"));
    TeclaEnter = new FiltroEnter(this, FiltroEnter::Modo::Grade, false);

    B_Visualiza = NovoBotao(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                            QStyle::SP_FileDialogContentsView);
    B_Imprime = NovoBotao(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStyle::SP_DialogSaveButton);
    B_Configura = NovoBotao(QStringLiteral("B_Configura"), QStringLiteral("&Configura"),
                            QStyle::SP_FileDialogDetailedView);
    B_Configura->setToolTip(QStringLiteral("Configurar impressão"));
    connect(B_Visualiza, &QToolButton::clicked, this, [this] { B_VisualizaClick(); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(); });
    // Configura goes through GuardEvent alone and neither reads nor sets BotaoClicado.
    connect(B_Configura, &QToolButton::clicked, this, [this] { GuardEvent(this, [this] { B_ConfiguraClick(); }); });

    OpcoesImpressao.destino = ui::OpcoesImpressao::Destino::Impressora;
}

void TF_Print_Form::B_VisualizaClick()
{
    executa(B_Visualiza, EventoVisualizaFilho);
}

void TF_Print_Form::B_ImprimeClick()
{
    executa(B_Imprime, EventoImprimeFilho);
}

void TF_Print_Form::B_ConfiguraClick()
{
    // A copy is edited so a cancelled set-up leaves OpcoesImpressao as it was; the window title
    // becomes the set-up's title.
    ui::OpcoesImpressao opcoes = OpcoesImpressao;
    opcoes.titulo = windowTitle();
    if (ui::Current().ConfiguraImpressao(opcoes))
        OpcoesImpressao = opcoes;
}

// The handler comes by copy: it may replace itself while it runs.
void TF_Print_Form::executa(QObject* botao, std::function<void(QObject*)> evento)
{
    GuardEvent(this, [&] {
        if (QWidget* ativo = focusWidget())
            ativo->clearFocus();
        if (BotaoClicado)
            return;
        BotaoClicado = true;
        // Libera resets BotaoClicado when the scope ends, also when the handler throws, so one
        // failed action does not leave both buttons refusing clicks.
        struct Libera {
            bool& clicado;
            ~Libera() { clicado = false; }
        } libera{BotaoClicado};
        // A screen that gives no handler leaves the button doing nothing.
        if (evento)
            evento(botao);
    });
}

void TF_Print_Form::Ativa()
{
    B_Visualiza->setEnabled(true);
    B_Imprime->setEnabled(true);
    FormShow();
}

}  // namespace kovra::forms
