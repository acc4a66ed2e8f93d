#include "support/dirige.h"

#include <QApplication>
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

}  // namespace kovra::test
