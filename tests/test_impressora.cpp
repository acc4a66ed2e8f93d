// The printer port: queue names, the default queue, how lp is called and how its
// failures read, and jobs through a real CUPS server the test starts for itself.
#include "kovrabank/impressora.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/entry.h"
#include "kovrabank/exports.h"
#include "kovrabank/host.h"
#include "kovrabank/rdprint.h"
#include "support/testdb.h"
#include "kovrabank/ui.h"
#include "kovrabank/error.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kovra;
namespace imp = kovra::impressora;

namespace {

// An environment variable changed for one scope; the old value comes back after.
class Ambiente {
public:
    Ambiente(const char* nome, std::optional<QByteArray> valor) : nome_(nome)
    {
        if (qEnvironmentVariableIsSet(nome))
            antes_ = qgetenv(nome);
        if (valor)
            qputenv(nome, *valor);
        else
            qunsetenv(nome);
    }
    ~Ambiente()
    {
        if (antes_)
            qputenv(nome_, *antes_);
        else
            qunsetenv(nome_);
    }
    Ambiente(const Ambiente&) = delete;
    Ambiente& operator=(const Ambiente&) = delete;

private:
    const char* nome_;
    std::optional<QByteArray> antes_;
};

// The library's settings file read from an empty folder, so that the settings of
// whoever runs the tests never leak in.
void ConfiguracaoEm(const QString& pasta)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, pasta);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, pasta + QStringLiteral("/sistema"));
}

QByteArray Conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<não abriu>");
}

bool Grava(const QString& caminho, const QByteArray& bytes, QFile::Permissions permissoes = {})
{
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return permissoes == QFile::Permissions{} || f.setPermissions(permissoes);
}

const QFile::Permissions kExecutavel = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// Runs `body` and returns the kovra::Error it raised (an empty one if none).
template <typename F>
Error Falha(F&& body)
{
    try {
        body();
    } catch (const Error& e) {
        return e;
    }
    ADD_FAILURE() << "no kovra::Error was raised";
    return Error(QString());
}

// The bytes of a matrix printer job: every byte value, then a short ESC/P page
// (reset, 12 cpi, Windows-1252 text, form feed).
QByteArray TrabalhoMatricial()
{
    QByteArray dados;
    for (int b = 0; b < 256; ++b)
        dados += char(b);
    dados += "\x1b@\x1bM";
    dados += "COBRAN\xC7" "A S\xC3O PAULO \xC7\xC3\r\n";
    dados += '\x0c';
    return dados;
}

}  // namespace

