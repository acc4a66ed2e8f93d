#include "commands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "db/boletos_host.h"
#include "db/cheques_host.h"
#include "db/duplicatas_host.h"
#include "db/hostdb.h"
#include "db/remessa_host.h"
#include "db/retorno_host.h"
#include "db/servidor.h"
#include "db/simulador.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/host.h"
#include "kovrabank/impressora.h"
#include "kovrabank/layouts.h"
#include "kovrabank/report.h"
#include "kovrabank/ui.h"
#include "options.h"
#include "dirige_tela.h"
#include "repasse.h"
#include "session.h"
#include "transferencias_cmd.h"
#include "validar_cmd.h"

namespace kovra::host {

namespace {

const QString kResultado = QStringLiteral("resultado");

[[noreturn]] void uso(const QString& texto)
{
    throw ErroDeUso(texto);
}

// The state of a batch (SITUACAO, trimmed) and its file name; nothing when the
// batch does not exist.
std::optional<QString> situacaoDoLote(QSqlDatabase& db, qint64 lote, QString* nomeArquivo = nullptr)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT SITUACAO, NOME_ARQUIVO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO "
                             "WHERE SEQUENCIAL_PAGAMENTO = ?"));
    q.addBindValue(lote);
    if (!q.exec())
        throw DatabaseError(QStringLiteral("Não foi possível ler o lote %1.").arg(lote), q.lastError().text());
    if (!q.next())
        return std::nullopt;
    if (nomeArquivo)
        *nomeArquivo = q.value(1).toString().trimmed();
    return q.value(0).toString().trimmed();
}

bool enviado(const std::optional<QString>& situacao)
{
    return situacao && *situacao == QLatin1String("E");
}

QString nomeRegistrado(const QString& nome)
{
    return nome.isEmpty() ? QStringLiteral("(sem nome registrado)") : nome;
}

// Points the batch's paying account at the output folder chosen with --saida.
void defineDiretorioRemessa(HostSession& s, qint64 lote, const QString& saida)
{
    s.CreateOutputFolder(saida);
    const QString dir = QDir(saida).absolutePath() + QLatin1Char('/');
    QSqlQuery q(s.Db());
    q.prepare(QStringLiteral("UPDATE KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = ? "
                             "WHERE SEQUENCIAL_CONTA_CORRENTE = (SELECT SEQUENCIAL_CONTA_CORRENTE "
                             "FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = ?)"));
    q.addBindValue(dir);
    q.addBindValue(lote);
    if (!q.exec())
        throw Error(QStringLiteral("Não foi possível definir o diretório de remessa."), q.lastError().text());
}

QString bancosCom(bool remessa)
{
    QStringList b;
    for (const leiautes::Leiaute& l : leiautes::Todos())
        if (remessa ? l.TemRemessa() : l.TemRetorno())
            b << l.sufixo;
    return b.join(QStringLiteral(", "));
}

// The layout of --banco, when it has a remittance (or a return) in this version.
const leiautes::Leiaute& leiauteDoBanco(const QString& banco, bool remessa)
{
    const QString oque = remessa ? QStringLiteral("remessa") : QStringLiteral("retorno");
    const leiautes::Leiaute* l = leiautes::PorSufixo(banco);
    if (!l)
        uso(QStringLiteral("Banco desconhecido em --banco: %1 (bancos com %2: %3).").arg(banco, oque, bancosCom(remessa)));
    if (!remessa && l->TemRemessa() && !l->TemRetorno())
        uso(QStringLiteral("O banco %1 (%2) não tem leitor de retorno: o arquivo de retorno deste banco não é lido "
                           "pela biblioteca (bancos com retorno: %3).")
                .arg(banco, l->nome, bancosCom(false)));
    if (!(remessa ? l->TemRemessa() : l->TemRetorno()))
        uso(QStringLiteral("O banco %1 (%2) ainda não tem %3 (bancos com %3: %4).")
                .arg(banco, l->nome, oque, bancosCom(remessa)));
    return *l;
}

void exigeExport(HostSession& s, const QString& nome)
{
    if (!s.Library().Has(nome.toLatin1().constData()))
        throw Error(QStringLiteral("A biblioteca %1 não exporta a rotina %2.").arg(s.Library().Path(), nome));
}

// `oque` names the file for the message ("O arquivo de lote").
void exigeArquivo(const QString& caminho, const QString& oque)
{
    if (!QFileInfo(caminho).isFile())
        throw Error(QStringLiteral("%1 %2 não foi encontrado.").arg(oque, caminho));
}

// A batch the bank already has is sent again only when asked for; the library's
// confirmation question, when it asks one, is then answered yes.
void confereReenvio(HostSession& s, qint64 lote)
{
    QString nome;
    if (!enviado(situacaoDoLote(s.Db(), lote, &nome)))
        return;
    if (!s.Opts().reenviar)
        throw Error(QStringLiteral("O lote %1 já foi enviado no arquivo %2. Para enviá-lo de novo, use --reenviar.")
                        .arg(lote)
                        .arg(nomeRegistrado(nome)));
    s.ConfirmResend();
}

QVariant numeroOuNulo(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return v.isNull() ? QVariant() : ok ? QVariant(n) : v;
}

// The validation problems of a refused send, one row each, read from the log the
// library wrote (the host empties it only before the next send).
void imprimeValidacao(HostSession& s)
{
    QSqlQuery q(s.Db());
    if (!q.exec(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO "
                               "FROM KOVRA_FIN.LOG_REMESSA_PAGFOR")))
        throw DatabaseError(QStringLiteral("Não foi possível ler o log da remessa."), q.lastError().text());
    while (q.next())
        s.Console().PrintFields(QStringLiteral("validacao"),
                                {{QStringLiteral("sequencial_titulo_pagar"), numeroOuNulo(q.value(0))},
                                 {QStringLiteral("codigo_fornecedor"), numeroOuNulo(q.value(1))},
                                 {QStringLiteral("mensagem"), q.value(2).toString()}});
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
        defineDiretorioRemessa(s, lote, s.Opts().saida);
    hostdb::LimpaLogRemessa(s.Db());

    TF_Enviar_Pagamento_Banco form;
    hostdb::PreparaFormRemessa(form, banco, lote);
    const QString diretorio = form.Q_Parametro.IsEmpty()
                                  ? QString()
                                  : form.Q_Parametro.FieldByName(QStringLiteral("DIRETORIO_ARQUIVO_REMESSA")).AsString();
    // What the batch was before the run: a run the user stopped (or that found the
    // batch sent meanwhile) ends quietly, so success is this run's own mark, not
    // a mark found afterwards.
    QString nomeAntes;
    const bool antes = enviado(situacaoDoLote(s.Db(), lote, &nomeAntes));
    TGeradorRemessa gerador;
    TF_Enviar_Pagamento_Banco* ref = &form;
    fn(&ref, &gerador);

    QString nome;
    const bool foi = enviado(situacaoDoLote(s.Db(), lote, &nome)) && (!antes || nome != nomeAntes);
    if (foi && caminho) {
        // The library names the file; find it in the account's folder.
        const QFileInfoList files = QDir(diretorio).entryInfoList({nome + QStringLiteral(".*")}, QDir::Files);
        *caminho = files.isEmpty() ? diretorio + nome : files.first().absoluteFilePath();
    }
    if (!foi)
        imprimeValidacao(s);
    s.Console().PrintFields(kResultado, {{QStringLiteral("pagamento"), lote},
                                         {QStringLiteral("banco"), banco},
                                         {QStringLiteral("situacao"), foi ? QStringLiteral("E") : QStringLiteral("não enviado")},
                                         {QStringLiteral("arquivo"), nome}});
    return foi;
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
    hostdb::PercorreLinhasRetorno(form, s.Db(), hostdb::BancoDasOcorrencias(banco), [&](const QJsonObject& linha) {
        s.Console().PrintFields(QStringLiteral("linha"), hostdb::CamposLinhaRetorno(linha));
    });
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

