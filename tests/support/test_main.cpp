// main() of every test executable: an offscreen QApplication (widgets need one)
// and the Brazilian locale the library is used with. Reports a headless run
// delivers go to a folder of this process, removed when it ends, unless the
// caller names one (KOVRA_RELATORIOS): tests never leave files in the system's
// temporary folder.
#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir relatorios;
    if (qgetenv("KOVRA_RELATORIOS").isEmpty() && relatorios.isValid())
        qputenv("KOVRA_RELATORIOS", relatorios.path().toUtf8());
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
