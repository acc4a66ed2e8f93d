#pragma once
// A screen that previews or prints: "&Visualiza", "&Imprime", "&Configura" (the
// print set-up) and "&Sair".
//
// The derived screen gives its click handlers in EventoVisualizaFilho and
// EventoImprimeFilho (both may be the same handler: it receives the button that
// started it, B_Visualiza or B_Imprime). The buttons run them through a guard
// that first takes focus off the active control (so its exit runs and its value
// is in the row), refuses a second click while one action is still running
// (BotaoClicado: a preview that runs its own event loop would otherwise accept
// another click) and routes errors to the error form. Both buttons are enabled
// every time the screen is shown.

#include <functional>

#include "forms/C_Global_Form.h"
#include "kovrabank/ui.h"

namespace kovra::forms {

class TF_Print_Form : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Print_Form(QWidget* parent = nullptr);

    QToolButton* B_Visualiza = nullptr;  // "&Visualiza"
    QToolButton* B_Imprime = nullptr;    // "&Imprime"
    QToolButton* B_Configura = nullptr;  // "&Configura": the print set-up

    std::function<void(QObject* botao)> EventoVisualizaFilho;
    std::function<void(QObject* botao)> EventoImprimeFilho;
    bool BotaoClicado = false;  // a print action is running

    // What the print set-up chose (destination, queue, copies), for the derived
    // screen's printing.
    ui::OpcoesImpressao OpcoesImpressao;

    void B_VisualizaClick();
    void B_ImprimeClick();
    void B_ConfiguraClick();

protected:
    void Ativa() override;

private:
    void executa(QObject* botao, std::function<void(QObject*)> evento);
};

}  // namespace kovra::forms