// One send (or batch import) at a time per database, whichever workstation runs
// it: the second waits for the first, then sees what it left (a batch already
// sent is refused by the usual check, another batch gets the next file number).
std::unique_ptr<hostdb::TravaDeEnvio> travaEnvio(HostSession& s)
{
    return std::make_unique<hostdb::TravaDeEnvio>(s.Db(), std::chrono::minutes(2), [&s] {
        s.Console().Print(QStringLiteral("aviso"), QStringLiteral("Outro envio de remessa está em andamento neste "
                                                                  "banco de dados; aguardando que ele termine."));
    });
}

int cmdInit(HostSession& s)
{
    if (s.Opts().db.isEmpty())
        uso(QStringLiteral("Informe a pasta do banco de dados com --db."));
    const bool criado = s.OpenDatabase(s.Opts().demo, true);
    if (s.Opts().demo && !criado)
        hostdb::LoadDemoData(s.Db());
    const QString pasta = s.DbDescricao();
    s.Console().Print(kResultado, criado ? QStringLiteral("Banco de dados criado em ") + pasta
                                         : QStringLiteral("Banco de dados já existia em ") + pasta);
    return 0;
}

int cmdRemessa(HostSession& s)
{
    const Options& o = s.Opts();
    if (o.banco.isEmpty())
        uso(QStringLiteral("Informe o banco com --banco."));
    if (o.lote.isEmpty() == o.pagamento.isEmpty())
        uso(QStringLiteral("Informe um (só um) de --lote F.json ou --pagamento N."));
    const leiautes::Leiaute& leiaute = leiauteDoBanco(o.banco, true);
    qint64 lote = 0;
    if (!o.pagamento.isEmpty()) {
        bool ok = false;
        lote = o.pagamento.toLongLong(&ok);
        if (!ok || lote <= 0)
            uso(QStringLiteral("Número de pagamento inválido em --pagamento: ") + o.pagamento + QLatin1Char('.'));
    }
    // What can be checked without the database comes first: a refused command
    // leaves no folder behind.
    if (!o.saida.isEmpty())
        CheckOutputFolder(o.saida);
    QJsonObject arquivo;
    qint64 chave = 0;
    if (!o.lote.isEmpty()) {
        exigeArquivo(o.lote, QStringLiteral("O arquivo de lote"));
        arquivo = hostdb::LeLoteArquivo(o.lote);
        chave = hostdb::ConfereLote(arquivo);
    } else if (!s.DatabaseExists()) {
        throw Error(QStringLiteral("Não há banco de dados em %1: o lote %2 não existe.")
                        .arg(s.DbDescricao())
                        .arg(lote));
    }
    exigeExport(s, leiaute.ExportRemessa());

    s.OpenDatabase(true);
    const auto trava = travaEnvio(s);
    if (!o.lote.isEmpty()) {
        // Replacing a batch the bank has and sending it again: both asked for, or
        // nothing is written.
        QString nome;
        if (chave > 0 && enviado(situacaoDoLote(s.Db(), chave, &nome)) && !(o.substituir && o.reenviar))
            throw Error(QStringLiteral("O lote %1 já foi enviado no arquivo %2. Para substituí-lo e enviá-lo de novo, "
                                       "use --substituir e --reenviar.")
                            .arg(chave)
                            .arg(nomeRegistrado(nome)));
        lote = hostdb::ImportaLote(s.Db(), arquivo,
                                   o.substituir ? hostdb::LoteEnviado::Substitui : hostdb::LoteEnviado::Recusa);
    } else if (!situacaoDoLote(s.Db(), lote)) {
        throw Error(QStringLiteral("O lote %1 não existe em %2.").arg(lote).arg(s.DbDescricao()));
    }
    confereReenvio(s, lote);
    s.LoadLibrary();
    if (!executaRemessa(s, o.banco, lote))
        throw Error(QStringLiteral("O lote %1 não foi enviado.").arg(lote));
    return 0;
}

// Imports a batch file without sending it (a send can then be run, and timed,
// on its own with remessa --pagamento N).
int cmdImportar(HostSession& s)
{
    const Options& o = s.Opts();
    if (o.lote.isEmpty())
        uso(QStringLiteral("Informe o arquivo de lote com --lote F.json."));
    exigeArquivo(o.lote, QStringLiteral("O arquivo de lote"));
    const QJsonObject arquivo = hostdb::LeLoteArquivo(o.lote);
    hostdb::ConfereLote(arquivo);
    s.OpenDatabase(true);
    const auto trava = travaEnvio(s);
    const qint64 lote = hostdb::ImportaLote(s.Db(), arquivo,
                                            o.substituir ? hostdb::LoteEnviado::Substitui : hostdb::LoteEnviado::Recusa);
    s.Console().PrintFields(kResultado, {{QStringLiteral("pagamento"), lote},
                                         {QStringLiteral("itens"), arquivo.value(QStringLiteral("itens")).toArray().size()},
                                         {QStringLiteral("lote"), o.lote}});
    return 0;
}

int cmdRetorno(HostSession& s)
{
    const Options& o = s.Opts();
    if (o.banco.isEmpty() || o.arquivo.isEmpty())
        uso(QStringLiteral("Informe --banco e --arquivo."));
    const leiautes::Leiaute& leiaute = leiauteDoBanco(o.banco, false);
    exigeArquivo(o.arquivo, QStringLiteral("O arquivo de retorno"));
    exigeExport(s, leiaute.ExportRetorno());
    s.OpenDatabase(true);
    s.LoadLibrary();
    executaRetorno(s, o.banco, o.arquivo);
    return 0;
}

