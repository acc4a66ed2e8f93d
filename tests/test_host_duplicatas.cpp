// kovra-host duplicatas: the duplicata screen the host fills (its base SQL, the
// current shipping list, the selection in KOVRA.CLAUSULA_IN, the Dorvalena
// component) and the transaction it runs the exports in, on each engine; and the
// command as users run it.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "db/boletos_host.h"
#include "db/duplicatas_host.h"
#include "db/hostdb.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/impressora.h"
#include "support/host_run.h"
#include "support/remessa_fixture.h"
#include "support/testdb.h"

using namespace kovra;
using Origem = hostdb::SelecaoDuplicatas::Origem;

namespace {

const QString kDados = QStringLiteral(KOVRA_TEST_DATA "/duplicatas/");

QString hex(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex(' '));
}

// Byte for byte: the files hold ESC codes and CR LF that a text diff would not
// show, so the first difference is reported in hex. KOVRA_GRAVA_GOLDEN=1 writes
// the golden file again (from the SQLite case) after a deliberate change.
void ConfereBytes(const QByteArray& obtido, const QString& golden, db::Engine motor)
{
    if (qEnvironmentVariableIntValue("KOVRA_GRAVA_GOLDEN") == 1 && motor == db::Engine::SQLite) {
        QDir().mkpath(QFileInfo(golden).path());
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(obtido);
        return;
    }
    const QByteArray esperado = test::LeBytes(golden);
    ASSERT_FALSE(esperado.isEmpty()) << golden.toStdString();
    if (obtido == esperado)
        return;
    qsizetype i = 0;
    while (i < obtido.size() && i < esperado.size() && obtido[i] == esperado[i])
        ++i;
    const qsizetype de = qMax<qsizetype>(0, i - 8);
    ADD_FAILURE() << QFileInfo(golden).fileName().toStdString() << " difere no byte " << i << " (" << obtido.size()
                  << " bytes, esperados " << esperado.size() << ")"
                  << "\n  esperado: " << hex(esperado.mid(de, 24)).toStdString()
                  << "\n  obtido:   " << hex(obtido.mid(de, 24)).toStdString();
}

// --- the screen and its run, in-process, on SQLite and PostgreSQL ------------------------

class DuplicatasHostTest : public test::HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        if (IsSkipped())
            return;
        destino.pasta = pasta.path();
    }

    void Exec(const QString& oracle) { test::ExecOracle(db(), oracle); }
    QString Situacao(qint64 titulo)
    {
        return test::ScalarOracle(db(), QStringLiteral("SELECT SITUACAO_DUPLICATA FROM KOVRA_FIN.TITULO_RECEBER "
                                                       "WHERE SEQUENCIAL_TITULO_RECEBER = %1")
                                            .arg(titulo))
            .toString();
    }
    QList<qint64> Selecao(int chave)
    {
        QList<qint64> n;
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = %1 ORDER BY NUMERO").arg(chave));
        while (q.next())
            n << q.value(0).toLongLong();
        return n;
    }
    const hostdb::LeiauteDuplicata& Leiaute(const char* nome) { return *hostdb::LeiauteDuplicataPorNome(nome); }
    hostdb::ResultadoDuplicatas Roda(const char* leiaute, const hostdb::SelecaoDuplicatas& selecao)
    {
        const ExportaDuplicatas exporta = QByteArray(leiaute) == "grelmorant" ? ex_impressao_duplicata_grelmorant
                                                                             : ex_impressao_duplicata_dorvalena;
        return hostdb::ImprimeDuplicatas(db(), exporta, Leiaute(leiaute), selecao, duplicata, destino);
    }

    TF_Duplicata duplicata;
    hostdb::DestinoDuplicatas destino;
};

