#include "options.h"

#include "kovrabank/error.h"
#include "kovrabank/layouts.h"

namespace kovra::host {

QString Usage()
{
    return QStringLiteral(
        "uso:\n"
        "  kovra-host demo     [--db DIR] [--saida DIR]\n"
        "  kovra-host init     --db DIR [--demo]\n"
        "  kovra-host remessa  --banco B (--lote F.json | --pagamento N) [--db DIR] [--saida DIR]\n"
        "  kovra-host retorno  --banco B --arquivo F [--db DIR]\n"
        "  kovra-host simular-retorno --arquivo F.REM --saida F.RET [--ocorrencia 00|BD|..] [--mapa F.json]\n"
        "  kovra-host leiautes [--json]                   os leiautes de banco registrados\n"
        "opções comuns: --json, --hoje AAAA-MM-DD, --agora HH:MM:SS,\n"
        "               --responder sim|nao|cancelar|TEXTO (repetível, na ordem das perguntas)\n") +
           Bancos();
}

QString Bancos()
{
    QString t = QStringLiteral("bancos (--banco B):\n");
    for (const leiautes::Leiaute& l : leiautes::Todos()) {
        if (l.situacao != leiautes::Situacao::Pronto)
            continue;
        QStringList faz;
        if (l.TemRemessa())
            faz << QStringLiteral("remessa");
        if (l.TemRetorno())
            faz << QStringLiteral("retorno");
        t += QStringLiteral("  %1 %2 (%3)\n").arg(l.sufixo.leftJustified(16), l.nome, faz.join(QStringLiteral(", ")));
    }
    return t;
}

Options ParseOptions(const QStringList& arguments)
{
    Options o;
    auto value = [&](int& i) -> QString {
        if (i + 1 >= arguments.size())
            throw Error(QStringLiteral("A opção ") + arguments[i] + QStringLiteral(" precisa de um valor."));
        return arguments[++i];
    };
    for (int i = 1; i < arguments.size(); ++i) {
        const QString a = arguments[i];
        if (a == QLatin1String("--db")) o.db = value(i);
        else if (a == QLatin1String("--saida")) o.saida = value(i);
        else if (a == QLatin1String("--json")) o.json = true;
        else if (a == QLatin1String("--hoje")) o.hoje = value(i);
        else if (a == QLatin1String("--agora")) o.agora = value(i);
        else if (a == QLatin1String("--responder")) o.responder << value(i);
        else if (a == QLatin1String("--demo")) o.demo = true;
        else if (a == QLatin1String("--banco")) o.banco = value(i).toLower();
        else if (a == QLatin1String("--lote")) o.lote = value(i);
        else if (a == QLatin1String("--pagamento")) o.pagamento = value(i);
        else if (a == QLatin1String("--arquivo")) o.arquivo = value(i);
        else if (a == QLatin1String("--ocorrencia")) o.ocorrencia = value(i);
        else if (a == QLatin1String("--mapa")) o.mapa = value(i);
        else if (a == QLatin1String("--help") || a == QLatin1String("-h")) o.help = true;
        else if (!a.startsWith(QLatin1String("--")) && o.command.isEmpty()) o.command = a;
        else throw Error(QStringLiteral("Opção desconhecida: ") + a);
    }
    return o;
}

}  // namespace kovra::host