int cmdSimular(HostSession& s)
{
    const Options& o = s.Opts();
    if (o.arquivo.isEmpty() || o.saida.isEmpty())
        uso(QStringLiteral("Informe --arquivo (a remessa) e --saida (o retorno a gravar)."));
    // --banco is not needed (the file says its layout), but a bank without a
    // return reader is told at once.
    if (!o.banco.isEmpty())
        leiauteDoBanco(o.banco, false);
    exigeArquivo(o.arquivo, QStringLiteral("O arquivo de remessa"));
    if (!o.mapa.isEmpty())
        exigeArquivo(o.mapa, QStringLiteral("O mapa de ocorrências"));
    hostdb::OpcoesSimulacao opcoes = opcoesSimulacao(o);
    opcoes.substituirSaida = o.substituirSaida;
    const auto r = hostdb::SimulaRetorno(o.arquivo, o.saida, opcoes);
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

// --titulos "3,1,2": the title keys, in print order.
QList<qint64> titulosDaOpcao(const QString& texto)
{
    QList<qint64> titulos;
    for (const QString& parte : texto.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 t = parte.trimmed().toLongLong(&ok);
        if (!ok || t <= 0)
            uso(QStringLiteral("Título inválido em --titulos: %1 (use os números dos títulos separados por vírgula, "
                               "como 3,1,2).")
                    .arg(parte.trimmed()));
        if (titulos.contains(t))
            uso(QStringLiteral("O título %1 aparece duas vezes em --titulos.").arg(t));
        titulos << t;
    }
    return titulos;
}

QString listaDeTitulos(const QList<qint64>& titulos)
{
    QStringList t;
    for (qint64 n : titulos)
        t << QString::number(n);
    return t.join(QStringLiteral(", "));
}

// Runs the export of `leiaute` on the dataset and prints what came of it: each
// title as the database now has it (also when the run stopped half-way, since
// each boleto was committed on its own), the files written and the job sent.
void executaBoletos(HostSession& s, const hostdb::LeiauteBoleto& leiaute, db::Query& dados,
                    const hostdb::DestinoBoletos& destino)
{
    QList<qint64> titulos;
    for (dados.First(); !dados.Eof(); dados.Next())
        titulos << dados.FieldByName(QStringLiteral("sequencial_titulo_receber")).AsInteger();
    dados.First();
    const qint64 primeiro = dados.FieldByName(QStringLiteral("numero_primeiro_boleto")).AsInteger();
    auto imprimeTitulos = [&] {
        for (const hostdb::TituloBoleto& t : hostdb::LeTitulosBoleto(s.Db(), titulos))
            s.Console().PrintFields(QStringLiteral("titulo"), {{QStringLiteral("sequencial_titulo_receber"), t.sequencial},
                                                               {QStringLiteral("numero_titulo"), t.numeroTitulo},
                                                               {QStringLiteral("numero_titulo_banco"), t.numeroTituloBanco},
                                                               {QStringLiteral("situacao"), t.situacao}});
    };
    const auto exporta = reinterpret_cast<ExportaBoletos>(s.Library().Symbol(leiaute.exporta.toLatin1().constData()));
    hostdb::ResultadoBoletos r;
    try {
        r = hostdb::ImprimeBoletos(exporta, leiaute, dados, destino);
    } catch (...) {
        try {
            imprimeTitulos();
        } catch (...) {
            // The run's own error is the one to report.
        }
        throw;
    }
    imprimeTitulos();
    s.Console().PrintFields(kResultado, {{QStringLiteral("leiaute"), leiaute.nome},
                                         {QStringLiteral("boletos"), int(titulos.size())},
                                         {QStringLiteral("primeiro_boleto"), primeiro}});
    for (const QString& arquivo : r.arquivos)
        s.Console().PrintFields(kResultado, {{QStringLiteral("arquivo"), arquivo}});
    if (!r.trabalho.isEmpty())
        s.Console().PrintFields(kResultado, {{QStringLiteral("trabalho"), r.trabalho}});
    if (r.arquivos.isEmpty() && r.trabalho.isEmpty())
        s.Console().Print(kResultado, QStringLiteral("Nada foi impresso: a impressão foi cancelada. Os títulos "
                                                     "ficaram numerados e emitidos."));
}

// Where a printing command's output goes: --saida or --impressora, never both, a
// queue name lp can take, and a folder that can be made. Checked before the
// database is touched, so a refused command leaves no folder behind.
void confereDestinoImpresso(const Options& o)
{
    if (o.porImpressora && !o.saida.isEmpty())
        uso(QStringLiteral("Informe só um de --saida e --impressora."));
    if (o.porImpressora && !impressora::FilaValida(o.impressora))
        uso(QStringLiteral("Nome de fila inválido em --impressora: %1.").arg(o.impressora));
    if (!o.saida.isEmpty())
        CheckOutputFolder(o.saida);
}

// The boletos of the titles chosen (--titulos), of a dataset given whole
// (--dados) or of every title waiting for one, on the form of --layout.
int cmdBoletos(HostSession& s)
{
    const Options& o = s.Opts();
    if (o.layout.isEmpty())
        uso(QStringLiteral("Informe o formulário com --layout (%1).").arg(hostdb::NomesLeiautesBoleto()));
    const hostdb::LeiauteBoleto* leiaute = hostdb::LeiauteBoletoPorNome(o.layout);
    if (!leiaute)
        uso(QStringLiteral("Formulário desconhecido em --layout: %1 (formulários: %2).")
                .arg(o.layout, hostdb::NomesLeiautesBoleto()));
    if (!o.titulos.isEmpty() && !o.dados.isEmpty())
        uso(QStringLiteral("Informe só um de --titulos e --dados."));
    const QList<qint64> pedidos = o.titulos.isEmpty() ? QList<qint64>() : titulosDaOpcao(o.titulos);
    std::optional<qint64> primeiro;
    if (!o.primeiro.isEmpty()) {
        bool ok = false;
        primeiro = o.primeiro.toLongLong(&ok);
        if (!ok || *primeiro <= 0)
            uso(QStringLiteral("Número inválido em --primeiro: %1 (use um número inteiro positivo).").arg(o.primeiro));
    }
    confereDestinoImpresso(o);
    QJsonArray linhas;
    if (!o.dados.isEmpty()) {
        exigeArquivo(o.dados, QStringLiteral("O arquivo de dados"));
        linhas = hostdb::LeDadosBoletos(o.dados);
    } else if (!pedidos.isEmpty() && !s.DatabaseExists()) {
        throw Error((pedidos.size() == 1 ? QStringLiteral("Não há banco de dados em %1: o título %2 não existe.")
                                         : QStringLiteral("Não há banco de dados em %1: os títulos %2 não existem."))
                        .arg(s.DbDescricao(), listaDeTitulos(pedidos)));
    }
    exigeExport(s, leiaute->exporta);

    s.OpenDatabase(true);
    s.LoadLibrary();
    // The export marks the titles it numbers: each must be there.
    const QList<qint64> faltam =
        hostdb::TitulosInexistentes(s.Db(), linhas.isEmpty() ? pedidos : hostdb::TitulosDosDados(linhas));
    if (!faltam.isEmpty())
        throw Error((faltam.size() == 1 ? QStringLiteral("O título a receber %1 não existe em %2.")
                                        : QStringLiteral("Os títulos a receber %1 não existem em %2."))
                        .arg(listaDeTitulos(faltam), s.DbDescricao()));
    const qint64 numero = primeiro ? *primeiro : hostdb::PrimeiroDosDados(linhas).value_or(0);
    db::Query dados;
    if (!linhas.isEmpty())
        hostdb::CarregaBoletos(dados, linhas, numero > 0 ? numero : hostdb::ProximoNumeroBoleto());
    else
        hostdb::AbreBoletos(dados, pedidos, numero > 0 ? numero : hostdb::ProximoNumeroBoleto());
    if (dados.IsEmpty())
        throw Error(QStringLiteral("Não há boletos a imprimir: nenhum título da empresa %1 está na situação G (gerado).")
                        .arg(EmpresaAtual()));

    hostdb::DestinoBoletos destino;
    destino.impressora = o.porImpressora;
    destino.fila = o.impressora;
    destino.pasta = o.saida.isEmpty() ? QDir::currentPath() : o.saida;
    if (!o.saida.isEmpty())
        s.CreateOutputFolder(o.saida);
    executaBoletos(s, *leiaute, dados, destino);
    return 0;
}

// --- duplicatas -------------------------------------------------------------------------------

// What the command line answers on the duplicata screen's behalf: the special
// conditions the Dorvalena form asks first (--condicoes), and, for the demo,
// every print dialog confirmed. Each answer is shown as the console shows an
// answered question; everything else goes to the console as it comes.
class RespostasDuplicata : public InteracaoRepassada {
public:
    RespostasDuplicata(ui::ConsoleInteraction& console, bool json, std::optional<QString> condicoes,
                       bool confirmaImpressao)
        : InteracaoRepassada(console), json_(json), condicoes_(std::move(condicoes)), confirma_(confirmaImpressao)
    {
    }

    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultText) override
    {
        if (!condicoes_ || caption != QStringLiteral("Condições Especiais"))
            return InteracaoRepassada::InputBox(caption, prompt, defaultText);
        // An empty --condicoes means none: the box cancelled, not its proposal taken.
        ui::ConsoleInteraction resposta(json_, {condicoes_->isEmpty() ? QStringLiteral("cancelar") : *condicoes_});
        condicoes_.reset();
        return resposta.InputBox(caption, prompt, defaultText);
    }
    bool ConfiguraImpressao(ui::OpcoesImpressao& opcoes) override
    {
        if (!confirma_)
            return InteracaoRepassada::ConfiguraImpressao(opcoes);
        ui::ConsoleInteraction ok(json_, {QStringLiteral("ok")});
        return ok.ConfiguraImpressao(opcoes);
    }

private:
    bool json_;
    std::optional<QString> condicoes_;
    bool confirma_;
};

