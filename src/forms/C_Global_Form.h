#pragma once
// The root of the library's screens: a dialog with a bar of speed buttons at the
// top ("&Sair" closes the screen), a body for the screen's own controls and a
// pop-up menu whose items repeat the buttons.
//
// A derived screen puts its controls in `Corpo`, adds buttons with NovoBotao and
// menu items with NovoItem, and overrides:
//   FormShow()   its own show handler (runs every time the screen is shown);
//   PodeFechar() whether the screen may close now (every way of closing asks);
//   AoFechar()   clean-up once it has closed.
// Every closing (button, Esc, the window's X, accept/reject) goes through done().
// Handlers never let an exception reach Qt's event loop: they run inside
// kovra::GuardEvent, which shows the error on the error form.

#include <QDialog>
#include <QStyle>

class QAction;
class QFrame;
class QHBoxLayout;
class QMenu;
class QToolButton;

namespace kovra::forms {

class FiltroEnter;

class TF_Global_Form : public QDialog {
    Q_OBJECT
public:
    explicit TF_Global_Form(QWidget* parent = nullptr);
    ~TF_Global_Form() override;

    QFrame* Panel_Botoes = nullptr;  // the bar of speed buttons
    QWidget* Corpo = nullptr;        // the screen's own controls
    QToolButton* B_Sair = nullptr;   // "&Sair"
    QMenu* PopupMenu1 = nullptr;
    QAction* Sair1 = nullptr;        // "&Sair" in the pop-up menu
    FiltroEnter* TeclaEnter = nullptr;  // the Enter-key rules of the base in use

    // A speed button placed before "&Sair". Speed buttons never take focus, so
    // Enter and Tab walk only the data controls. The caller connects its click
    // and runs the handler inside GuardEvent.
    QToolButton* NovoBotao(const QString& nome, const QString& legenda, QStyle::StandardPixmap icone);
    // A pop-up menu item placed before "&Sair".
    QAction* NovoItem(const QString& nome, const QString& legenda);

    void done(int r) override;

protected:
    virtual void FormShow() {}
    virtual bool PodeFechar() { return true; }
    virtual void AoFechar() {}
    // What the base does when the screen is shown (then FormShow).
    virtual void Ativa() { FormShow(); }

    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QHBoxLayout* botoes_ = nullptr;
};

}  // namespace kovra::forms