// The invoices given out of order print by invoice number. Title 6 was printed
// before: it prints again and keeps its 'I'; title 3, not selected, stays 'G'.
// Title 4's due date was extended and the configuration asks for the original
// one: the form shows 07/04/2025.
TEST_P(DuplicatasHostTest, GrelmorantFileIsTheGoldenOneAndMarksOnlyWhatWasG)
{
    Exec("UPDATE KOVRA_FIN.TITULO_RECEBER SET SITUACAO_DUPLICATA = 'I' WHERE SEQUENCIAL_TITULO_RECEBER = 6");
    Exec("UPDATE KOVRA_FIN.TITULO_RECEBER SET DATA_VENCIMENTO = TO_DATE('30/04/2025', 'DD/MM/YYYY') "
         "WHERE SEQUENCIAL_TITULO_RECEBER = 4");
    Exec("UPDATE KOVRA.CONFIG_KOVRA SET IMPRESSAO_VENCIMENTO_FAT = 'O'");

    const hostdb::ResultadoDuplicatas r = Roda("grelmorant", {Origem::Notas, {6, 2, 4}});

    EXPECT_EQ(r.titulos, (QList<qint64>{1, 4, 6}));
    ASSERT_EQ(r.arquivos, QStringList{pasta.filePath("duplicatas-grelmorant.prn")});
    EXPECT_EQ(duplicata.TrabalhoImpressao, r.arquivos.first());
    const QByteArray trabalho = test::LeBytes(r.arquivos.first());
    EXPECT_EQ(trabalho, test::LeBytes(pasta.filePath("Dup.txt")));  // the job is the file, unchanged
    ConfereBytes(trabalho, kDados + "grelmorant.txt", GetParam());
    const struct {
        qint64 titulo;
        const char* situacao;
    } situacoes[] = {{1, "I"}, {4, "I"}, {6, "I"}, {3, "G"}, {2, "G"}};
    for (const auto& s : situacoes)
        EXPECT_EQ(Situacao(s.titulo), s.situacao) << s.titulo;
    EXPECT_TRUE(Selecao(0).isEmpty());  // the selection lives as long as the run

    // A second run never writes over the first one's job.
    Roda("grelmorant", {Origem::Notas, {6}});
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath("duplicatas-grelmorant-2.prn")));
    EXPECT_EQ(test::LeBytes(r.arquivos.first()), trabalho);
}

// Title 2: a customer name longer than the form (cut at column 80); title 4: an
// abatement from an order with a contractual discount, beside the observation
// rows; title 5: 24 observation rows down to the last line of the form; title 7:
// a counter sale to a cooperative member's property, payable on presentation.
TEST_P(DuplicatasHostTest, DorvalenaPagesAreTheGoldenOnes)
{
    tela.texts.push_back(QStringLiteral("5,00%"));
    const hostdb::ResultadoDuplicatas r = Roda("dorvalena", {Origem::Titulos, {7, 5, 4, 2}});

    EXPECT_EQ(r.titulos, (QList<qint64>{2, 4, 5, 7}));
    EXPECT_EQ(r.relatorios, 4);
    QStringList esperados;
    for (const QString base : {"duplicata-dorvalena", "duplicata-dorvalena-2", "duplicata-dorvalena-3",
                               "duplicata-dorvalena-4"})
        for (const char* ext : {".prn", ".pdf", ".txt"})
            esperados << pasta.filePath(base + ext);
    EXPECT_EQ(r.arquivos, esperados);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        ConfereBytes(test::LeBytes(esperados[3 * (n - 1) + 2]), kDados + QStringLiteral("dorvalena-%1.txt").arg(n),
                     GetParam());
    }
    for (qint64 t : r.titulos)
        EXPECT_EQ(Situacao(t), "I") << t;
    // The special conditions are asked once for the screen, then the dialog per duplicata.
    QStringList vistos;
    for (const auto& s : tela.shown)
        vistos << s.kind;
    EXPECT_EQ(vistos, (QStringList{"input", "print", "print", "print", "print"}));
    EXPECT_EQ(duplicata.sCondicoesEspeciais, "APOS VCTO COBRAR COMIS.DE PERMANEN.DE 5,00% AO MES");
}

