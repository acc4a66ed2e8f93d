// kovra-host: the reference host. Plays the ERP around libkovrabank.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <unistd.h>
#include <QLocale>
#include <cstdio>

#include "commands.h"
#include "options.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder; a headless run may have none.
        const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/kovra-runtime-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromLocal8Bit(dir));
        QFile::setPermissions(QString::fromLocal8Bit(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir);
    }
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    const kovra::host::Options options = kovra::host::ParseOptions(app.arguments());
    if (options.help && options.erro.isEmpty()) {
        std::fputs(qPrintable(kovra::host::Usage()), stdout);
        return 0;
    }
    return kovra::host::RunCommand(options);
}
