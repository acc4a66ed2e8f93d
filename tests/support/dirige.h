#pragma once
// Screens' modal dialogs in tests: run as the Qt service runs them (exec), with
// the test's actions taken from inside their loop.
#include <QDialog>
#include <QWidget>
#include <functional>

namespace kovra::test {

using Acao = std::function<void(QDialog&)>;

// Runs `w` (a QDialog) modally and acts on it once it is the active window. A
// dialog the actions leave open is closed without questions, so a failing test
// never hangs. Returns exec()'s result.
int Dirige(QWidget* w, const Acao& acao);

// A click on an enabled control (a test failure when it is disabled).
void Clica(QWidget* w);
// Typed over what the field shows, then left with Tab (its exit runs).
void Digita(QWidget* campo, const QString& texto);
// With KOVRA_CAPTURA_TELAS set, a picture of `tela` saved there as `nome` (the
// screenshots of the documentation).
void Captura(QWidget& tela, const QString& nome);

}  // namespace kovra::test
