// kovra-bench-pg: the main jobs end to end on PostgreSQL, in one process, as the
// reference host runs them on its embedded database: a fresh database with the
// host's schema and demo data, the batch imported, the floor, the send, the
// simulated return and the return run.
//
//   kovra-bench-pg --leiaute SUFIXO --lote F.json --posicoes 240|500 --pasta DIR
//
// The server comes from KOVRA_PG_HOST, KOVRA_PG_PORT, KOVRA_PG_DB, KOVRA_PG_USER,
// KOVRA_PG_PASSWORD (scripts/pg-test-server exports them); the database is created
// and dropped by the program. Prints one line per job, "medida <job> <seconds>
// <peak KB so far>"; exit code 1 when a job fails.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <dlfcn.h>
#include <sys/resource.h>

#include "db/hostdb.h"
#include "db/remessa_host.h"
#include "db/retorno_host.h"
#include "db/simulador.h"
#include "kovrabank/clock.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/host.h"
#include "kovrabank/ui.h"
#include "piso.h"

using namespace kovra;

namespace {

QString Env(const char* nome)
{
    return qEnvironmentVariable(nome);
}

// Opens a QPSQL connection named `conexao` to database `banco`, with server, port, user and
// password taken from the KOVRA_PG_* environment. An unset port reads as 0. Failure throws Error
// with the driver's text.
QSqlDatabase Conecta(const QString& conexao, const QString& banco)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conexao);
    db.setHostName(Env("KOVRA_PG_HOST"));
    db.setPort(qEnvironmentVariableIntValue("KOVRA_PG_PORT"));
    db.setDatabaseName(banco);
    db.setUserName(Env("KOVRA_PG_USER"));
    db.setPassword(Env("KOVRA_PG_PASSWORD"));
    if (!db.open())
        throw Error(QStringLiteral("Não foi possível conectar ao PostgreSQL."), db.lastError().text());
    return db;
}

