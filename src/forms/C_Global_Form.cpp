/*
 * Builds the base screen and routes its showing and closing through overridable hooks. The
 * constructor lays out a framed button bar above the body, with a stretch followed by "&Sair" in
 * the bar, and creates a pop-up menu that holds only "&Sair" at first. Both "&Sair" controls call
 * close(). NovoBotao and NovoItem then insert a derived screen's controls in front of these.
 * done() asks PodeFechar before closing and calls AoFechar afterwards, and showEvent calls Ativa,
 * each inside GuardEvent.
 */
#include "forms/C_Global_Form.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/forms_comum.h"
#include "kovrabank/entry.h"

namespace kovra::forms {

TF_Global_Form::TF_Global_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Global_Form"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);

    Panel_Botoes = new QFrame(this);
    Panel_Botoes->setObjectName(QStringLiteral("Panel_Botoes"));
    Panel_Botoes->setFrameShape(QFrame::StyledPanel);
    botoes_ = new QHBoxLayout(Panel_Botoes);
    botoes_->setObjectName(QStringLiteral("LayoutBotoes"));
    botoes_->setContentsMargins(4, 2, 4, 2);
    botoes_->setSpacing(2);
    botoes_->addStretch(1);

    Corpo = new QWidget(this);
    Corpo->setObjectName(QStringLiteral("Corpo"));

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("LayoutForm"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_Botoes);
    layout->addWidget(Corpo, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    // "&Sair" is the last button, at the right end of the bar.
    B_Sair = new QToolButton(Panel_Botoes);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Sair->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    B_Sair->setAutoRaise(true);
    B_Sair->setFocusPolicy(Qt::NoFocus);
    botoes_->addWidget(B_Sair);
    // close() goes through the normal close path, so PodeFechar is still asked.
    connect(B_Sair, &QToolButton::clicked, this, [this] { close(); });

    Sair1 = PopupMenu1->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    connect(Sair1, &QAction::triggered, this, [this] { close(); });
}

TF_Global_Form::~TF_Global_Form() = default;

// Each call inserts at count() - 2 in the bar, which is always just before the stretch. With only
// the stretch and "&Sair" present, count is 2, so the first button goes to index 0; the next goes
// to index 1. Buttons therefore appear left to right in the order they were created.
QToolButton* TF_Global_Form::NovoBotao(const QString& nome, const QString& legenda, QStyle::StandardPixmap icone)
{
    auto* b = new QToolButton(Panel_Botoes);
    b->setObjectName(nome);
    b->setText(legenda);
    b->setIcon(style()->standardIcon(icone));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumWidth(64);
    // Before the stretch that keeps "&Sair" at the right.
    botoes_->insertWidget(botoes_->count() - 2, b);
    return b;
}

QAction* TF_Global_Form::NovoItem(const QString& nome, const QString& legenda)
{
    auto* a = new QAction(legenda, PopupMenu1);
    a->setObjectName(nome);
    // Items go before "&Sair", in creation order, so "&Sair" stays last in the menu.
    PopupMenu1->insertAction(Sair1, a);
    return a;
}

void TF_Global_Form::done(int r)
{
    // PodeFechar is only asked while the screen is visible; closing a hidden dialog is never
    // refused.
    if (isVisible()) {
        bool pode = false;
        // pode starts false, so if PodeFechar raises, the screen stays open.
        GuardEvent(this, [&] { pode = PodeFechar(); });
        if (!pode)
            return;
    }
    QDialog::done(r);
    // Runs after QDialog::done has hidden the dialog, whether or not PodeFechar was asked.
    GuardEvent(this, [this] { AoFechar(); });
}

void TF_Global_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;  // the window came back (restored), not a new showing
    GuardEvent(this, [this] { Ativa(); });
}

void TF_Global_Form::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->exec(event->globalPos());
}

}  // namespace kovra::forms
