// The remittance run under faults and bad input: a batch is marked sent only when
// its complete, checked file is on disk under its bank name, and nothing else is
// ever left under that name. Faults are injected where the system would fail (a
// full disk, a sync or close refused, a process killed, a database locked).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "db/hostdb.h"
#include "db/remessa_host.h"
#include "kovrabank/kovrabank.h"
#include "platform/falhas.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

namespace kovra {
namespace {

const QString kLote = QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/lote.json");

class RemessaFalhasTest : public test::HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        Clock::Set(test::HoraDoLote());
    }
    void TearDown() override
    {
        falhas::Define({});
        HostDbTest::TearDown();
    }

    // Runs the export again on the batch GeraRemessa imported (no import).
    void Reenvia()
    {
        hostdb::LimpaLogRemessa(db());
        TF_Enviar_Pagamento_Banco form;
        hostdb::PreparaFormRemessa(form, QStringLiteral("cnab240"), sequencial);
        TF_Enviar_Pagamento_Banco* p = &form;
        test::RemessaDe(QStringLiteral("cnab240"))(&p, &gerador);
    }

    QStringList Arquivos() const { return QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    QString NomeArquivo() const
    {
        return test::Scalar(db(), QStringLiteral("SELECT NOME_ARQUIVO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO "
                                                 "WHERE SEQUENCIAL_PAGAMENTO = ?"),
                            {sequencial})
            .toString();
    }
    QStringList Log() const
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT OBSERVACAO FROM KOVRA_FIN.LOG_REMESSA_PAGFOR")));
        QStringList r;
        while (q.next())
            r << q.value(0).toString();
        return r;
    }
    static QJsonObject Muda(QJsonObject lote, int item, const QString& campo, const QJsonValue& valor)
    {
        QJsonArray itens = lote.value(QStringLiteral("itens")).toArray();
        QJsonObject o = itens[item].toObject();
        o.insert(campo, valor);
        itens[item] = o;
        lote.insert(QStringLiteral("itens"), itens);
        return lote;
    }
};

TEST_P(RemessaFalhasTest, LoteSemItensNaoGeraArquivo)
{
    QJsonObject lote = LeLote(kLote);
    lote.insert(QStringLiteral("itens"), QJsonArray());
    GeraRemessa(QStringLiteral("cnab240"), test::RemessaDe(QStringLiteral("cnab240")), lote);
    EXPECT_EQ(tela.Messages(), QStringList{"Nenhum item a enviar neste pagamento."});
    EXPECT_NE(Situacao().toString(), QStringLiteral("E"));
    EXPECT_EQ(Arquivos(), QStringList());
}

// A batch already sent goes again only when the user confirms, told which file.
TEST_P(RemessaFalhasTest, LoteEnviadoSoVaiDeNovoComConfirmacao)
{
    GeraRemessa(QStringLiteral("cnab240"), test::RemessaDe(QStringLiteral("cnab240")), LeLote(kLote));
    ASSERT_EQ(Situacao().toString(), QStringLiteral("E"));
    ASSERT_EQ(NomeArquivo(), QStringLiteral("PG080500"));

    tela.shown.clear();
    tela.buttons = {ui::Button::No};
    Reenvia();
    ASSERT_FALSE(tela.shown.empty());
    EXPECT_EQ(tela.shown.front().kind, QStringLiteral("confirm"));
    EXPECT_TRUE(tela.shown.front().text.contains(QStringLiteral("já foi enviado ao banco no arquivo PG080500")))
        << tela.shown.front().text.toStdString();
    EXPECT_EQ(Arquivos(), QStringList{"PG080500.REM"});
    EXPECT_EQ(NomeArquivo(), QStringLiteral("PG080500"));

    tela.shown.clear();
    tela.buttons = {ui::Button::Yes};
    Reenvia();
    EXPECT_EQ(Arquivos().size(), 2);
    EXPECT_NE(NomeArquivo(), QStringLiteral("PG080500"));
    EXPECT_TRUE(Arquivos().contains(NomeArquivo() + QStringLiteral(".REM")));
}