// Runs one statement on the maintenance database KOVRA_PG_DB, because PostgreSQL cannot create or
// drop the database a session is connected to. The inner block destroys the query and the handle
// before removeDatabase, so the connection is no longer in use when it is removed.
void Admin(const QString& sql)
{
    {
        QSqlDatabase db = Conecta(QStringLiteral("admin"), Env("KOVRA_PG_DB"));
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw Error(sql, q.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
}

void* Simbolo(const QString& nome)
{
    // RTLD_DEFAULT searches every symbol loaded in the process, so a layout's entry point is found
    // by name at run time. A missing one throws.
    void* f = dlsym(RTLD_DEFAULT, nome.toLatin1().constData());
    if (!f)
        throw Error(QStringLiteral("A biblioteca não exporta ") + nome);
    return f;
}

// Runs `job`, timed, and prints its line.
template <class F>
void Mede(const char* job, F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    // Seconds printed with two decimals. ru_maxrss is the peak resident size of the whole process
    // (kilobytes on Linux), so it never drops from one job to the next.
    const double s = double(t.nsecsElapsed()) / 1e9;
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    QTextStream(stdout) << "medida " << job << ' ' << QString::number(s, 'f', 2) << ' ' << uso.ru_maxrss << Qt::endl;
}

QString Situacao(const QSqlDatabase& db, qint64 lote, QString* nome)
{
    QSqlQuery q(db);
    // Reads the batch's status and recorded file name. Both are trimmed so padding cannot spoil
    // the comparison with "E" or the file pattern. A failed query or a missing row throws; `nome`
    // must not be null.
    q.prepare(QStringLiteral("SELECT SITUACAO, NOME_ARQUIVO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = ?"));
    q.addBindValue(lote);
    if (!q.exec() || !q.next())
        throw Error(QStringLiteral("O lote %1 não foi encontrado.").arg(lote), q.lastError().text());
    *nome = q.value(1).toString().trimmed();
    return q.value(0).toString().trimmed();
}

int Roda(const QString& leiaute, const QString& arquivoLote, int posicoes, const QString& pasta)
{
    // The process id in the name keeps concurrent runs apart. The name is dropped before creation,
    // so a database left under the same name does not stop the run.
    const QString banco = QStringLiteral("kovra_bench_%1").arg(QCoreApplication::applicationPid());
    const QString saida = QDir(pasta).filePath(QStringLiteral("saida"));
    QDir().mkpath(saida);

    QFile f(arquivoLote);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler ") + arquivoLote);
    QJsonObject lote = QJsonDocument::fromJson(f.readAll()).object();
    const qint64 itens = lote.value(QStringLiteral("itens")).toArray().size();
    QJsonObject parametro = lote.value(QStringLiteral("parametro")).toObject();
    // The send writes its file into `saida`, which is given with a trailing '/'.
    parametro.insert(QStringLiteral("diretorio_arquivo_remessa"), saida + QLatin1Char('/'));
    lote.insert(QStringLiteral("parametro"), parametro);

    Admin(QStringLiteral("DROP DATABASE IF EXISTS ") + banco);
    Admin(QStringLiteral("CREATE DATABASE ") + banco);
    {
        QSqlDatabase db = Conecta(QStringLiteral("bench"), banco);
        Mede("init", [&] {
            hostdb::CreateSchema(db);
            hostdb::LoadDemoData(db);
        });
        qint64 pagamento = 0;
        // The imported batch's key, used by the floor, the send and the status check.
        Mede("importar", [&] { pagamento = hostdb::ImportaLote(db, lote); });
        Mede("piso", [&] {
            bench::MedePiso(db, pagamento, posicoes, QDir(pasta).filePath(QStringLiteral("piso.txt")));
        });
        // The floor's file is deleted so the folder holds only the send's output.
        QFile::remove(QDir(pasta).filePath(QStringLiteral("piso.txt")));

        // Fixing the clock makes the dates the send writes the same on every run.
        Clock::Set(QDateTime(QDate(2024, 5, 8), QTime(14, 30, 5)));
        QSqlDatabase handle = db;
        DBSync(nullptr, &handle, nullptr);
        QString rem;
        Mede("remessa", [&] {
            hostdb::LimpaLogRemessa(db);
            TF_Enviar_Pagamento_Banco form;
            hostdb::PreparaFormRemessa(form, leiaute, pagamento);
            TGeradorRemessa gerador;
            TF_Enviar_Pagamento_Banco* ref = &form;
            // The export is chosen by the layout suffix and called with a pointer to the form
            // pointer and with the generator.
            reinterpret_cast<ExportaRemessa>(Simbolo(QStringLiteral("ex_gera_pagamento_eletronico_") + leiaute))(&ref,
                                                                                                            &gerador);
            QString nome;
            if (Situacao(db, pagamento, &nome) != QLatin1String("E"))
                throw Error(QStringLiteral("O lote %1 não foi enviado.").arg(pagamento));
            // The file is found by its recorded name with any extension, and the first match is
            // used.
            const QStringList achados = QDir(saida).entryList({nome + QStringLiteral(".*")}, QDir::Files);
            if (achados.isEmpty())
                throw Error(QStringLiteral("A remessa não gravou o arquivo %1 em %2.").arg(nome, saida));
            rem = QDir(saida).filePath(achados.first());
        });
        const QString ret = QDir(saida).filePath(QStringLiteral("R.RET"));
        Mede("simular", [&] { hostdb::SimulaRetorno(rem, ret, hostdb::OpcoesSimulacao{}); });
        Mede("retorno", [&] {
            TF_Processar_Retorno form;
            hostdb::PreparaFormRetorno(form, ret);
            TF_Processar_Retorno* ref = &form;
            reinterpret_cast<ExportaRetorno>(Simbolo(QStringLiteral("ex_processar_retorno_") + leiaute))(&ref);
            // An inactive query counts as 0 rows. For a batch with items this fails, just as any
            // row count other than the number of items does.
            const qint64 linhas = form.Q_Retorno.Active() ? form.Q_Retorno.RecordCount() : 0;
            if (linhas != itens)
                throw Error(QStringLiteral("O retorno listou %1 linhas, não %2.").arg(linhas).arg(itens));
        });
        // The library's own database is closed before the benchmark's handle.
        if (DataModule_Library)
            DataModule_Library->Database1.Close();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    Admin(QStringLiteral("DROP DATABASE IF EXISTS ") + banco);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments();
    auto valor = [&](const QString& nome) {
        const qsizetype i = args.indexOf(nome);
        return i > 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const QString leiaute = valor(QStringLiteral("--leiaute"));
    const QString lote = valor(QStringLiteral("--lote"));
    const QString pasta = valor(QStringLiteral("--pasta"));
    const int posicoes = valor(QStringLiteral("--posicoes")).toInt();
    QTextStream err(stderr);
    if (leiaute.isEmpty() || lote.isEmpty() || pasta.isEmpty() || posicoes <= 0) {
        err << "uso: kovra-bench-pg --leiaute SUFIXO --lote F.json --posicoes 240|500 --pasta DIR\n";
        return 2;
    }
    if (Env("KOVRA_PG_HOST").isEmpty()) {
        err << "kovra-bench-pg: KOVRA_PG_HOST não definido (veja scripts/pg-test-server)\n";
        return 2;
    }
    // Messages and questions on the console, as kovra-host answers them; page
    // reports as PDF files in the folder.
    ui::ConsoleInteraction console(false, {});
    // The console lives on main's stack until main returns, which covers all of Roda.
    ui::SetCurrent(&console);
    // Reports are written under the absolute path of the folder, set before any job runs.
    qputenv("KOVRA_RELATORIOS", QDir(pasta).absolutePath().toLocal8Bit());
    try {
        return Roda(leiaute, lote, posicoes, pasta);
    } catch (const Error& e) {
        // Job failures exit with 1, usage errors with 2.
        err << "kovra-bench-pg: " << e.Message() << ' ' << e.Detail() << '\n';
        return 1;
    }
}