// The host commits only a run that ends: a customer document without digits
// stops the Dorvalena run at title 3, and title 1, confirmed and written before
// it, goes back to 'G' with the selection (its files stay where they were written).
TEST_P(DuplicatasHostTest, AFailedRunMarksNoTitle)
{
    Exec("UPDATE KOVRA_FIN.CLIENTE SET CGC = 'ISENTO' WHERE CODIGO_CLIENTE = 3");
    tela.texts.push_back(std::nullopt);
    try {
        Roda("dorvalena", {Origem::Titulos, {1, 3}});
        ADD_FAILURE() << "a duplicata sem CNPJ/CPF foi impressa";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().contains("ISENTO")) << e.Message().toStdString();
    }
    EXPECT_EQ(Situacao(1), "G");
    EXPECT_EQ(Situacao(3), "G");
    EXPECT_TRUE(Selecao(2).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(pasta.filePath("duplicata-dorvalena.prn")));
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath("duplicata-dorvalena-2.prn")));
}

// Shipping list 2 carries invoices 4 and 5 (titles 4 and 5). Its base text gives
// the list's titles only while nothing is selected; a selection wins, also when
// it gives no row (the export then takes the shipping list's text, which stays
// in the screen for the next call).
TEST_P(DuplicatasHostTest, ShippingListBaseOnlyWhenNothingIsSelected)
{
    Exec("UPDATE KOVRA_FIN.TITULO_RECEBER SET DATA_BAIXA = TO_DATE('20/03/2025', 'DD/MM/YYYY') "
         "WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    const struct {
        QList<qint64> notas;
        QList<qint64> titulos;
    } casos[] = {
        {{}, {4, 5}},  // nothing selected: the shipping list
        {{6}, {6}},    // the shipping list's text is now the screen's: the selection wins
        {{3}, {}},     // an invoice whose only title is settled: nothing, not the shipping list
        {{}, {4, 5}},
    };
    hostdb::PreparaTelaDuplicata(duplicata, Leiaute("grelmorant"), 2, destino);
    impressora::DefinePastaTrabalho(pasta.path());
    QStringList trabalhos;
    impressora::DefineDestinoTrabalhos([&](const QByteArray&, const QString&, const QString&) {
        trabalhos << QString();
        return QStringLiteral("trabalho");
    });
    for (const auto& c : casos) {
        SCOPED_TRACE(&c - casos);
        hostdb::GravaSelecao(db(), 0, c.notas);
        TF_Duplicata* ref = &duplicata;
        ex_impressao_duplicata_grelmorant(&ref);
        QList<qint64> titulos;
        for (duplicata.Q_Duplicata.First(); !duplicata.Q_Duplicata.Eof(); duplicata.Q_Duplicata.Next())
            titulos << duplicata.Q_Duplicata.FieldByName("sequencial_titulo_receber").AsInteger();
        EXPECT_EQ(titulos, c.titulos);
        EXPECT_EQ(duplicata.sSQLDuplicata, hostdb::SqlDuplicataRomaneio(2));
    }
    impressora::DefineDestinoTrabalhos({});
    impressora::DefinePastaTrabalho({});
    EXPECT_EQ(trabalhos.size(), 4);  // an empty selection still sends its closing line

    // The run the command makes of --romaneio 2: nothing selected, the list current.
    TF_Duplicata outra;
    const hostdb::ResultadoDuplicatas r =
        hostdb::ImprimeDuplicatas(db(), ex_impressao_duplicata_grelmorant, Leiaute("grelmorant"),
                                  {Origem::Romaneio, {2}}, outra, destino);
    EXPECT_EQ(r.titulos, (QList<qint64>{4, 5}));
}

