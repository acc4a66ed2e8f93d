// kovra-host as users run it: its command line is a contract.
#include <QJsonDocument>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QJsonArray>
#include <QProcessEnvironment>
#include <functional>
#include <gtest/gtest.h>

#include "kovrabank/layouts.h"
#include "support/qt_printers.h"

namespace {

// A layout of the registry that is not built yet; null when every one is.
const kovra::leiautes::Leiaute* LeiautePlanejado()
{
    // Walks the registry in its order and returns the first entry whose situacao is anything but
    // Pronto, so callers test one planned layout at most.
    for (const kovra::leiautes::Leiaute& l : kovra::leiautes::Todos())
        if (l.situacao != kovra::leiautes::Situacao::Pronto)
            return &l;
    // Reached when every layout is Pronto; the tests that use this then skip their planned-layout
    // checks.
    return nullptr;
}

// Outcome of one kovra-host run: the exit code, stdout as non-empty lines, and stderr kept whole
// so tests can search it or split it themselves.
struct HostRun {
    int code = -1;
    QStringList lines;  // stdout
    QString err;
};

// Starts the built host binary (its path fixed at build time by KOVRA_HOST_FILE) with cwd as
// working folder and waits for it; the arguments go straight to the process, with no shell in
// between.
HostRun host(const QStringList& args, const QString& cwd)
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropping an inherited KOVRA_DB keeps the tester's own environment from redirecting the run,
    // so only --db or the default folder decides where the database is.
    env.remove("KOVRA_DB");  // the default database folder is ./kovra-dados
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KOVRA_HOST_FILE), args);
    // 120000 ms is two minutes; EXPECT rather than ASSERT because gtest's ASSERT macros only work
    // in functions returning void, so a timeout is recorded and whatever output exists is still
    // returned.
    EXPECT_TRUE(p.waitForFinished(120000));
    HostRun r;
    r.code = p.exitCode();
    // SkipEmptyParts drops the empty piece after the final newline and any blank lines, so lines
    // holds only printed rows; an empty stdout gives an empty list.
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// The host's --json mode prints one object per line, so each line is parsed alone; a line that
// fails is reported with its text and still adds an empty object, keeping the result as long as
// the input.
QList<QJsonObject> json(const QStringList& lines)
{
    QList<QJsonObject> out;
    for (const QString& l : lines) {
        QJsonParseError e;
        const QJsonDocument d = QJsonDocument::fromJson(l.toUtf8(), &e);
        EXPECT_EQ(e.error, QJsonParseError::NoError) << l.toStdString();
        out << d.object();
    }
    return out;
}

QList<QJsonObject> json(const HostRun& r)
{
    return json(r.lines);
}

// Joins stdout and stderr for failure messages; the newline between them keeps the last stdout
// line apart from the first stderr line.
QString text(const HostRun& r)
{
    return r.lines.join("\n") + "\n" + r.err;
}

QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    // An unreadable or missing file yields an empty array, so it compares equal to an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of a fixture batch with `ajuste` applied, in `pasta`.
QString loteAjustado(const QString& pasta, const std::function<void(QJsonObject&)>& ajuste)
{
    // The fixture is read afresh on every call, so each adjustment starts from the unmodified
    // batch; if the fixture cannot be read, ajuste receives an empty object.
    QJsonObject lote = QJsonDocument::fromJson(conteudo(KOVRA_LAYOUT_DATA "/cnab240/lote.json")).object();
    ajuste(lote);
    // The name is fixed, so a second call with the same pasta overwrites the first copy.
    const QString caminho = pasta + "/lote.json";
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(lote).toJson());
    return caminho;
}

