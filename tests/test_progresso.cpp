// Long work shows how far it has gone and can be stopped by the user: the send and
// the return report every item to the interaction service, a cancel stops them at
// the next item with nothing written, named or marked, and the console and Qt
// services show the progress (and hear the cancel) as a user meets them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "db/hostdb.h"
#include "db/remessa_host.h"
#include "db/retorno_host.h"
#include "db/simulador.h"
#include "kovrabank/kovrabank.h"
#include "platform/falhas.h"
#include "remittance/remessa.h"
#include "returns/retorno.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

namespace kovra {
namespace {

const QString kValidando = QStringLiteral("Validando itens");
const QString kGravando = QStringLiteral("Gravando itens no arquivo");
const QString kConferindo = QStringLiteral("Conferindo o arquivo gravado");
const QString kMarcando = QStringLiteral("Marcando o pagamento como enviado");
const QString kConferindoRetorno = QStringLiteral("Conferindo o arquivo de retorno");
const QString kLendo = QStringLiteral("Lendo os itens do retorno");
const QString kListando = QStringLiteral("Listando os itens");

struct Leiaute {
    const char* banco;
    const char* lote;
    int itens;
};
const Leiaute kLeiautes[] = {
    {"cnab240", KOVRA_LAYOUT_DATA "/cnab240/lote.json", 6},
    {"bradesco", KOVRA_LAYOUT_DATA "/pagfor/lote.json", 9},
};

// The reports of one step, in order.
std::vector<ui::ScriptedInteraction::Report> DaEtapa(const ui::ScriptedInteraction& tela, const QString& etapa)
{
    std::vector<ui::ScriptedInteraction::Report> r;
    for (const auto& p : tela.reports)
        if (p.step == etapa)
            r.push_back(p);
    return r;
}

// Every item once, in order, against the step's one total.
void ConfereContagem(const ui::ScriptedInteraction& tela, const QString& etapa, qint64 total)
{
    SCOPED_TRACE(etapa.toStdString());
    const auto r = DaEtapa(tela, etapa);
    ASSERT_EQ(qint64(r.size()), total);
    for (qint64 i = 0; i < total; ++i) {
        EXPECT_EQ(r[size_t(i)].done, i + 1);
        EXPECT_EQ(r[size_t(i)].total, total);
    }
}

class ProgressoTest : public test::HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        Clock::Set(test::HoraDoLote());
    }
    void TearDown() override
    {
        formRetorno.Q_Retorno.Close();
        falhas::Define({});
        HostDbTest::TearDown();
    }

    // Imports the batch afresh (a sent one too) and sends it through the export;
    // the message of a cancel, empty when the run was not cancelled.
    QString Envia(const Leiaute& l)
    {
        tela.shown.clear();
        tela.reports.clear();
        tela.tasks.clear();
        hostdb::LimpaLogRemessa(db());
        sequencial = hostdb::ImportaLote(db(), LeLote(QString::fromUtf8(l.lote)), hostdb::LoteEnviado::Substitui);
        TF_Enviar_Pagamento_Banco form;
        hostdb::PreparaFormRemessa(form, QString::fromLatin1(l.banco), sequencial);
        TF_Enviar_Pagamento_Banco* p = &form;
        try {
            test::RemessaDe(QString::fromLatin1(l.banco))(&p, &gerador);
        } catch (const ui::CancelledByUser& e) {
            return e.Message();
        }
        return {};
    }

    QString Le(const QString& banco, const QString& arquivo)
    {
        tela.shown.clear();
        tela.reports.clear();
        hostdb::PreparaFormRetorno(formRetorno, arquivo);
        TF_Processar_Retorno* p = &formRetorno;
        try {
            test::RetornoDe(banco)(&p);
        } catch (const ui::CancelledByUser& e) {
            return e.Message();
        }
        return {};
    }