TEST(ImpressoraFila, NamesAQueueCanHave)
{
    const struct {
        QString fila;
        bool valida;
    } casos[] = {
        {u""_qs, true},  // the default queue
        {u"kovra-teste"_qs, true},
        {u"Epson_LX-300+"_qs, true},
        {u"sala2@andar.3"_qs, true},
        {u"impressão-ç"_qs, true},
        {u"x-"_qs, true},
        {u"-"_qs, false},
        {u"-dOutra"_qs, false},
        {u"-oraw"_qs, false},
        {u"com espaço"_qs, false},
        {u"tab\tx"_qs, false},
        {u"nova\nlinha"_qs, false},
        {u"nbsp\u00A0x"_qs, false},
        {u"del\u007F"_qs, false},
        {u"a/b"_qs, false},
        {u"a\\b"_qs, false},
        {u"a\"b"_qs, false},
        {u"a'b"_qs, false},
        {u"a#b"_qs, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(imp::FilaValida(c.fila), c.valida) << c.fila.toStdString();
}

TEST(ImpressoraFila, DefaultIsHostThenEnvironmentThenSettings)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ConfiguracaoEm(pasta.path());
    Ambiente semVariavel("KOVRA_IMPRESSORA", std::nullopt);
    imp::DefineFilaPadrao({});

    EXPECT_EQ(imp::FilaPadrao(), QString());
    {
        QSettings settings(QStringLiteral("kovrabank"), QStringLiteral("kovrabank"));
        settings.setValue(QStringLiteral("impressao/fila"), QStringLiteral("da-configuracao"));
    }
    EXPECT_EQ(imp::FilaPadrao(), u"da-configuracao"_qs);
    {
        Ambiente variavel("KOVRA_IMPRESSORA", QByteArray("do-ambiente"));
        EXPECT_EQ(imp::FilaPadrao(), u"do-ambiente"_qs);
        imp::DefineFilaPadrao(u"do-host"_qs);
        EXPECT_EQ(imp::FilaPadrao(), u"do-host"_qs);
        // Clearing the host's choice gives the next source its turn back.
        imp::DefineFilaPadrao({});
        EXPECT_EQ(imp::FilaPadrao(), u"do-ambiente"_qs);
    }
    {
        Ambiente vazia("KOVRA_IMPRESSORA", QByteArray(""));
        EXPECT_EQ(imp::FilaPadrao(), u"da-configuracao"_qs);
    }
}

TEST(Impressora, MissingLpSaysToInstallCups)
{
    QTemporaryDir vazia;
    ASSERT_TRUE(vazia.isValid());
    Ambiente path("PATH", vazia.path().toLocal8Bit());

    const Error e = Falha([] { imp::EnviaBruto("x", u"kovra-teste"_qs, u"t"_qs); });
    EXPECT_EQ(e.Message(), u"Programa de impressão (lp) não encontrado: instale o CUPS (cups-client)."_qs);
    EXPECT_TRUE(imp::Filas().isEmpty());
}

// An lp of the test's own, first on PATH: it keeps its arguments and a copy of
// the document, and answers as lp does, or refuses when KOVRA_LP_RECUSA is set.
class ImpressoraLpFalso : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta_.isValid());
        ConfiguracaoEm(pasta_.filePath(u"config"_qs));
        const QString script = QStringLiteral(
                                   "#!/bin/sh\n"
                                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1/argumentos'\n"
                                   "eval \"ultimo=\\${$#}\"\n"
                                   "cp \"$ultimo\" '%1/documento'\n"
                                   "if [ -n \"$KOVRA_LP_RECUSA\" ]; then echo \"$KOVRA_LP_RECUSA\" >&2; exit 1; fi\n"
                                   "echo 'request id is sala-2-42 (1 file(s))'\n")
                                   .arg(pasta_.path());
        ASSERT_TRUE(Grava(pasta_.filePath(u"lp"_qs), script.toLocal8Bit(), kExecutavel));
        path_.emplace("PATH", (pasta_.path() + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
        imp::DefineFilaPadrao({});
    }
    void TearDown() override { imp::DefineFilaPadrao({}); }

    bool Rodou() const { return QFileInfo::exists(pasta_.filePath(u"argumentos"_qs)); }
    QStringList Argumentos() const
    {
        QStringList args;
        for (const QByteArray& a : Conteudo(pasta_.filePath(u"argumentos"_qs)).split('\0'))
            args << QString::fromLocal8Bit(a);
        args.removeLast();  // after the last terminator
        return args;
    }

    QTemporaryDir pasta_;
    std::optional<Ambiente> path_;
    Ambiente semVariavel_{"KOVRA_IMPRESSORA", std::nullopt};
    Ambiente semRecusa_{"KOVRA_LP_RECUSA", std::nullopt};
};

TEST_F(ImpressoraLpFalso, ArgumentsAndJobId)
{
    const QByteArray dados = TrabalhoMatricial();
    EXPECT_EQ(imp::EnviaBruto(dados, u"sala-2"_qs, u"-Remessa ÇÃ"_qs), u"sala-2-42"_qs);
    QStringList args = Argumentos();
    ASSERT_EQ(args.size(), 7) << args.join(u'|').toStdString();
    const QString temporario = args.takeLast();
    // A title that looks like an option is still only the title.
    EXPECT_EQ(args, (QStringList{u"-o"_qs, u"raw"_qs, u"-dsala-2"_qs, u"-t"_qs, u"-Remessa ÇÃ"_qs, u"--"_qs}));
    EXPECT_EQ(Conteudo(pasta_.filePath(u"documento"_qs)).toHex().toStdString(), dados.toHex().toStdString());
    EXPECT_FALSE(QFileInfo::exists(temporario)) << "the temporary job file was left behind";
}