// Runs the form's export on the selection as the ERP's duplicata screen does
// (one transaction: committed when the export returns, rolled back when it
// fails, so that a failed run marks no title) and prints each title of the
// selection as the database then has it, the files written and the jobs sent.
void executaDuplicatas(HostSession& s, const hostdb::LeiauteDuplicata& leiaute,
                       const hostdb::SelecaoDuplicatas& selecao, const hostdb::DestinoDuplicatas& destino,
                       const std::optional<QString>& condicoes, bool confirmaImpressao)
{
    const auto exporta =
        reinterpret_cast<ExportaDuplicatas>(s.Library().Symbol(leiaute.exporta.toLatin1().constData()));
    RespostasDuplicata respostas(s.Console(), s.Opts().json, condicoes, confirmaImpressao);
    ui::Interaction* anterior = &ui::Current();
    ui::SetCurrent(&respostas);
    struct Restaura {
        ui::Interaction* anterior;
        ~Restaura() { ui::SetCurrent(anterior); }
    } restaura{anterior};

    TF_Duplicata tela;
    const hostdb::ResultadoDuplicatas r = hostdb::ImprimeDuplicatas(s.Db(), exporta, leiaute, selecao, tela, destino);
    for (const hostdb::TituloDuplicata& t : hostdb::LeTitulosDuplicata(s.Db(), r.titulos))
        s.Console().PrintFields(QStringLiteral("duplicata"),
                                {{QStringLiteral("sequencial_titulo_receber"), t.sequencial},
                                 {QStringLiteral("numero_titulo"), t.numeroTitulo},
                                 {QStringLiteral("situacao_duplicata"), t.situacao}});
    const int impressas = leiaute.porNota ? int(r.titulos.size()) : r.relatorios;
    s.Console().PrintFields(kResultado, {{QStringLiteral("leiaute"), leiaute.nome},
                                         {QStringLiteral("duplicatas"), int(r.titulos.size())},
                                         {QStringLiteral("impressas"), impressas}});
    for (const QString& arquivo : r.arquivos)
        s.Console().PrintFields(kResultado, {{QStringLiteral("arquivo"), arquivo}});
    for (const QString& trabalho : r.trabalhos)
        s.Console().PrintFields(kResultado, {{QStringLiteral("trabalho"), trabalho}});
    // The Dorvalena selection leaves out settled titles and those without a
    // collection kind: say which, rather than let them vanish.
    if (!leiaute.porNota) {
        QList<qint64> fora;
        for (qint64 t : r.selecionados)
            if (!r.titulos.contains(t))
                fora << t;
        if (!fora.isEmpty())
            s.Console().Print(kResultado, QStringLiteral("Sem duplicata (título baixado ou sem espécie de cobrança): %1.")
                                              .arg(listaDeTitulos(fora)));
    }
    if (!r.titulos.isEmpty() && impressas == 0)
        s.Console().Print(kResultado, QStringLiteral("Nada foi impresso: a impressão de cada duplicata foi cancelada. "
                                                     "Os títulos ficaram como estavam."));
}

// "--notas 4,2": invoice keys (or a shipping list's, with one).
QList<qint64> chavesDaOpcao(const QString& texto, const QString& opcao, const QString& exemplo)
{
    QList<qint64> chaves;
    for (const QString& parte : texto.split(QLatin1Char(','))) {
        bool ok = false;
        const qint64 n = parte.trimmed().toLongLong(&ok);
        if (!ok || n <= 0)
            uso(QStringLiteral("Número inválido em %1: %2 (use %3).").arg(opcao, parte.trimmed(), exemplo));
        if (chaves.contains(n))
            uso(QStringLiteral("O número %1 aparece duas vezes em %2.").arg(n).arg(opcao));
        chaves << n;
    }
    return chaves;
}

