// The shared remittance run on the embedded database, with a small fake bank unit
// (fixed records, or faulty ones on demand) so the run is tested apart from any
// real layout; and the host's form builder and batch import it runs on.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>

#include "db/hostdb.h"
#include "db/remessa_host.h"
#include "kovrabank/kovrabank.h"
#include "kovrabank/report.h"
#include "support/qt_printers.h"
#include "../src/remittance/remessa.h"

using namespace kovra;
using namespace kovra::remessa;

namespace {

// --- the fake bank ----------------------------------------------------------------------

enum class Falha {
    Nenhuma,
    Truncado,         // writing fails halfway, a partial line left behind
    HeaderArquivo,    // file header with the wrong record type
    HeaderLote,       // lot header with the wrong record type
    HeaderCurto,      // file header cut short
    SemTrailer,       // the last record missing
    ContagemTrailer,  // trailer counting one line too many
    Quantidade,       // one item more counted than written
    Valor,            // one cent more counted than written
    ErroAposEscrever, // an error after a complete file
};

// Writes one well-formed file of the family of the batch's bank and layout, with
// the counting the final check expects of it, and spoils it as asked.
class BancoFalso : public GeradorBanco {
public:
    Falha falha = Falha::Nenhuma;
    bool propaga = false;
    bool somenteConta = false;
    bool limpaLog = false;
    bool centavoAMais = false;  // the amount spoilt as well, on top of `falha`
    std::function<void(Contexto&)> validacao;

    QString Marcador() const override { return QStringLiteral("/*PRG #9999*/"); }
    void Valida(Contexto& ctx) override
    {
        if (validacao)
            validacao(ctx);
    }
    bool PropagaErroEscrita() const override { return propaga; }
    bool IncrementaSomenteContaDoLote() const override { return somenteConta; }
    bool LimpaLogAntes() const override { return limpaLog; }

