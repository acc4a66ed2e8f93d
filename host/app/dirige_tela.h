#pragma once
// The host driving a library screen as a user does: its controls found by name,
// a text typed into a field and the field left.
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include "kovrabank/error.h"

namespace kovra::host {

template <class T>
T* controle(QWidget* tela, const char* nome)
{
    T* c = tela->findChild<T*>(QString::fromLatin1(nome));
    if (!c)
        throw Error(QStringLiteral("A tela \"%1\" da biblioteca não tem o controle %2.")
                        .arg(tela->windowTitle(), QLatin1String(nome)));
    return c;
}

// Typed (a bound edit writes into its row as keys do) and left: the field's
// exit runs.
inline void digita(QWidget* tela, const char* nome, const QString& texto)
{
    QWidget* campo = controle<QWidget>(tela, nome);
    if (auto* spin = qobject_cast<QSpinBox*>(campo)) {
        spin->setValue(texto.toInt());
        emit spin->editingFinished();
    } else if (auto* linha = qobject_cast<QLineEdit*>(campo)) {
        linha->setText(texto);
        emit linha->textEdited(texto);
        emit linha->editingFinished();
    }
}

}  // namespace kovra::host