// The duplicatas of the titles (--titulos), invoices (--notas) or shipping list
// (--romaneio) chosen, or of every title whose duplicata is still to print, on
// the form of --layout.
int cmdDuplicatas(HostSession& s)
{
    const Options& o = s.Opts();
    if (o.layout.isEmpty())
        uso(QStringLiteral("Informe o formulário com --layout (%1).").arg(hostdb::NomesLeiautesDuplicata()));
    const hostdb::LeiauteDuplicata* leiaute = hostdb::LeiauteDuplicataPorNome(o.layout);
    if (!leiaute)
        uso(QStringLiteral("Formulário desconhecido em --layout: %1 (formulários: %2).")
                .arg(o.layout, hostdb::NomesLeiautesDuplicata()));
    if (int(!o.titulos.isEmpty()) + int(!o.notas.isEmpty()) + int(!o.romaneio.isEmpty()) > 1)
        uso(QStringLiteral("Informe só um de --titulos, --notas e --romaneio."));
    using Origem = hostdb::SelecaoDuplicatas::Origem;
    hostdb::SelecaoDuplicatas selecao;
    if (!o.titulos.isEmpty())
        selecao = {Origem::Titulos, titulosDaOpcao(o.titulos)};
    else if (!o.notas.isEmpty())
        selecao = {Origem::Notas,
                   chavesDaOpcao(o.notas, QStringLiteral("--notas"),
                                 QStringLiteral("os sequenciais das notas separados por vírgula, como 4,2"))};
    else if (!o.romaneio.isEmpty())
        selecao = {Origem::Romaneio, chavesDaOpcao(o.romaneio, QStringLiteral("--romaneio"),
                                                   QStringLiteral("o sequencial de um romaneio"))};
    if (selecao.origem == Origem::Romaneio && selecao.chaves.size() != 1)
        uso(QStringLiteral("Informe um só romaneio em --romaneio."));
    if (o.comCondicoes && leiaute->porNota)
        uso(QStringLiteral("--condicoes vale só para o formulário dorvalena."));
    confereDestinoImpresso(o);
    if (selecao.origem != Origem::Pendentes && !s.DatabaseExists())
        throw Error(QStringLiteral("Não há banco de dados em %1: a seleção não existe.")
                        .arg(s.DbDescricao()));
    exigeExport(s, leiaute->exporta);

    s.OpenDatabase(true);
    s.LoadLibrary();
    const QString pastaDb = s.DbDescricao();
    switch (selecao.origem) {
    case Origem::Titulos:
        if (const QList<qint64> faltam = hostdb::TitulosInexistentes(s.Db(), selecao.chaves); !faltam.isEmpty())
            throw Error((faltam.size() == 1 ? QStringLiteral("O título a receber %1 não existe em %2.")
                                            : QStringLiteral("Os títulos a receber %1 não existem em %2."))
                            .arg(listaDeTitulos(faltam), pastaDb));
        break;
    case Origem::Notas:
        if (const QList<qint64> faltam = hostdb::NotasInexistentes(s.Db(), selecao.chaves); !faltam.isEmpty())
            throw Error((faltam.size() == 1 ? QStringLiteral("A nota de saída %1 não existe em %2.")
                                            : QStringLiteral("As notas de saída %1 não existem em %2."))
                            .arg(listaDeTitulos(faltam), pastaDb));
        break;
    case Origem::Romaneio:
        if (!hostdb::RomaneioExiste(s.Db(), selecao.chaves.first()))
            throw Error(QStringLiteral("O romaneio %1 não existe em %2.").arg(selecao.chaves.first()).arg(pastaDb));
        break;
    case Origem::Pendentes:
        if (hostdb::ChavesDaSelecao(*leiaute, selecao).isEmpty())
            throw Error(QStringLiteral("Não há duplicatas a imprimir: nenhum título em aberto da empresa %1 tem a "
                                       "duplicata na situação G (gerada).")
                            .arg(EmpresaAtual()));
        break;
    }

    hostdb::DestinoDuplicatas destino;
    destino.impressora = o.porImpressora;
    destino.fila = o.impressora;
    destino.pasta = QDir(o.saida.isEmpty() ? QDir::currentPath() : o.saida).absolutePath();
    if (!o.saida.isEmpty())
        s.CreateOutputFolder(o.saida);
    executaDuplicatas(s, *leiaute, selecao, destino,
                      o.comCondicoes ? std::optional<QString>(o.condicoes) : std::nullopt, false);
    return 0;
}

// The demo's batches are its own: each run replaces them (sent or not) and its
// return files.
struct ExecucaoCheques;
void executaCheques(HostSession& s, const ExecucaoCheques& e);
void executaChequesDeDemonstracao(HostSession& s, const QString& saida);

int cmdDemo(HostSession& s)
{
    const QString saida = s.Opts().saida.isEmpty() ? QStringLiteral("saida") : s.Opts().saida;
    CheckOutputFolder(saida);
    s.OpenDatabase(true);
    s.LoadLibrary();
    auto& out = s.Console();
    out.Print(kResultado, QStringLiteral("Biblioteca carregada: ") + s.Library().Path());
    const int empresa = EmpresaAtual();
    out.Print(kResultado, QStringLiteral("Empresa: %1 - %2").arg(empresa).arg(NomeEmpresa(empresa)));
    out.Print(kResultado,
              QStringLiteral("Idioma ativo: %1").arg(DataModule_Library->siLangDispatcher_Main.ActiveLanguage()));

    s.CreateOutputFolder(saida);
    struct Passo {
        QString banco;
        QString lote;
        QString mapa;
        bool retorno = true;  // false: the bank sends no return this library reads
    };
    // Every layout of the registry with a demo batch, in the registry's order.
    const QDir demo(QStringLiteral(KOVRA_DEMO_DIR));
    std::vector<Passo> passos;
    for (const leiautes::Leiaute& l : leiautes::Todos())
        if (l.TemRemessa() && !l.loteDemo.isEmpty())
            passos.push_back({l.sufixo, demo.filePath(l.loteDemo),
                              l.mapaDemo.isEmpty() ? QString() : demo.filePath(l.mapaDemo), l.TemRetorno()});
    for (const Passo& p : passos) {
        if (!s.Library().Has(("ex_gera_pagamento_eletronico_" + p.banco.toLatin1()).constData()) ||
            !QFileInfo::exists(p.lote))
            continue;
        out.Print(kResultado, QStringLiteral("--- Remessa ") + p.banco + QStringLiteral(" ---"));
        auto trava = travaEnvio(s);
        const qint64 lote = hostdb::ImportaLoteArquivo(s.Db(), p.lote, hostdb::LoteEnviado::Substitui);
        QString caminho;
        defineDiretorioRemessa(s, lote, saida);
        if (!executaRemessa(s, p.banco, lote, &caminho))
            throw Error(QStringLiteral("O lote de demonstração %1 (%2) não foi enviado.").arg(lote).arg(p.banco));
        out.Print(kResultado, QStringLiteral("Arquivo de remessa gravado em ") + caminho);
        trava.reset();
        if (!p.retorno) {
            out.Print(kResultado, QStringLiteral("O banco %1 não tem leitor de retorno: não há retorno a simular.")
                                      .arg(p.banco));
            continue;
        }

        const QString ret = QDir(saida).filePath(QFileInfo(caminho).completeBaseName() + QStringLiteral(".RET"));
        hostdb::OpcoesSimulacao opcoes;
        opcoes.substituirSaida = true;
        if (!p.mapa.isEmpty() && QFileInfo::exists(p.mapa))
            opcoes.porItem = hostdb::LeMapaOcorrencias(p.mapa);
        imprimeSimulacao(s, hostdb::SimulaRetorno(caminho, ret, opcoes), ret);

        out.Print(kResultado, QStringLiteral("--- Retorno ") + p.banco + QStringLiteral(" ---"));
        executaRetorno(s, p.banco, ret);
    }

    // The demo's titles are printed again on every run, from the same numbers.
    const hostdb::LeiauteBoleto& boletos = *hostdb::LeiauteBoletoPorNome(QStringLiteral("brasil"));
    if (s.Library().Has(boletos.exporta.toLatin1().constData())) {
        out.Print(kResultado, QStringLiteral("--- Boletos ") + boletos.nome + QStringLiteral(" ---"));
        const QList<qint64> titulos = hostdb::TitulosDeDemonstracao();
        // A database made before the receivables had demo rows gets them now.
        if (!hostdb::TitulosInexistentes(s.Db(), titulos).isEmpty())
            hostdb::LoadDemoData(s.Db());
        hostdb::ReabreTitulos(s.Db(), titulos);
        db::Query dados;
        hostdb::AbreBoletos(dados, {}, hostdb::ProximoNumeroBoleto());
        hostdb::DestinoBoletos destino;
        destino.pasta = saida;
        // The demo's files are its own: the last run's give way (the component
        // itself never overwrites a report).
        for (const QString& ext : {QStringLiteral(".prn"), QStringLiteral(".pdf"), QStringLiteral(".txt")})
            QFile::remove(QDir(saida).absoluteFilePath(QStringLiteral("boletos-") + boletos.nome + ext));
        executaBoletos(s, boletos, dados, destino);
    }

    // The demo's duplicatas on both forms, each from 'G' again, with the proposed
    // special conditions and every print dialog confirmed. The last run's files
    // give way first, so that this run's take the same names.
    const QDir pasta(saida);
    static const QRegularExpression daDemo(
        QStringLiteral("^(duplicatas-(grelmorant|dorvalena)(-\\d+)?\\.prn|duplicata-dorvalena(-\\d+)?\\.(prn|pdf|txt))$"));
    for (const QString& f : pasta.entryList(QDir::Files))
        if (daDemo.match(f).hasMatch())
            QFile::remove(pasta.absoluteFilePath(f));
    for (const hostdb::LeiauteDuplicata& l : hostdb::LeiautesDuplicata()) {
        if (!s.Library().Has(l.exporta.toLatin1().constData()))
            continue;
        out.Print(kResultado, QStringLiteral("--- Duplicatas ") + l.nome + QStringLiteral(" ---"));
        const QList<qint64> titulos = hostdb::DuplicatasDeDemonstracao();
        // A database made before the duplicatas had demo rows gets them now.
        if (!hostdb::TitulosInexistentes(s.Db(), titulos).isEmpty())
            hostdb::LoadDemoData(s.Db());
        hostdb::ReabreDuplicatas(s.Db(), titulos);
        hostdb::DestinoDuplicatas destino;
        destino.pasta = pasta.absolutePath();
        executaDuplicatas(s, l, {}, destino, l.porNota ? std::nullopt : std::optional<QString>(QStringLiteral("5,00%")),
                          true);
    }
    executaChequesDeDemonstracao(s, pasta.absolutePath());
    return 0;
}

