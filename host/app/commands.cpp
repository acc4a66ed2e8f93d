#include "commands.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

#include "db/hostdb.h"
#include "db/remessa_host.h"
#include "db/retorno_host.h"
#include "db/simulador.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/error.h"
#include "kovrabank/host.h"
#include "kovrabank/layouts.h"
#include "kovrabank/ui.h"
#include "session.h"

namespace kovra::host {

namespace {

const QString kResultado = QStringLiteral("resultado");

QString situacaoDoLote(QSqlDatabase& db, qint64 lote, QString* nomeArquivo)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT SITUACAO, NOME_ARQUIVO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO "
                             "WHERE SEQUENCIAL_PAGAMENTO = ?"));
    q.addBindValue(lote);
    if (!q.exec() || !q.next())
        return {};
    if (nomeArquivo)
        *nomeArquivo = q.value(1).toString();
    return q.value(0).toString();
}

// Points the batch's paying account at the output folder chosen with --saida.
void defineDiretorioRemessa(QSqlDatabase& db, qint64 lote, const QString& saida)
{
    QDir().mkpath(saida);
    const QString dir = QDir(saida).absolutePath() + QLatin1Char('/');
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = ? "
                             "WHERE SEQUENCIAL_CONTA_CORRENTE = (SELECT SEQUENCIAL_CONTA_CORRENTE "
                             "FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = ?)"));
    q.addBindValue(dir);
    q.addBindValue(lote);
    if (!q.exec())
        throw Error(QStringLiteral("Não foi possível definir o diretório de remessa."), q.lastError().text());
}

QString CodigosDoLeiaute(const leiautes::Leiaute& l)
{
    QStringList c;
    for (const leiautes::Identificacao& id : l.identificacoes)
        c << (id.leiaute.isEmpty() ? QString::number(id.banco)
                                   : QStringLiteral("%1 (%2)").arg(id.banco).arg(id.leiaute));
    return c.isEmpty() ? QStringLiteral("pelo nome do leiaute") : c.join(QStringLiteral(", "));
}

QString SituacaoDoLeiaute(const leiautes::Leiaute& l)
{
    if (l.situacao == leiautes::Situacao::Planejado)
        return QStringLiteral("planejado (só a verificação final)");
    return l.TemRetorno() ? QStringLiteral("remessa e retorno") : QStringLiteral("remessa");
}

QString TabelaLeiautes()
{
    QString t = QStringLiteral("| --banco | leiaute | bancos na verificação final | posições | pasta | situação |\n"
                               "|---|---|---|---|---|---|\n");
    for (const leiautes::Leiaute& l : leiautes::Todos())
        t += QStringLiteral("| `%1` | %2 | %3 | %4 | %5 | %6 |\n")
                 .arg(l.sufixo, l.nome, CodigosDoLeiaute(l))
                 .arg(l.tamanhoRegistro)
                 .arg(l.situacao == leiautes::Situacao::Pronto ? QStringLiteral("`src/layouts/%1/`").arg(l.pasta)
                                                               : QStringLiteral("—"),
                      SituacaoDoLeiaute(l));
    return t;
}

// Runs the remittance export of `banco` on batch `lote` as the ERP's send form
// does. Returns true when the batch was marked sent.
bool executaRemessa(HostSession& s, const QString& banco, qint64 lote, QString* caminho = nullptr)
{
    using Export = void (*)(TF_Enviar_Pagamento_Banco**, TGeradorRemessa*);
    auto fn = reinterpret_cast<Export>(
        s.Library().Symbol(("ex_gera_pagamento_eletronico_" + banco.toLatin1()).constData()));
    if (!s.Opts().saida.isEmpty())
        defineDiretorioRemessa(s.Db(), lote, s.Opts().saida);
    hostdb::LimpaLogRemessa(s.Db());

    TF_Enviar_Pagamento_Banco form;
    hostdb::PreparaFormRemessa(form, banco, lote);
    const QString diretorio = form.Q_Parametro.IsEmpty()
                                  ? QString()
                                  : form.Q_Parametro.FieldByName(QStringLiteral("DIRETORIO_ARQUIVO_REMESSA")).AsString();
    TGeradorRemessa gerador;
    TF_Enviar_Pagamento_Banco* ref = &form;
    fn(&ref, &gerador);

    QString nome;
    const bool enviado = situacaoDoLote(s.Db(), lote, &nome) == QLatin1String("E");
    if (enviado && caminho) {
        // The library names the file; find it in the account's folder.
        const QFileInfoList files = QDir(diretorio).entryInfoList({nome + QStringLiteral(".*")}, QDir::Files);
        *caminho = files.isEmpty() ? diretorio + nome : files.first().absoluteFilePath();
    }
    s.Console().PrintFields(kResultado, {{QStringLiteral("pagamento"), lote},
                                         {QStringLiteral("banco"), banco},
                                         {QStringLiteral("situacao"), enviado ? QStringLiteral("E") : QStringLiteral("não enviado")},
                                         {QStringLiteral("arquivo"), nome}});
    return enviado;
}