TEST(HostCli, InitAndDemoOnTheEmbeddedDatabase)
{
    QTemporaryDir dir;
    // The relative "db" lands inside the temporary dir because host() runs there; the second init
    // on the same folder must still exit 0 and say the database already existed.
    const HostRun init = host({"init", "--db", "db", "--demo"}, dir.path());
    ASSERT_EQ(init.code, 0) << init.err.toStdString();
    EXPECT_TRUE(init.lines.join("\n").contains("Banco de dados criado em ")) << text(init).toStdString();
    const HostRun again = host({"init", "--db", "db"}, dir.path());
    EXPECT_EQ(again.code, 0);
    EXPECT_TRUE(again.lines.join("\n").contains("Banco de dados já existia em ")) << text(again).toStdString();

    // Fixed --hoje and --agora make the demo's dates independent of the real clock.
    const HostRun demo = host({"demo", "--db", "db", "--saida", "saida", "--json", "--hoje", "2026-12-15", "--agora",
                           "09:30:00"},
                          dir.path());
    ASSERT_EQ(demo.code, 0) << demo.err.toStdString() << demo.lines.join("\n").toStdString();
    const QList<QJsonObject> objs = json(demo);
    QStringList texts;
    // In --json the demo's rows carry their text under "texto"; the checks read those texts, not
    // raw stdout.
    for (const QJsonObject& o : objs)
        texts << o.value("texto").toString();
    EXPECT_TRUE(texts.join("\n").contains("Empresa: 1 - ")) << texts.join("\n").toStdString();
    // QStringList::contains needs a whole entry equal to "Idioma ativo: 1", unlike the substring
    // check above.
    EXPECT_TRUE(texts.contains("Idioma ativo: 1"));
}

// remessa -> simular-retorno -> retorno through the command line, in JSON.
TEST(HostCli, RemittanceSimulatedReturnAndReturnRun)
{
    QTemporaryDir dir;
    // One clock for remessa and retorno, so both runs see the same date and both print JSON rows.
    const QStringList clock = {"--hoje", "2024-05-08", "--agora", "14:30:05", "--json"};
    const HostRun remessa = host(QStringList{"remessa", "--banco", "cnab240", "--lote",
                                             KOVRA_LAYOUT_DATA "/cnab240/lote.json", "--db", "db", "--saida", "out"} +
                                     clock,
                                 dir.path());
    ASSERT_EQ(remessa.code, 0) << remessa.lines.join("\n").toStdString() << remessa.err.toStdString();
    QString arquivo;
    // The file name comes from the "resultado" row carrying "arquivo" (the last one if several
    // do); it is a base name, and the out/ folder and .REM extension are added below.
    for (const QJsonObject& o : json(remessa))
        if (o.value("tipo") == "resultado" && o.contains("arquivo"))
            arquivo = o.value("arquivo").toString();
    ASSERT_FALSE(arquivo.isEmpty()) << remessa.lines.join("\n").toStdString();
    const QString rem = dir.filePath("out/" + arquivo + ".REM");
    ASSERT_TRUE(QFile::exists(rem)) << rem.toStdString();

    // simular-retorno builds a return file from the remittance just written; R.RET is the input
    // for retorno further down.
    const HostRun sim = host({"simular-retorno", "--arquivo", rem, "--saida", dir.filePath("out/R.RET"), "--json"},
                             dir.path());
    ASSERT_EQ(sim.code, 0) << sim.lines.join("\n").toStdString();

    // An existing file is not written over unless asked; the remittance never.
    const QByteArray simulado = conteudo(dir.filePath("out/R.RET"));
    // A different --ocorrencia would give other bytes, so the unchanged content proves the refused
    // run wrote nothing; the message names both the path and the option that allows it.
    const HostRun outraVez = host({"simular-retorno", "--arquivo", rem, "--saida", dir.filePath("out/R.RET"),
                                   "--ocorrencia", "BD"},
                                  dir.path());
    EXPECT_EQ(outraVez.code, 1);
    EXPECT_TRUE(outraVez.err.contains(dir.filePath("out/R.RET")) && outraVez.err.contains("--substituir-saida"))
        << outraVez.err.toStdString();
    EXPECT_EQ(conteudo(dir.filePath("out/R.RET")), simulado);
    // Even with --substituir-saida, an output equal to the remittance is refused with exit 1.
    const HostRun sobreARemessa = host({"simular-retorno", "--arquivo", rem, "--saida", rem, "--substituir-saida"},
                                       dir.path());
    EXPECT_EQ(sobreARemessa.code, 1);
    const HostRun substitui = host({"simular-retorno", "--arquivo", rem, "--saida", dir.filePath("out/R.RET"),
                                    "--substituir-saida"},
                                   dir.path());
    EXPECT_EQ(substitui.code, 0) << text(substitui).toStdString();

    // retorno reads R.RET into the same database so its rows are matched against the stored batch.
    const HostRun ret = host(QStringList{"retorno", "--banco", "cnab240", "--arquivo", dir.filePath("out/R.RET"),
                                         "--db", "db"} + clock,
                             dir.path());
    ASSERT_EQ(ret.code, 0) << ret.lines.join("\n").toStdString() << ret.err.toStdString();
    int linhas = 0;
    // Only "linha" rows are counted; each must report SITUACAO "OK".
    for (const QJsonObject& o : json(ret))
        if (o.value("tipo") == "linha") {
            ++linhas;
            EXPECT_EQ(o.value("SITUACAO").toString(), "OK");
        }
    EXPECT_EQ(linhas, 6);  // every item of the batch, once: five titles and the transfer

    // The bank has batch 501: neither sent again nor replaced by an import unless asked.
    const QStringList enviaDeNovo = {"remessa", "--banco", "cnab240", "--pagamento", "501", "--db", "db", "--saida", "out"};
    const HostRun semReenviar = host(enviaDeNovo + clock, dir.path());
    EXPECT_EQ(semReenviar.code, 1);
    // The refusal names the earlier file and the option that would allow the send.
    EXPECT_TRUE(semReenviar.err.contains(arquivo) && semReenviar.err.contains("--reenviar")) << text(semReenviar).toStdString();
    // Importing the already sent batch through remessa is refused the same way even with
    // --substituir.
    const HostRun reimporta = host(QStringList{"remessa", "--banco", "cnab240", "--lote", KOVRA_LAYOUT_DATA "/cnab240/lote.json",
                                               "--db", "db", "--saida", "out", "--substituir"} + clock,
                                   dir.path());
    EXPECT_EQ(reimporta.code, 1);
    EXPECT_TRUE(reimporta.err.contains(arquivo) && reimporta.err.contains("--reenviar")) << text(reimporta).toStdString();
    // Still one .REM in out: neither refusal wrote a file.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList({"*.REM"}).size(), 1);

    // With --reenviar the send goes through and a second .REM appears beside the first.
    const HostRun reenvio = host(enviaDeNovo + clock + QStringList{"--reenviar"}, dir.path());
    ASSERT_EQ(reenvio.code, 0) << text(reenvio).toStdString();
    EXPECT_EQ(QDir(dir.filePath("out")).entryList({"*.REM"}).size(), 2);
}