    QStringList Arquivos() const { return QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    void LimpaPasta() const
    {
        for (const QString& a : Arquivos())
            QFile::remove(pasta.filePath(a));
    }
    QVariant Lote(const char* coluna) const
    {
        return test::Scalar(db(),
                            QStringLiteral("SELECT %1 FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = ?")
                                .arg(QLatin1String(coluna)),
                            {sequencial});
    }
    qint64 Contador() const
    {
        return test::Scalar(db(), QStringLiteral("SELECT SUM(COALESCE(SEQUENCIAL_PAGA_ELETRONICO, 0)) "
                                                 "FROM KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO"))
            .toLongLong();
    }

    TF_Processar_Retorno formRetorno;
};

// A send cancelled while it validates, writes or checks its file leaves no file
// (not even the hidden one), the batch unsent and unnamed and the counter where it
// was; the next send goes through as if nothing had happened.
TEST_P(ProgressoTest, EnvioCanceladoNaoDeixaArquivoNemMarca)
{
    struct Caso {
        int leiaute;
        QString etapa;
        qint64 feito;
    };
    const Caso casos[] = {
        {0, kValidando, 2}, {0, kGravando, 1}, {0, kGravando, 6}, {0, kConferindo, 1},
        {1, kValidando, 1}, {1, kGravando, 5}, {1, kConferindo, 1},
    };
    for (const Caso& c : casos) {
        const Leiaute& l = kLeiautes[c.leiaute];
        SCOPED_TRACE(std::string(l.banco) + " " + c.etapa.toStdString() + " " + std::to_string(c.feito));
        LimpaPasta();
        tela.cancelAtStep = c.etapa;
        tela.cancelAtDone = c.feito;
        const qint64 contador = Contador();
        EXPECT_EQ(Envia(l), remessa::kEnvioCancelado);
        EXPECT_EQ(Arquivos(), QStringList());
        EXPECT_NE(Lote("SITUACAO").toString(), QStringLiteral("E"));
        EXPECT_TRUE(Lote("NOME_ARQUIVO").toString().isEmpty());
        EXPECT_EQ(Contador(), contador);
        EXPECT_EQ(tela.openTasks, 0);
        // Stopped at the next item: nothing reported after the cancel but the rest
        // of the check that was under way.
        ASSERT_FALSE(tela.reports.empty());
        EXPECT_EQ(tela.reports.back().step, c.etapa);
        if (c.etapa != kConferindo) {
            EXPECT_EQ(tela.reports.back().done, c.feito);
        }
        EXPECT_TRUE(DaEtapa(tela, kMarcando).empty());

        tela.cancelAtStep.reset();
        EXPECT_EQ(Envia(l), QString());
        EXPECT_EQ(Lote("SITUACAO").toString(), QStringLiteral("E"));
        EXPECT_EQ(Arquivos(), QStringList{Lote("NOME_ARQUIVO").toString() + QStringLiteral(".REM")});
    }
}

// A whole send reports every step with its own total (the batch's items once, the
// file's lines), each count rising by one to that total; a cancel asked once the
// batch is being marked is too late and not honoured, so the run ends whole.
TEST_P(ProgressoTest, EnvioInformaCadaEtapaAteOTotal)
{
    for (const Leiaute& l : kLeiautes) {
        SCOPED_TRACE(l.banco);
        LimpaPasta();
        tela.cancelAtStep = kMarcando;
        tela.cancelAtDone = 0;
        EXPECT_EQ(Envia(l), QString());
        EXPECT_TRUE(tela.cancelled);
        ASSERT_EQ(Lote("SITUACAO").toString(), QStringLiteral("E")) << tela.Messages().join(u'|').toStdString();
        const QString arquivo = pasta.filePath(Lote("NOME_ARQUIVO").toString() + QStringLiteral(".REM"));
        const qint64 linhas = test::LinhasDoArquivo(test::LeBytes(arquivo)).size();
        ASSERT_GT(linhas, l.itens);

        EXPECT_EQ(tela.tasks, QStringList{"Envio do pagamento ao banco"});
        EXPECT_EQ(tela.openTasks, 0);
        ConfereContagem(tela, kValidando, l.itens);
        ConfereContagem(tela, kGravando, l.itens);
        ConfereContagem(tela, kConferindo, linhas);
        const auto marcando = DaEtapa(tela, kMarcando);
        ASSERT_EQ(marcando.size(), 1u);
        EXPECT_FALSE(marcando[0].cancellable);
        // The steps follow one another; the final message comes after the task.
        QStringList ordem;
        for (const auto& r : tela.reports)
            if (ordem.isEmpty() || ordem.back() != r.step)
                ordem << r.step;
        EXPECT_EQ(ordem, (QStringList{kValidando, kGravando, kConferindo, kMarcando}));
        EXPECT_TRUE(tela.Messages().value(0).contains(QStringLiteral(" gerado !")));
    }
}

// A return cancelled while it is checked, read or listed lists nothing and leaves
// processing disabled, so nothing can be marked from part of the file; read whole
// it reports lines and items against their totals.
TEST_P(ProgressoTest, RetornoCanceladoNaoListaNada)
{
    const Leiaute& l = kLeiautes[0];
    ASSERT_EQ(Envia(l), QString());
    const QString remessa = pasta.filePath(Lote("NOME_ARQUIVO").toString() + QStringLiteral(".REM"));
    const QString retorno = pasta.filePath(QStringLiteral("RETORNO.RET"));
    hostdb::SimulaRetorno(remessa, retorno, {});
    const qint64 linhas = test::LinhasDoArquivo(test::LeBytes(retorno)).size();

    for (const auto& [etapa, feito] : {std::pair{kConferindoRetorno, qint64(1)}, std::pair{kLendo, qint64(3)},
                                       std::pair{kListando, qint64(l.itens)}}) {
        SCOPED_TRACE(etapa.toStdString());
        tela.cancelAtStep = etapa;
        tela.cancelAtDone = feito;
        EXPECT_EQ(Le(QString::fromLatin1(l.banco), retorno), retorno::kRetornoCancelado);
        EXPECT_EQ(formRetorno.Q_Retorno.RecordCount(), 0);
        EXPECT_FALSE(formRetorno.b_processa.Enabled);
        EXPECT_EQ(tela.openTasks, 0);
        EXPECT_EQ(tela.reports.back().step, etapa);
        EXPECT_EQ(tela.reports.back().done, feito);
    }

    tela.cancelAtStep.reset();
    EXPECT_EQ(Le(QString::fromLatin1(l.banco), retorno), QString());
    EXPECT_EQ(formRetorno.Q_Retorno.RecordCount(), l.itens);
    EXPECT_TRUE(formRetorno.b_processa.Enabled);
    EXPECT_EQ(tela.tasks.back(), QStringLiteral("Leitura do arquivo de retorno"));
    ConfereContagem(tela, kConferindoRetorno, linhas);
    ConfereContagem(tela, kLendo, linhas - 1);
    ConfereContagem(tela, kListando, l.itens);
}

INSTANTIATE_TEST_SUITE_P(Motores, ProgressoTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

// --- the console -----------------------------------------------------------------

// Everything written so far to the reading end of a pipe or terminal.
QByteArray Drena(int fd)
{
    QByteArray r;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return r;
        r.append(buf, n);
    }
}

struct Tubo {
    int ler = -1;
    int escrever = -1;
    Tubo()
    {
        int fds[2];
        EXPECT_EQ(::pipe2(fds, O_NONBLOCK), 0);
        ler = fds[0];
        escrever = fds[1];
    }
    ~Tubo()
    {
        ::close(ler);
        ::close(escrever);
    }
};

void Etapas(ui::Interaction& console)
{
    for (qint64 i = 1; i <= 100000; ++i)
        console.Progress(kValidando, i, 100000);
    for (qint64 i = 1; i <= 10; ++i)
        console.Progress(kGravando, i, 10);
}

// Off a terminal nothing is written, however many reports come, and in JSON mode
// neither; asked for (--progresso), the first and last report of each step are
// lines (JSON objects in JSON mode).
TEST(ProgressoConsole, ForaDoTerminalSoQuandoPedido)
{
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "texto");
        QString saida;
        QTextStream out(&saida);
        ui::ConsoleInteraction console(&out, nullptr, json);
        Tubo tubo;
        console.SetProgressDescriptor(tubo.escrever);
        console.BeginTask(QStringLiteral("Envio"));
        Etapas(console);
        console.Message(QStringLiteral("pronto"), ui::Icon::Information);
        console.EndTask();
        EXPECT_EQ(Drena(tubo.ler), QByteArray());
        EXPECT_FALSE(saida.contains(u'\r'));

