// Banco Real's return: the simulator's answer to the fixture batch read back
// item by item (paid, scheduled, rejected, the transfer among the transfers),
// files that are no Real return refused, and hand-made returns with what the
// simulator does not send (a J-52, the date the bank really paid, a rejection
// and a schedule without it, a bill of bank 356, an unknown item, a bad date).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include "db/retorno_host.h"
#include "db/simulador.h"
#include "kovrabank/kovrabank.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;

namespace {

// A 240-position record from (position, text) pairs over blanks.
QString Registro(std::initializer_list<std::pair<int, QString>> campos)
{
    QString l(240, QLatin1Char(' '));
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, texto.size(), texto);
    return l.left(240);
}

class RetornoRealTest : public test::HostDbTest {
protected:
    void TearDown() override
    {
        form.Q_Retorno.Close();
        HostDbTest::TearDown();
    }

    QString Remessa()
    {
        if (remessa_.isEmpty()) {
            Clock::Set(test::HoraDoLote());
            GeraRemessa("real", test::RemessaDe("real"), LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/real/lote.json")));
            Clock::Reset();
            const QStringList rem = QDir(pasta.path()).entryList({"*.REM"});
            EXPECT_EQ(rem.size(), 1) << tela.Messages().join("\n").toStdString();
            remessa_ = pasta.filePath(rem.value(0));
        }
        return remessa_;
    }

    // The fixture batch sent; its file answered by the simulator with `opcoes`.
    QString Responde(hostdb::OpcoesSimulacao opcoes)
    {
        const QString retorno = pasta.filePath(QStringLiteral("PG.RET"));
        opcoes.substituirSaida = true;
        const hostdb::ResultadoSimulacao r = hostdb::SimulaRetorno(Remessa(), retorno, opcoes);
        EXPECT_EQ(r.leiaute, "Banco Real (CNAB 240)");
        EXPECT_EQ(r.itens, 16);  // fifteen titles and the transfer, each once
        return retorno;
    }

    void Processa(const QString& caminho)
    {
        hostdb::PreparaFormRetorno(form, caminho);
        TF_Processar_Retorno* p = &form;
        test::RetornoDe("real")(&p);
    }

    QString Grava(const QString& nome, const QStringList& linhas)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ParaCp1252(linhas.isEmpty() ? QString() : linhas.join("\r\n") + "\r\n"));
        return caminho;
    }

    // Rows by item ("D3562", "T3591").
    QMap<QString, QJsonObject> Linhas()
    {
        QMap<QString, QJsonObject> r;
        for (const QJsonObject& l : hostdb::LinhasRetorno(form, db(), 1))
            r.insert(l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString(), l);
        return r;
    }

    // Open items of a batch sent to bank 356 (and the transfer 7 beside title 7).
    void ItensAbertos(std::initializer_list<int> chaves)
    {
        test::InsereLote(db(), 1, 356, "E");
        for (int k : chaves)
            test::Exec(db(),
                       "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
                       "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE) VALUES (?, 1, ?, ?)",
                       {k, 5000 + k, 7000 + k});
        test::Exec(db(),
                   "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, "
                   "SEQUENCIAL_PAGAMENTO, VALOR) VALUES (7, 1, 300)");
    }

    TF_Processar_Retorno form;
    QString remessa_;
};