// A write, sync or close refused by the system: the batch stays unsent, no file
// is left under the bank's name nor beside it, and the next run is not blocked.
TEST_P(RemessaFalhasTest, ErroDeGravacaoSincronizacaoOuFechamento)
{
    bool primeiro = true;
    for (const char* ponto : {"gravar", "sincronizar", "fechar"}) {
        SCOPED_TRACE(ponto);
        falhas::Define(QString::fromLatin1(ponto));
        tela.shown.clear();
        if (primeiro)
            GeraRemessa(QStringLiteral("cnab240"), test::RemessaDe(QStringLiteral("cnab240")), LeLote(kLote));
        else
            Reenvia();
        primeiro = false;
        EXPECT_NE(Situacao().toString(), QStringLiteral("E"));
        EXPECT_EQ(Arquivos(), QStringList());
        EXPECT_TRUE(tela.Messages().join(QLatin1Char('\n')).contains(QStringLiteral("Tente gerá-lo novamente!")))
            << tela.Messages().join(QStringLiteral(" | ")).toStdString();
    }
    falhas::Define({});
    tela.shown.clear();
    Reenvia();
    EXPECT_EQ(Situacao().toString(), QStringLiteral("E"));
    EXPECT_EQ(Arquivos(), QStringList{"PG080500.REM"});
}

// A dangling link with the next file's name is a name taken: the run never
// writes through it.
TEST_P(RemessaFalhasTest, LinkComONomeDoArquivoNaoEhSeguido)
{
    QTemporaryDir alvo;
    const QString destino = alvo.filePath(QStringLiteral("capturado.rem"));
    ASSERT_TRUE(QFile::link(destino, pasta.filePath(QStringLiteral("PG080500.REM"))));
    tela.texts = {std::nullopt};  // the user cancels the choice of another name
    GeraRemessa(QStringLiteral("cnab240"), test::RemessaDe(QStringLiteral("cnab240")), LeLote(kLote));
    EXPECT_FALSE(QFileInfo::exists(destino));
    EXPECT_NE(Situacao().toString(), QStringLiteral("E"));
    EXPECT_TRUE(tela.Messages().value(0).contains(QStringLiteral("já existe")));
}

// A folder configured without its final separator is still the folder.
TEST_P(RemessaFalhasTest, PastaSemSeparadorFinal)
{
    QJsonObject lote = LeLote(kLote);
    QJsonObject par = lote.value(QStringLiteral("parametro")).toObject();
    par.insert(QStringLiteral("diretorio_arquivo_remessa"), pasta.path());
    lote.insert(QStringLiteral("parametro"), par);
    GeraRemessa(QStringLiteral("cnab240"), test::RemessaDe(QStringLiteral("cnab240")), lote);
    EXPECT_EQ(Situacao().toString(), QStringLiteral("E"));
    EXPECT_EQ(Arquivos(), QStringList{"PG080500.REM"});
}

// Amounts the file cannot carry and characters outside its code page are
// validation messages naming the item and the field; typographic punctuation is
// written in its plain form.
TEST_P(RemessaFalhasTest, ValoresETextosQueOArquivoNaoComporta)
{
    QJsonObject lote = LeLote(kLote);
    lote = Muda(lote, 0, QStringLiteral("valor_bruto"), -10);
    lote = Muda(lote, 2, QStringLiteral("valor_bruto"), 0);
    // The embedded database keeps any number; a server's NUMERIC column refuses
    // such an amount at the import already.
    const bool absurdo = GetParam() == db::Engine::SQLite;
    lote = Muda(lote, 3, QStringLiteral("valor_bruto"), absurdo ? 1e300 : 1000.0);
    lote = Muda(lote, 4, QStringLiteral("razao_social_fornecedor"), QStringLiteral("Padaria \U0001F600 Ltda"));
    GeraRemessa(QStringLiteral("cnab240"), test::RemessaDe(QStringLiteral("cnab240")), lote);
    EXPECT_NE(Situacao().toString(), QStringLiteral("E"));
    EXPECT_EQ(Arquivos(), QStringList());
    const QString log = Log().join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("Item D1: o valor (-10,00) deve ser maior que zero!"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Item D2: o valor (0,00) deve ser maior que zero!"))) << log.toStdString();
    if (absurdo) {
        EXPECT_TRUE(log.contains(QStringLiteral("Item D3: o valor"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("passa do maior valor"))) << log.toStdString();
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Item D4: o campo RAZAO_SOCIAL_FORNECEDOR tem \"\U0001F600\" (U+1F600)")))
        << log.toStdString();

    lote = Muda(LeLote(kLote), 0, QStringLiteral("razao_social_fornecedor"),
                QStringLiteral("Casa \u201CBoa\u201D \u2013 Ferragens\u2026"));
    hostdb::LimpaLogRemessa(db());
    tela.shown.clear();
    GeraRemessa(QStringLiteral("cnab240"), test::RemessaDe(QStringLiteral("cnab240")), lote);
    ASSERT_EQ(Situacao().toString(), QStringLiteral("E")) << tela.Messages().join(QStringLiteral(" | ")).toStdString();
    const QByteArray bytes = test::LeBytes(pasta.filePath(QStringLiteral("PG080500.REM")));
    EXPECT_FALSE(bytes.contains('?'));
}

