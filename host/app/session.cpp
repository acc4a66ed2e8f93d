#include "session.h"

#include <QDir>
#include <QFileInfo>

#include "db/hostdb.h"
#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/report.h"
#include "kovrabank/ui.h"

namespace kovra::host {

HostSession::HostSession(const Options& options) : options_(options)
{
    console_ = std::make_unique<ui::ConsoleInteraction>(options.json, options.responder);
    ui::SetCurrent(console_.get());
    // Reports of a headless run become PDF files beside the output; say where.
    if (!options.saida.isEmpty() && QFileInfo(options.saida).isDir())
        qputenv("KOVRA_RELATORIOS", QDir(options.saida).absolutePath().toLocal8Bit());
    report::Default().OnFileWritten = [this](const QString& path) {
        console_->Print(QStringLiteral("resultado"), QStringLiteral("Relatório gravado em ") + path);
    };

    if (!options.hoje.isEmpty() || !options.agora.isEmpty()) {
        QDate day = QDate::currentDate();
        QTime time(0, 0);
        if (!options.hoje.isEmpty()) {
            day = QDate::fromString(options.hoje, QStringLiteral("yyyy-MM-dd"));
            if (!day.isValid())
                throw Error(QStringLiteral("Data inválida em --hoje: ") + options.hoje +
                            QStringLiteral(" (use AAAA-MM-DD)."));
        }
        if (!options.agora.isEmpty()) {
            time = QTime::fromString(options.agora, QStringLiteral("HH:mm:ss"));
            if (!time.isValid())
                throw Error(QStringLiteral("Hora inválida em --agora: ") + options.agora +
                            QStringLiteral(" (use HH:MM:SS)."));
        }
        Clock::Set(QDateTime(day, time));
    }
}

HostSession::~HostSession()
{
    if (library_)
        library_->LibExit();
    library_.reset();
    report::Default().OnFileWritten = nullptr;
    ui::SetCurrent(nullptr);
    const QString name = db_.connectionName();
    db_ = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

QString HostSession::DbDir() const
{
    if (!options_.db.isEmpty())
        return options_.db;
    const QByteArray env = qgetenv("KOVRA_DB");
    return env.isEmpty() ? QStringLiteral("kovra-dados") : QString::fromLocal8Bit(env);
}

void HostSession::OpenDatabase(bool createDemo)
{
    const QString dir = DbDir();
    const bool isNew = !QDir(dir).exists() || QDir(dir).isEmpty();
    db_ = hostdb::OpenEmbedded(dir, QStringLiteral("kovra-host"));
    if (isNew && createDemo)
        hostdb::LoadDemoData(db_);
}

void HostSession::LoadLibrary()
{
    library_ = std::make_unique<HostLibrary>();
    // The ERP leaves its connection parameters in the session table just before
    // handing over the connection.
    hostdb::WriteSessionParams(db_, {
                                        {QStringLiteral("SERVER NAME"), QDir(DbDir()).absolutePath()},
                                        {QStringLiteral("USER NAME"), QStringLiteral("KOVRA")},
                                        {QStringLiteral("LANGUAGE"), QStringLiteral("1")},
                                        {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")},
                                    });
    library_->DBSync(&db_);
}

}  // namespace kovra::host