TEST_P(RetornoRealTest, ConfirmacaoDoSimuladorDevolveCadaItemUmaVez)
{
    hostdb::OpcoesSimulacao opcoes;
    // Scheduled; rejected; rejected first and paid second (only the first counts).
    opcoes.porItem = {{"3562", "BD"}, {"3566", "ZK"}, {"3564", "AK00"}};
    const QString retorno = Responde(opcoes);
    const auto mostradas = tela.shown.size();
    Processa(retorno);
    EXPECT_EQ(tela.shown.size(), mostradas) << tela.Messages().join("\n").toStdString();
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Pagamentos");
    EXPECT_EQ(form.ModoAgendamento, 0);
    EXPECT_TRUE(form.b_processa.Enabled);

    const QMap<QString, QJsonObject> l = Linhas();
    ASSERT_EQ(l.size(), 16) << QStringList(l.keys()).join(" ").toStdString();
    struct Esperado {
        const char* item;
        int id;
        QJsonValue situacao, agendamento, pagamento;
        double valor;
        const char* campoTotal;
        int forma;
    };
    const QJsonValue nulo = QJsonValue::Null;
    // ID: the place among the A, J, N and O segments (B and W not counted).
    const Esperado esperado[] = {
        {"D3561", 1, "OK", 0, "2024-05-10", 1510.00, "356/01234-5/000000098765-X", 1},
        {"T3591", 2, "OK", 0, "2024-05-10", 2500.00, "356/00712-3/000000035099-1", 1},
        {"D3562", 3, "OK", 1, "2024-05-10", 2204.00, "237/01234-7/000009876543-X", 3},
        {"D3563", 5, "OK", 0, "2024-05-10", 290.00, "001/00000-/000000000000-", 10},
        {"D3566", 6, "REJEITADO", 0, nulo, 150.00, "836/COMPANHIA DE SANEAMENTO BASICO", 11},
        {"D3569", 9, "OK", 0, "2024-05-10", 1000.00, "356/-/-", 17},
        {"D3572", 12, "OK", 0, "2024-05-10", 350.00, "356/-/-", 25},
        {"D3565", 15, "OK", 0, "2024-05-10", 420.00, "001/PAPELARIA BRASILIA LTDA", 30},
        {"D3564", 16, "REJEITADO", 0, nulo, 850.00, "237/DISTRIBUIDORA OMEGA S.A.", 31},
    };
    for (const Esperado& e : esperado) {
        SCOPED_TRACE(e.item);
        const QJsonObject& r = l.value(e.item);
        EXPECT_EQ(r.value("ID").toInt(), e.id);
        EXPECT_EQ(r.value("SITUACAO"), e.situacao);
        EXPECT_EQ(r.value("AGENDAMENTO"), e.agendamento);
        EXPECT_EQ(r.value("DATA_PAGAMENTO"), e.pagamento);
        EXPECT_DOUBLE_EQ(r.value("VALOR_PAGAMENTO").toDouble(), e.valor);
        EXPECT_EQ(r.value("CAMPO_TOTAL").toString(), e.campoTotal);
        EXPECT_EQ(r.value("FORMA_PAGAMENTO").toInt(), e.forma);
        EXPECT_EQ(r.value("CODIGO_BANCO").toInt(), 356);
    }
    EXPECT_EQ(l.value("D3561").value("NUMERO_TITULO").toString(), "35610");
    EXPECT_EQ(l.value("T3591").value("ID_TITULO_PAGAR_MODALIDADE").toInt(), 0);
    EXPECT_EQ(l.value("D3564").value("IR2").toString(), "00");
    EXPECT_EQ(l.value("D3564").value("DATA_VENCIMENTO").toString(), "2025-02-23");
    // Descriptions: the bank's own, else FEBRABAN's.
    EXPECT_EQ(l.value("D3562").value("OCORRENCIAS").toArray().at(0).toObject().value("descricao").toString(),
              "Pagamento agendado");
    EXPECT_EQ(l.value("D3566").value("OCORRENCIAS").toArray().at(0).toObject().value("descricao").toString(),
              "Boleto já liquidado");
}

// A file that only schedules is no payment confirmation: every row is marked
// as scheduled and the form says so.
TEST_P(RetornoRealTest, ConfirmacaoSoDeAgendamentosNaoSeDizDePagamentos)
{
    hostdb::OpcoesSimulacao opcoes;
    opcoes.ocorrencia = "BD";
    opcoes.porItem = {{"3564", "ZK"}};
    Processa(Responde(opcoes));
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Agendamento");
    EXPECT_EQ(form.ModoAgendamento, 1);
    EXPECT_TRUE(form.b_processa.Enabled);
    const QMap<QString, QJsonObject> l = Linhas();
    ASSERT_EQ(l.size(), 16);
    for (const QJsonObject& r : l) {
        SCOPED_TRACE(r.value("NUMERO_PAGAMENTO").toString().toStdString());
        const bool rejeitado = r.value("NUMERO_PAGAMENTO").toString() == "3564";
        EXPECT_EQ(r.value("SITUACAO").toString(), rejeitado ? "REJEITADO" : "OK");
        EXPECT_EQ(r.value("AGENDAMENTO").toInt(), rejeitado ? 0 : 1);
    }
}