// The closing update meets a database locked by another workstation: the whole
// file is kept aside, never under the bank's name, and the user is told.
class TravaAoEscolherNome : public ui::ScriptedInteraction {
public:
    std::function<void()> trava;
    std::optional<QString> SaveFile(const QString& caption, const QString& initial, const QString& filter) override
    {
        if (trava)
            trava();
        return ScriptedInteraction::SaveFile(caption, initial, filter);
    }
};

TEST_P(RemessaFalhasTest, BancoTravadoNaAtualizacaoFinal)
{
    if (GetParam() != db::Engine::SQLite)
        GTEST_SKIP() << "a trava de arquivo é do banco embutido";
    const QString pastaBanco = QFileInfo(db().databaseName()).absolutePath();
    QSqlDatabase outra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outra_estacao"));
    outra.setDatabaseName(pastaBanco + QStringLiteral("/kovra_fin.db"));
    ASSERT_TRUE(outra.open());
    {
        // The name is taken, so the run asks for another one: the other
        // workstation locks the finance schema while the user answers.
        QFile ocupado(pasta.filePath(QStringLiteral("PG080500.REM")));
        ASSERT_TRUE(ocupado.open(QIODevice::WriteOnly));
        TravaAoEscolherNome tela2;
        tela2.texts = {pasta.filePath(QStringLiteral("PG080599.REM"))};
        tela2.trava = [&] {
            QSqlQuery q(outra);
            ASSERT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE"))) << q.lastError().text().toStdString();
        };
        ui::ScopedInteraction instalada2(&tela2);
        try {
            GeraRemessa(QStringLiteral("cnab240"), test::RemessaDe(QStringLiteral("cnab240")), LeLote(kLote));
            ADD_FAILURE() << "o erro da atualização final não chegou ao host: "
                          << tela2.Messages().join(QStringLiteral(" | ")).toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("não pôde ser marcado como enviado")))
                << e.Message().toStdString();
        }
        QSqlQuery(outra).exec(QStringLiteral("ROLLBACK"));
    }
    outra.close();
    outra = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("outra_estacao"));
    EXPECT_NE(Situacao().toString(), QStringLiteral("E"));
    QStringList esperados{"PG080500.REM", "PG080599.REM.nao-enviado"};
    EXPECT_EQ(Arquivos(), esperados);
}

INSTANTIATE_TEST_SUITE_P(Motores, RemessaFalhasTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

// A process killed between writing and naming the file: nothing under the bank's
// name, the batch unsent, and the next run goes through.
TEST(RemessaProcessoMorto, EntreGravarERenomear)
{
    QTemporaryDir dir;
    const auto roda = [&](const QString& falhas) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KOVRABANK_FALHAS"), falhas);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(KOVRA_HOST_FILE),
                {"remessa", "--banco", "cnab240", "--lote", kLote, "--db", "db", "--saida", "out", "--hoje",
                 "2024-05-08"});
        EXPECT_TRUE(p.waitForFinished(120000));
        return p.exitCode();
    };
    EXPECT_EQ(roda(QStringLiteral("matar-antes-de-renomear")), 9);
    const QDir saida(dir.filePath(QStringLiteral("out")));
    EXPECT_TRUE(saida.entryList({"*.REM"}, QDir::Files).isEmpty());

    EXPECT_EQ(roda({}), 0);
    EXPECT_EQ(saida.entryList({"*.REM"}, QDir::Files), QStringList{"PG080500.REM"});
}

}  // namespace
}  // namespace kovra