// Runs the return export of `banco` on `arquivo` and prints the grid.
void executaRetorno(HostSession& s, const QString& banco, const QString& arquivo)
{
    using Export = void (*)(TF_Processar_Retorno**);
    auto fn = reinterpret_cast<Export>(
        s.Library().Symbol(("ex_processar_retorno_" + banco.toLatin1()).constData()));
    TF_Processar_Retorno form;
    hostdb::PreparaFormRetorno(form, arquivo);
    TF_Processar_Retorno* ref = &form;
    fn(&ref);

    s.Console().PrintFields(kResultado, {{QStringLiteral("retorno"), form.Label8.Caption},
                                         {QStringLiteral("modo_agendamento"), int(form.ModoAgendamento)},
                                         {QStringLiteral("linhas"), form.Q_Retorno.Active() ? form.Q_Retorno.RecordCount() : 0},
                                         {QStringLiteral("processar_habilitado"), form.b_processa.Enabled}});
    for (const QJsonObject& linha : hostdb::LinhasRetorno(form, s.Db(), hostdb::BancoDasOcorrencias(banco)))
        s.Console().PrintFields(QStringLiteral("linha"), hostdb::CamposLinhaRetorno(linha));
}

hostdb::OpcoesSimulacao opcoesSimulacao(const Options& o)
{
    hostdb::OpcoesSimulacao opcoes;
    if (!o.ocorrencia.isEmpty())
        opcoes.ocorrencia = o.ocorrencia;
    if (!o.mapa.isEmpty())
        opcoes.porItem = hostdb::LeMapaOcorrencias(o.mapa);
    return opcoes;
}

void imprimeSimulacao(HostSession& s, const hostdb::ResultadoSimulacao& r, const QString& saida)
{
    QStringList codigos;
    for (auto it = r.porCodigo.cbegin(); it != r.porCodigo.cend(); ++it)
        codigos << it.key() + QLatin1Char('=') + QString::number(it.value());
    s.Console().PrintFields(kResultado, {{QStringLiteral("retorno_simulado"), saida},
                                         {QStringLiteral("leiaute"), r.leiaute},
                                         {QStringLiteral("itens"), r.itens},
                                         {QStringLiteral("ocorrencias"), codigos.join(QStringLiteral(", "))}});
}

int cmdInit(HostSession& s)
{
    if (s.Opts().db.isEmpty())
        throw Error(QStringLiteral("Informe a pasta do banco de dados com --db."));
    s.OpenDatabase(s.Opts().demo);
    if (s.Opts().demo)
        hostdb::LoadDemoData(s.Db());
    s.Console().Print(kResultado, QStringLiteral("Banco de dados criado em ") + QDir(s.DbDir()).absolutePath());
    return 0;
}

int cmdRemessa(HostSession& s)
{
    const Options& o = s.Opts();
    if (o.banco.isEmpty() || (o.lote.isEmpty() == o.pagamento.isEmpty()))
        throw Error(QStringLiteral("Informe --banco e um (só um) de --lote ou --pagamento."));
    s.OpenDatabase(true);
    s.LoadLibrary();
    qint64 lote = 0;
    if (!o.lote.isEmpty()) {
        lote = hostdb::ImportaLoteArquivo(s.Db(), o.lote);
    } else {
        bool ok = false;
        lote = o.pagamento.toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("Número de pagamento inválido: ") + o.pagamento);
    }
    return executaRemessa(s, o.banco, lote) ? 0 : 1;
}

int cmdRetorno(HostSession& s)
{
    const Options& o = s.Opts();
    if (o.banco.isEmpty() || o.arquivo.isEmpty())
        throw Error(QStringLiteral("Informe --banco e --arquivo."));
    s.OpenDatabase(true);
    s.LoadLibrary();
    executaRetorno(s, o.banco, o.arquivo);
    return 0;
}

int cmdSimular(HostSession& s)
{
    const Options& o = s.Opts();
    if (o.arquivo.isEmpty() || o.saida.isEmpty())
        throw Error(QStringLiteral("Informe --arquivo (a remessa) e --saida (o retorno a gravar)."));
    const auto r = hostdb::SimulaRetorno(o.arquivo, o.saida, opcoesSimulacao(o));
    imprimeSimulacao(s, r, o.saida);
    return 0;
}