TEST_P(RetornoRealTest, ArquivoQueNaoEUmRetornoDoBancoEhRecusado)
{
    QFile brasil(QStringLiteral(KOVRA_LAYOUT_DATA "/brasil/golden.rem"));
    ASSERT_TRUE(brasil.open(QIODevice::ReadOnly));
    QByteArray bytes = brasil.readAll();
    bytes[142] = '2';  // a Banco do Brasil return
    const QString outroBanco = pasta.filePath("BRASIL.RET");
    QFile copia(outroBanco);
    ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
    copia.write(bytes);
    copia.close();

    const QString z15(15, '0');
    struct Caso {
        QString arquivo;
        QString mensagem;
    };
    const Caso casos[] = {
        {Remessa(), "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"},
        {outroBanco, "O arquivo não é um retorno Banco Real: o header é do banco 001."},
        {Grava("VAZIO.RET", {}), "O arquivo de retorno está vazio: nenhum item foi listado."},
        {Grava("SEMHEADER.RET", {Registro({{1, "35600011C2001030"}}), Registro({{1, "35699999"}})}),
         "O arquivo não é um retorno Banco Real: a linha 1 não é um header de arquivo."},
        // An accepted line whose payment date is no date: the line and field are named.
        {Grava("DATA.RET",
               {Registro({{1, "35600000"}, {143, "2"}}), Registro({{1, "35600011C2001030"}}),
                Registro({{1, "3560001300001A000000356"}, {74, "201"}, {94, "10052024BRL"}, {105, z15},
                          {120, "000000000010000"}, {155, "31022024"}, {163, z15}, {231, "00"}}),
                Registro({{1, "35600015"}}), Registro({{1, "35699999"}})}),
         "Arquivo de retorno recusado: linha 3, campo data_real_efetivacao: \"31022024\" não é uma data. Nenhum "
         "item foi listado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        tela.shown.clear();
        form.b_processa.Enabled = true;
        Processa(c.arquivo);
        EXPECT_EQ(tela.Messages(), QStringList{c.mensagem});
        EXPECT_FALSE(form.b_processa.Enabled);
        EXPECT_TRUE(form.Q_Retorno.IsEmpty());
    }
}

TEST_P(RetornoRealTest, RetornoFeitoAMaoComJ52DatasDoBancoBanco356ETransferencia)
{
    ItensAbertos({7, 201, 202, 203, 205, 206, 207});
    const QString z15(15, '0');
    const auto a = [&](const char* seq, const char* numero, const char* vencimento, const char* efetiva,
                       const char* valorEfetivo, const char* codigos) {
        return Registro({{1, QStringLiteral("3560002300%1A000018237").arg(seq)}, {24, "01234 000009876543X1"},
                         {44, "FORNECEDOR"}, {74, numero}, {94, QStringLiteral("%1BRL").arg(vencimento)},
                         {105, z15}, {120, "000000000020000"}, {155, efetiva}, {163, valorEfetivo},
                         {231, codigos}});
    };
    const QStringList linhas = {
        Registro({{1, "35600000"}, {143, "2"}}),
        // Boleto 201 paid; a J-52 after it carries digits where J has the item number (202).
        Registro({{1, "35600011C9831030"}}),
        Registro({{1, "3560001300001J000"}, {18, "23798100100000850001234090123456789010765432"},
                  {62, "BOLETO DUZENTOS E UM"}, {92, "23022025"}, {100, "000000000085000"}, {115, z15 + z15},
                  {145, "10052024"}, {153, "000000000085000"}, {168, z15}, {183, "201"}, {231, "00"}}),
        Registro({{1, "3560001300002J 0052"}, {20, "2011444777000161"}, {183, "00000000000000000202"}}),
        Registro({{1, "35600015"}, {18, "000004"}}),
        // Credits: paid on a date of its own (not the due date the file asked
        // for); rejected and scheduled without one; the transfer T7; an item
        // the database does not know.
        Registro({{1, "35600021C2003030"}}),
        a("001", "205", "20052024", "21052024", "000000000020150", "00"),
        a("002", "206", "20052024", "00000000", z15.toLatin1().constData(), "AN"),
        a("003", "207", "20052024", "00000000", z15.toLatin1().constData(), "BD"),
        a("004", "T7", "10052024", "10052024", "000000000030000", "00"),
        a("005", "999", "10052024", "10052024", "000000000020000", "00"),
        Registro({{1, "35600025"}, {18, "000007"}}),
        // A bill of bank 356: agency and account from its barcode.
        Registro({{1, "35600031C2211010"}}),
        Registro({{1, "3560003300001O000"}, {18, "35691" "0000" "0000015000" "0" "0123" "4000567" "8901234567890"},
                  {62, "CONCESSIONARIA REAL"}, {92, "10052024"}, {100, "10052024"}, {108, "000000000015000"},
                  {123, "203"}, {231, "00"}}),
        Registro({{1, "35600035"}, {18, "000003"}}),
        Registro({{1, "35699999"}, {18, "000003000016"}}),
    };
    Processa(Grava("MANUAL.RET", linhas));
    EXPECT_EQ(tela.Messages().value(0),
              "Registros do arquivo de retorno que não foram listados ou que se repetem:\n"
              "Linha 11: o item 999 não pertence a um lote enviado ao banco 356.");
    EXPECT_TRUE(form.b_processa.Enabled);

    const QList<QJsonObject> r = hostdb::LinhasRetorno(form, db(), 1);
    QStringList itens;
    for (const QJsonObject& l : r)
        itens << l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString() + "#" +
                 QString::number(l.value("ID").toInt());
    // IDs: J 1, the A lines 2 to 6, O 7; the J-52 is not counted and 202 not listed.
    EXPECT_EQ(itens, (QStringList{"D201#1", "D205#2", "D206#3", "D207#4", "T7#5", "D203#7"}));
    ASSERT_EQ(r.size(), 6);
    EXPECT_EQ(r[0].value("SITUACAO").toString(), "OK");
    EXPECT_EQ(r[0].value("CAMPO_TOTAL").toString(), "237/BOLETO DUZENTOS E UM");
    // Paid: the date and amount the bank paid; the due date the file asked for.
    EXPECT_EQ(r[1].value("SITUACAO").toString(), "OK");
    EXPECT_EQ(r[1].value("DATA_PAGAMENTO").toString(), "2024-05-21");
    EXPECT_EQ(r[1].value("DATA_VENCIMENTO").toString(), "2024-05-20");
    EXPECT_DOUBLE_EQ(r[1].value("VALOR_DOCUMENTO").toDouble(), 200.00);
    EXPECT_DOUBLE_EQ(r[1].value("VALOR_PAGAMENTO").toDouble(), 201.50);
    // Rejected: no payment date.
    EXPECT_EQ(r[2].value("SITUACAO").toString(), "REJEITADO");
    EXPECT_EQ(r[2].value("DATA_PAGAMENTO"), QJsonValue::Null);
    // Scheduled for the date the file asked for, marked as such.
    EXPECT_EQ(r[3].value("SITUACAO").toString(), "OK");
    EXPECT_EQ(r[3].value("AGENDAMENTO").toInt(), 1);
    EXPECT_EQ(r[3].value("DATA_PAGAMENTO").toString(), "2024-05-20");
    EXPECT_EQ(r[4].value("ID_TITULO_PAGAR_MODALIDADE").toInt(), 0);  // the transfer, not title 7
    EXPECT_EQ(r[4].value("NUMERO_TITULO"), QJsonValue::Null);
    EXPECT_EQ(r[5].value("CAMPO_TOTAL").toString(), "356/0123-/4000567-");
}

INSTANTIATE_TEST_SUITE_P(Motores, RetornoRealTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
