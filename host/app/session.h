#pragma once
// One run of the host: its database, the library loaded and synchronised.
#include <QSqlDatabase>
#include <memory>

#include "db/servidor.h"
#include "hostlib.h"
#include "options.h"

namespace kovra::ui {
class ConsoleInteraction;
class Interaction;
}

namespace kovra::host {

class HostSession {
public:
    explicit HostSession(const Options& options);
    ~HostSession();

    // Opens the database of --db (or KOVRA_DB). A folder is created when new (with
    // demo data when asked). A server database must hold the host's schema already,
    // unless `createOnServer` (init): then it is created there. Returns true when
    // this call created the database.
    bool OpenDatabase(bool createDemo, bool createOnServer = false);
    // Whether the database folder already holds a database; a server database is
    // taken to exist (opening it says otherwise).
    bool DatabaseExists() const;
    // Writes the session parameters and calls DBSync (loading the library first).
    void LoadLibrary();
    // Creates the output folder when missing (that folder only, never the ones
    // above it) and sends the page reports there. Raises kovra::Error otherwise.
    void CreateOutputFolder(const QString& dir);
    // --reenviar: the first question offering "Sim" (the library's "send it
    // again?") is answered yes, whatever --responder says; the rest as usual.
    void ConfirmResend();

    QSqlDatabase& Db() { return db_; }
    // The library, loaded on first use (no DBSync: see LoadLibrary).
    HostLibrary& Library();
    ui::ConsoleInteraction& Console() { return *console_; }
    const Options& Opts() const { return options_; }
    QString DbDir() const;
    // Where the database is, as shown in messages: the folder's absolute path or
    // the server's address (never a password).
    QString DbDescricao() const { return endereco_.Descricao(); }
    const hostdb::Endereco& Endereco() const { return endereco_; }

private:
    Options options_;
    hostdb::Endereco endereco_;
    QSqlDatabase db_;
    std::unique_ptr<HostLibrary> library_;
    std::unique_ptr<ui::ConsoleInteraction> console_;
    std::unique_ptr<ui::Interaction> resend_;  // installed by ConfirmResend
};

// Checks that `dir` can be made the output folder: an existing folder, or a new one
// whose parent exists. Raises kovra::Error otherwise.
void CheckOutputFolder(const QString& dir);

}  // namespace kovra::host