// What each layout gets in CLAUSULA_IN for each way of choosing, and a key's
// rows replaced without touching the other key's.
TEST_P(DuplicatasHostTest, SelectionKeysPerLayout)
{
    Exec("UPDATE KOVRA_FIN.TITULO_RECEBER SET SITUACAO_DUPLICATA = 'I' WHERE SEQUENCIAL_TITULO_RECEBER = 6");
    Exec("UPDATE KOVRA_FIN.TITULO_RECEBER SET DATA_BAIXA = TO_DATE('20/03/2025', 'DD/MM/YYYY') "
         "WHERE SEQUENCIAL_TITULO_RECEBER = 5");
    Exec("UPDATE KOVRA_FIN.TITULO_RECEBER SET CODIGO_EMPRESA = 2 WHERE SEQUENCIAL_TITULO_RECEBER = 2");
    const struct {
        const char* leiaute;
        Origem origem;
        QList<qint64> chaves;
        QList<qint64> esperadas;
    } casos[] = {
        {"grelmorant", Origem::Notas, {6, 2}, {6, 2}},
        {"grelmorant", Origem::Titulos, {4, 1, 99}, {2, 4}},
        {"grelmorant", Origem::Romaneio, {2}, {}},
        {"grelmorant", Origem::Pendentes, {}, {1, 2, 4, 7}},  // open, 'G', company 1
        {"dorvalena", Origem::Titulos, {7, 1}, {7, 1}},
        {"dorvalena", Origem::Notas, {5, 2}, {1}},  // invoice 5's title is settled
        {"dorvalena", Origem::Romaneio, {1}, {1, 3}},
        {"dorvalena", Origem::Pendentes, {}, {1, 3, 4, 7}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.leiaute) + " " + ::testing::PrintToString(int(c.origem)));
        EXPECT_EQ(hostdb::ChavesDaSelecao(Leiaute(c.leiaute), {c.origem, c.chaves}), c.esperadas);
    }

    hostdb::GravaSelecao(db(), 0, {5, 1});
    hostdb::GravaSelecao(db(), 2, {9});
    hostdb::GravaSelecao(db(), 0, {3});
    EXPECT_EQ(Selecao(0), QList<qint64>{3});
    EXPECT_EQ(Selecao(2), QList<qint64>{9});
}

INSTANTIATE_TEST_SUITE_P(Motores, DuplicatasHostTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

// --- the command --------------------------------------------------------------------------

using test::HostRun;

HostRun host(const QStringList& args, const QString& cwd, const QString& path = {})
{
    return test::RunHost(args, cwd, path,
                         // The printer port's working folder (Dup.txt) when no --saida gives one.
                         {{QStringLiteral("KOVRA_PASTA_TRABALHO"), cwd}});
}

QList<QJsonObject> objetos(const HostRun& r, const QString& tipo) { return test::Objetos(r, tipo); }

// (key, situacao_duplicata) of each title the run listed, in its order.
QList<std::pair<qint64, QString>> titulos(const HostRun& r)
{
    QList<std::pair<qint64, QString>> t;
    for (const QJsonObject& o : objetos(r, "duplicata"))
        t.append({o.value("sequencial_titulo_receber").toInteger(), o.value("situacao_duplicata").toString()});
    return t;
}

QStringList valores(const HostRun& r, const char* campo)
{
    QStringList v;
    for (const QJsonObject& o : objetos(r, "resultado"))
        if (o.contains(campo))
            v << o.value(campo).toVariant().toString();
    return v;
}

class HostDuplicatas : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host({"init", "--db", db, "--demo"}, dir.path()).code, 0); }
    QTemporaryDir dir;
    const QString db = dir.filePath("db");
};

