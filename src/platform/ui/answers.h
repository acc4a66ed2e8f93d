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
