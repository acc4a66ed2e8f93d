#pragma once
// Helpers the interaction services share: which button a question falls back on,
// and how a typed answer names a button.
#include "kovrabank/ui.h"

namespace kovra::ui::detail {

// The button a question takes when nobody answers it.
Button DefaultOf(const QList<Button>& buttons, Button defaultButton);

// The offered button a typed answer ("sim", "Não", "cancelar", "ok", ...) names,
// or Button::None. "sim"/"ok" and "nao"/"cancelar" stand in for each other when
// only one of the pair is offered.
Button ButtonFromAnswer(const QString& answer, const QList<Button>& buttons);

// Lower case, without accents or surrounding blanks: how answers are compared.
QString NormalizeAnswer(const QString& answer);

// Texts a form shows: its labels and text edits, in the order of its children.
QStringList FormTexts(QWidget* form);

}  // namespace kovra::ui::detail

namespace kovra::ui::detail {

// Applies a typed answer to a print dialog: blank-separated settings
// "impressora[=FILA]", "arquivo=CAMINHO", "visualizar", "paginas=2-3" (or "2"),
// "copias=2"; "ok" or nothing keeps the proposal. Returns false with `erro` set
// when a setting is not understood (the options are then left as they were).
bool AplicaRespostaImpressao(const QString& resposta, OpcoesImpressao& opcoes, QString* erro);

// "3 página(s) -> arquivo /x/boletos (páginas 1-3, 1 cópia)": what a print
// dialog is about to do, in one line.
QString ResumoImpressao(const OpcoesImpressao& opcoes);

}  // namespace kovra::ui::detail

class QDialog;
class QWidget;

namespace kovra::ui {

// The Qt print dialog; `antesDeMostrar` sees it built, before it runs (tests
// drive it from there). Returns the dialog's result; the options change only
// when it is accepted.
int DialogoImpressao(OpcoesImpressao& opcoes, QWidget* parent,
                     const std::function<void(QDialog&)>& antesDeMostrar);

}  // namespace kovra::ui