// --- cheques ----------------------------------------------------------------------------

// A cheque run: the account, the range, what else to print and where.
struct ExecucaoCheques {
    int banco = 0;
    QString agencia;
    int conta = 0;
    int inicial = 0;  // 0: the next number of the account
    int final = 999999;
    bool verso = false;
    QString copia;  // the first copy number; empty: no copies
    bool relacao = false;
    bool recibos = false;
    QString pasta;  // the output folder
    bool porImpressora = false;
    QString impressora;
    bool json = false;
};

// What the command line answers on the treasury's behalf on the cheque screen:
// print the cheques, and the backs, copies and list when asked for; each print
// dialog sends its report to the output folder (or the queue); the receipt
// screen prints at once. Each answer is shown as the console shows an answered
// question.
class RespostasCheques : public InteracaoRepassada {
public:
    RespostasCheques(ui::ConsoleInteraction& console, const ExecucaoCheques& o)
        : InteracaoRepassada(console), o_(o), pasta_(o.pasta)
    {
    }

    ui::Button Confirm(const QString& text, const QList<ui::Button>& buttons, ui::Icon icon,
                       ui::Button defaultButton) override
    {
        std::optional<bool> sim;
        if (text == QStringLiteral("Deseja imprimir o(s) cheque(s) ?"))
            sim = true;
        else if (text == QStringLiteral("Deseja imprimir o(s) verso(s) do(s) cheque(s) ?"))
            sim = o_.verso;
        else if (text == QStringLiteral("Deseja imprimir a(s) cópia(s) de cheque(s) ?"))
            sim = !o_.copia.isEmpty();
        else if (text == QStringLiteral("Deseja imprimir a relação de cheques emitidos ?"))
            sim = o_.relacao;
        if (!sim)
            return InteracaoRepassada::Confirm(text, buttons, icon, defaultButton);
        ui::ConsoleInteraction resposta(o_.json, {*sim ? QStringLiteral("sim") : QStringLiteral("nao")});
        return resposta.Confirm(text, buttons, icon, defaultButton);
    }
    std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText) override
    {
        if (caption != QStringLiteral("Informe o número da cópia cheque...") || o_.copia.isEmpty())
            return InteracaoRepassada::InputBox(caption, prompt, defaultText);
        ui::ConsoleInteraction resposta(o_.json, {o_.copia});
        return resposta.InputBox(caption, prompt, defaultText);
    }
    bool ConfiguraImpressao(ui::OpcoesImpressao& opcoes) override
    {
        if (o_.porImpressora) {
            opcoes.destino = ui::OpcoesImpressao::Destino::Impressora;
            opcoes.fila = o_.impressora;
        } else {
            opcoes.destino = ui::OpcoesImpressao::Destino::Arquivo;
            const QString base = opcoes.titulo.startsWith(QStringLiteral("Verso")) ? QStringLiteral("versos-cheques")
                                                                                   : QStringLiteral("cheques");
            opcoes.arquivo = QDir(pasta_).filePath(base);
        }
        ui::ConsoleInteraction ok(o_.json, {QStringLiteral("ok")});
        return ok.ConfiguraImpressao(opcoes);
    }
    int ShowModal(QWidget* form) override
    {
        // The receipts: printed at once.
        if (form && form->windowTitle() == QStringLiteral("Impressão de Recibos")) {
            if (auto* b = form->findChild<QAbstractButton*>(QStringLiteral("B_Imprime")))
                b->click();
            return 1;
        }
        // Adding printed cheques back to the list (for their receipts): the ones
        // this run printed, found by their numbers in the period of their dates.
        if (form && form->windowTitle() == QStringLiteral("Adicionar Cheques") && adicionar_) {
            adicionar_(form);
            return 1;
        }
        return InteracaoRepassada::ShowModal(form);
    }

    std::function<void(QWidget*)> adicionar_;

private:
    const ExecucaoCheques& o_;
    QString pasta_;
};

int numeroDaOpcao(const QString& texto, const QString& opcao, qint64 maximo)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok || n <= 0 || n > maximo)
        uso(QStringLiteral("Número inválido em %1: %2 (de 1 a %3).").arg(opcao, texto).arg(maximo));
    return int(n);
}