// The registry of layouts: a Markdown table (the README's), or one JSON object
// per layout with --json.
int cmdLeiautes(HostSession& s)
{
    auto& out = s.Console();
    if (!s.Opts().json)
        std::fputs(qPrintable(TabelaLeiautes()), stdout);
    for (const leiautes::Leiaute& l : leiautes::Todos()) {
        if (!s.Opts().json)
            break;
        out.PrintFields(QStringLiteral("leiaute"), {{QStringLiteral("banco"), l.sufixo},
                                                   {QStringLiteral("nome"), l.nome},
                                                   {QStringLiteral("codigos"), CodigosDoLeiaute(l)},
                                                   {QStringLiteral("posicoes"), l.tamanhoRegistro},
                                                   {QStringLiteral("remessa"), l.TemRemessa()},
                                                   {QStringLiteral("retorno"), l.TemRetorno()},
                                                   {QStringLiteral("situacao"), SituacaoDoLeiaute(l)}});
    }
    return 0;
}

int cmdDemo(HostSession& s)
{
    s.OpenDatabase(true);
    s.LoadLibrary();
    auto& out = s.Console();
    out.Print(kResultado, QStringLiteral("Biblioteca carregada: ") + s.Library().Path());
    const int empresa = EmpresaAtual();
    out.Print(kResultado, QStringLiteral("Empresa: %1 - %2").arg(empresa).arg(NomeEmpresa(empresa)));
    out.Print(kResultado,
              QStringLiteral("Idioma ativo: %1").arg(DataModule_Library->siLangDispatcher_Main.ActiveLanguage()));

    const QString saida = s.Opts().saida.isEmpty() ? QStringLiteral("saida") : s.Opts().saida;
    QDir().mkpath(saida);
    struct Passo {
        QString banco;
        QString lote;
        QString mapa;
    };
    // Every layout of the registry with a demo batch, in the registry's order.
    const QDir demo(QStringLiteral(KOVRA_DEMO_DIR));
    std::vector<Passo> passos;
    for (const leiautes::Leiaute& l : leiautes::Todos())
        if (l.TemRemessa() && !l.loteDemo.isEmpty())
            passos.push_back({l.sufixo, demo.filePath(l.loteDemo),
                              l.mapaDemo.isEmpty() ? QString() : demo.filePath(l.mapaDemo)});
    for (const Passo& p : passos) {
        if (!s.Library().Has(("ex_gera_pagamento_eletronico_" + p.banco.toLatin1()).constData()) ||
            !QFileInfo::exists(p.lote))
            continue;
        out.Print(kResultado, QStringLiteral("--- Remessa ") + p.banco + QStringLiteral(" ---"));
        const qint64 lote = hostdb::ImportaLoteArquivo(s.Db(), p.lote);
        QString caminho;
        defineDiretorioRemessa(s.Db(), lote, saida);
        if (!executaRemessa(s, p.banco, lote, &caminho))
            return 1;
        out.Print(kResultado, QStringLiteral("Arquivo de remessa gravado em ") + caminho);

        const QString ret = QDir(saida).filePath(QFileInfo(caminho).completeBaseName() + QStringLiteral(".RET"));
        hostdb::OpcoesSimulacao opcoes;
        if (!p.mapa.isEmpty() && QFileInfo::exists(p.mapa))
            opcoes.porItem = hostdb::LeMapaOcorrencias(p.mapa);
        imprimeSimulacao(s, hostdb::SimulaRetorno(caminho, ret, opcoes), ret);

        out.Print(kResultado, QStringLiteral("--- Retorno ") + p.banco + QStringLiteral(" ---"));
        executaRetorno(s, p.banco, ret);
    }
    return 0;
}

}  // namespace

int RunCommand(const Options& options)
{
    try {
        HostSession session(options);
        try {
            const QString& c = options.command;
            if (c == QLatin1String("init"))
                return cmdInit(session);
            if (c == QLatin1String("demo"))
                return cmdDemo(session);
            if (c == QLatin1String("remessa"))
                return cmdRemessa(session);
            if (c == QLatin1String("retorno"))
                return cmdRetorno(session);
            if (c == QLatin1String("simular-retorno"))
                return cmdSimular(session);
            if (c == QLatin1String("leiautes"))
                return cmdLeiautes(session);
            throw Error(QStringLiteral("Comando desconhecido: ") + c);
        } catch (const Abort&) {
            return 1;
        } catch (const Error& e) {
            session.Console().Message(e.Message() + (e.Detail().isEmpty() ? QString()
                                                                          : QStringLiteral("\n") + e.Detail()),
                                      ui::Icon::Error);
            return 1;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

}  // namespace kovra::host