        console.SetProgressForced(true);
        console.BeginTask(QStringLiteral("Envio"));
        Etapas(console);
        console.EndTask();
        const QStringList linhas = QString::fromUtf8(Drena(tubo.ler)).split(u'\n', Qt::SkipEmptyParts);
        if (!json) {
            for (const char* esperada : {"Validando itens: 1 de 100.000 (0%)", "Validando itens: 100.000 de 100.000 (100%)",
                                         "Gravando itens no arquivo: 1 de 10 (10%)",
                                         "Gravando itens no arquivo: 10 de 10 (100%)"})
                EXPECT_TRUE(linhas.contains(QString::fromUtf8(esperada))) << esperada << "\n"
                                                                          << linhas.join(u'\n').toStdString();
            continue;
        }
        ASSERT_GE(linhas.size(), 4);
        qint64 anterior = 0;
        QString etapa;
        for (const QString& l : linhas) {
            const QJsonObject o = QJsonDocument::fromJson(l.toUtf8()).object();
            EXPECT_EQ(o.value("tipo").toString(), QStringLiteral("progresso")) << l.toStdString();
            if (o.value("etapa").toString() != etapa)
                anterior = 0;
            etapa = o.value("etapa").toString();
            EXPECT_GT(o.value("feito").toInteger(), anterior);
            anterior = o.value("feito").toInteger();
        }
        EXPECT_EQ(QJsonDocument::fromJson(linhas.back().toUtf8()).object().value("feito").toInteger(), 10);
    }
}

