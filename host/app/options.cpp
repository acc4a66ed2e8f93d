#include "options.h"

#include <QDate>
#include <QTextStream>
#include <QTime>

#include "db/servidor.h"
#include "kovrabank/layouts.h"
#include "kovrabank/ui.h"

namespace kovra::host {

QString PastaPadraoDoBanco()
{
    const QByteArray env = qgetenv("KOVRA_DB");
    return env.isEmpty() ? QStringLiteral("kovra-dados") : QString::fromLocal8Bit(env);
}

QString Usage()
{
    const QByteArray env = qgetenv("KOVRA_DB");
    // Shown as the host reads it: a folder as given, a server without anything
    // that should not be on a screen.
    QString agora = QString::fromLocal8Bit(env);
    try {
        const hostdb::Endereco e = hostdb::InterpretaEndereco(agora, QStringLiteral("KOVRA_DB"));
        if (e.Servidor())
            agora = e.Descricao();
    } catch (const hostdb::EnderecoInvalido&) {
        agora = QStringLiteral("um endereço inválido");
    }
    const QString padraoDb = env.isEmpty() ? QStringLiteral("$KOVRA_DB, senão ./kovra-dados")
                                           : QStringLiteral("$KOVRA_DB, agora %1").arg(agora);
    return QStringLiteral(
               "uso:\n"
               "  kovra-host demo     [--db DIR] [--saida DIR]\n"
               "  kovra-host init     --db DIR|URL [--demo]\n"
               "  kovra-host importar --lote F.json [--db DIR] [--substituir]\n"
               "  kovra-host remessa  --banco B (--lote F.json | --pagamento N) [--db DIR] [--saida DIR]\n"
               "                      [--substituir] [--reenviar]\n"
               "  kovra-host retorno  --banco B --arquivo F [--db DIR]\n"
               "  kovra-host simular-retorno --arquivo F.REM --saida F.RET [--ocorrencia 00|BD|..] [--mapa F.json]\n"
               "                      [--substituir-saida]\n"
               "  kovra-host leiautes [--json]                   os leiautes de banco registrados\n"
               "  kovra-host boletos  --layout brasil|bradesco|pradelvia|real|ostrivo [--titulos 3,1,2 | --dados F.json]\n"
               "                      [--primeiro N] [--saida DIR | --impressora FILA] [--db DIR]\n"
               "  kovra-host duplicatas --layout grelmorant|dorvalena [--titulos 1,2 | --notas 1,2 | --romaneio N]\n"
               "                      [--condicoes TEXTO] [--saida DIR | --impressora FILA] [--db DIR]\n"
               "  kovra-host cheques  --banco N --agencia A --conta N [--inicial N] [--final N] [--verso]\n"
               "                      [--copia N] [--relacao] [--recibos] [--saida DIR | --impressora FILA] [--db DIR]\n"
               "  kovra-host transferencia --origem EMPRESA/CONTA --destino EMPRESA/CONTA --valor V [--data AAAA-MM-DD]\n"
               "                      [--historicos HO/HD] [--especies EO/ED] [--documento D] [--complemento T]\n"
               "                      [--nominal N] [--cambio R] [--db DIR]   uma transferência entre contas da empresa\n"
               "  kovra-host transferencia --exclui N [--db DIR]   exclui a transferência N\n"
               "  kovra-host tela     NOME [--db DIR] [--captura F.png]   uma tela da biblioteca (bancos, cheques, transferencias)\n"
               "  kovra-host validar  --arquivo F [--banco B]   todo problema de um arquivo do banco, por linha e campo\n"
               "  kovra-host explicar --arquivo F [--banco B]   um arquivo do banco item a item, com as ocorrências explicadas\n"
               "opções:\n"
               "  --db DIR            pasta do banco de dados (padrão: %1),\n"
               "                      ou um servidor: postgresql://usuario@servidor:porta/base (a senha vem de\n"
               "                      PGPASSWORD ou ~/.pgpass, nunca do endereço; o init cria as tabelas lá),\n"
               "                      ou odbc:NOME_DSN (o Oracle do ERP por ODBC)\n"
               "  --saida DIR         pasta dos arquivos gerados e dos relatórios (padrão do demo: ./saida;\n"
               "                      criada se faltar, mas não as pastas acima dela);\n"
               "                      em simular-retorno, o arquivo de retorno a gravar; em boletos, a pasta de\n"
               "                      boletos-<layout>.prn/.pdf/.txt (padrão: a pasta atual); em duplicatas, a de\n"
               "                      Dup.txt, duplicatas-<layout>.prn e duplicata-dorvalena.prn/.pdf/.txt\n"
               "  --ocorrencia C      código dado a cada item pelo simulador (padrão: 00)\n"
               "  --substituir        a importação (importar, remessa --lote) substitui um lote já enviado\n"
               "  --reenviar          envia de novo um lote já enviado\n"
               "  --substituir-saida  simular-retorno grava sobre um arquivo que já existe\n"
               "  --titulos 3,1,2     boletos: os títulos a imprimir, nessa ordem (padrão: os da empresa na\n"
               "                      situação G, por vencimento e número)\n"
               "  --dados F.json      boletos: o conjunto de dados pronto, uma lista de objetos (um por boleto)\n"
               "  --primeiro N        boletos: o número do primeiro boleto (padrão: o maior já dado + 1)\n"
               "  --impressora FILA   boletos, duplicatas: envia à fila de impressão em vez de gravar os arquivos\n"
               "  --notas 1,2         duplicatas: as notas de saída (sequenciais) cujas duplicatas imprimir\n"
               "  --romaneio N        duplicatas: as duplicatas das notas do romaneio N (padrão de duplicatas:\n"
               "                      os títulos da empresa com a duplicata na situação G)\n"
               "  --condicoes TEXTO   duplicatas dorvalena: a resposta às condições especiais (\"\": nenhuma)\n"
               "  --inicial, --final  cheques: a numeração (padrão: do próximo número da conta até 999999);\n"
               "                      imprime os primeiros cheques da lista, quantos a numeração comportar\n"
               "  --verso, --relacao, --recibos  cheques: imprime também os versos, a relação de cheques\n"
               "                      emitidos, os recibos; --copia N: as cópias (Cheque.txt), a partir da N\n"
               "opções comuns: --json, --hoje AAAA-MM-DD, --agora HH:MM:SS,\n"
               "               --responder sim|nao|cancelar|TEXTO (repetível, na ordem das perguntas),\n"
               "               --progresso (o andamento no stderr mesmo fora de um terminal ou com --json;\n"
               "               num terminal ele já aparece; Ctrl-C cancela o envio ou a leitura sem marcar nada)\n"
               "saída: 0 sucesso, 1 execução que falhou ou foi recusada, 2 erro de uso\n")
               .arg(padraoDb) +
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
    auto erro = [&o](const QString& texto) {
        if (o.erro.isEmpty())
            o.erro = texto;
    };
    // An option never takes another option as its value: "--banco --lote F" lacks
    // the bank, it does not name a bank "--lote".
    auto value = [&](int& i) -> QString {
        if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--"))) {
            erro(QStringLiteral("A opção ") + arguments[i] + QStringLiteral(" precisa de um valor."));
            return {};
        }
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
        else if (a == QLatin1String("--substituir")) o.substituir = true;
        else if (a == QLatin1String("--reenviar")) o.reenviar = true;
        else if (a == QLatin1String("--substituir-saida")) o.substituirSaida = true;
        else if (a == QLatin1String("--progresso")) o.progresso = true;
        else if (a == QLatin1String("--layout")) o.layout = value(i).toLower();
        else if (a == QLatin1String("--titulos")) o.titulos = value(i);
        else if (a == QLatin1String("--dados")) o.dados = value(i);
        else if (a == QLatin1String("--primeiro")) o.primeiro = value(i);
        else if (a == QLatin1String("--impressora")) {
            o.impressora = value(i);
            o.porImpressora = true;
        }
        else if (a == QLatin1String("--notas")) o.notas = value(i);
        else if (a == QLatin1String("--romaneio")) o.romaneio = value(i);
        else if (a == QLatin1String("--condicoes")) {
            o.condicoes = value(i);
            o.comCondicoes = true;
        }
        else if (a == QLatin1String("--help") || a == QLatin1String("-h")) o.help = true;
        else if (a == QLatin1String("--captura")) o.captura = value(i);
        else if (a == QLatin1String("--agencia")) o.agencia = value(i);
        else if (a == QLatin1String("--conta")) o.conta = value(i);
        else if (a == QLatin1String("--inicial")) o.inicial = value(i);
        else if (a == QLatin1String("--final")) o.final_ = value(i);
        else if (a == QLatin1String("--verso")) o.verso = true;
        else if (a == QLatin1String("--copia")) o.copia = value(i);
        else if (a == QLatin1String("--relacao")) o.relacao = true;
        else if (a == QLatin1String("--recibos")) o.recibos = true;
        else if (a == QLatin1String("--origem")) o.origem = value(i);
        else if (a == QLatin1String("--destino")) o.destino = value(i);
        else if (a == QLatin1String("--valor")) o.valor = value(i);
        else if (a == QLatin1String("--data")) o.data = value(i);
        else if (a == QLatin1String("--historicos")) o.historicos = value(i);
        else if (a == QLatin1String("--especies")) o.especies = value(i);
        else if (a == QLatin1String("--documento")) o.documento = value(i);
        else if (a == QLatin1String("--complemento")) o.complemento = value(i);
        else if (a == QLatin1String("--nominal")) o.nominal = value(i);
        else if (a == QLatin1String("--cambio")) o.cambio = value(i);
        else if (a == QLatin1String("--exclui")) o.exclui = value(i);
        else if (!a.startsWith(QLatin1Char('-')) && o.command.isEmpty()) o.command = a;
        else if (!a.startsWith(QLatin1Char('-')) && o.command == QLatin1String("tela") && o.tela.isEmpty()) o.tela = a;
        else if (!a.startsWith(QLatin1Char('-'))) erro(QStringLiteral("Argumento inesperado: ") + a);
        else erro(QStringLiteral("Opção desconhecida: ") + a);
    }
    if (!o.hoje.isEmpty() && !QDate::fromString(o.hoje, QStringLiteral("yyyy-MM-dd")).isValid())
        erro(QStringLiteral("Data inválida em --hoje: ") + o.hoje + QStringLiteral(" (use AAAA-MM-DD)."));
    if (!o.agora.isEmpty() && !QTime::fromString(o.agora, QStringLiteral("HH:mm:ss")).isValid())
        erro(QStringLiteral("Hora inválida em --agora: ") + o.agora + QStringLiteral(" (use HH:MM:SS)."));
    return o;
}

void ReportaErro(bool json, const QString& mensagem, const QString& detalhe, bool uso)
{
    QTextStream err(stderr);
    if (json) {
        ui::ConsoleInteraction saida(&err, nullptr, true);
        QList<QPair<QString, QVariant>> campos{{QStringLiteral("mensagem"), mensagem}};
        if (!detalhe.isEmpty())
            campos << qMakePair(QStringLiteral("detalhe"), QVariant(detalhe));
        saida.PrintFields(QStringLiteral("erro"), campos);
        return;
    }
    err << QStringLiteral("Erro: ") << mensagem << '\n';
    if (!detalhe.isEmpty())
        err << detalhe << '\n';
    if (uso)
        err << QStringLiteral("Veja os comandos e as opções com: kovra-host --help") << '\n';
    err.flush();
}

}  // namespace kovra::host