    void Escreve(Contexto& ctx) override
    {
        db::Query& arq = ctx.form.Q_Arquivo;
        const int banco = int(ctx.form.Q_Pagamento.FieldByName("CODIGO_BANCO").AsInteger());
        const QString leiaute = ctx.form.Q_Pagamento.FieldByName("LEIAUTE_PAGFOR").AsString();
        const QString b = PreencheZerosEsquerda(QString::number(banco), 3);
        int itens = 0;
        double total = 0;
        for (arq.First(); !arq.Eof(); arq.Next()) {
            ++itens;
            total += arq.FieldByName("VALOR_BRUTO").AsFloat();
        }

        struct L {
            QString texto;
            bool controle;  // header/trailer (else a detail)
        };
        std::vector<L> linhas;
        auto pad = [](const QString& s, int n) { return PreencheEspacosDireita(s, n); };
        auto fim = [](const QString& s, int n, const QString& sufixo) {
            return PreencheEspacosDireita(s, n - int(sufixo.size())) + sufixo;
        };
        if (banco == 237 && leiaute == "CNAB 500") {
            linhas.push_back({fim("0", 500, "000001"), true});
            for (int i = 0; i < itens; ++i)
                linhas.push_back({fim("1", 500, PreencheZerosEsquerda(QString::number(i + 2), 6)), false});
            linhas.push_back({fim("9", 500, PreencheZerosEsquerda(QString::number(itens + 2), 6)), true});
        } else if (banco == 409) {
            linhas.push_back({fim("0", 320, "000001"), true});
            for (int i = 0; i < itens; ++i)
                linhas.push_back({pad("1", 320), false});
            linhas.push_back({fim("9", 320, PreencheZerosEsquerda(QString::number(itens + 2), 6)), true});
        } else if (banco == 745) {
            linhas.push_back({"HDR CITIBANK", true});
            // Amounts of zero at 76-90; the trailer's count twice and their sum.
            const QString quantidade = PreencheZerosEsquerda(QString::number(itens), 15);
            for (int i = 0; i < itens; ++i)
                linhas.push_back({pad("PAY" + QString(72, u' ') + QString(15, u'0'), 600), false});
            linhas.push_back({pad("TRL" + quantidade + QString(30, u'0') + quantidade, 100), true});
        } else {
            int tamanho = TamanhoEsperadoLinha(banco, leiaute, QString());
            if (tamanho <= 0)
                tamanho = 240;
            linhas.push_back({pad(b + "00000", tamanho), true});
            linhas.push_back({pad(b + "00011", tamanho), true});
            for (int i = 0; i < itens; ++i)
                linhas.push_back({pad(b + "00013", tamanho), false});
            linhas.push_back({pad(b + "00015", tamanho), true});
            linhas.push_back({pad(b + "99999", tamanho), true});
        }

        auto troca = [](QString& s, int pos, QChar c) { s[pos - 1] = c; };
        const bool posicional = !(banco == 237 && leiaute == "CNAB 500") && banco != 409 && banco != 745;
        switch (falha) {
        case Falha::HeaderArquivo:
            troca(linhas.front().texto, posicional ? 8 : 1, QLatin1Char('5'));
            break;
        case Falha::HeaderLote:
            troca(linhas[1].texto, 8, QLatin1Char('7'));
            break;
        case Falha::HeaderCurto:
            linhas.front().texto.truncate(5);
            break;
        case Falha::SemTrailer:
            linhas.pop_back();
            break;
        case Falha::ContagemTrailer: {
            QString& t = linhas.back().texto;
            const int n = int(linhas.size()) + 1;
            if (banco == 745)
                t.replace(3, 15, PreencheZerosEsquerda(QString::number(n - 2), 15));
            else
                t.replace(t.size() - 6, 6, PreencheZerosEsquerda(QString::number(n), 6));
            break;
        }
        default:
            break;
        }

        auto& g = ctx.gerador;
        for (std::size_t i = 0; i < linhas.size(); ++i) {
            if (falha == Falha::Truncado && i == 2) {
                ArquivoRemessa.Write(linhas[i].texto.left(10));
                throw Error("Disco cheio");
            }
            ArquivoRemessa.WriteLn(linhas[i].texto);
            if (banco == 409) {
                if (!linhas[i].controle)
                    g.QuantidadeRegistrosArquivo += 1;
            } else {
                g.QuantidadeRegistrosArquivo += 1;
                if (linhas[i].controle)
                    g.QuantidadeRegistrosControle += 1;
            }
            if (!linhas[i].controle)
                QuantidadeTitulos += 1;
        }
        g.ValorTotalGerado = total;
        if (falha == Falha::Quantidade)
            QuantidadeTitulos += 1;
        if (falha == Falha::Valor || centavoAMais)
            g.ValorTotalGerado += 0.01;
        if (falha == Falha::ErroAposEscrever)
            throw Error("Falha depois de gravar");
    }
};

// --- messages ---------------------------------------------------------------------------

const QString kCancelado = "Envio do arquivo cancelado !";
const QString kSemDiretorio = "É necessário parametrizar o diretório do arquivo de remessa!";
const QString kHeader = "Problemas com o Header do arquivo, tente gerá-lo novamente!";
const QString kHeaderLote = "Problemas com o Header do Lote, tente gerá-lo novamente!";
const QString kHeaderUnibanco = "Problemas com o Header do arquivo(linha 1). Tente gerá-lo novamente!";
const QString kSemTrailler =
    "Problemas com o final do arquivo, faltando o registro Trailler! Tente gerá-lo novamente!";
const QString kFaltandoLinhas = "Faltando linhas no arquivo, tente gerá-lo novamente!";
const QString kQuantidade =
    "A quantidade de títulos que deveriam ser enviados ao banco,\nnão confere com a quantidade gerada!";
const QString kQuantidadeBB = "A quantidade de títulos/lançamentos que deveriam ser enviados ao banco,\n"
                              "não confere com a quantidade gerada!";
const QString kValor = "O Valor Total a Pagar não confere com a soma \ndos valores de pagamento de cada título!";

QString tamanho(int linha)
{
    return QString("Arquivo com erro na linha %1 (Tamanho inválido).\nTente gerá-lo novamente!").arg(linha);
}

QString traillerLinha(int n)
{
    return QString("Problemas com o registro Trailler(linha %1)! Tente gerá-lo novamente!").arg(n);
}

// --- the fixture --------------------------------------------------------------------------

// A batch of bank 1: two titles (a company and a person) and a transfer.
QJsonObject loteBase(const QString& diretorio)
{
    QJsonObject pagamento{{"sequencial_pagamento", 10}, {"numero_pagamento", 5},
                          {"data_pagamento", "2024-03-08"}, {"sequencial_conta_corrente", 1}};
    QJsonObject parametro{{"sequencial_conta_corrente", 1},
                          {"codigo_banco", 1},
                          {"banco", "Banco do Brasil S.A."},
                          {"leiaute_pagfor", "CNAB 240"},
                          {"diretorio_arquivo_remessa", diretorio},
                          {"razao_social_empresa", "Máquinas São João Ltda"},
                          {"cnpj_empresa", "47.381.926/0001-38"},
                          {"codigo_agencia", "1234"},
                          {"numero_conta", "56789"},
                          {"sequencial_paga_eletronico", 3}};
    QJsonArray itens{
        QJsonObject{{"tipo", "D"}, {"sequencial_item_pagamento", 101}, {"sequencial_titulo_pagar", 501},
                    {"numero_titulo", "NF-1001"}, {"codigo_fornecedor", 71}, {"tipo_pessoa", "J"},
                    {"razao_social_fornecedor", "Parafusos Tietê Ltda"}, {"cgc_fornecedor", "11.444.777/0001-61"},
                    {"modalidade_pagamento", "01"}, {"finalidade_doc", "01"}, {"valor_bruto", 1500.25},
                    {"data_vencimento", "2024-03-10"}},
        QJsonObject{{"tipo", "D"}, {"sequencial_item_pagamento", 102}, {"sequencial_titulo_pagar", 502},
                    {"numero_titulo", "RPA-7"}, {"codigo_fornecedor", 72}, {"tipo_pessoa", "F"},
                    {"razao_social_fornecedor", "João da Silva"}, {"cgc_fornecedor", "529.982.247-25"},
                    {"modalidade_pagamento", "03"}, {"finalidade_doc", "01"}, {"valor_bruto", 250},
                    {"data_vencimento", "2024-03-09"}},
        QJsonObject{{"tipo", "T"}, {"sequencial_item_pagamento", 9001}, {"modalidade_pagamento", "01"},
                    {"finalidade_doc", "01"}, {"codigo_banco_fornecedor", "001"},
                    {"razao_social_favorecido", "Máquinas São João Ltda"}, {"valor_bruto", 1000}},
    };
    return {{"pagamento", pagamento}, {"parametro", parametro}, {"itens", itens}};
}

// Sets `campo` of item `i` (or of "pagamento"/"parametro" when i < 0).
void muda(QJsonObject& lote, int i, const QString& campo, const QJsonValue& valor,
          const QString& objeto = "pagamento")
{
    if (i < 0) {
        QJsonObject o = lote[objeto].toObject();
        o[campo] = valor;
        lote[objeto] = o;
        return;
    }
    QJsonArray itens = lote["itens"].toArray();
    QJsonObject o = itens[i].toObject();
    o[campo] = valor;
    itens[i] = o;
    lote["itens"] = itens;
}

class RemessaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(banco_.isValid());
        ASSERT_TRUE(saida_.isValid());
        nome_ = QString("remessa-%1").arg(quintptr(this));
        db = hostdb::OpenEmbedded(banco_.path(), nome_);
        hostdb::LoadDemoData(db);
        DBSync(nullptr, &db, nullptr);
        ui::SetCurrent(&ui_);
        report::SetCurrentSink(&relatorios_);
        Clock::Set(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        dir = saida_.path() + "/";
    }
    void TearDown() override
    {
        Clock::Reset();
        report::SetCurrentSink(nullptr);
        ui::SetCurrent(nullptr);
        form.reset();
        DataModule_Library->Database1.Close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome_);
    }

    void exec(const QString& sql, const QVariantList& valores = {})
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
        for (const QVariant& v : valores)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << " / " << sql.toStdString();
    }
    QVariant valor(const QString& sql)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

    // Imports the batch and builds the host form on it.
    void prepara(const QJsonObject& lote)
    {
        // The tests send one batch again and again: replacing it is on purpose.
        const qint64 chave = hostdb::ImportaLote(db, lote, hostdb::LoteEnviado::Substitui);
        form = std::make_unique<TF_Enviar_Pagamento_Banco>();
        hostdb::PreparaFormRemessa(*form, "cnab240", chave);
    }

    // Runs; true when it ended normally, false on the silent abort.
    bool executa(GeradorBanco& b)
    {
        try {
            ExecutaRemessa(*form, gerador, b);
            return true;
        } catch (const Abort&) {
            return false;
        }
    }

    bool enviado() { return valor("SELECT SITUACAO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 10") == "E"; }
    QVariant nomeArquivo() { return valor("SELECT NOME_ARQUIVO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 10"); }
    int contador(int conta = 1)
    {
        return valor(QString("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                             "WHERE SEQUENCIAL_CONTA_CORRENTE = %1").arg(conta)).toInt();
    }
    QStringList logs()
    {
        QStringList r;
        QSqlQuery q(db);
        q.exec("SELECT OBSERVACAO, CODIGO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR FROM KOVRA_FIN.LOG_REMESSA_PAGFOR");
        while (q.next())
            r << QString("%1 [%2/%3]").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return r;
    }

    QTemporaryDir banco_;
    QTemporaryDir saida_;
    QString nome_;
    QString dir;
    QSqlDatabase db;
    ui::ScriptedInteraction ui_;
    report::RecordingSink relatorios_;
    std::unique_ptr<TF_Enviar_Pagamento_Banco> form;
    TGeradorRemessa gerador;
};

// --- the whole run -----------------------------------------------------------------------

TEST_F(RemessaTest, LoteValidoGeraArquivoEMarcaEnviado)
{
    prepara(loteBase(dir));
    // Figures left by an earlier use of the host's object do not count.
    gerador.QuantidadeRegistrosArquivo = 7;
    gerador.QuantidadeRegistrosControle = 2;
    gerador.ValorTotalGerado = 99;
    BancoFalso b;
    ASSERT_TRUE(executa(b));

    const QString caminho = dir + "PG050300.REM";
    EXPECT_EQ(ui_.Messages(), QStringList{"Arquivo " + caminho + " gerado !"});
    EXPECT_EQ(ui_.shown.back().icon, ui::Icon::Information);
    EXPECT_TRUE(QFileInfo::exists(caminho));
    EXPECT_TRUE(enviado());
    EXPECT_EQ(nomeArquivo(), "PG050300");
    EXPECT_EQ(contador(), 4);
    EXPECT_FALSE(ErroRemessa);
    EXPECT_EQ(QuantidadeTitulos, 3);
    EXPECT_DOUBLE_EQ(gerador.ValorTotalPagamento, 2750.25);
    EXPECT_TRUE(relatorios_.documents.empty());

    // The next batch of that payment date proposes the next number.
    form->Q_Remessa.Close();
    form->Q_Remessa.Open();
    EXPECT_EQ(form->Q_Remessa.FieldByName("REMESSA").AsInteger(), 1);
}

TEST_F(RemessaTest, ContadorDeTodasAsContasOuSoDaContaDoLote)
{
    exec("INSERT INTO KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_PAGA_ELETRONICO) "
         "VALUES (2, 40)");
    for (bool somenteConta : {false, true}) {
        SCOPED_TRACE(somenteConta);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        prepara(loteBase(dir));  // the account's counter back at 3
        const int outra = contador(2);
        BancoFalso b;
        b.somenteConta = somenteConta;
        ASSERT_TRUE(executa(b));
        EXPECT_EQ(contador(1), 4);
        EXPECT_EQ(contador(2), somenteConta ? outra : outra + 1);
    }
}

// Each fault of the final check leaves the batch unsent, and the damaged file is
// never left under the bank's name (where an upload would take it) nor beside it.
TEST_F(RemessaTest, VerificacaoFinalAcusaCadaFalhaENaoMarcaEnviado)
{
    struct Caso {
        int banco;
        QString leiaute;
        Falha falha;
        QStringList mensagens;
        bool centavoAMais = false;  // a failed header ends the check: the amount is never compared
    };
    // Bank 1's file has 7 lines: header, lot header, 3 items, lot trailer, trailer.
    const std::vector<Caso> casos = {
        {1, "CNAB 240", Falha::Truncado, {tamanho(3), kSemTrailler, kValor}},
        {1, "CNAB 240", Falha::HeaderArquivo, {kHeader}, true},
        {1, "CNAB 240", Falha::HeaderLote, {kHeaderLote}, true},
        {1, "CNAB 240", Falha::HeaderCurto, {tamanho(1), kHeader}, true},
        {1, "CNAB 240", Falha::SemTrailer, {kSemTrailler}},
        {1, "CNAB 240", Falha::Quantidade, {kQuantidadeBB}},
        {1, "CNAB 240", Falha::Valor, {kValor}},
        {1, "CNAB 240", Falha::ErroAposEscrever,
         {"Erro ao gravar o arquivo de remessa " + QString("%1PG050300.REM").arg("DIR") +
          ":\nFalha depois de gravar\nTente gerá-lo novamente!"}},
        {33, "CNAB 240", Falha::HeaderArquivo, {kHeader}, true},
        {33, "CNAB 240", Falha::Quantidade, {kQuantidade}},
        {341, "CNAB 240", Falha::SemTrailer, {traillerLinha(6)}},
        {341, "CNAB 240", Falha::Quantidade, {kQuantidade}},
        {356, "CNAB 240", Falha::HeaderArquivo, {kHeader}, true},
        {356, "CNAB 240", Falha::SemTrailer, {traillerLinha(6)}},
        {356, "CNAB 240", Falha::Quantidade, {kQuantidade}},
        {399, "CNAB 240", Falha::SemTrailer, {kSemTrailler}},
        {399, "CNAB 240", Falha::Quantidade, {kQuantidade}},
        {237, "CNAB 240", Falha::HeaderLote, {kHeaderLote}, true},
        {237, "CNAB 240", Falha::SemTrailer, {traillerLinha(6)}},
        {237, "CNAB 240", Falha::Quantidade, {kQuantidade}},
        {237, "CNAB 500", Falha::HeaderArquivo, {kHeader}, true},
        {237, "CNAB 500", Falha::SemTrailer, {kSemTrailler, kQuantidade}},
        {237, "CNAB 500", Falha::ContagemTrailer, {kFaltandoLinhas}},
        {409, "CNAB 320", Falha::HeaderArquivo, {kHeaderUnibanco}, true},
        {409, "CNAB 320", Falha::SemTrailer, {traillerLinha(4)}},
        {409, "CNAB 320", Falha::ContagemTrailer, {kFaltandoLinhas}},
        {409, "CNAB 320", Falha::Quantidade, {kQuantidade}},
        {745, "CNAB 600", Falha::SemTrailer, {traillerLinha(4)}},
        {745, "CNAB 600", Falha::ContagemTrailer, {kFaltandoLinhas}},
        {33, "CNAB 400", Falha::Truncado, {tamanho(3), traillerLinha(3), kValor}},  // 240 whatever the layout
        {999, "CNAB 400", Falha::Valor, {kValor}},
        {999, "LEIAUTE X", Falha::Nenhuma, {tamanho(1)}},  // no length fits
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("banco %1 %2 falha %3").arg(c.banco).arg(c.leiaute).arg(int(c.falha)).toStdString());
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QJsonObject lote = loteBase(dir);
        muda(lote, -1, "codigo_banco", c.banco, "parametro");
        muda(lote, -1, "leiaute_pagfor", c.leiaute, "parametro");
        prepara(lote);
        ui_.shown.clear();
        BancoFalso b;
        b.falha = c.falha;
        b.centavoAMais = c.centavoAMais;
        ASSERT_TRUE(executa(b));
        QStringList esperadas = c.mensagens;
        for (QString& m : esperadas)
            m.replace("DIR", dir);
        EXPECT_EQ(ui_.Messages(), esperadas);
        EXPECT_TRUE(ErroRemessa);
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
        EXPECT_FALSE(enviado());
        EXPECT_TRUE(nomeArquivo().isNull());
        EXPECT_EQ(contador(), 3);
    }
}