// On a terminal: nothing in the first half second, then one line rewritten in
// place, in Brazilian figures; a message first clears it.
TEST(ProgressoConsole, NoTerminalUmaLinhaReescrita)
{
    const int mestre = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(mestre, 0);
    ASSERT_EQ(::grantpt(mestre), 0);
    ASSERT_EQ(::unlockpt(mestre), 0);
    const int escravo = ::open(::ptsname(mestre), O_RDWR | O_NOCTTY);
    ASSERT_GE(escravo, 0);
    termios modo;
    ASSERT_EQ(::tcgetattr(escravo, &modo), 0);
    ::cfmakeraw(&modo);
    ASSERT_EQ(::tcsetattr(escravo, TCSANOW, &modo), 0);
    ::fcntl(mestre, F_SETFL, O_NONBLOCK);

    QString saida;
    QTextStream out(&saida);
    ui::ConsoleInteraction console(&out, nullptr);
    console.SetProgressDescriptor(escravo);
    console.BeginTask(QStringLiteral("Envio"));
    console.Progress(kGravando, 1, 100000);
    EXPECT_EQ(Drena(mestre), QByteArray());
    QThread::msleep(600);
    console.Progress(kGravando, 12345, 100000);
    console.Message(QStringLiteral("aviso"), ui::Icon::Warning);
    console.EndTask();
    const QString linha = QStringLiteral("\rGravando itens no arquivo: 12.345 de 100.000 (12%)");
    EXPECT_EQ(QString::fromUtf8(Drena(mestre)), linha + u'\r' + QString(linha.size() - 1, u' ') + u'\r');
    EXPECT_EQ(saida, QStringLiteral("[Aviso] aviso\n"));
    ::close(escravo);
    ::close(mestre);
}

volatile std::sig_atomic_t interrupcoes = 0;
void ContaInterrupcao(int)
{
    interrupcoes = interrupcoes + 1;
}

// Ctrl-C during a task asks to cancel it; a second one reaches whatever handled
// it before; after the task that handler is back, and the next task starts
// uncancelled.
TEST(ProgressoConsole, CtrlCCancelaATarefa)
{
    interrupcoes = 0;
    std::signal(SIGINT, ContaInterrupcao);
    QString saida;
    QTextStream out(&saida);
    ui::ConsoleInteraction console(&out, nullptr);
    console.BeginTask(QStringLiteral("Envio"));
    EXPECT_FALSE(console.Progress(kValidando, 1, 2));
    std::raise(SIGINT);
    EXPECT_TRUE(console.Progress(kValidando, 2, 2));
    EXPECT_TRUE(console.Cancelled());
    EXPECT_EQ(interrupcoes, 0);
    std::raise(SIGINT);
    EXPECT_EQ(interrupcoes, 1);
    console.EndTask();
    EXPECT_FALSE(console.Cancelled());

    console.BeginTask(QStringLiteral("Envio"));
    EXPECT_FALSE(console.Progress(kValidando, 1, 2));
    console.EndTask();
    std::raise(SIGINT);
    EXPECT_EQ(interrupcoes, 2);
    std::signal(SIGINT, SIG_DFL);
}

// --- the Qt screens -----------------------------------------------------------------