// importar stores a batch without sending it; the send is then its own command.
// A batch the bank has is replaced only with --substituir.
TEST(HostCli, ImportThenSendByNumber)
{
    QTemporaryDir dir;
    const QString lote = KOVRA_LAYOUT_DATA "/cnab240/lote.json";
    // importar prints exactly one object in --json, with the batch number and its item count: 501
    // and 6 for the fixture.
    const HostRun importa = host({"importar", "--lote", lote, "--db", "db", "--json"}, dir.path());
    ASSERT_EQ(importa.code, 0) << text(importa).toStdString();
    const QList<QJsonObject> objs = json(importa);
    ASSERT_EQ(objs.size(), 1);
    EXPECT_EQ(objs[0].value("pagamento").toInteger(), 501);
    EXPECT_EQ(objs[0].value("itens").toInteger(), 6);

    const QStringList envia = {"remessa", "--banco", "cnab240", "--pagamento", "501", "--db", "db", "--saida", "out",
                               "--hoje", "2024-05-08", "--agora", "14:30:05"};
    // No --json here: only the exit code and the file count are checked.
    const HostRun remessa = host(envia, dir.path());
    ASSERT_EQ(remessa.code, 0) << text(remessa).toStdString();
    EXPECT_EQ(QDir(dir.filePath("out")).entryList({"*.REM"}).size(), 1);

    // Once sent, a plain re-import fails with exit 1 and a text error starting with "Erro: ".
    const HostRun recusa = host({"importar", "--lote", lote, "--db", "db"}, dir.path());
    EXPECT_EQ(recusa.code, 1);
    EXPECT_TRUE(recusa.err.startsWith("Erro: ") && recusa.err.contains("já foi enviado")) << text(recusa).toStdString();
    const HostRun substitui = host({"importar", "--lote", lote, "--db", "db", "--substituir"}, dir.path());
    EXPECT_EQ(substitui.code, 0) << text(substitui).toStdString();
    EXPECT_TRUE(substitui.lines.join("\n").contains("501")) << text(substitui).toStdString();
}