namespace kovra {
namespace {

// Two workstations send at once on one database: a batch with an invalid item is
// never sent, whatever the other run does to the shared validation log, and two
// sent batches never share a file.
TEST(RemessaConcorrente, DoisProcessosAoMesmoTempo)
{
    QJsonObject valido = QJsonDocument::fromJson(test::LeBytes(kLote)).object();
    // The other batch: its own keys, and one item the bank cannot take.
    QJsonObject invalido = valido;
    QJsonObject pag = invalido.value(QStringLiteral("pagamento")).toObject();
    pag.insert(QStringLiteral("sequencial_pagamento"), 502);
    invalido.insert(QStringLiteral("pagamento"), pag);
    QJsonArray itens = invalido.value(QStringLiteral("itens")).toArray();
    for (int i = 0; i < itens.size(); ++i) {
        QJsonObject o = itens[i].toObject();
        for (const char* chave : {"sequencial_item_pagamento", "sequencial_titulo_pagar"})
            if (o.contains(QLatin1String(chave)) && o.value(QLatin1String(chave)).toInt() != 0)
                o.insert(QLatin1String(chave), o.value(QLatin1String(chave)).toInt() + 700);
        if (i == 2)
            o.insert(QStringLiteral("valor_bruto"), 0);
        itens[i] = o;
    }
    invalido.insert(QStringLiteral("itens"), itens);

    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        QTemporaryDir dir;
        const auto grava = [&](const QString& nome, const QJsonObject& o) {
            QFile f(dir.filePath(nome));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(o).toJson());
        };
        grava(QStringLiteral("valido.json"), valido);
        grava(QStringLiteral("invalido.json"), invalido);
        const auto processo = [&](const QStringList& args) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p->setProcessEnvironment(env);
            p->setWorkingDirectory(dir.path());
            p->start(QStringLiteral(KOVRA_HOST_FILE), args + QStringList{"--db", "db", "--hoje", "2024-05-08"});
            return p;
        };
        auto init = processo({"init"});
        ASSERT_TRUE(init->waitForFinished(120000));
        ASSERT_EQ(init->exitCode(), 0) << init->readAllStandardError().toStdString();

        auto a = processo({"remessa", "--banco", "cnab240", "--lote", "valido.json", "--saida", "out", "--json"});
        auto b = processo({"remessa", "--banco", "cnab240", "--lote", "invalido.json", "--saida", "out", "--json"});
        ASSERT_TRUE(a->waitForFinished(120000));
        ASSERT_TRUE(b->waitForFinished(120000));
        const std::string saidaA = (a->readAllStandardOutput() + a->readAllStandardError()).toStdString();
        const std::string saidaB = (b->readAllStandardOutput() + b->readAllStandardError()).toStdString();
        EXPECT_NE(b->exitCode(), 0) << saidaB;
        SCOPED_TRACE(saidaA + "\n" + saidaB);

        QSqlDatabase db = hostdb::OpenEmbedded(dir.filePath(QStringLiteral("db")), QStringLiteral("conferencia"));
        QMap<int, QPair<QString, QString>> lotes;
        {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT SEQUENCIAL_PAGAMENTO, SITUACAO, NOME_ARQUIVO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO")));
            while (q.next())
                lotes.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toString()});
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("conferencia"));

        EXPECT_NE(lotes.value(502).first, QStringLiteral("E"));
        if (a->exitCode() == 0) {
            EXPECT_EQ(lotes.value(501).first, QStringLiteral("E"));
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("out/") + lotes.value(501).second + ".REM")));
        }
        // Only the sent batch's file carries a bank name.
        const QStringList rem = QDir(dir.filePath(QStringLiteral("out"))).entryList({"*.REM"}, QDir::Files);
        EXPECT_EQ(rem.size(), a->exitCode() == 0 ? 1 : 0) << rem.join(',').toStdString();
    }
}

}  // namespace
}  // namespace kovra