TEST_F(ImpressoraLpFalso, DefaultQueue)
{
    // Nobody chose one: lp's own default, so no -d at all; no title, no -t.
    imp::EnviaBruto("x", {}, {});
    QStringList args = Argumentos();
    ASSERT_EQ(args.size(), 4) << args.join(u'|').toStdString();
    args.removeLast();
    EXPECT_EQ(args, (QStringList{u"-o"_qs, u"raw"_qs, u"--"_qs}));

    imp::DefineFilaPadrao(u"do-host"_qs);
    QTemporaryDir outra;
    const QString arquivo = outra.filePath(u"rel.prn"_qs);
    ASSERT_TRUE(Grava(arquivo, "\x1b@linha\r\n"));
    imp::EnviaArquivo(arquivo, {}, u"Relatório"_qs);
    EXPECT_EQ(Argumentos(),
              (QStringList{u"-o"_qs, u"raw"_qs, u"-ddo-host"_qs, u"-t"_qs, u"Relatório"_qs, u"--"_qs, arquivo}));
}

TEST_F(ImpressoraLpFalso, RefusedBeforeLpRuns)
{
    const struct {
        QString fila;
        QString filaPadrao;
        QString nome;  // what the message must name
    } casos[] = {
        {u"-dOutra"_qs, {}, u"-dOutra"_qs},
        {u"sala 2"_qs, {}, u"sala 2"_qs},
        {{}, u"a/b"_qs, u"a/b"_qs},  // a bad default is refused just the same
    };
    for (const auto& c : casos) {
        imp::DefineFilaPadrao(c.filaPadrao);
        const Error e = Falha([&] { imp::EnviaBruto("x", c.fila, u"t"_qs); });
        EXPECT_EQ(e.Message(), QStringLiteral("Nome de fila de impressão inválido: \"%1\".").arg(c.nome));
    }
    // Nothing to print, or no such file: said so instead of blaming the printer.
    EXPECT_TRUE(Falha([] { imp::EnviaBruto({}, u"sala-2"_qs, u"t"_qs); }).Message().contains(u"vazio"_qs));
    EXPECT_EQ(Falha([&] { imp::EnviaArquivo(pasta_.filePath(u"nao-existe.prn"_qs), u"sala-2"_qs, {}); }).Message(),
              QStringLiteral("Arquivo para impressão não encontrado: \"%1\".").arg(pasta_.filePath(u"nao-existe.prn"_qs)));
    EXPECT_FALSE(Rodou());
}

TEST_F(ImpressoraLpFalso, RefusalCarriesLpsMessage)
{
    Ambiente recusa("KOVRA_LP_RECUSA", QByteArray("lp: Error - The printer or class does not exist."));
    Error e = Falha([] { imp::EnviaBruto("x", u"sala-2"_qs, u"t"_qs); });
    EXPECT_EQ(e.Message(),
              u"A impressora \"sala-2\" não aceitou o trabalho: lp: Error - The printer or class does not exist."_qs);
    e = Falha([] { imp::EnviaBruto("x", {}, u"t"_qs); });
    EXPECT_TRUE(e.Message().startsWith(u"A impressora padrão não aceitou o trabalho: lp:"_qs)) << e.Message().toStdString();
}

// A cupsd of the test's own, in the foreground, with everything (configuration,
// spool, logs, socket) in a temporary folder, and a queue whose device is a file
// there. CUPS_SERVER points lp and lpstat at it while the test runs.
class ImpressoraCups : public ::testing::Test {
protected:
    static constexpr auto kFila = "kovra-teste";

