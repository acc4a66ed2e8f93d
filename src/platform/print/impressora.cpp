// The printer port: jobs reach a CUPS queue through `lp`, as raw bytes.
#include "kovrabank/impressora.h"

#include "kovrabank/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>

#include <mutex>

namespace kovra::impressora {
namespace {

// lp returns once the server has the whole job, not when it is printed; a minute
// only runs out when the server does not answer at all.
constexpr int kEsperaMs = 60'000;

std::mutex& TravaFilaDoHost()
{
    static std::mutex trava;
    return trava;
}

QString& FilaDoHost()
{
    static QString fila;
    return fila;
}

QString NomeNaMensagem(const QString& fila)
{
    return fila.isEmpty() ? QStringLiteral("padrão") : QLatin1Char('"') + fila + QLatin1Char('"');
}

QString LinhaDeComando(const QString& programa, const QStringList& argumentos)
{
    QStringList partes{programa};
    for (const QString& a : argumentos)
        partes << (a.isEmpty() || a.contains(QLatin1Char(' ')) ? QLatin1Char('\'') + a + QLatin1Char('\'') : a);
    return partes.join(QLatin1Char(' '));
}

// lp prints "request id is fila-12 (1 file(s))", translated into the user's
// language; the id is the one word ending in "-<number>" whatever the wording.
QString IdDoTrabalho(const QString& saida)
{
    static const QRegularExpression id(QStringLiteral("(\\S+-\\d+)"));
    const QRegularExpressionMatch m = id.match(saida);
    return m.hasMatch() ? m.captured(1) : QString();
}

DestinoTrabalhos& Destino()
{
    static DestinoTrabalhos destino;
    return destino;
}

QString& PastaDoHost()
{
    static QString pasta;
    return pasta;
}

QString Envia(const QString& caminho, const QString& filaPedida, const QString& titulo)
{
    const QString fila = filaPedida.isEmpty() ? FilaPadrao() : filaPedida;
    if (Destino()) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Arquivo para impressão não encontrado: \"%1\".").arg(caminho), f.errorString());
        return Destino()(f.readAll(), fila, titulo);
    }
    if (!FilaValida(fila))
        throw Error(QStringLiteral("Nome de fila de impressão inválido: \"%1\".").arg(fila),
                    QStringLiteral("Uma fila não pode ter espaços, \"/\", \"\\\", aspas ou \"#\", "
                                   "nem começar com \"-\"."));

    // The queue is glued to -d so that no name can be taken for another option;
    // "--" ends the options before the path for the same reason.
    QStringList argumentos{QStringLiteral("-o"), QStringLiteral("raw")};
    if (!fila.isEmpty())
        argumentos << QStringLiteral("-d") + fila;
    if (!titulo.isEmpty())
        argumentos << QStringLiteral("-t") << titulo;
    argumentos << QStringLiteral("--") << caminho;
    const QString comando = LinhaDeComando(QStringLiteral("lp"), argumentos);

    QProcess lp;
    lp.setStandardInputFile(QProcess::nullDevice());
    lp.start(QStringLiteral("lp"), argumentos);
    if (!lp.waitForStarted(kEsperaMs))
        throw Error(QStringLiteral("Programa de impressão (lp) não encontrado: instale o CUPS (cups-client)."),
                    comando + QLatin1Char('\n') + lp.errorString());
    if (!lp.waitForFinished(kEsperaMs)) {
        lp.kill();
        lp.waitForFinished();
        throw Error(QStringLiteral("A impressora %1 não respondeu: o programa de impressão (lp) não "
                                   "terminou em %2 s.")
                        .arg(NomeNaMensagem(fila))
                        .arg(kEsperaMs / 1000),
                    comando);
    }

    const QString saida = QString::fromLocal8Bit(lp.readAllStandardOutput());
    const QString erros = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        const QString motivo = !erros.isEmpty()
            ? erros.simplified()
            : QStringLiteral("lp terminou com o código %1.").arg(lp.exitCode());
        throw Error(QStringLiteral("A impressora %1 não aceitou o trabalho: %2").arg(NomeNaMensagem(fila), motivo),
                    comando + QStringLiteral("\ncódigo de saída %1\n").arg(lp.exitCode()) + erros);
    }
    return IdDoTrabalho(saida);
}

}  // namespace

