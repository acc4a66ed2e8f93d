#include "session.h"

#include "repasse.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "db/hostdb.h"
#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/report.h"
#include "kovrabank/ui.h"

namespace kovra::host {

HostSession::HostSession(const Options& options) : options_(options)
{
    // A location that cannot be read (a password in it, an unknown kind) is a
    // fault of the command line, refused before anything is touched.
    try {
        endereco_ = hostdb::InterpretaEndereco(DbDir(), options.db.isEmpty() ? QStringLiteral("KOVRA_DB")
                                                                             : QStringLiteral("--db"));
    } catch (const hostdb::EnderecoInvalido& e) {
        throw ErroDeUso(e.Message(), e.Detail());
    }
    console_ = std::make_unique<ui::ConsoleInteraction>(options.json, options.responder);
    console_->SetProgressForced(options.progresso);
    ui::SetCurrent(console_.get());
    // Reports of a headless run become PDF files beside the output; say where.
    if (!options.saida.isEmpty() && QFileInfo(options.saida).isDir())
        qputenv("KOVRA_RELATORIOS", QDir(options.saida).absolutePath().toLocal8Bit());
    report::Default().OnFileWritten = [this](const QString& path) {
        console_->Print(QStringLiteral("resultado"), QStringLiteral("Relatório gravado em ") + path);
    };

    // --hoje and --agora were checked with the command line.
    if (!options.hoje.isEmpty() || !options.agora.isEmpty()) {
        const QDate day = options.hoje.isEmpty() ? QDate::currentDate()
                                                 : QDate::fromString(options.hoje, QStringLiteral("yyyy-MM-dd"));
        const QTime time = options.agora.isEmpty() ? QTime(0, 0)
                                                   : QTime::fromString(options.agora, QStringLiteral("HH:mm:ss"));
        Clock::Set(QDateTime(day, time));
    }
}

HostSession::~HostSession()
{
    // Nothing may escape a destructor: a library without LibExit (or one whose
    // LibExit fails) must not end the process.
    if (library_) {
        try {
            library_->LibExit();
        } catch (const Error& e) {
            std::fprintf(stderr, "Aviso: %s\n", qPrintable(e.Message()));
        } catch (...) {
            std::fprintf(stderr, "Aviso: LibExit falhou.\n");
        }
    }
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
    return options_.db.isEmpty() ? PastaPadraoDoBanco() : options_.db;
}

bool HostSession::DatabaseExists() const
{
    if (endereco_.Servidor())
        return true;
    return QFileInfo::exists(QDir(DbDir()).filePath(QStringLiteral("main.db")));
}

bool HostSession::OpenDatabase(bool createDemo, bool createOnServer)
{
    if (!endereco_.Servidor()) {
        const bool isNew = !DatabaseExists();
        db_ = hostdb::OpenEmbedded(DbDir(), QStringLiteral("kovra-host"));
        if (isNew && createDemo)
            hostdb::LoadDemoData(db_);
        return isNew;
    }
    const QString descricao = endereco_.Descricao();
    if (endereco_.tipo == hostdb::Endereco::Tipo::Odbc && createOnServer)
        throw Error(QStringLiteral("O init cria o banco de dados numa pasta ou num PostgreSQL; em %1 (ODBC, o "
                                   "Oracle do ERP) as tabelas são as do próprio ERP.")
                        .arg(descricao));
    db_ = hostdb::OpenServer(endereco_, QStringLiteral("kovra-host"));
    // An ODBC source is the ERP's own database: used as it is.
    if (endereco_.tipo == hostdb::Endereco::Tipo::Odbc)
        return false;
    // Creating the ERP's schemas on a shared server is the administrator's act
    // (init), never a side effect of another command.
    const bool isNew = !hostdb::EsquemaCriado(db_);
    if (isNew && !createOnServer)
        throw Error(QStringLiteral("O banco de dados %1 ainda não tem as tabelas do kovra-host. Prepare-o com: "
                                   "kovra-host init --db %1 (com --demo para os dados de demonstração).")
                        .arg(descricao));
    // Completes a database made by an older host, as the embedded one is.
    hostdb::CreateSchema(db_);
    if (isNew && createDemo)
        hostdb::LoadDemoData(db_);
    return isNew;
}

HostLibrary& HostSession::Library()
{
    if (!library_)
        library_ = std::make_unique<HostLibrary>();
    return *library_;
}

void HostSession::LoadLibrary()
{
    Library();
    // The ERP leaves its connection parameters in the session table just before
    // handing over the connection.
    hostdb::WriteSessionParams(db_, {
                                        {QStringLiteral("SERVER NAME"), DbDescricao()},
                                        {QStringLiteral("USER NAME"), QStringLiteral("KOVRA")},
                                        {QStringLiteral("LANGUAGE"), QStringLiteral("1")},
                                        {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")},
                                    });
    library_->DBSync(&db_);
}

void CheckOutputFolder(const QString& dir)
{
    const QFileInfo info(dir);
    if (info.isDir())
        return;
    if (info.exists())
        throw Error(QStringLiteral("A saída %1 não é uma pasta.").arg(dir));
    if (!QFileInfo(info.absolutePath()).isDir())
        throw Error(QStringLiteral("A pasta de saída %1 não pode ser criada: a pasta %2 não existe.")
                        .arg(dir, QDir::toNativeSeparators(info.absolutePath())));
}

void HostSession::CreateOutputFolder(const QString& dir)
{
    CheckOutputFolder(dir);
    if (!QFileInfo(dir).isDir() && !QDir().mkdir(dir))
        throw Error(QStringLiteral("Não foi possível criar a pasta de saída %1.").arg(dir));
    qputenv("KOVRA_RELATORIOS", QDir(dir).absolutePath().toLocal8Bit());
}

namespace {

// The console, except for the first question that offers "Sim": that one is
// answered yes (and shown as the console shows an answered question).
class ConfirmaPrimeira : public InteracaoRepassada {
public:
    ConfirmaPrimeira(ui::ConsoleInteraction& console, bool json) : InteracaoRepassada(console), json_(json) {}

    ui::Button Confirm(const QString& text, const QList<ui::Button>& buttons, ui::Icon icon,
                       ui::Button defaultButton) override
    {
        if (usada_ || !buttons.contains(ui::Button::Yes))
            return InteracaoRepassada::Confirm(text, buttons, icon, defaultButton);
        usada_ = true;
        ui::ConsoleInteraction sim(json_, {QStringLiteral("sim")});
        return sim.Confirm(text, buttons, icon, defaultButton);
    }

private:
    bool json_;
    bool usada_ = false;
};

}  // namespace

void HostSession::ConfirmResend()
{
    resend_ = std::make_unique<ConfirmaPrimeira>(*console_, options_.json);
    ui::SetCurrent(resend_.get());
}

}  // namespace kovra::host