QProgressDialog* Janela()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// A short task shows nothing; a long one a modal progress dialog in Portuguese
// whose "Cancelar" cancels the task, unless the run has said it can no longer be
// cancelled; the dialog goes with the task.
TEST(ProgressoQt, JanelaComCancelar)
{
    ui::QtInteraction qt;
    qt.BeginTask(QStringLiteral("Envio do pagamento ao banco"));
    EXPECT_FALSE(qt.Progress(kGravando, 1, 100000));
    EXPECT_EQ(Janela(), nullptr);
    QThread::msleep(600);
    EXPECT_FALSE(qt.Progress(kGravando, 12345, 100000));
    QProgressDialog* janela = Janela();
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Envio do pagamento ao banco"));
    EXPECT_EQ(janela->labelText(), QStringLiteral("Gravando itens no arquivo\n12.345 de 100.000"));
    EXPECT_EQ(janela->value(), 12345);
    EXPECT_EQ(janela->maximum(), 100000);
    EXPECT_TRUE(janela->isModal());
    QPushButton* cancelar = janela->findChild<QPushButton*>();
    ASSERT_NE(cancelar, nullptr);
    EXPECT_EQ(cancelar->text(), QStringLiteral("Cancelar"));

    qt.SetCancellable(false);
    EXPECT_FALSE(cancelar->isEnabled());
    QTest::mouseClick(cancelar, Qt::LeftButton);
    EXPECT_FALSE(qt.Cancelled());
    qt.SetCancellable(true);
    QTest::mouseClick(cancelar, Qt::LeftButton);
    EXPECT_TRUE(qt.Cancelled());
    EXPECT_TRUE(qt.Progress(kGravando, 12346, 100000));
    qt.EndTask();
    EXPECT_EQ(Janela(), nullptr);
    EXPECT_FALSE(qt.Cancelled());
}

// --- kovra-host ------------------------------------------------------------------

struct Execucao {
    int codigo = -1;
    QString saida;
    QString erro;
};

Execucao Host(const QStringList& args, const QString& falhas = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KOVRA_DB"));
    if (!falhas.isEmpty())
        env.insert(QStringLiteral("KOVRABANK_FALHAS"), falhas);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KOVRA_HOST_FILE), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The host shows no progress on a pipe unless --progresso asks; a Ctrl-C during
// the send or the read ends the command with the cancel as its error (exit 1),
// no file left and the batch still unsent.
TEST(ProgressoHost, ProgressoPedidoECtrlC)
{
    QTemporaryDir dir;
    const QString banco = dir.filePath(QStringLiteral("db"));
    const QString saida = dir.filePath(QStringLiteral("saida"));
    const QStringList remessa{QStringLiteral("remessa"), QStringLiteral("--banco"), QStringLiteral("cnab240"),
                              QStringLiteral("--lote"), QStringLiteral(KOVRA_DEMO_DIR "/lote_cnab240.json"),
                              QStringLiteral("--db"), banco, QStringLiteral("--saida"), saida,
                              QStringLiteral("--hoje"), QStringLiteral("2024-05-08")};

    Execucao r = Host(remessa, QStringLiteral("interromper-ao-gravar"));
    EXPECT_EQ(r.codigo, 1) << r.saida.toStdString() << r.erro.toStdString();
    EXPECT_EQ(r.erro, QStringLiteral("Erro: ") + remessa::kEnvioCancelado + u'\n');
    EXPECT_EQ(QDir(saida).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(r.erro.contains(kValidando));

    r = Host(remessa + QStringList{QStringLiteral("--json"), QStringLiteral("--progresso")},
             QStringLiteral("interromper-ao-gravar"));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.erro.contains(QStringLiteral("{\"tipo\":\"progresso\",\"etapa\":\"Validando itens\"")))
        << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QStringLiteral("{\"tipo\":\"erro\",\"mensagem\":\"Envio cancelado pelo usuário")))
        << r.erro.toStdString();

    // Not sent: the next run sends it without asking to send it again.
    r = Host(remessa + QStringList{QStringLiteral("--progresso")});
    ASSERT_EQ(r.codigo, 0) << r.saida.toStdString() << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QStringLiteral("Gravando itens no arquivo: ")));
    EXPECT_FALSE(r.saida.contains(QStringLiteral("[Pergunta]")));
    const QStringList arquivos = QDir(saida).entryList({QStringLiteral("*.REM")}, QDir::Files);
    ASSERT_EQ(arquivos.size(), 1);

    const QString ret = dir.filePath(QStringLiteral("R.RET"));
    ASSERT_EQ(Host({QStringLiteral("simular-retorno"), QStringLiteral("--arquivo"), QDir(saida).filePath(arquivos[0]),
                    QStringLiteral("--saida"), ret})
                  .codigo,
              0);
    const QStringList retorno{QStringLiteral("retorno"), QStringLiteral("--banco"), QStringLiteral("cnab240"),
                              QStringLiteral("--arquivo"), ret, QStringLiteral("--db"), banco};
    r = Host(retorno, QStringLiteral("interromper-ao-ler"));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(r.erro, QStringLiteral("Erro: ") + retorno::kRetornoCancelado + u'\n');
    r = Host(retorno);
    EXPECT_EQ(r.codigo, 0) << r.erro.toStdString();
    EXPECT_EQ(r.erro, QString());
}

}  // namespace
}  // namespace kovra
