#include "fuzz_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "db/hostdb.h"
#include "db/remessa_host.h"
#include "db/retorno_host.h"
#include "kovrabank/kovrabank.h"
#include "kovrabank/layouts.h"

// fontconfig (loaded by the offscreen platform) keeps a cache it never frees.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace kovra::fuzz {

namespace {

void MensagemQt(QtMsgType tipo, const QMessageLogContext&, const QString& texto)
{
    if (tipo == QtFatalMsg || Verboso())
        std::fprintf(stderr, "[qt] %s\n", qPrintable(texto));
}

// Where the database and the return file live: memory-backed when possible, as
// every input rewrites the file.
QString Modelo()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.absoluteFilePath() : QDir::tempPath();
    return base + QStringLiteral("/kovra-fuzz-XXXXXX");
}

// Never destroyed: libFuzzer ends the process with exit(), and Qt's objects must
// not be torn down under the library's feet. Only the folder is removed.
QTemporaryDir* Pasta()
{
    static QTemporaryDir* pasta = [] {
        auto* p = new QTemporaryDir(Modelo());
        p->setAutoRemove(false);
        if (!p->isValid())
            Achado("ambiente", QStringLiteral("não foi possível criar a pasta temporária"));
        std::atexit([] { QDir(Pasta()->path()).removeRecursively(); });
        return p;
    }();
    return pasta;
}

void Executa(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        Achado("ambiente", sql + QStringLiteral(": ") + q.lastError().text());
}

QSqlDatabase Cria()
{
    try {
        QSqlDatabase db = hostdb::OpenEmbedded(Pasta()->path(), QStringLiteral("kovra-fuzz"));
        Executa(db, QStringLiteral("PRAGMA synchronous = OFF"));
        hostdb::LoadDemoData(db);
        hostdb::ImportaLoteArquivo(db, QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/lote.json"));
        hostdb::ImportaLoteArquivo(db, QStringLiteral(KOVRA_LAYOUT_DATA "/pagfor/lote.json"));
        // The other layouts' fixture batches, so their readers find items too.
        for (const leiautes::Leiaute& l : leiautes::Todos()) {
            if (l.situacao != leiautes::Situacao::Pronto || l.pasta == u"cnab240" || l.pasta == u"pagfor")
                continue;
            const QString lote = QStringLiteral(KOVRA_LAYOUT_DATA "/") + l.pasta + QStringLiteral("/lote.json");
            if (QFile::exists(lote))
                hostdb::ImportaLoteArquivo(db, lote);
        }
        // Returns are read for sent batches only.
        Executa(db, QStringLiteral("UPDATE KOVRA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E'"));
        // Items already returned: a rejection is listed again, a confirmation is not.
        Executa(db, QStringLiteral("UPDATE KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO SET RETORNO = 'R' "
                                   "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 105"));
        Executa(db, QStringLiteral("UPDATE KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO SET RETORNO = 'O' "
                                   "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 106"));
        QSqlDatabase handle = db;
        DBSync(nullptr, &handle, nullptr);
        return db;
    } catch (const Error& e) {
        Achado("ambiente", e.Message() + QStringLiteral(" | ") + e.Detail());
    }
}

// The first occurrence of each expected error text, when verbose.
void Anota(const char* nome, const char* tipo, const Error& e)
{
    if (!Verboso())
        return;
    static QSet<QString> vistos;
    const QString chave = QLatin1String(tipo) + QLatin1Char(' ') + e.Message();
    if (!vistos.contains(chave)) {
        vistos.insert(chave);
        std::fprintf(stderr, "[%s] %s: %s\n", nome, tipo, qPrintable(e.Message()));
    }
}

}  // namespace

void IniciaQt()
{
    static int argc = 1;
    static char nome[] = "kovra-fuzz";
    static char* argv[] = {nome, nullptr};
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(MensagemQt);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    new QApplication(argc, argv);
    // Questions and messages go to a script that answers with the defaults;
    // nothing waits for a user.
    static auto* tela = new ui::ScriptedInteraction;
    ui::SetCurrent(tela);
    Clock::Set(QDateTime(QDate(2024, 5, 8), QTime(14, 30, 5)));
}

QSqlDatabase Banco()
{
    static const QSqlDatabase db = Cria();
    return db;
}

bool Verboso()
{
    static const bool verboso = qEnvironmentVariableIntValue("KOVRA_FUZZ_VERBOSE") == 1;
    return verboso;
}

void Achado(const char* onde, const QString& texto)
{
    std::fprintf(stderr, "\n==== kovra-fuzz: achado em %s ====\n%s\n", onde, qPrintable(texto));
    std::fflush(stderr);
    std::abort();
}

void ExecutaRetorno(const char* nome, ExportacaoRetorno exportacao, const uint8_t* data, size_t size)
{
    Banco();
    if (auto* tela = dynamic_cast<ui::ScriptedInteraction*>(&ui::Current()))
        tela->shown.clear();

    const QString caminho = Pasta()->filePath(QStringLiteral("entrada.ret"));
    {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            Achado("ambiente", QStringLiteral("não foi possível gravar ") + caminho);
    }
    const qsizetype linhas = LeitorTexto::LeLinhas(caminho).size();

    TF_Processar_Retorno form;
    hostdb::PreparaFormRetorno(form, caminho);
    TF_Processar_Retorno* endereco = &form;
    bool conversao = false;
    try {
        exportacao(&endereco);
    } catch (const ConversionError& e) {
        conversao = true;
        Anota(nome, "ConversionError", e);
    } catch (const Error& e) {
        Anota(nome, typeid(e).name(), e);
    } catch (const Abort&) {
        // The export wrapper swallows it; a silent end all the same.
    } catch (const std::exception& e) {
        Achado(nome, QStringLiteral("exceção inesperada %1: %2")
                         .arg(QLatin1String(typeid(e).name()), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        Achado(nome, QStringLiteral("exceção inesperada de tipo desconhecido"));
    }

    // The form the host gets back.
    if (!form.Q_Retorno.Active())
        Achado(nome, QStringLiteral("a grade de retorno ficou fechada"));
    if (conversao && form.b_processa.Enabled)
        Achado(nome, QStringLiteral("run interrompido com o botão Processar habilitado"));
    // Header and trailer are not details: at most N - 2 rows.
    const int linhasGrade = form.Q_Retorno.RecordCount();
    if (linhasGrade > std::max<qsizetype>(0, linhas - 2))
        Achado(nome, QStringLiteral("%1 linhas na grade para %2 linhas no arquivo").arg(linhasGrade).arg(linhas));
    // Every row names an item by its digits.
    for (form.Q_Retorno.First(); !form.Q_Retorno.Eof(); form.Q_Retorno.Next()) {
        const QString numero = form.Q_Retorno.FieldByName(QStringLiteral("NUMERO_PAGAMENTO")).AsString();
        bool ok = false;
        numero.toLongLong(&ok);
        if (!ok)
            Achado(nome, QStringLiteral("linha da grade com NUMERO_PAGAMENTO \"%1\"").arg(numero));
    }
    if (Verboso())
        std::fprintf(stderr, "[%s] %lld linhas no arquivo, %d na grade\n", nome, static_cast<long long>(linhas),
                     linhasGrade);
    form.Q_Retorno.Close();
}

}  // namespace kovra::fuzz
