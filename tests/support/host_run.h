#pragma once
// The reference host run as a separate process, as a user runs it: its exit
// code, its output lines and its error text.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kovra::test {

struct HostRun {
    int code = -1;
    QStringList lines;  // stdout
    QString err;
    QString text() const { return lines.join('\n') + '\n' + err; }
};

// kovra-host with `args` in `cwd`, without the variables a developer's shell may
// carry (KOVRA_DB, KOVRA_IMPRESSORA), `path` first on PATH when given (a stand-in
// lp), and the `extra` variables set.
HostRun RunHost(const QStringList& args, const QString& cwd, const QString& path = {},
                const QMap<QString, QString>& extra = {});

// A command the host refuses before doing anything: with and without --json, in
// a fresh folder, it exits with `code`, prints no result line, says `trecho` in
// its error and leaves the folder empty.
void ConfereRecusa(const QStringList& args, const QString& db, int code, const char* trecho,
                   const QMap<QString, QString>& extra = {});

// The JSON objects (--json) of one "tipo", in order.
QList<QJsonObject> Objetos(const HostRun& r, const QString& tipo);

}  // namespace kovra::test
