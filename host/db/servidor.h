#pragma once
// Where the host's database lives: the embedded folder, a PostgreSQL server that
// every workstation shares, or an ODBC data source (the ERP's Oracle). The text
// of --db (or KOVRA_DB) is read here; a password never travels in it.

#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "kovrabank/error.h"

class QLockFile;

namespace kovra::hostdb {

struct Endereco {
    enum class Tipo { Pasta, PostgreSQL, Odbc };
    Tipo tipo = Tipo::Pasta;
    QString pasta;    // Pasta: the folder, as given
    QString host;     // PostgreSQL: empty = libpq's default (PGHOST, else the local socket)
    int porta = -1;   // -1 = libpq's default (PGPORT, else 5432)
    QString usuario;  // empty = libpq's default (PGUSER, else the system user)
    QString base;     // empty = libpq's default (PGDATABASE, else the user name)
    QString opcoes;   // connection options Qt hands to libpq ("sslmode=require;connect_timeout=10")
    QString dsn;      // Odbc: the data source name

    bool Servidor() const { return tipo != Tipo::Pasta; }
    // The location as shown to the user (never a password): the folder's absolute
    // path, "postgresql://user@host:port/base" or "odbc:DSN".
    QString Descricao() const;
};

// A text that cannot be a database location: a command-line fault.
class EnderecoInvalido : public Error {
public:
    using Error::Error;
};

// Reads a database location: "postgresql://[user@][host][:port]/[base][?options]"
// (also "postgres://"), "odbc:DSN", anything else a folder. `origem` names where
// the text came from in messages ("--db", "KOVRA_DB"). A password in the text
// (user:password@, ?password=) is refused: libpq reads it from PGPASSWORD or
// ~/.pgpass, an ODBC source from its own definition. Options accepted: sslmode and
// connect_timeout (10 s when not given). Raises EnderecoInvalido.
Endereco InterpretaEndereco(const QString& texto, const QString& origem = QStringLiteral("--db"));

// Opens a server database (PostgreSQL through QPSQL, ODBC through QODBC) under
// `connectionName`, with no password of ours. Raises kovra::Error with a
// Portuguese message when the driver is missing or the server refuses.
QSqlDatabase OpenServer(const Endereco& endereco, const QString& connectionName);

// True when the host's schema has been created in this PostgreSQL database (the
// registry of applied blocks exists).
bool EsquemaCriado(const QSqlDatabase& db);

// One remittance send at a time per database, across processes and workstations:
// a PostgreSQL advisory lock held by the connection (freed by the server if the
// process dies), or a lock file beside the embedded database's files (a dead
// process's lock is taken over). Other engines get no lock. The constructor waits
// up to `espera` (calling `aoEsperar` once when it has to wait) and raises
// kovra::Error when the other send is still running; the destructor releases.
class TravaDeEnvio {
public:
    TravaDeEnvio(const QSqlDatabase& db, std::chrono::milliseconds espera,
                 const std::function<void()>& aoEsperar = {});
    ~TravaDeEnvio();
    TravaDeEnvio(const TravaDeEnvio&) = delete;
    TravaDeEnvio& operator=(const TravaDeEnvio&) = delete;

private:
    QSqlDatabase db_;
    bool postgres_ = false;
    std::unique_ptr<QLockFile> arquivo_;
};

}  // namespace kovra::hostdb
