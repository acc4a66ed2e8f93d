// kovra-host: the reference host. Plays the ERP around libkovrabank.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <unistd.h>
#include <QLocale>
#include <cstdio>

#include "commands.h"
#include "kovrabank/error.h"
#include "kovrabank/ui.h"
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

    kovra::host::Options options;
    try {
        options = kovra::host::ParseOptions(app.arguments());
    } catch (const kovra::Error& e) {
        std::fprintf(stderr, "%s\n%s", qPrintable(e.Message()), qPrintable(kovra::host::Usage()));
        return 2;
    }
    if (options.help || options.command.isEmpty()) {
        std::fprintf(options.help ? stdout : stderr, "%s", qPrintable(kovra::host::Usage()));
        return options.help ? 0 : 2;
    }
    return kovra::host::RunCommand(options);
}
