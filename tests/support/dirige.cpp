#include "support/dirige.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace kovra::test {

int Dirige(QWidget* w, const Acao& acao)
{
    auto* d = qobject_cast<QDialog*>(w);
    if (!d) {
        ADD_FAILURE() << "não é um diálogo: " << w->objectName().toStdString();
        return 0;
    }
    QTimer::singleShot(0, d, [d, acao] {
        // A dialog over another window counts as active before the application
        // has moved its focus there; the keys must go to the dialog.
        EXPECT_TRUE(QTest::qWaitFor([d] { return QApplication::activeWindow() == d; }));
        acao(*d);
        if (d->isVisible())
            d->QDialog::done(QDialog::Rejected);
    });
    return d->exec();
}

void Clica(QWidget* w)
{
    ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton);
}

void Digita(QWidget* campo, const QString& texto)
{
    campo->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), campo) << campo->objectName().toStdString();
    if (auto* s = qobject_cast<QSpinBox*>(campo))
        s->selectAll();
    else if (auto* l = qobject_cast<QLineEdit*>(campo))
        l->selectAll();
    QTest::keyClicks(campo, texto);
    QTest::keyClick(campo, Qt::Key_Tab);
}

void Captura(QWidget& tela, const QString& nome)
{
    if (qEnvironmentVariableIsSet("KOVRA_CAPTURA_TELAS"))
        tela.grab().save(qEnvironmentVariable("KOVRA_CAPTURA_TELAS") + QLatin1Char('/') + nome);
}

}  // namespace kovra::test