// Each way of choosing on the command line, on a fresh database each (the runs
// mark what they print).
TEST(HostDuplicatasSelecao, SelectionsOfTheCommandLine)
{
    const struct {
        QStringList args;
        QList<qint64> titulos;
    } casos[] = {
        {{"--layout", "grelmorant"}, {3, 1, 2, 4, 5, 6, 7}},  // every one still 'G', by invoice number
        {{"--layout", "grelmorant", "--titulos", "4,1"}, {1, 4}},
        {{"--layout", "grelmorant", "--romaneio", "2"}, {4, 5}},
        {{"--layout", "dorvalena", "--notas", "5,2"}, {1, 5}},
        {{"--layout", "dorvalena", "--romaneio", "1"}, {1, 3}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QTemporaryDir outro;
        const QString base = outro.filePath("db");
        ASSERT_EQ(host({"init", "--db", base, "--demo"}, outro.path()).code, 0);
        const HostRun r = host(QStringList{"duplicatas"} + c.args + QStringList{"--db", base, "--saida", "out", "--json"},
                               outro.path());
        ASSERT_EQ(r.code, 0) << r.text().toStdString();
        QList<std::pair<qint64, QString>> esperados;
        for (qint64 t : c.titulos)
            esperados.append({t, "I"});
        EXPECT_EQ(titulos(r), esperados);
        EXPECT_EQ(valores(r, "duplicatas"), QStringList{QString::number(c.titulos.size())});
    }
}

// The console's print dialog takes the answers in order, after the special
// conditions: the second duplicata is cancelled, keeps its 'G' and writes
// nothing; the third is still offered. A settled title selected has no
// duplicata, and the run says so.
TEST_F(HostDuplicatas, ACancelledDialogKeepsItsTitleInG)
{
    {
        const QString nome = test::UniqueConnectionName("duplicatas-baixa");
        {
            QSqlDatabase banco = hostdb::OpenEmbedded(db, nome);
            test::Exec(banco, "UPDATE KOVRA_FIN.TITULO_RECEBER SET DATA_BAIXA = '2025-03-20' "
                              "WHERE SEQUENCIAL_TITULO_RECEBER = 6");
            banco.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
    const HostRun r = host({"duplicatas", "--layout", "dorvalena", "--titulos", "4,3,6,1", "--condicoes", "3,5%",
                            "--responder", "ok", "--responder", "cancelar", "--responder", "ok", "--db", db, "--saida",
                            "out", "--json"},
                           dir.path());
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_EQ(titulos(r), (QList<std::pair<qint64, QString>>{{1, "I"}, {3, "G"}, {4, "I"}}));
    QStringList textos;
    for (const QJsonObject& o : objetos(r, "resultado"))
        textos << o.value("texto").toString();
    EXPECT_TRUE(textos.contains("Sem duplicata (título baixado ou sem espécie de cobrança): 6.")) << r.text().toStdString();
    EXPECT_EQ(valores(r, "impressas"), QStringList{"2"});
    const QString out = dir.filePath("out/");
    EXPECT_EQ(valores(r, "arquivo"), (QStringList{out + "duplicata-dorvalena.prn", out + "duplicata-dorvalena.pdf",
                                                  out + "duplicata-dorvalena.txt", out + "duplicata-dorvalena-2.prn",
                                                  out + "duplicata-dorvalena-2.pdf", out + "duplicata-dorvalena-2.txt"}));
    const QList<QJsonObject> entrada = objetos(r, "entrada");
    ASSERT_EQ(entrada.size(), 1);
    EXPECT_EQ(entrada[0].value("resposta").toString(), "3,5%");
    EXPECT_TRUE(QString::fromUtf8(test::LeBytes(out + "duplicata-dorvalena-2.txt")).contains("004520/1"));
    EXPECT_TRUE(QString::fromUtf8(test::LeBytes(out + "duplicata-dorvalena.txt"))
                    .contains("APOS VCTO COBRAR COMIS.DE PERMANEN.DE 3,5% AO MES"));
}

// A queue instead of files: the Grelmorant file reaches lp as it is (the golden
// selection, so the golden bytes), raw, on the queue given.
TEST_F(HostDuplicatas, GrelmorantJobThroughAQueue)
{
    QTemporaryDir bin;
    QFile lp(bin.filePath("lp"));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    lp.write(QStringLiteral("#!/bin/sh\n"
                            "printf '%s\\n' \"$@\" > '%1/argumentos'\n"
                            "eval \"ultimo=\\${$#}\"\n"
                            "cp \"$ultimo\" '%1/documento'\n"
                            "echo 'request id is expedicao-7 (1 file(s))'\n")
                 .arg(bin.path())
                 .toUtf8());
    lp.close();
    lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const HostRun r = host({"duplicatas", "--layout", "grelmorant", "--notas", "2,4,6", "--impressora", "expedicao",
                            "--db", db, "--json"},
                           dir.path(), bin.path());
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_EQ(valores(r, "trabalho"), QStringList{"expedicao-7"});
    EXPECT_TRUE(valores(r, "arquivo").isEmpty());
    const QString argumentos = QString::fromUtf8(test::LeBytes(bin.filePath("argumentos")));
    EXPECT_TRUE(argumentos.contains("-o\nraw\n") && argumentos.contains("-dexpedicao\n")) << argumentos.toStdString();
    EXPECT_EQ(test::LeBytes(bin.filePath("documento")), test::LeBytes(kDados + "grelmorant.txt"));
    EXPECT_EQ(titulos(r), (QList<std::pair<qint64, QString>>{{1, "I"}, {4, "I"}, {6, "I"}}));
}

// Refusals: the message on stderr, nothing on stdout, no folder made, no title touched.
TEST_F(HostDuplicatas, RefusedCommands)
{
    const struct {
        QStringList args;
        int code;
        const char* trecho;
    } casos[] = {
        {{"duplicatas"}, 2, "Informe o formulário com --layout (grelmorant, dorvalena)."},
        {{"duplicatas", "--layout", "brasil"}, 2, "Formulário desconhecido em --layout: brasil"},
        {{"duplicatas", "--layout", "grelmorant", "--notas", "1", "--romaneio", "1"}, 2,
         "Informe só um de --titulos, --notas e --romaneio."},
        {{"duplicatas", "--layout", "grelmorant", "--notas", "2,x"}, 2, "Número inválido em --notas: x"},
        {{"duplicatas", "--layout", "dorvalena", "--romaneio", "1,2"}, 2, "Informe um só romaneio em --romaneio."},
        {{"duplicatas", "--layout", "grelmorant", "--condicoes", "5%"}, 2,
         "--condicoes vale só para o formulário dorvalena."},
        {{"duplicatas", "--layout", "dorvalena", "--saida", "out", "--impressora", "balcao"}, 2,
         "Informe só um de --saida e --impressora."},
        {{"duplicatas", "--layout", "dorvalena", "--titulos", "1,99", "--saida", "out"}, 1,
         "O título a receber 99 não existe em "},
        {{"duplicatas", "--layout", "grelmorant", "--notas", "98,2,99", "--saida", "out"}, 1,
         "As notas de saída 98, 99 não existem em "},
        {{"duplicatas", "--layout", "grelmorant", "--romaneio", "9", "--saida", "out"}, 1,
         "O romaneio 9 não existe em "},
        {{"duplicatas", "--layout", "grelmorant", "--saida", "a/b"}, 1, "a pasta"},
    };
    for (const auto& c : casos)
        test::ConfereRecusa(c.args, db, c.code, c.trecho, {{QStringLiteral("KOVRA_PASTA_TRABALHO"), QStringLiteral("<pasta>")}});

    // With every duplicata printed, there is nothing pending.
    ASSERT_EQ(host({"duplicatas", "--layout", "grelmorant", "--db", db}, dir.path()).code, 0);
    const HostRun nada = host({"duplicatas", "--layout", "dorvalena", "--db", db}, dir.path());
    EXPECT_EQ(nada.code, 1);
    EXPECT_TRUE(nada.err.contains("Não há duplicatas a imprimir")) << nada.text().toStdString();
    EXPECT_TRUE(nada.lines.isEmpty()) << nada.text().toStdString();
}

// The demo prints its duplicatas on both forms on every run, under the same names.
TEST(HostDuplicatasDemo, PrintsBothFormsAgainUnderTheSameNames)
{
    QTemporaryDir dir;
    QStringList primeira;
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const HostRun r = host({"demo", "--db", "db", "--saida", "saida", "--json", "--hoje", "2026-12-15"}, dir.path());
        ASSERT_EQ(r.code, 0) << r.text().toStdString();
        QStringList nossos;
        for (const QString& a : valores(r, "arquivo"))
            if (QFileInfo(a).fileName().startsWith("duplicata"))
                nossos << a;
        ASSERT_EQ(nossos.size(), 1 + 3 * 7);  // one Grelmorant job, seven Dorvalena reports
        EXPECT_EQ(QFileInfo(nossos.first()).fileName(), "duplicatas-grelmorant.prn");
        EXPECT_EQ(QFileInfo(nossos.last()).fileName(), "duplicata-dorvalena-7.txt");
        if (vez == 1)
            primeira = nossos;
        else
            EXPECT_EQ(nossos, primeira);
        int marcadas = 0;  // each demo title once per form
        for (const QJsonObject& o : objetos(r, "duplicata"))
            marcadas += o.value("situacao_duplicata").toString() == "I";
        EXPECT_EQ(marcadas, 2 * 7);
    }
}

}  // namespace