TEST_F(RemessaTest, OutrosLeiautesCorretosSaoGerados)
{
    for (const auto& [banco, leiaute] : std::vector<std::pair<int, QString>>{
             {237, "CNAB 500"}, {409, "CNAB 320"}, {745, "CNAB 600"}, {756, "CNAB 240"}, {999, "CNAB 400"}}) {
        SCOPED_TRACE(banco);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QJsonObject lote = loteBase(dir);
        muda(lote, -1, "codigo_banco", banco, "parametro");
        muda(lote, -1, "leiaute_pagfor", leiaute, "parametro");
        prepara(lote);
        ui_.shown.clear();
        BancoFalso b;
        ASSERT_TRUE(executa(b));
        EXPECT_EQ(ui_.Messages(), QStringList{"Arquivo " + dir + "PG050300.REM gerado !"});
        EXPECT_TRUE(enviado());
    }
}

// Banks outside a check's rows are not checked there: such a fault goes unseen
// and the file is sent.
TEST_F(RemessaTest, VerificacaoFinalSoNasFamiliasQueATabelaNomeia)
{
    const std::vector<std::tuple<int, QString, Falha>> casos = {
        {756, "CNAB 240", Falha::SemTrailer},    {756, "CNAB 240", Falha::HeaderLote},
        {237, "CNAB 400", Falha::HeaderArquivo}, {237, "CNAB 400", Falha::SemTrailer},
        {237, "CNAB 400", Falha::Quantidade},    {745, "CNAB 600", Falha::HeaderArquivo},
        {745, "CNAB 600", Falha::Quantidade},
    };
    for (const auto& [banco, leiaute, falha] : casos) {
        SCOPED_TRACE(QString("banco %1 %2 falha %3").arg(banco).arg(leiaute).arg(int(falha)).toStdString());
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QJsonObject lote = loteBase(dir);
        muda(lote, -1, "codigo_banco", banco, "parametro");
        muda(lote, -1, "leiaute_pagfor", leiaute, "parametro");
        prepara(lote);
        ui_.shown.clear();
        BancoFalso b;
        b.falha = falha;
        ASSERT_TRUE(executa(b));
        EXPECT_EQ(ui_.Messages(), QStringList{"Arquivo " + dir + "PG050300.REM gerado !"});
        EXPECT_TRUE(enviado());
    }
}