// A send the library refuses lists its validation problems as rows, and ends in
// an error on stderr.
TEST(HostCli, RefusedSendListsTheValidationProblems)
{
    // dir is the host's working folder, where db and out are created; lotes keeps the adjusted
    // batch outside it.
    QTemporaryDir dir, lotes;
    // Setting data_baixa on the first item marks its title as settled; the array and object are
    // copies in Qt JSON, so each is written back into its parent.
    const QString lote = loteAjustado(lotes.path(), [](QJsonObject& l) {
        QJsonArray itens = l["itens"].toArray();
        QJsonObject primeiro = itens[0].toObject();
        primeiro["data_baixa"] = "2024-05-01";  // already paid
        itens[0] = primeiro;
        l["itens"] = itens;
    });
    const HostRun r = host({"remessa", "--banco", "cnab240", "--lote", lote, "--db", "db", "--saida", "out", "--json",
                            "--hoje", "2024-05-08", "--agora", "14:30:05"},
                           dir.path());
    // Exit 1: the command line was fine but the run was refused.
    EXPECT_EQ(r.code, 1);
    QList<QJsonObject> validacao;
    for (const QJsonObject& o : json(r))
        if (o.value("tipo") == "validacao")
            validacao << o;
    // Exactly one validation row, since only item 1 was changed; it names that title by
    // sequencial_titulo_pagar 1001 and supplier 2001.
    ASSERT_EQ(validacao.size(), 1) << text(r).toStdString();
    EXPECT_EQ(validacao[0].value("sequencial_titulo_pagar").toInteger(), 1001);
    EXPECT_EQ(validacao[0].value("codigo_fornecedor").toInteger(), 2001);
    EXPECT_EQ(validacao[0].value("mensagem").toString(), "Título já está liquidado!");
    // With --json the final error also reaches stderr as a JSON line, parsed with the same helper.
    const QList<QJsonObject> erro = json(r.err.split('\n', Qt::SkipEmptyParts));
    ASSERT_EQ(erro.size(), 1) << r.err.toStdString();
    EXPECT_EQ(erro[0].value("tipo").toString(), "erro");
    EXPECT_EQ(erro[0].value("mensagem").toString(), "O lote 501 não foi enviado.");
}