QString FilaPadrao()
{
    {
        std::lock_guard<std::mutex> trava(TravaFilaDoHost());
        if (!FilaDoHost().isEmpty())
            return FilaDoHost();
    }
    const QString doAmbiente = qEnvironmentVariable("KOVRA_IMPRESSORA");
    if (!doAmbiente.isEmpty())
        return doAmbiente;
    QSettings settings(QStringLiteral("kovrabank"), QStringLiteral("kovrabank"));
    return settings.value(QStringLiteral("impressao/fila")).toString();
}

void DefineFilaPadrao(const QString& fila)
{
    std::lock_guard<std::mutex> trava(TravaFilaDoHost());
    FilaDoHost() = fila;
}

bool FilaValida(const QString& fila)
{
    if (fila.startsWith(QLatin1Char('-')))
        return false;
    for (const char32_t c : fila.toUcs4()) {
        if (!QChar::isPrint(c) || QChar::isSpace(c))
            return false;
        switch (c) {
        case U'/':
        case U'\\':
        case U'"':
        case U'\'':
        case U'#':
            return false;
        default:
            break;
        }
    }
    return true;
}

QString EnviaBruto(const QByteArray& dados, const QString& fila, const QString& titulo)
{
    // lp would open a job and then refuse the empty document, leaving a dead
    // entry in the queue.
    if (dados.isEmpty())
        throw Error(QStringLiteral("O trabalho de impressão está vazio: nada foi enviado à impressora."),
                    titulo);
    // lp sends the whole document to the server before it returns, so the file
    // may go as soon as lp is done.
    QTemporaryFile arquivo(QDir::tempPath() + QStringLiteral("/kovra-impressao-XXXXXX.prn"));
    if (!arquivo.open() || arquivo.write(dados) != dados.size() || !arquivo.flush())
        throw Error(QStringLiteral("Não foi possível preparar o trabalho de impressão: %1").arg(arquivo.errorString()),
                    arquivo.fileName());
    arquivo.close();
    return Envia(arquivo.fileName(), fila, titulo);
}

QString EnviaArquivo(const QString& caminho, const QString& fila, const QString& titulo)
{
    // Checked here so that a missing file is not reported as a printer refusing it.
    const QFileInfo info(caminho);
    if (caminho.isEmpty() || !info.isFile() || !info.isReadable())
        throw Error(QStringLiteral("Arquivo para impressão não encontrado: \"%1\".").arg(caminho), caminho);
    if (info.size() == 0)
        throw Error(QStringLiteral("O arquivo \"%1\" está vazio: nada foi enviado à impressora.").arg(caminho),
                    caminho);
    return Envia(info.absoluteFilePath(), fila, titulo);
}

void DefineDestinoTrabalhos(DestinoTrabalhos destino)
{
    std::lock_guard<std::mutex> trava(TravaFilaDoHost());
    Destino() = std::move(destino);
}

QString PastaTrabalho()
{
    QString pasta;
    {
        std::lock_guard<std::mutex> trava(TravaFilaDoHost());
        pasta = PastaDoHost();
    }
    if (pasta.isEmpty())
        pasta = qEnvironmentVariable("KOVRA_PASTA_TRABALHO");
    if (pasta.isEmpty()) {
        QSettings settings(QStringLiteral("kovrabank"), QStringLiteral("kovrabank"));
        pasta = settings.value(QStringLiteral("impressao/pastaTrabalho")).toString();
    }
    if (pasta.isEmpty()) {
        pasta = QDir::temp().filePath(QStringLiteral("kovrabank"));
        QDir().mkpath(pasta);
    }
    return QDir(pasta).absolutePath();
}

void DefinePastaTrabalho(const QString& pasta)
{
    std::lock_guard<std::mutex> trava(TravaFilaDoHost());
    PastaDoHost() = pasta;
}

QStringList Filas()
{
    QProcess lpstat;
    lpstat.setStandardInputFile(QProcess::nullDevice());
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
    if (!lpstat.waitForStarted(kEsperaMs))
        return {};
    if (!lpstat.waitForFinished(kEsperaMs)) {
        lpstat.kill();
        lpstat.waitForFinished();
        return {};
    }
    if (lpstat.exitStatus() != QProcess::NormalExit || lpstat.exitCode() != 0)
        return {};
    QStringList filas;
    const QStringList linhas = QString::fromLocal8Bit(lpstat.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& linha : linhas) {
        const QString fila = linha.trimmed();
        if (!fila.isEmpty())
            filas << fila;
    }
    return filas;
}

}  // namespace kovra::impressora