TEST_F(RemessaTest, ErroDeEscritaChegaAoHostQuandoOBancoPede)
{
    prepara(loteBase(dir));
    BancoFalso b;
    b.falha = Falha::Truncado;
    b.propaga = true;
    EXPECT_THROW(executa(b), Error);
    EXPECT_FALSE(ArquivoRemessa.IsOpen());
    EXPECT_FALSE(enviado());
    EXPECT_TRUE(ui_.Messages().isEmpty());
}

// The three closing updates go together: a failure in the second one must not
// leave the counter moved.
TEST_F(RemessaTest, AtualizacoesFinaisTudoOuNada)
{
    prepara(loteBase(dir));
    exec("CREATE TRIGGER KOVRA_FIN.TRG_FALHA_NOME BEFORE UPDATE OF NOME_ARQUIVO ON PAGAMENTO_ELETRONICO "
         "BEGIN SELECT RAISE(ABORT, 'falha simulada'); END");
    BancoFalso b;
    try {
        executa(b);
        ADD_FAILURE() << "a falha da atualização não chegou ao host";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().contains("não pôde ser marcado como enviado")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("PG050300.REM.nao-enviado")) << e.Message().toStdString();
    }
    EXPECT_EQ(contador(), 3);
    EXPECT_FALSE(enviado());
    EXPECT_FALSE(DataModule_Library->Database1.InTransaction());
    // The whole file is kept, but never under the bank's name.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"PG050300.REM.nao-enviado"});
}