// Every refusal the same way: the message on stderr (a JSON object with --json),
// nothing on stdout, 2 for a command line that cannot run, 1 for a run refused;
// and no folder left behind.
TEST(HostCli, RefusedCommandsReportOnStderrAndCreateNothing)
{
    QTemporaryDir lotes;
    // data_pagamentto is an unknown key under "pagamento", which the host must reject before
    // creating anything.
    const QString loteComErro = loteAjustado(lotes.path(), [](QJsonObject& l) {
        QJsonObject p = l["pagamento"].toObject();
        p["data_pagamentto"] = "2024-05-10";
        l["pagamento"] = p;
    });
    // One refusal: its arguments, the expected exit code and a fragment the message must contain.
    struct Caso {
        QStringList args;
        int code;
        QString trecho;
    };
    const QString lote = KOVRA_LAYOUT_DATA "/cnab240/lote.json";
    // Exit code 2 marks cases rejected while reading the command line; 1 marks those that parse
    // but fail on a file, the database or the output folder.
    std::vector<Caso> casos = {
        {{"demo", "--xyz"}, 2, "Opção desconhecida: --xyz"},
        {{"remessa", "--lote", lote, "--banco"}, 2, "A opção --banco precisa de um valor."},
        {{"remessa", "--db", "db"}, 2, "Informe o banco com --banco."},
        {{"remessa", "--banco", "cnab240"}, 2, "Informe um (só um) de --lote"},
        {{"remessa", "--banco", "cnab240", "--pagamento", "sete"}, 2, "Número de pagamento inválido em --pagamento: sete."},
        {{"retorno", "--banco", "xyz", "--arquivo", lote}, 2, "Banco desconhecido em --banco: xyz"},
        {{"transmitir"}, 2, "Comando desconhecido: transmitir"},
        {{"importar", "--db", "db"}, 2, "Informe o arquivo de lote com --lote F.json."},
        {{"importar", "--lote", "nada.json"}, 1, "O arquivo de lote nada.json não foi encontrado."},
        {{"importar", "--lote", loteComErro}, 1, "campo desconhecido em \"pagamento\": data_pagamentto"},
        {{}, 2, "Informe um comando"},
        {{"init"}, 2, "Informe a pasta do banco de dados com --db."},
        {{"demo", "--hoje", "15/12/2026"}, 2, "Data inválida em --hoje: 15/12/2026"},
        {{"demo", "--agora", "25:00:00"}, 2, "Hora inválida em --agora: 25:00:00"},
        {{"remessa", "--banco", "cnab240", "--lote", "nada.json", "--saida", "out"}, 1,
         "O arquivo de lote nada.json não foi encontrado."},
        {{"remessa", "--banco", "cnab240", "--lote", loteComErro, "--saida", "out"}, 1,
         "campo desconhecido em \"pagamento\": data_pagamentto"},
        {{"remessa", "--banco", "cnab240", "--lote", lote, "--saida", "a/b"}, 1, "a pasta"},
        {{"remessa", "--banco", "cnab240", "--pagamento", "7"}, 1, "Não há banco de dados em"},
        {{"retorno", "--banco", "cnab240", "--arquivo", "nada.RET"}, 1, "O arquivo de retorno nada.RET não foi encontrado."},
        {{"simular-retorno", "--arquivo", "nada.REM", "--saida", "R.RET"}, 1, "O arquivo de remessa nada.REM"},
    };
    // A layout of the registry that is still planned has no remittance to run.
    if (const kovra::leiautes::Leiaute* planejado = LeiautePlanejado())
        casos.push_back({{"remessa", "--banco", planejado->sufixo, "--lote", lote}, 2, "O banco " + planejado->sufixo});
    // Each case runs twice, plain and with --json, each time in a fresh empty dir so the listing
    // at the end catches anything a refused run created.
    for (const Caso& c : casos) {
        for (bool comJson : {false, true}) {
            SCOPED_TRACE(c.args.join(' ').toStdString() + (comJson ? " --json" : ""));
            QTemporaryDir dir;
            // --json is appended last, even after a trailing --banco, so the host must not take
            // --json as that option's value and must still report the missing value.
            const HostRun r = host(comJson ? c.args + QStringList{"--json"} : c.args, dir.path());
            EXPECT_EQ(r.code, c.code);
            // A refusal prints nothing on stdout in either mode.
            EXPECT_TRUE(r.lines.isEmpty()) << r.lines.join("\n").toStdString();
            if (comJson) {
                // In --json mode stderr holds exactly one JSON object, of tipo "erro", whose
                // mensagem contains the fragment.
                const QList<QJsonObject> erro = json(r.err.split('\n', Qt::SkipEmptyParts));
                ASSERT_EQ(erro.size(), 1) << r.err.toStdString();
                EXPECT_EQ(erro[0].value("tipo").toString(), "erro");
                EXPECT_TRUE(erro[0].value("mensagem").toString().contains(c.trecho)) << r.err.toStdString();
            } else {
                // In plain mode stderr starts with "Erro: " and contains the fragment.
                EXPECT_TRUE(r.err.startsWith("Erro: ") && r.err.contains(c.trecho)) << r.err.toStdString();
            }
            // The dir must still be empty: no db, out or a/b folder left by the refused run.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        }
    }
}

// --help says what is taken when an option is left out.
TEST(HostCli, HelpNamesTheDefaults)
{
    QTemporaryDir dir;
    const HostRun ajuda = host({"--help"}, dir.path());
    ASSERT_EQ(ajuda.code, 0);
    const QString t = ajuda.lines.join('\n');
    // Each fragment must appear verbatim in the help: the defaults for --db, the demo's output and
    // the code, the options that allow overwriting or resending, and the exit code 2 used above.
    for (const char* trecho : {"$KOVRA_DB, senão ./kovra-dados", "padrão do demo: ./saida", "(padrão: 00)",
                               "--substituir ", "importar --lote", "--reenviar", "--substituir-saida", "2 erro de uso"})
        EXPECT_TRUE(t.contains(trecho)) << trecho;
}

}  // namespace