    void SetUp() override
    {
        const QString cupsd = Programa(u"cupsd"_qs);
        const QString lpadmin = Programa(u"lpadmin"_qs);
        if (cupsd.isEmpty() || lpadmin.isEmpty() || Programa(u"lp"_qs).isEmpty() || Programa(u"lpstat"_qs).isEmpty()) {
            const char* motivo = "CUPS is not installed (cupsd, lpadmin, lp, lpstat: Debian packages cups-daemon and "
                                 "cups-client; scripts/setup installs them)";
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << motivo;
            GTEST_SKIP() << motivo;
        }

        // Under /tmp whatever TMPDIR says: the socket path must stay short, and the
        // filter runs as cupsd's unprivileged user (lp when the tests run as root),
        // which must be able to reach it.
        pasta_.emplace(QStringLiteral("/tmp/kovra-cups-XXXXXX"));
        ASSERT_TRUE(pasta_->isValid());
        ASSERT_TRUE(QFile::setPermissions(pasta_->path(), kExecutavel));
        const QString raiz = Caminho(u"raiz"_qs);
        for (const char* sub : {"raiz", "spool", "cache", "estado", "tmp", "log"})
            ASSERT_TRUE(QDir().mkpath(Caminho(QString::fromLatin1(sub))));
        socket_ = Caminho(u"cups.sock"_qs);
        saida_ = Caminho(u"saida.prn"_qs);

        // No authentication at all: only this process can reach the socket, and
        // lpadmin then needs no certificate or group of the system.
        const QString cupsdConf = QStringLiteral(
                                      "LogLevel info\n"
                                      "Listen %1\n"
                                      "Browsing No\n"
                                      "WebInterface No\n"
                                      "DefaultAuthType None\n"
                                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                      .arg(socket_);
        // Every place cupsd writes is in the folder (Printcap too, else it goes to
        // /run/cups). FileDevice allows a file as the queue's device.
        const QString arquivosConf = QStringLiteral(
                                         "FileDevice Yes\n"
                                         "ServerRoot %1/raiz\n"
                                         "RequestRoot %1/spool\n"
                                         "CacheDir %1/cache\n"
                                         "StateDir %1/estado\n"
                                         "TempDir %1/tmp\n"
                                         "Printcap %1/printcap\n"
                                         "AccessLog %1/log/access_log\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "PageLog %1/log/page_log\n")
                                         .arg(pasta_->path());
        // CUPS writes to a file device only through a filter, and never for a queue
        // without a driver; so the queue gets a minimal driver whose one filter
        // copies the raw job unchanged. cupsd refuses a filter that others may
        // write to, hence the explicit 0755 whatever the umask.
        const QString filtro = Caminho(u"copia"_qs);
        const QString ppd = QStringLiteral(
                                "*PPD-Adobe: \"4.3\"\n"
                                "*FormatVersion: \"4.3\"\n"
                                "*FileVersion: \"1.0\"\n"
                                "*LanguageVersion: English\n"
                                "*LanguageEncoding: ISOLatin1\n"
                                "*PCFileName: \"KOVRA.PPD\"\n"
                                "*Manufacturer: \"Kovra\"\n"
                                "*Product: \"(Kovra Teste)\"\n"
                                "*ModelName: \"Kovra Teste\"\n"
                                "*ShortNickName: \"Kovra Teste\"\n"
                                "*NickName: \"Kovra Teste\"\n"
                                "*PSVersion: \"(3010.000) 0\"\n"
                                "*LanguageLevel: \"3\"\n"
                                "*ColorDevice: False\n"
                                "*DefaultColorSpace: Gray\n"
                                "*FileSystem: False\n"
                                "*Throughput: \"1\"\n"
                                "*TTRasterizer: Type42\n"
                                "*cupsFilter: \"application/vnd.cups-raw 0 %1\"\n"
                                "*OpenUI *PageSize: PickOne\n"
                                "*DefaultPageSize: A4\n"
                                "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                                "*CloseUI: *PageSize\n"
                                "*DefaultImageableArea: A4\n"
                                "*ImageableArea A4: \"0 0 595 842\"\n"
                                "*DefaultPaperDimension: A4\n"
                                "*PaperDimension A4: \"595 842\"\n")
                                .arg(filtro);
        const QFile::Permissions leitura = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        ASSERT_TRUE(Grava(raiz + u"/cupsd.conf"_qs, cupsdConf.toUtf8(), leitura));
        ASSERT_TRUE(Grava(raiz + u"/cups-files.conf"_qs, arquivosConf.toUtf8(), leitura));
        ASSERT_TRUE(Grava(Caminho(u"kovra.ppd"_qs), ppd.toUtf8(), leitura));
        ASSERT_TRUE(Grava(filtro, "#!/bin/sh\nexec cat \"$6\"\n", kExecutavel));

        cupsd_.setStandardInputFile(QProcess::nullDevice());
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.setStandardOutputFile(Caminho(u"log/cupsd.out"_qs));
        cupsd_.start(cupsd, {u"-f"_qs, u"-c"_qs, raiz + u"/cupsd.conf"_qs, u"-s"_qs, raiz + u"/cups-files.conf"_qs});
        ASSERT_TRUE(cupsd_.waitForStarted(10'000)) << cupsd_.errorString().toStdString();
        ASSERT_TRUE(EsperaSocket()) << "cupsd did not start listening\n" << Logs();

        servidor_.emplace("CUPS_SERVER", socket_.toLocal8Bit());
        QString erros;
        ASSERT_TRUE(Roda(lpadmin,
                         {u"-p"_qs, QString::fromLatin1(kFila), u"-E"_qs, u"-v"_qs, u"file://"_qs + saida_, u"-P"_qs,
                          Caminho(u"kovra.ppd"_qs)},
                         nullptr, &erros))
            << erros.toStdString() << Logs();
    }

    void TearDown() override
    {
        servidor_.reset();
        if (cupsd_.state() != QProcess::NotRunning) {
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(10'000)) {
                cupsd_.kill();
                cupsd_.waitForFinished(10'000);
            }
        }
    }

    QString Caminho(const QString& nome) const { return pasta_->filePath(nome); }

    // cupsd and lpadmin live in sbin, which a plain user's PATH often lacks.
    static QString Programa(const QString& nome)
    {
        QString achado = QStandardPaths::findExecutable(nome);
        if (achado.isEmpty())
            achado = QStandardPaths::findExecutable(nome, {u"/usr/sbin"_qs, u"/sbin"_qs, u"/usr/local/sbin"_qs});
        return achado;
    }

    static bool Roda(const QString& programa, const QStringList& args, QString* saida = nullptr,
                     QString* erros = nullptr)
    {
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(programa, args);
        const bool terminou = p.waitForFinished(30'000);
        if (saida)
            *saida = QString::fromLocal8Bit(p.readAllStandardOutput());
        if (erros)
            *erros = QString::fromLocal8Bit(p.readAllStandardError());
        return terminou && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool EsperaSocket()
    {
        QElapsedTimer relogio;
        relogio.start();
        const QByteArray caminho = socket_.toLocal8Bit();
        while (relogio.elapsed() < 30'000 && cupsd_.state() == QProcess::Running) {
            sockaddr_un endereco{};
            endereco.sun_family = AF_UNIX;
            if (size_t(caminho.size()) >= sizeof(endereco.sun_path))
                return false;
            memcpy(endereco.sun_path, caminho.constData(), size_t(caminho.size()));
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            const bool ligou = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) == 0;
            if (fd >= 0)
                ::close(fd);
            if (ligou)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Waits until the server counts the job among the finished ones (completed,
    // or else cancelled or aborted: then the output tells).
    ::testing::AssertionResult EsperaTrabalho(const QString& id)
    {
        const QString lpstat = Programa(u"lpstat"_qs);
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < 30'000) {
            QString saida;
            if (Roda(lpstat, {u"-W"_qs, u"completed"_qs, u"-o"_qs, QString::fromLatin1(kFila)}, &saida)) {
                for (const QString& linha : saida.split(u'\n'))
                    if (linha.section(u' ', 0, 0) == id)
                        return ::testing::AssertionSuccess();
            }
            if (cupsd_.state() != QProcess::Running)
                break;
            QThread::msleep(50);
        }
        return ::testing::AssertionFailure() << "job " << id.toStdString() << " did not finish\n" << Logs();
    }

    std::string Logs() const
    {
        return ("--- cupsd:\n" + Conteudo(Caminho(u"log/cupsd.out"_qs)) + "--- error_log:\n" +
                Conteudo(Caminho(u"log/error_log"_qs)))
            .toStdString();
    }

    std::optional<QTemporaryDir> pasta_;
    QProcess cupsd_;
    std::optional<Ambiente> servidor_;
    QString socket_;
    QString saida_;
};

TEST_F(ImpressoraCups, JobsReachTheDeviceByteForByte)
{
    const QByteArray dados = TrabalhoMatricial();
    const QString id = imp::EnviaBruto(dados, QString::fromLatin1(kFila), u"Remessa ÇÃ"_qs);
    EXPECT_TRUE(id.startsWith(u"kovra-teste-"_qs)) << id.toStdString();
    ASSERT_TRUE(EsperaTrabalho(id));
    EXPECT_EQ(Conteudo(saida_).toHex().toStdString(), dados.toHex().toStdString());

    // The device file is rewritten by each job, so this one is judged on its own.
    QByteArray pagina = "\x1b@\x1bP\x1b\x0f";
    for (int linha = 1; linha <= 66; ++linha) {
        pagina += QByteArray::number(linha).rightJustified(3, '0') + " D\xC9" "BITO \xC7\xC3";
        pagina += '\0';
        pagina += "\x1a\r\n";
    }
    pagina += '\x0c';
    const QString arquivo = Caminho(u"relatorio.prn"_qs);
    ASSERT_TRUE(Grava(arquivo, pagina));
    const QString id2 = imp::EnviaArquivo(arquivo, QString::fromLatin1(kFila), u"Relatório"_qs);
    ASSERT_NE(id2, id);
    ASSERT_TRUE(EsperaTrabalho(id2));
    EXPECT_EQ(Conteudo(saida_).toHex().toStdString(), pagina.toHex().toStdString());

    EXPECT_EQ(imp::Filas(), QStringList{QString::fromLatin1(kFila)});
}

// The matrix component closed on a printer: what reaches the device is exactly
// the page's ESC/P stream, for the pages and copies the dialog chose.
TEST_F(ImpressoraCups, MatrixReportReachesTheQueueAsItsEscP)
{
    ui::ScriptedInteraction tela;
    ui::ScopedInteraction instalada(&tela);
    tela.onPrint = [](ui::OpcoesImpressao& o) {
        o.paginaInicial = 2;
        o.copias = 2;
        return true;
    };
    TRDprint rd;
    rd.FonteTamanhoPadrao = TFonteTamanho::S12cpp;
    rd.TamanhoQteColunas = 82;
    rd.TamanhoQteLinhas = 24;
    rd.Titulo = u"Boletos Banco do Brasil"_qs;
    rd.Opcoes.destino = ui::OpcoesImpressao::Destino::Impressora;
    rd.Opcoes.fila = QString::fromLatin1(kFila);
    rd.Abrir();
    rd.ImpF(2, 67, u"09/04/2025"_qs, {Fonte::negrito, Fonte::comp12});
    rd.Novapagina();
    rd.ImpF(2, 67, u"10/04/2025"_qs, {Fonte::negrito, Fonte::comp12});
    rd.Imp(15, 6, u"Agropecuária Três Irmãos Ltda."_qs);
    ASSERT_TRUE(rd.Setup());
    rd.Fechar();
    ASSERT_TRUE(EsperaTrabalho(rd.TrabalhoEnviado()));
    const QByteArray esperado = matricial::EscP(rd.Documento(), 2, 0, 2);
    EXPECT_TRUE(esperado.contains("Agropecu\xe1ria Tr\xeas"));
    EXPECT_EQ(Conteudo(saida_).toHex().toStdString(), esperado.toHex().toStdString());
}

// The duplicata file of the Grelmorant form goes through the same port: here an
// empty selection, whose file is the one closing line the printer expects.
TEST_F(ImpressoraCups, DuplicataFileReachesTheQueue)
{
    ui::ScriptedInteraction tela;
    ui::ScopedInteraction instalada(&tela);
    test::TempEmbeddedDb banco(true);
    QSqlDatabase handle = banco.db();
    DBSync(nullptr, &handle, nullptr);
    banco.exec(u"DELETE FROM CLAUSULA_IN"_qs);
    imp::DefineFilaPadrao(QString::fromLatin1(kFila));
    imp::DefinePastaTrabalho(Caminho(u"trabalho"_qs));
    QDir().mkpath(Caminho(u"trabalho"_qs));
    TF_Duplicata dup;
    dup.sSQLDuplicata = u"SELECT nf.nota_saida FROM KOVRA_MAT.NOTA_SAIDA nf WHERE 1 = 1"_qs;
    TF_Duplicata* t = &dup;
    ex_impressao_duplicata_grelmorant(&t);
    imp::DefineFilaPadrao({});
    imp::DefinePastaTrabalho({});
    DataModule_Library->Database1.Close();
    ASSERT_TRUE(EsperaTrabalho(dup.TrabalhoImpressao));
    EXPECT_EQ(dup.ArquivoDuplicata, Caminho(u"trabalho/Dup.txt"_qs));
    EXPECT_EQ(Conteudo(saida_).toHex().toStdString(), QByteArray("\x1b\x12\r\n").toHex().toStdString());
}

TEST_F(ImpressoraCups, UnknownQueueIsRefusedWithLpsMessage)
{
    const Error e = Falha([] { imp::EnviaBruto("x", u"nao-existe"_qs, u"t"_qs); });
    // lp's own words follow, prefixed with its name ("/usr/bin/lp: Error - ...").
    EXPECT_TRUE(e.Message().startsWith(u"A impressora \"nao-existe\" não aceitou o trabalho: "_qs) &&
                e.Message().contains(u"lp:"_qs))
        << e.Message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(saida_));
}