// --- validation and the log ---------------------------------------------------------------

TEST_F(RemessaTest, ChecagensComunsGravamNoLogECancelamOEnvio)
{
    struct Caso {
        const char* nome;
        std::function<void(QJsonObject&)> ajuste;
        int validar;
        QStringList log;
    };
    const std::vector<Caso> casos = {
        {"título liquidado", [](QJsonObject& l) { muda(l, 0, "data_baixa", "2024-03-01"); }, 1,
         {"Título já está liquidado! [71/501]"}},
        {"CNPJ inválido", [](QJsonObject& l) { muda(l, 0, "cgc_fornecedor", "11.444.777/0001-62"); }, 1,
         {"CNPJ 11.444.777/0001-62 está inválido! [71/501]"}},
        {"CPF inválido", [](QJsonObject& l) { muda(l, 1, "cgc_fornecedor", "529.982.247-26"); }, 1,
         {"CPF 529.982.247-26 está inválido! [72/502]"}},
        {"CPF de pessoa física validado como CPF", [](QJsonObject& l) { muda(l, 1, "cgc_fornecedor", "11.444.777/0001-61"); }, 1,
         {"CPF 11.444.777/0001-61 está inválido! [72/502]"}},
        {"só \"F\" é pessoa física", [](QJsonObject& l) { muda(l, 1, "tipo_pessoa", "f"); }, 1,
         {"CNPJ 529.982.247-25 está inválido! [72/502]"}},
        {"modalidade em branco", [](QJsonObject& l) { muda(l, 2, "modalidade_pagamento", "  "); }, 1,
         {"Modalidade de pagamento inválida ou não preenchida! [/0]"}},
        {"várias falhas, todas registradas",
         [](QJsonObject& l) {
             muda(l, 0, "data_baixa", "2024-03-01");
             muda(l, 0, "cgc_fornecedor", "123");
             muda(l, 1, "modalidade_pagamento", "");
         },
         1,
         {"Título já está liquidado! [71/501]", "CNPJ 123 está inválido! [71/501]",
          "Modalidade de pagamento inválida ou não preenchida! [72/502]"}},
        // Without validar_cnpj_cpf no document is checked; an empty one always passes.
        {"validar_cnpj_cpf 0", [](QJsonObject& l) { muda(l, 0, "cgc_fornecedor", "11.444.777/0001-62"); }, 0, {}},
        {"CGC vazio", [](QJsonObject& l) { muda(l, 0, "cgc_fornecedor", ""); muda(l, 1, "cgc_fornecedor", QJsonValue()); }, 1, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        exec("DELETE FROM KOVRA_FIN.LOG_REMESSA_PAGFOR");
        exec("UPDATE KOVRA.CONFIG_KOVRA SET VALIDAR_CNPJ_CPF = ?", {c.validar});
        QJsonObject lote = loteBase(dir);
        c.ajuste(lote);
        prepara(lote);
        ui_.shown.clear();
        relatorios_.documents.clear();
        BancoFalso b;
        const bool terminou = executa(b);
        EXPECT_EQ(logs(), c.log);
        if (c.log.isEmpty()) {
            EXPECT_TRUE(terminou);
            EXPECT_TRUE(enviado());
            continue;
        }
        EXPECT_FALSE(terminou);
        EXPECT_TRUE(ErroRemessa);
        EXPECT_EQ(ui_.Messages(), QStringList{kCancelado});
        EXPECT_EQ(ui_.shown.back().icon, ui::Icon::Information);
        ASSERT_EQ(relatorios_.documents.size(), 1u);
        EXPECT_EQ(relatorios_.destinations.front(), report::Destination::Preview);
        EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(enviado());
    }
}

TEST_F(RemessaTest, ChecagemDoBancoEmCadaLinha)
{
    prepara(loteBase(dir));
    BancoFalso b;
    int linhas = 0;
    b.validacao = [&](Contexto& ctx) {
        ++linhas;
        if (ctx.form.Q_Arquivo.FieldByName("TIPO").AsString() == "T")
            ctx.Log("Conta de destino sem dígito!");
    };
    EXPECT_FALSE(executa(b));
    EXPECT_EQ(linhas, 3);
    EXPECT_EQ(logs(), QStringList{"Conta de destino sem dígito! [/0]"});
}

// A row left by an earlier run blocks the file even when every item passes; the
// report lists it although it names no title or supplier that exists.
TEST_F(RemessaTest, LinhaAntigaNoLogCancelaComRelatorio)
{
    prepara(loteBase(dir));
    exec("INSERT INTO KOVRA_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) "
         "VALUES (999, NULL, 'Mensagem de uma remessa anterior')");
    exec("INSERT INTO KOVRA_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO) "
         "VALUES (501, 71, 'Outra')");
    BancoFalso b;
    EXPECT_FALSE(executa(b));
    EXPECT_EQ(ui_.Messages(), QStringList{kCancelado});
    EXPECT_FALSE(enviado());
    ASSERT_EQ(relatorios_.documents.size(), 1u);
    const report::Document& doc = relatorios_.documents.front();
    EXPECT_EQ(doc.title, "Inconsistências Arquivo Remessa Pag-For");
    const QString texto = doc.Text();
    EXPECT_TRUE(texto.contains("Empresa: Máquinas São João Ltda")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Data Pagamento: 08/03/2024")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Número Pagamento: 10")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Chave | Título | Fornecedor | Observação")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("999 | Mensagem de uma remessa anterior")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("501 | NF-1001 | 71 - Parafusos Tietê Ltda | Outra")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Página 1 de 1")) << texto.toStdString();

    // A generator that empties the log first is not blocked by it.
    ui_.shown.clear();
    b.limpaLog = true;
    EXPECT_TRUE(executa(b));
    EXPECT_TRUE(enviado());
}