// The cheques of an account, printed as the treasury does on the library's cheque
// screen: the account chosen, the range of numbers, the cheques printed (their
// movements numbered), and the backs, copies, list and receipts asked for.
void executaCheques(HostSession& s, const ExecucaoCheques& e)
{
    const qint64 seqConta = hostdb::ContaDoCheque(s.Db(), e.banco, e.agencia, QString::number(e.conta));
    if (seqConta == 0)
        throw Error(QStringLiteral("A conta %1 da agência %2 do banco %3 não existe em %4.")
                        .arg(e.conta)
                        .arg(e.agencia)
                        .arg(e.banco)
                        .arg(s.DbDescricao()));
    const QString pasta = e.pasta;
    const int banco = e.banco, conta = e.conta, inicial = e.inicial, final = e.final;
    QHash<QString, QDateTime> arquivosAntes;
    for (const QFileInfo& f : QDir(pasta).entryInfoList(QDir::Files))
        arquivosAntes.insert(f.fileName(), f.lastModified());

    // The printer port and the reports as the run wants them.
    QStringList arquivos;
    if (e.porImpressora) {
        impressora::DefineFilaPadrao(e.impressora);
    } else {
        impressora::DefinePastaTrabalho(pasta);
        impressora::DefineDestinoTrabalhos([pasta, banco, &arquivos](const QByteArray& dados, const QString&, const QString&) {
            const QString caminho = QDir(pasta).filePath(QStringLiteral("copias-cheque-%1.prn").arg(banco));
            QFile f(caminho);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size())
                throw Error(QStringLiteral("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(caminho)),
                            f.errorString());
            arquivos << caminho;
            return caminho;
        });
    }
    struct Restaura {
        ~Restaura()
        {
            impressora::DefineDestinoTrabalhos({});
            impressora::DefinePastaTrabalho({});
            impressora::DefineFilaPadrao({});
        }
    } restauraPorta;
    report::PdfFolderSink relatorios(pasta);
    relatorios.OnFileWritten = [&arquivos](const QString& caminho) { arquivos << caminho; };
    report::ScopedSink sink(&relatorios);
    RespostasCheques respostas(s.Console(), e);
    ui::ScopedInteraction instalada(&respostas);

    std::unique_ptr<QWidget> tela(CriaTela(QStringLiteral("cheques")));
    tela->show();
    digita(tela.get(), "AdrockSpinEdit1", QString::number(banco));
    digita(tela.get(), "Edit1", e.agencia);
    digita(tela.get(), "AdrockSpinEdit2", QString::number(conta));
    if (inicial > 0)
        controle<QSpinBox>(tela.get(), "AdrockSpinEdit3")->setValue(inicial);
    controle<QSpinBox>(tela.get(), "AdrockSpinEdit4")->setValue(final);
    controle<QAbstractButton>(tela.get(), "b_executa")->click();
    auto* imprimir = controle<QAbstractButton>(tela.get(), "B_Print");
    if (!imprimir->isEnabled()) {
        s.Console().Print(kResultado, QStringLiteral("Não há cheques a imprimir na conta %1.").arg(conta));
        return;
    }
    const auto antes = hostdb::ChequesDaConta(s.Db(), seqConta);
    imprimir->click();
    const auto depois = hostdb::ChequesDaConta(s.Db(), seqConta);

    QStringList impressos;  // the numbers this run gave
    QDate de, ate;
    for (size_t i = 0; i < depois.size(); ++i) {
        const hostdb::ChequeDaConta& c = depois[i];
        const bool numerado = i < antes.size() && antes[i].documento != c.documento;
        s.Console().PrintFields(QStringLiteral("cheque"), {{QStringLiteral("movimento"), c.movimento},
                                                          {QStringLiteral("documento"), c.documento},
                                                          {QStringLiteral("nominal"), c.nominal},
                                                          {QStringLiteral("valor"), c.valor},
                                                          {QStringLiteral("data"), c.data},
                                                          {QStringLiteral("impresso_agora"), numerado}});
        if (numerado) {
            impressos << c.documento;
            const QDate d = QDate::fromString(c.data, QStringLiteral("dd/MM/yyyy"));
            de = de.isValid() ? std::min(de, d) : d;
            ate = ate.isValid() ? std::max(ate, d) : d;
        }
    }
    if (e.recibos && !impressos.isEmpty()) {
        // The printed cheques back in the list, then selected, then the receipts.
        respostas.adicionar_ = [&](QWidget* dialogo) {
            controle<QAbstractButton>(dialogo, "RB_Impressos")->click();
            controle<QDateEdit>(dialogo, "DataInicial")->setDate(de);
            controle<QDateEdit>(dialogo, "DataFinal")->setDate(ate);
            controle<QAbstractButton>(dialogo, "b_executa")->click();
            auto* grade = controle<QTableView>(dialogo, "DBGrid1");
            for (bool achou = true; achou;) {
                achou = false;
                for (int r = 0; r < grade->model()->rowCount(); ++r) {
                    if (impressos.contains(grade->model()->index(r, 0).data(Qt::EditRole).toString().trimmed())) {
                        grade->setCurrentIndex(grade->model()->index(r, 0));
                        controle<QAbstractButton>(dialogo, "B_OK")->click();
                        achou = true;
                        break;
                    }
                }
            }
        };
        controle<QAbstractButton>(tela.get(), "b_adiciona")->click();
        auto* grade = controle<QTableView>(tela.get(), "DBGrid1");
        grade->clearSelection();
        for (int r = 0; r < grade->model()->rowCount(); ++r)
            if (impressos.contains(grade->model()->index(r, 0).data(Qt::EditRole).toString().trimmed()))
                grade->selectionModel()->select(grade->model()->index(r, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        controle<QAbstractButton>(tela.get(), "SpeedButton2")->click();
    }
    tela->close();
    tela.reset();
    s.Console().PrintFields(kResultado, {{QStringLiteral("impressos"), int(impressos.size())},
                                         {QStringLiteral("numeros"), impressos.join(QLatin1Char(','))}});
    // Every file the run wrote in the folder (the printed cheques and backs are
    // written under the next free name; the copies' file is rewritten).
    for (const QFileInfo& f : QDir(pasta).entryInfoList(QDir::Files, QDir::Name))
        if (!arquivosAntes.contains(f.fileName()) || arquivosAntes.value(f.fileName()) != f.lastModified())
            s.Console().PrintFields(kResultado, {{QStringLiteral("arquivo"), f.absoluteFilePath()}});
}

// The demo's cheques on both accounts (Bradesco, one per page; Banco do Brasil,
// two side by side), waiting again, with every extra: backs, copies, list and
// receipts. The last run's files give way first.
void executaChequesDeDemonstracao(HostSession& s, const QString& saida)
{
    const QDir pasta(saida);
    static const QRegularExpression daDemo(
        QStringLiteral("^((versos-)?cheques(-\\d+)?\\.(prn|pdf|txt)|Cheque\\.txt|copias-cheque-\\d+\\.prn|"
                       "(Recibos|Relacao_Cheques_Emitidos)-.*\\.pdf)$"));
    for (const QString& f : pasta.entryList(QDir::Files))
        if (daDemo.match(f).hasMatch())
            QFile::remove(pasta.absoluteFilePath(f));
    // A database made before the cheques had demo rows gets them now.
    if (hostdb::ContaDoCheque(s.Db(), 237, QStringLiteral("2286"), QStringLiteral("45678")) == 0)
        hostdb::LoadDemoData(s.Db());
    hostdb::ReabreChequesDeDemonstracao(s.Db());
    const struct {
        int banco;
        const char* agencia;
        int conta;
    } contas[] = {{237, "2286", 45678}, {1, "3031", 12345}};
    for (const auto& c : contas) {
        s.Console().Print(kResultado, QStringLiteral("--- Cheques banco %1 ---").arg(c.banco));
        ExecucaoCheques e;
        e.banco = c.banco;
        e.agencia = QString::fromLatin1(c.agencia);
        e.conta = c.conta;
        e.verso = e.relacao = e.recibos = true;
        e.copia = QStringLiteral("1");
        e.pasta = pasta.absolutePath();
        e.json = s.Opts().json;
        executaCheques(s, e);
    }
}

int cmdCheques(HostSession& s)
{
    const Options& o = s.Opts();
    if (o.banco.isEmpty() || o.agencia.isEmpty() || o.conta.isEmpty())
        uso(QStringLiteral("Informe a conta com --banco, --agencia e --conta (como 237, 2286 e 45678 no demo)."));
    ExecucaoCheques e;
    e.banco = numeroDaOpcao(o.banco, QStringLiteral("--banco"), 999);
    e.agencia = o.agencia.trimmed();
    e.conta = numeroDaOpcao(o.conta, QStringLiteral("--conta"), 999999999);
    e.inicial = o.inicial.isEmpty() ? 0 : numeroDaOpcao(o.inicial, QStringLiteral("--inicial"), 999999999);
    e.final = o.final_.isEmpty() ? 999999 : numeroDaOpcao(o.final_, QStringLiteral("--final"), 999999999);
    if (e.inicial > 0 && e.final < e.inicial)
        uso(QStringLiteral("--final (%1) é menor que --inicial (%2).").arg(e.final).arg(e.inicial));
    if (!o.copia.isEmpty())
        numeroDaOpcao(o.copia, QStringLiteral("--copia"), 999999999);
    e.verso = o.verso;
    e.copia = o.copia.trimmed();
    e.relacao = o.relacao;
    e.recibos = o.recibos;
    e.porImpressora = o.porImpressora;
    e.impressora = o.impressora;
    e.json = o.json;
    confereDestinoImpresso(o);
    s.OpenDatabase(true);
    s.LoadLibrary();
    e.pasta = QDir(o.saida.isEmpty() ? QStringLiteral(".") : o.saida).absolutePath();
    if (!o.saida.isEmpty())
        s.CreateOutputFolder(o.saida);
    executaCheques(s, e);
    return 0;
}

// One of the library's screens, as the ERP opens it from its menu: a window on a
// display; offscreen its texts on the console, or with --captura a picture of it.
int cmdTela(HostSession& s)
{
    const Options& o = s.Opts();
    const QString disponiveis = TelasDisponiveis().join(QStringLiteral(", "));
    if (o.tela.isEmpty())
        uso(QStringLiteral("Informe a tela: kovra-host tela NOME (telas: %1).").arg(disponiveis));
    if (!TelasDisponiveis().contains(o.tela.toLower()))
        uso(QStringLiteral("Tela desconhecida: %1 (telas: %2).").arg(o.tela, disponiveis));
    if (!o.captura.isEmpty() && !QFileInfo(o.captura).absoluteDir().exists())
        throw Error(QStringLiteral("A pasta de %1 não existe.").arg(QDir::toNativeSeparators(QFileInfo(o.captura).absoluteFilePath())));
    s.OpenDatabase(true);
    s.LoadLibrary();
    std::unique_ptr<QWidget> tela(CriaTela(o.tela));
    if (!o.captura.isEmpty()) {
        tela->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        if (!tela->grab().save(o.captura))
            throw Error(QStringLiteral("Não foi possível gravar %1.").arg(QDir::toNativeSeparators(o.captura)));
        s.Console().PrintFields(kResultado, {{QStringLiteral("tela"), o.tela}, {QStringLiteral("captura"), o.captura}});
        return 0;
    }
    // On a display the screen is a real window, driven by the Qt services.
    const bool janela = !report::DefaultSink::Headless();
    ui::QtInteraction qt;
    std::optional<ui::ScopedInteraction> instalada;
    if (janela)
        instalada.emplace(&qt);
    ExibeFormulario(tela.release(), true);  // frees the screen once it is closed
    return 0;
}

}  // namespace

int RunCommand(const Options& options)
{
    using Comando = int (*)(HostSession&);
    const QList<QPair<QString, Comando>> comandos{
        {QStringLiteral("demo"), cmdDemo},
        {QStringLiteral("init"), cmdInit},
        {QStringLiteral("importar"), cmdImportar},
        {QStringLiteral("remessa"), cmdRemessa},
        {QStringLiteral("retorno"), cmdRetorno},
        {QStringLiteral("simular-retorno"), cmdSimular},
        {QStringLiteral("leiautes"), cmdLeiautes},
        {QStringLiteral("boletos"), cmdBoletos},
        {QStringLiteral("duplicatas"), cmdDuplicatas},
        {QStringLiteral("cheques"), cmdCheques},
        {QStringLiteral("transferencia"), cmdTransferencia},
        {QStringLiteral("tela"), cmdTela},
        {QStringLiteral("validar"), cmdValidar},
        {QStringLiteral("explicar"), cmdExplicar},
    };
    // One way out for every error: stderr, JSON with --json; 2 for a command line
    // that cannot be run, 1 for a run that failed or was refused.
    try {
        if (!options.erro.isEmpty())
            uso(options.erro);
        QStringList nomes;
        Comando comando = nullptr;
        for (const auto& [nome, fn] : comandos) {
            nomes << nome;
            if (nome == options.command)
                comando = fn;
        }
        if (options.command.isEmpty())
            uso(QStringLiteral("Informe um comando: %1.").arg(nomes.join(QStringLiteral(", "))));
        if (!comando)
            uso(QStringLiteral("Comando desconhecido: %1 (comandos: %2).")
                    .arg(options.command, nomes.join(QStringLiteral(", "))));
        HostSession session(options);
        return comando(session);
    } catch (const ErroDeUso& e) {
        ReportaErro(options.json, e.Message(), e.Detail(), true);
        return 2;
    } catch (const Abort&) {
        ReportaErro(options.json, QStringLiteral("A operação foi cancelada."));
        return 1;
    } catch (const Error& e) {
        ReportaErro(options.json, e.Message(), e.Detail());
        return 1;
    } catch (const std::exception& e) {
        ReportaErro(options.json, QString::fromLocal8Bit(e.what()));
        return 1;
    }
}

}  // namespace kovra::host
