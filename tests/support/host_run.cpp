#include "support/host_run.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace kovra::test {

HostRun RunHost(const QStringList& args, const QString& cwd, const QString& path, const QMap<QString, QString>& extra)
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("KOVRA_DB");
    env.remove("KOVRA_IMPRESSORA");
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    if (!path.isEmpty())
        env.insert("PATH", path + ':' + env.value("PATH"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KOVRA_HOST_FILE), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    HostRun r;
    r.code = p.exitCode();
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void ConfereRecusa(const QStringList& args, const QString& db, int code, const char* trecho,
                   const QMap<QString, QString>& extra)
{
    for (bool comJson : {false, true}) {
        SCOPED_TRACE(args.join(' ').toStdString() + (comJson ? " --json" : ""));
        QTemporaryDir vazio;
        QMap<QString, QString> ambiente = extra;
        for (auto it = ambiente.begin(); it != ambiente.end(); ++it)
            if (it.value() == QLatin1String("<pasta>"))
                it.value() = vazio.path();
        const HostRun r = RunHost(args + QStringList{"--db", db} + (comJson ? QStringList{"--json"} : QStringList{}),
                                  vazio.path(), {}, ambiente);
        EXPECT_EQ(r.code, code);
        EXPECT_TRUE(r.lines.isEmpty()) << r.text().toStdString();
        const QString mensagem =
            comJson ? QJsonDocument::fromJson(r.err.toUtf8()).object().value("mensagem").toString() : r.err;
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(trecho))) << r.err.toStdString();
        EXPECT_EQ(QDir(vazio.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}

QList<QJsonObject> Objetos(const HostRun& r, const QString& tipo)
{
    QList<QJsonObject> out;
    for (const QString& l : r.lines) {
        const QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
        if (o.value("tipo").toString() == tipo)
            out << o;
    }
    return out;
}

}  // namespace kovra::test