TEST_F(RemessaTest, SemDiretorioDeRemessa)
{
    for (const QJsonValue& diretorio : {QJsonValue("   "), QJsonValue()}) {
        QJsonObject lote = loteBase(dir);
        muda(lote, -1, "diretorio_arquivo_remessa", diretorio, "parametro");
        prepara(lote);
        ui_.shown.clear();
        BancoFalso b;
        EXPECT_FALSE(executa(b));
        EXPECT_EQ(ui_.Messages(), QStringList{kSemDiretorio});
        EXPECT_EQ(ui_.shown.back().icon, ui::Icon::Error);
        EXPECT_FALSE(enviado());
    }
    // No parameter row for the account at all.
    exec("DELETE FROM KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO");
    form->Q_Parametro.Close();
    form->Q_Parametro.Open();
    ui_.shown.clear();
    BancoFalso b;
    EXPECT_FALSE(executa(b));
    EXPECT_EQ(ui_.Messages(), QStringList{kSemDiretorio});
}

// --- the file name --------------------------------------------------------------------------

TEST_F(RemessaTest, NomeProposto)
{
    struct Caso {
        const char* nome;
        QString ultimoArquivo;  // NOME_ARQUIVO of another batch of the same payment date
        QString remessaFixa;    // Q_Remessa replaced by a fixed number
        QString subpasta;       // directory configured without a trailing separator
        QString esperado;       // the file written in the folder
        QString nomePuro;       // NOME_ARQUIVO
    };
    const std::vector<Caso> casos = {
        {"nenhum arquivo na data", "", "", "", "PG050300.REM", "PG050300"},
        {"REMESSA 7", "PG010106", "", "", "PG050307.REM", "PG050307"},
        {"REMESSA 123", "", "123", "", "PG0503123.REM", "PG0503123"},
        // The folder is the folder: its separator is added (never "SAIDAPG...").
        {"diretório sem separador", "", "", "saida", "saida/PG050300.REM", "PG050300"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir + c.subpasta);
        exec("DELETE FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 11");
        QJsonObject lote = loteBase(c.subpasta.isEmpty() ? dir : dir + c.subpasta);
        prepara(lote);
        if (!c.ultimoArquivo.isEmpty())
            exec("INSERT INTO KOVRA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
                 "SEQUENCIAL_CONTA_CORRENTE, NOME_ARQUIVO, SITUACAO) VALUES (11, '2024-03-08', 1, ?, 'E')",
                 {c.ultimoArquivo});
        if (!c.remessaFixa.isEmpty())
            form->Q_Remessa.SetSQL("SELECT " + c.remessaFixa + " AS REMESSA FROM DUAL WHERE :data IS NOT NULL");
        ui_.shown.clear();
        BancoFalso b;
        ASSERT_TRUE(executa(b));
        EXPECT_EQ(ui_.Messages(), QStringList{"Arquivo " + dir + c.esperado + " gerado !"});
        EXPECT_TRUE(QFileInfo::exists(dir + c.esperado));
        EXPECT_EQ(nomeArquivo().toString(), c.nomePuro);
    }
}

TEST_F(RemessaTest, ArquivoExistentePedeOutroNome)
{
    prepara(loteBase(dir));
    const QString existente = dir + "PG050300.REM";
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    const QString aviso = "O arquivo " + existente + " já existe no diretório! Por favor, digite outro nome!";

    // Cancelled: nothing written, the old file untouched.
    ui_.texts = {std::nullopt};
    BancoFalso b;
    EXPECT_FALSE(executa(b));
    EXPECT_EQ(ui_.Messages(), QStringList{aviso});
    EXPECT_EQ(ui_.shown.front().icon, ui::Icon::Warning);
    ASSERT_EQ(ui_.shown.size(), 2u);
    EXPECT_EQ(ui_.shown[1].kind, "save");
    EXPECT_EQ(ui_.shown[1].detail, existente);
    EXPECT_FALSE(enviado());
    QFile f(existente);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "anterior");
    f.close();

    // Answered with a name that also exists (in another case), then a new one: the
    // file's own name is upper-cased, never the folder.
    QDir().mkpath(dir + "sub");
    QFile outro(dir + "sub/OUTRO.REM");
    ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
    outro.close();
    ui_.shown.clear();
    ui_.texts = {dir + "sub/outro.rem", dir + "sub/novo.rem"};
    ASSERT_TRUE(executa(b));
    EXPECT_EQ(ui_.Messages(),
              (QStringList{aviso, "O arquivo " + dir + "sub/outro.rem já existe no diretório! Por favor, digite outro nome!",
                           "Arquivo " + dir + "sub/NOVO.REM gerado !"}));
    EXPECT_TRUE(QFileInfo::exists(dir + "sub/NOVO.REM"));
    EXPECT_EQ(nomeArquivo(), "NOVO");
    EXPECT_TRUE(enviado());
}

// --- the final check's length table ------------------------------------------------------------