// The README's table of supported layouts is the registry's, as the host prints it;
// --help lists the banks it can run.
TEST(HostCli, LayoutTableOfTheReadmeIsTheRegistry)
{
    QTemporaryDir dir;
    // The plain table is compared line by line with the README block below.
    const HostRun tabela = host({"leiautes"}, dir.path());
    ASSERT_EQ(tabela.code, 0) << tabela.err.toStdString();

    QFile readme(QStringLiteral(KOVRA_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(readme.readAll());
    // The README block sits between these two HTML comment markers; the opening one includes its
    // newline so the slice starts at the first table line.
    const QString abre = QStringLiteral("<!-- leiautes: kovra-host leiautes -->\n");
    const qsizetype inicio = texto.indexOf(abre);
    const qsizetype fim = texto.indexOf(QStringLiteral("<!-- /leiautes -->"));
    // Both markers must exist and in this order, or the slice below would be meaningless.
    ASSERT_TRUE(inicio >= 0 && fim > inicio);
    // Blank lines are dropped here as in host(), so only the lines' content and order are
    // compared.
    const QStringList doReadme =
        texto.mid(inicio + abre.size(), fim - inicio - abre.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(doReadme, tabela.lines) << "atualize o README com a saída de kovra-host leiautes";

    const HostRun linhas = host({"leiautes", "--json"}, dir.path());
    const QList<QJsonObject> objetos = json(linhas);
    // The JSON listing has two objects fewer than the plain table has lines, and cnab240 comes
    // first.
    ASSERT_EQ(objetos.size(), tabela.lines.size() - 2);
    EXPECT_EQ(objetos.first().value("banco").toString(), "cnab240");

    const HostRun ajuda = host({"--help"}, dir.path());
    // MultilineOption lets ^ match at each line start: the help must list bradesco indented by two
    // spaces, then spaces, then its description.
    EXPECT_TRUE(ajuda.lines.join('\n').contains(QRegularExpression("^  bradesco +Bradesco PagFor", QRegularExpression::MultilineOption)));
    // A planned layout (when there is one) is not offered in the help.
    if (const kovra::leiautes::Leiaute* planejado = LeiautePlanejado())
        EXPECT_FALSE(ajuda.lines.join('\n').contains("  " + planejado->sufixo + " "));
}

// A library screen from the host's menu: offscreen its texts, with --captura a
// picture; an unknown name is a usage error naming the screens there are.
TEST(HostCli, TelaShowsALibraryScreen)
{
    QTemporaryDir dir;
    // The screen reads the database, so a demo database is created first under "dados".
    ASSERT_EQ(host({"init", "--db", "dados", "--demo"}, dir.path()).code, 0);

    // Without --captura the screen's texts are printed, the form's title as "[Formulário] Bancos".
    const HostRun texto = host({"tela", "bancos", "--db", "dados"}, dir.path());
    EXPECT_EQ(texto.code, 0) << text(texto).toStdString();
    EXPECT_TRUE(texto.lines.contains(QStringLiteral("[Formulário] Bancos"))) << text(texto).toStdString();

    const QString png = QDir(dir.path()).filePath(QStringLiteral("bancos.png"));
    const HostRun captura = host({"tela", "bancos", "--db", "dados", "--captura", png}, dir.path());
    EXPECT_EQ(captura.code, 0) << text(captura).toStdString();
    // A null image means the PNG is missing or unreadable; a width over 300 rules out a trivially
    // small capture.
    QImage imagem(png);
    EXPECT_FALSE(imagem.isNull());
    EXPECT_GT(imagem.width(), 300);

    const HostRun errada = host({"tela", "nenhuma", "--db", "dados"}, dir.path());
    // An unknown screen is a usage error, exit 2, and the message lists the screens there are.
    EXPECT_EQ(errada.code, 2);
    EXPECT_TRUE(errada.err.contains(QStringLiteral("Tela desconhecida: nenhuma (telas: bancos, cheques, transferencias)"))) << text(errada).toStdString();
}
