// kovra-host as users run it: its command line is a contract.
#include <QJsonDocument>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

struct HostRun {
    int code = -1;
    QStringList lines;  // stdout
    QString err;
};

HostRun host(const QStringList& args, const QString& cwd)
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.start(QStringLiteral(KOVRA_HOST_FILE), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    HostRun r;
    r.code = p.exitCode();
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QList<QJsonObject> json(const HostRun& r)
{
    QList<QJsonObject> out;
    for (const QString& l : r.lines) {
        QJsonParseError e;
        const QJsonDocument d = QJsonDocument::fromJson(l.toUtf8(), &e);
        EXPECT_EQ(e.error, QJsonParseError::NoError) << l.toStdString();
        out << d.object();
    }
    return out;
}

TEST(HostCli, InitAndDemoOnTheEmbeddedDatabase)
{
    QTemporaryDir dir;
    const HostRun init = host({"init", "--db", "db", "--demo"}, dir.path());
    ASSERT_EQ(init.code, 0) << init.err.toStdString();

    const HostRun demo = host({"demo", "--db", "db", "--saida", "saida", "--json", "--hoje", "2026-12-15", "--agora",
                           "09:30:00"},
                          dir.path());
    ASSERT_EQ(demo.code, 0) << demo.err.toStdString() << demo.lines.join("\n").toStdString();
    const QList<QJsonObject> objs = json(demo);
    QStringList texts;
    for (const QJsonObject& o : objs)
        texts << o.value("texto").toString();
    EXPECT_TRUE(texts.join("\n").contains("Empresa: 1 - ")) << texts.join("\n").toStdString();
    EXPECT_TRUE(texts.contains("Idioma ativo: 1"));
}

// remessa -> simular-retorno -> retorno through the command line, in JSON.
TEST(HostCli, RemittanceSimulatedReturnAndReturnRun)
{
    QTemporaryDir dir;
    const QStringList clock = {"--hoje", "2024-05-08", "--agora", "14:30:05", "--json"};
    const HostRun remessa = host(QStringList{"remessa", "--banco", "cnab240", "--lote",
                                             KOVRA_LAYOUT_DATA "/cnab240/lote.json", "--db", "db", "--saida", "out"} +
                                     clock,
                                 dir.path());
    ASSERT_EQ(remessa.code, 0) << remessa.lines.join("\n").toStdString() << remessa.err.toStdString();
    QString arquivo;
    for (const QJsonObject& o : json(remessa))
        if (o.value("tipo") == "resultado" && o.contains("arquivo"))
            arquivo = o.value("arquivo").toString();
    ASSERT_FALSE(arquivo.isEmpty()) << remessa.lines.join("\n").toStdString();
    const QString rem = dir.filePath("out/" + arquivo + ".REM");
    ASSERT_TRUE(QFile::exists(rem)) << rem.toStdString();

    const HostRun sim = host({"simular-retorno", "--arquivo", rem, "--saida", dir.filePath("out/R.RET"), "--json"},
                             dir.path());
    ASSERT_EQ(sim.code, 0) << sim.lines.join("\n").toStdString();

    const HostRun ret = host(QStringList{"retorno", "--banco", "cnab240", "--arquivo", dir.filePath("out/R.RET"),
                                         "--db", "db"} + clock,
                             dir.path());
    ASSERT_EQ(ret.code, 0) << ret.lines.join("\n").toStdString() << ret.err.toStdString();
    int linhas = 0;
    for (const QJsonObject& o : json(ret))
        if (o.value("tipo") == "linha") {
            ++linhas;
            EXPECT_EQ(o.value("SITUACAO").toString(), "OK");
        }
    EXPECT_EQ(linhas, 6);  // every item of the batch, once: five titles and the transfer
}

TEST(HostCli, BadCommandLinesAreRefusedWithPortugueseMessages)
{
    QTemporaryDir dir;
    const HostRun unknown = host({"demo", "--xyz"}, dir.path());
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains("Opção desconhecida: --xyz"));

    const HostRun noBank = host({"remessa", "--db", "db"}, dir.path());
    EXPECT_EQ(noBank.code, 1);
    EXPECT_TRUE(noBank.lines.join("\n").contains("Informe --banco")) << noBank.lines.join("\n").toStdString();

    const HostRun badDate = host({"demo", "--db", "db", "--hoje", "15/12/2026"}, dir.path());
    EXPECT_EQ(badDate.code, 1);
    EXPECT_TRUE(badDate.err.contains("Data inválida em --hoje")) << badDate.err.toStdString();
}

}  // namespace

// The README's table of supported layouts is the registry's, as the host prints it;
// --help lists the banks it can run.
TEST(HostCli, LayoutTableOfTheReadmeIsTheRegistry)
{
    QTemporaryDir dir;
    const HostRun tabela = host({"leiautes"}, dir.path());
    ASSERT_EQ(tabela.code, 0) << tabela.err.toStdString();

    QFile readme(QStringLiteral(KOVRA_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(readme.readAll());
    const QString abre = QStringLiteral("<!-- leiautes: kovra-host leiautes -->\n");
    const qsizetype inicio = texto.indexOf(abre);
    const qsizetype fim = texto.indexOf(QStringLiteral("<!-- /leiautes -->"));
    ASSERT_TRUE(inicio >= 0 && fim > inicio);
    const QStringList doReadme =
        texto.mid(inicio + abre.size(), fim - inicio - abre.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(doReadme, tabela.lines) << "atualize o README com a saída de kovra-host leiautes";

    const HostRun linhas = host({"leiautes", "--json"}, dir.path());
    const QList<QJsonObject> objetos = json(linhas);
    ASSERT_EQ(objetos.size(), tabela.lines.size() - 2);
    EXPECT_EQ(objetos.first().value("banco").toString(), "cnab240");

    const HostRun ajuda = host({"--help"}, dir.path());
    EXPECT_TRUE(ajuda.lines.join('\n').contains(QRegularExpression("^  bradesco +Bradesco PagFor", QRegularExpression::MultilineOption)));
    EXPECT_FALSE(ajuda.lines.join('\n').contains("  itau "));
}