TEST(VerificaArquivoRemessa, TamanhoEsperadoPorBancoELeiaute)
{
    struct Caso {
        int banco;
        QString leiaute;
        QString linha;
        int tamanho;
    };
    const std::vector<Caso> casos = {
        {1, "", "", 240},           {1, "CNAB 500", "", 240},  {237, "CNAB 500", "", 500},
        {237, "CNAB 240", "", 240}, {237, "CNAB 400", "", 400}, {237, "", "", 0},
        {237, " CNAB 500 ", "", 500}, {237, "cnab 500", "", 0},
        {341, "CNAB 400", "", 240}, {356, "", "", 240},        {399, "", "", 240},
        {33, "CNAB 400", "", 240},  {756, "", "", 240},        {409, "CNAB 240", "", 320},
        {745, "", "PAY123", 600},   {745, "CNAB 240", "TRL0", 100}, {745, "", "HDR", -1},
        {104, "CNAB 240", "", 240}, {104, "CNAB 320", "", 320}, {104, "CNAB 400", "", 400},
        {104, "CNAB 500", "", 500}, {104, "CNAB 600", "", 600}, {104, "CNAB 750", "", 0},
        {0, "", "", 0},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TamanhoEsperadoLinha(c.banco, c.leiaute, c.linha), c.tamanho)
            << c.banco << " " << c.leiaute.toStdString() << " " << c.linha.toStdString();
}

// --- the host's form and the batch import ---------------------------------------------------------

TEST_F(RemessaTest, FormDoHostComOsDadosDoLote)
{
    QJsonObject lote = loteBase(dir);
    QJsonArray itens = lote["itens"].toArray();
    itens.append(QJsonObject{{"tipo", "D"}, {"sequencial_item_pagamento", 103}, {"sequencial_titulo_pagar", 503},
                             {"codigo_fornecedor", 71}, {"modalidade_pagamento", "31"}, {"finalidade_doc", "01"},
                             {"valor_bruto", 10}, {"data_vencimento_boleto", "2024-04-01"}});
    itens.append(QJsonObject{{"tipo", "D"}, {"sequencial_item_pagamento", 104}, {"sequencial_titulo_pagar", 504},
                             {"modalidade_pagamento", "11"}, {"finalidade_doc", ""}, {"valor_bruto", 1}});
    lote["itens"] = itens;
    prepara(lote);

    db::Query& pag = form->Q_Pagamento;
    EXPECT_EQ(pag.FieldByName("DATA_PAGAMENTO_ARQUIVO").AsString(), "20240308");
    EXPECT_EQ(pag.FieldByName("CODIGO_BANCO").AsInteger(), 1);
    EXPECT_EQ(pag.FieldByName("LEIAUTE_PAGFOR").AsString(), "CNAB 240");
    EXPECT_EQ(pag.FieldByName("RAZAO_SOCIAL_EMPRESA").AsString(), "Máquinas São João Ltda");
    EXPECT_EQ(form->Q_Parametro.FieldByName("BANCO").AsString(), "Banco do Brasil S.A.");
    EXPECT_EQ(form->Q_Parametro.FieldByName("NUMERO_CONTA").AsString(), "56789");
    EXPECT_EQ(form->Q_Remessa.FieldByName("REMESSA").AsInteger(), 0);

    // The host leaves the items query ready with its values; the run opens it.
    db::Query& arq = form->Q_Arquivo;
    EXPECT_FALSE(arq.Active());
    arq.Open();
    ASSERT_EQ(arq.RecordCount(), 5);
    QStringList linhas;
    for (arq.First(); !arq.Eof(); arq.Next())
        linhas << QStringList{arq.FieldByName("TIPO").AsString(), arq.FieldByName("SEQUENCIAL_ITEM_PAGAMENTO").AsString(),
                              arq.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsString(),
                              arq.FieldByName("CGC_FORNECEDOR").AsString(),
                              arq.FieldByName("RAZAO_SOCIAL_FAVORECIDO").AsString(),
                              arq.FieldByName("DATA_VENCIMENTO_SEM_FORMATO").AsString(),
                              arq.FieldByName("DATA_VENCIMENTO_BOLETO").AsString(),
                              arq.FieldByName("DATA_PAGAMENTO_BOLETO").AsString(),
                              QString::number(arq.FieldByName("VALOR_TOTAL").AsFloat()),
                              QString::number(arq.FieldByName("QTD_PAGAMENTOS").AsInteger())}
                      .join(";");
    EXPECT_EQ(linhas, (QStringList{
                          "D;101;501;11.444.777/0001-61;Parafusos Tietê Ltda;10032024;;08032024;2761.25;5",
                          "D;102;502;529.982.247-25;João da Silva;09032024;;08032024;2761.25;5",
                          "D;103;503;11.444.777/0001-61;Parafusos Tietê Ltda;;01042024;08032024;2761.25;5",
                          "D;104;504;;;;;08032024;2761.25;5",
                          "T;9001;0;;Máquinas São João Ltda;08032024;;08032024;2761.25;5",
                      }));

    // Lots: distinct (purpose, modality) pairs, empty purposes left out.
    db::Query& lotes = form->Q_Lote;
    QStringList l;
    for (lotes.First(); !lotes.Eof(); lotes.Next())
        l << QString("%1:%2/%3 de %4")
                 .arg(lotes.FieldByName("NUMERO_LOTE").AsInteger())
                 .arg(lotes.FieldByName("MODALIDADE_PAGAMENTO").AsString(), lotes.FieldByName("FINALIDADE_DOC").AsString())
                 .arg(lotes.FieldByName("QTDE_LOTES").AsInteger());
    EXPECT_EQ(l, (QStringList{"1:01/01 de 3", "2:03/01 de 3", "3:31/01 de 3"}));

    // A bank unit narrows the items to one lot by appending to the base SQL.
    arq.Close();
    arq.SetSQL(form->sSQLArquivo);
    arq.SQLAdd("WHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ");
    arq.SQLAdd("  AND V.FINALIDADE_DOC = :FINALIDADE_DOC ");
    arq.ParamByName("SEQUENCIAL_PAGAMENTO").SetAsInteger(10);
    arq.ParamByName("DATA_PAGAMENTO").SetValue(pag.FieldByName("DATA_PAGAMENTO").Value());
    arq.ParamByName("MODALIDADE_PAGAMENTO").SetAsString("01");
    arq.ParamByName("FINALIDADE_DOC").SetAsString("01");
    arq.Open();
    QStringList chaves;
    for (arq.First(); !arq.Eof(); arq.Next())
        chaves << arq.FieldByName("TIPO").AsString() + arq.FieldByName("SEQUENCIAL_ITEM_PAGAMENTO").AsString();
    EXPECT_EQ(chaves, (QStringList{"D101", "T9001"}));

    EXPECT_THROW(hostdb::PreparaFormRemessa(*form, "cnab240", 77), Error);
}

