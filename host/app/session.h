#pragma once
// One run of the host: its database, the library loaded and synchronised.
#include <QSqlDatabase>
#include <memory>

#include "hostlib.h"
#include "options.h"

namespace kovra::ui {
class ConsoleInteraction;
}

namespace kovra::host {

class HostSession {
public:
    explicit HostSession(const Options& options);
    ~HostSession();

    // Opens (creating when new, with demo data when asked) the embedded database.
    void OpenDatabase(bool createDemo);
    // Loads the library, writes the session parameters and calls DBSync.
    void LoadLibrary();

    QSqlDatabase& Db() { return db_; }
    HostLibrary& Library() { return *library_; }
    ui::ConsoleInteraction& Console() { return *console_; }
    const Options& Opts() const { return options_; }
    QString DbDir() const;

private:
    Options options_;
    QSqlDatabase db_;
    std::unique_ptr<HostLibrary> library_;
    std::unique_ptr<ui::ConsoleInteraction> console_;
};

}  // namespace kovra::host