TEST_F(RemessaTest, ImportacaoCompletaCadastrosESubstituiOLote)
{
    QJsonObject lote = loteBase(dir);
    // Keys missing from the file get the next free number; names are case-insensitive.
    QJsonArray itens = lote["itens"].toArray();
    itens.append(QJsonObject{{"TIPO", "d"}, {"Codigo_Fornecedor", 71}, {"MODALIDADE_PAGAMENTO", "01"},
                             {"VALOR_BRUTO", "12,50"}});
    lote["itens"] = itens;
    // The demo database already has payable titles of its own (the cheques').
    const int maiorAntes = valor("SELECT MAX(SEQUENCIAL_TITULO_PAGAR) FROM KOVRA_FIN.TITULO_PAGAR").toInt();
    EXPECT_EQ(hostdb::ImportaLote(db, lote), 10);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 10").toInt(), 3);
    EXPECT_EQ(valor("SELECT SEQUENCIAL_TITULO_PAGAR FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE VALOR = 12.5").toInt(),
              std::max(maiorAntes, 502) + 1);
    // The supplier keeps what the first item gave (the last one names only its code).
    EXPECT_EQ(valor("SELECT CGC FROM KOVRA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 71"), "11.444.777/0001-61");
    // The bank register keeps what the file does not give.
    EXPECT_EQ(valor("SELECT VERSAO_LEIAUTE_ARQUIVO_PAGFOR FROM KOVRA_FIN.BANCO WHERE CODIGO_BANCO = 1"), "084");
    EXPECT_EQ(valor("SELECT DATA_VENCIMENTO FROM KOVRA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 501"),
              "2024-03-10");

    // Importing the batch again replaces its items.
    lote = loteBase(dir);
    QJsonArray um{lote["itens"].toArray().at(0)};
    lote["itens"] = um;
    EXPECT_EQ(hostdb::ImportaLote(db, lote), 10);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 10").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA").toInt(), 0);
}

TEST_F(RemessaTest, LoteMalformadoNaoGravaNada)
{
    struct Caso {
        const char* nome;
        std::function<void(QJsonObject&)> ajuste;
        QString trecho;  // part of the message
    };
    const std::vector<Caso> casos = {
        {"sem pagamento", [](QJsonObject& l) { l.remove("pagamento"); }, "\"pagamento\""},
        {"itens não é lista", [](QJsonObject& l) { l["itens"] = QJsonObject(); }, "\"itens\""},
        {"data inválida", [](QJsonObject& l) { muda(l, 1, "data_baixa", "2024-02-30"); }, "item 2, o campo data_baixa deve ser uma data AAAA-MM-DD"},
        {"data em outro formato", [](QJsonObject& l) { muda(l, -1, "data_pagamento", "08/03/2024"); }, "data_pagamento"},
        {"número inválido", [](QJsonObject& l) { muda(l, 2, "valor_bruto", "mil"); }, "item 3, o campo valor_bruto deve ser um número"},
        {"tipo desconhecido", [](QJsonObject& l) { muda(l, 0, "tipo", "X"); }, "item 1, o campo tipo"},
        {"sem banco", [](QJsonObject& l) { muda(l, -1, "codigo_banco", QJsonValue(), "parametro"); }, "codigo_banco"},
        {"texto que é objeto", [](QJsonObject& l) { muda(l, 0, "numero_titulo", QJsonObject{{"a", 1}}); }, "numero_titulo"},
    };
    // What the demo database holds before (the cheques' titles and suppliers):
    // a refused batch leaves exactly that.
    const char* const tabelas[] = {"KOVRA_FIN.PAGAMENTO_ELETRONICO", "KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO",
                                   "KOVRA_FIN.TITULO_PAGAR", "KOVRA_MAT.FORNECEDOR", "KOVRA_FIN.CONTA_CORRENTE"};
    QMap<QString, int> antes;
    for (const char* tabela : tabelas)
        antes[tabela] = valor(QString("SELECT COUNT(*) FROM %1").arg(tabela)).toInt();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QJsonObject lote = loteBase(dir);
        c.ajuste(lote);
        try {
            hostdb::ImportaLote(db, lote);
            ADD_FAILURE() << "aceitou";
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().contains(c.trecho)) << e.Message().toStdString();
        }
        for (const char* tabela : tabelas)
            EXPECT_EQ(valor(QString("SELECT COUNT(*) FROM %1").arg(tabela)).toInt(), antes[tabela]) << tabela;
    }
    // A database failure halfway undoes what was written before it.
    exec("CREATE TRIGGER KOVRA_FIN.TRG_FALHA_ITEM BEFORE INSERT ON ITEM_PAGAMENTO_TRANSFERENCIA "
         "BEGIN SELECT RAISE(ABORT, 'falha simulada'); END");
    EXPECT_THROW(hostdb::ImportaLote(db, loteBase(dir)), Error);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KOVRA_FIN.PAGAMENTO_ELETRONICO").toInt(), antes["KOVRA_FIN.PAGAMENTO_ELETRONICO"]);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KOVRA_MAT.FORNECEDOR").toInt(), antes["KOVRA_MAT.FORNECEDOR"]);
}

}  // namespace
