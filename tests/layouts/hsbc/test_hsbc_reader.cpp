// HSBC's return: the simulator's answer to the fixture batch read back (a
// payment confirmation, and a consistency report whose process button waits
// for a refusal), hand-made returns (a transfer between two title rows keeps no
// title modality, a schedule in a payment confirmation is not taken for a
// payment, a line without a date, segments B and D not counted) and files that
// are no HSBC return refused with the line and field named.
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
    // Starts from 240 blanks and overwrites each text from its 1-based position, so {1,
    // "39900000"} fills positions 1 to 8; a text that runs past position 240 would lengthen the
    // line through replace, and left(240) cuts it back.
    QString l(240, QLatin1Char(' '));
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, texto.size(), texto);
    return l.left(240);
}

class RetornoHSBCTest : public test::HostDbTest {
protected:
    void TearDown() override
    {
        // Q_Retorno is closed ahead of HostDbTest::TearDown, so the form's query is not left open
        // while the base fixture finishes.
        form.Q_Retorno.Close();
        HostDbTest::TearDown();
    }

    // Generates the fixture batch once per test and caches the path of its .REM; later calls
    // return the cache without touching the clock.
    QString Remessa()
    {
        if (remessa_.isEmpty()) {
            // The clock is fixed only around the generation, so the file's dates and time come
            // from HoraDoLote and nothing after it sees the fixed clock.
            Clock::Set(test::HoraDoLote());
            GeraRemessa("hsbc", test::RemessaDe("hsbc"), LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/hsbc/lote.json")));
            Clock::Reset();
            const QStringList rem = QDir(pasta.path()).entryList({"*.REM"});
            // Exactly one .REM must appear in the folder; on failure the screen's messages are
            // printed to explain why generation stopped.
            EXPECT_EQ(rem.size(), 1) << tela.Messages().join("\n").toStdString();
            remessa_ = pasta.filePath(rem.value(0));
        }
        return remessa_;
    }

    // Asks the simulator to answer the cached batch into PG.RET and checks that the layout was
    // recognised as HSBC.
    QString Responde(hostdb::OpcoesSimulacao opcoes)
    {
        const QString retorno = pasta.filePath(QStringLiteral("PG.RET"));
        // Forced on so a second call in one test, as the consistency loop makes, overwrites the
        // previous PG.RET.
        opcoes.substituirSaida = true;
        const hostdb::ResultadoSimulacao r = hostdb::SimulaRetorno(Remessa(), retorno, opcoes);
        EXPECT_EQ(r.leiaute, "HSBC (CNAB 240)");
        EXPECT_EQ(r.itens, 8);  // seven titles and the transfer, each once
        return retorno;
    }

    void Processa(const QString& caminho)
    {
        // Points the form at the file, then runs the HSBC return routine, which takes a pointer to
        // the form pointer, hence the local p.
        hostdb::PreparaFormRetorno(form, caminho);
        TF_Processar_Retorno* p = &form;
        test::RetornoDe("hsbc")(&p);
    }

    QString Grava(const QString& nome, const QStringList& linhas)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Every line ends in CRLF, the last one included, and is written in CP1252; an empty list
        // writes an empty file rather than a lone CRLF.
        f.write(ParaCp1252(linhas.isEmpty() ? QString() : linhas.join("\r\n") + "\r\n"));
        return caminho;
    }

    // Rows by item ("D3991", "T3999").
    QMap<QString, QJsonObject> Linhas()
    {
        QMap<QString, QJsonObject> r;
        // Keys join TIPO and NUMERO_PAGAMENTO, so title D3991 and transfer T3999 cannot collide;
        // two rows with one key would keep only the last, which the size checks catch.
        for (const QJsonObject& l : hostdb::LinhasRetorno(form, db(), 399))
            r.insert(l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString(), l);
        return r;
    }

    // Open items of a batch sent to bank 399 (and the transfer 7 beside title 7).
    void ItensAbertos(std::initializer_list<int> chaves)
    {
        // Batch 1 goes to bank 399 with situation E, the batch the hand-made return is matched
        // against.
        test::InsereLote(db(), 1, 399, "E");
        // Key k becomes item k of payment 1 with title 5000+k and modality 7000+k: key 201 gives
        // title 5201 and modality 7201, read back as D201#1#7201.
        for (int k : chaves)
            test::Exec(db(),
                       "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
                       "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE) VALUES (?, 1, ?, ?)",
                       {k, 5000 + k, 7000 + k});
        // The transfer has id 7 and value 300, beside title item 7, so the reader must tell T7
        // from D7.
        test::Exec(db(),
                   "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, "
                   "SEQUENCIAL_PAGAMENTO, VALOR) VALUES (7, 1, 300)");
    }

    TF_Processar_Retorno form;
    QString remessa_;
};

TEST_P(RetornoHSBCTest, ConfirmacaoDoSimuladorDevolveCadaItemUmaVez)
{
    // Every other item is expected back paid on 2024-05-10.
    hostdb::OpcoesSimulacao opcoes;
    // Refused; scheduled in a payment confirmation.
    opcoes.porItem = {{"3993", "AN"}, {"3996", "BD"}};
    const QString retorno = Responde(opcoes);
    // Dialogs already shown; processing a clean confirmation must add none.
    const auto mostradas = tela.shown.size();
    Processa(retorno);
    EXPECT_EQ(tela.shown.size(), mostradas) << tela.Messages().join("\n").toStdString();
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Pagamentos");
    // Mode 2 is the payment confirmation, which leaves the process button enabled.
    EXPECT_EQ(form.ModoAgendamento, 2);
    EXPECT_TRUE(form.b_processa.Enabled);

    const QMap<QString, QJsonObject> l = Linhas();
    ASSERT_EQ(l.size(), 8) << QStringList(l.keys()).join(" ").toStdString();
    // QJsonValue fields let a missing outcome be compared as Null, not as an empty string or zero.
    struct Esperado {
        const char* item;
        int id;
        QJsonValue situacao, agendamento, pagamento;
        double valor;
        const char* campoTotal;
        const char* servico;
        int forma;
    };
    const QJsonValue nulo = QJsonValue::Null;
    // ID: the place among the A and J segments (B and D not counted).
    const Esperado esperado[] = {
        {"D3991", 1, "OK", 0, "2024-05-10", 1500.00, "399/01234-/000000987654-X", "20", 1},
        {"T3999", 2, "OK", 0, "2024-05-10", 2500.00, "399/00712-/000000035099-1", "20", 1},
        {"D3992", 3, "OK", 0, "2024-05-10", 300.00, "399/04321-/000000000000-0", "20", 2},
        {"D3993", 4, "REJEITADO", nulo, nulo, 1988.00, "237/01234-/000009876543-X", "20", 3},
        {"D3994", 5, "OK", 0, "2024-05-10", 450.00, "399/00000-/111111111111-1", "20", 7},
        {"D3997", 6, "OK", 0, "2024-05-10", 420.00, "399/GRAFICA HELIO LTDA", "01", 30},
        {"D3996", 7, nulo, 1, nulo, 850.00, "237/PAPELARIA BRASILIA LTDA", "01", 31},
        {"D3995", 8, "OK", 0, "2024-05-10", 1000.00, "399/00000-/000000000000-0", "20", 34},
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
        EXPECT_EQ(r.value("TIPO_DOCUMENTO").toInt(), QString(e.servico).toInt());  // the grid keeps a number
        EXPECT_EQ(r.value("FORMA_PAGAMENTO").toInt(), e.forma);
        EXPECT_EQ(r.value("CODIGO_BANCO").toInt(), 399);
    }
    EXPECT_EQ(l.value("D3991").value("NUMERO_TITULO").toString(), "39910");
    EXPECT_EQ(l.value("T3999").value("ID_TITULO_PAGAR_MODALIDADE").toInt(), 0);
    EXPECT_EQ(l.value("D3996").value("DATA_VENCIMENTO").toString(), "2025-02-23");
    EXPECT_EQ(l.value("D3993").value("OCORRENCIAS").toArray().at(0).toObject().value("descricao").toString(),
              "Conta ou dígito da conta do favorecido inválido");
}

// A consistency report lists the scheduled items as such; the button waits for
// a refusal (nothing to process in a report that accepted everything).
TEST_P(RetornoHSBCTest, ConsistenciaSoHabilitaOProcessoQuandoRecusaAlgo)
{
    // Both passes share one form, so the button is preset to the opposite of the expected state to
    // prove the reader sets it on each run.
    for (bool comRecusa : {false, true}) {
        SCOPED_TRACE(comRecusa ? "com recusa" : "tudo agendado");
        hostdb::OpcoesSimulacao opcoes;
        // With BD as the general occurrence the return reads as a consistency report, mode 1; with
        // a refusal only item 3992 gets AG.
        opcoes.ocorrencia = "BD";
        if (comRecusa)
            opcoes.porItem = {{"3992", "AG"}};
        form.b_processa.Enabled = !comRecusa;
        Processa(Responde(opcoes));
        EXPECT_EQ(form.Label8.Caption, "Consistência de Arquivo");
        EXPECT_EQ(form.ModoAgendamento, 1);
        EXPECT_EQ(form.b_processa.Enabled, comRecusa);
        const QMap<QString, QJsonObject> l = Linhas();
        ASSERT_EQ(l.size(), 8);
        for (const QJsonObject& r : l) {
            // The refused item loses its schedule flag; every other item stays OK and scheduled.
            const bool recusado = comRecusa && r.value("NUMERO_PAGAMENTO").toString() == "3992";
            SCOPED_TRACE(r.value("NUMERO_PAGAMENTO").toString().toStdString());
            EXPECT_EQ(r.value("SITUACAO").toString(), recusado ? "REJEITADO" : "OK");
            EXPECT_EQ(r.value("AGENDAMENTO"), recusado ? QJsonValue(QJsonValue::Null) : QJsonValue(1));
        }
    }
}

TEST_P(RetornoHSBCTest, RetornoFeitoAMaoComTransferenciaEntreTitulos)
{
    ItensAbertos({7, 201, 202, 203, 204});
    // Builds a segment A: seq is the record number, numero the document number at 74, data the
    // payment date at 94 and codigos the occurrences at 231; the amount at 122 is fixed.
    const auto a = [](const char* seq, const char* numero, const char* data, const char* codigos) {
        return Registro({{1, QStringLiteral("3990001300%1A000000399").arg(seq)}, {24, "01234 000000987654X"},
                         {44, "FORNECEDOR"}, {74, numero}, {94, data}, {102, "R$"}, {122, "0000000020000"},
                         {135, "N"}, {230, "0"}, {231, codigos}});
    };
    // Lot 1's trailer counts 7 records (header, four A, one B, trailer), lot 2's counts 3, and the
    // file trailer gives 2 lots and 12 records, the whole list.
    const QStringList linhas = {
        Registro({{1, "39900000"}, {143, "2"}, {181, "2"}}),
        Registro({{1, "39900011C2001020"}}),
        // Title 201 paid, the transfer T7 after it, title 202 scheduled (not a
        // payment), title 204 without a date; a B between them is not counted.
        a("001", "201", "10052024", "00"),
        Registro({{1, "3990001300001B"}, {18, "2"}}),
        a("002", "T7", "10052024", "00"),
        a("003", "202", "10052024", "BD"),
        a("004", "204", "00000000", "00"),
        Registro({{1, "39900015"}, {18, "000007"}}),
        // A boleto after the transfer keeps its own title modality.
        Registro({{1, "39900021C0131020"}}),
        Registro({{1, "3990002300001J000"}, {18, "23798100100000850001234090123456789010765432"},
                  {62, "BOLETO DUZENTOS E TRES"}, {92, "23022025"}, {102, "0000000085000"},
                  {117, "0000000000000"}, {132, "0000000000000"}, {145, "10052024"}, {155, "0000000085000"},
                  {170, "0000000000000"}, {183, "203"}, {225, "N"}, {231, "00"}}),
        Registro({{1, "39900025"}, {18, "000003"}}),
        Registro({{1, "39999999"}, {18, "000002000012"}}),
    };
    Processa(Grava("MANUAL.RET", linhas));
    EXPECT_EQ(tela.shown.size(), 0u) << tela.Messages().join("\n").toStdString();
    EXPECT_TRUE(form.b_processa.Enabled);

    const QList<QJsonObject> r = hostdb::LinhasRetorno(form, db(), 399);
    QStringList itens;
    for (const QJsonObject& l : r)
        itens << l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString() + "#" +
                 QString::number(l.value("ID").toInt()) + "#" + l.value("ID_TITULO_PAGAR_MODALIDADE").toVariant().toString();
    // IDs follow file order over A and J only: the B before T7 does not push it to 3, and lot 2's
    // boleto gets 5; T7 takes modality 0 although title item 7 exists, while 203 keeps 7203.
    EXPECT_EQ(itens, (QStringList{"D201#1#7201", "T7#2#0", "D202#3#7202", "D204#4#7204", "D203#5#7203"}));
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[0].value("SITUACAO").toString(), "OK");
    EXPECT_EQ(r[1].value("SITUACAO").toString(), "OK");
    EXPECT_EQ(r[1].value("NUMERO_TITULO"), QJsonValue::Null);  // the transfer, not title 7
    // A schedule in a payment confirmation: listed, neither paid nor refused.
    EXPECT_EQ(r[2].value("SITUACAO"), QJsonValue::Null);
    EXPECT_EQ(r[2].value("AGENDAMENTO").toInt(), 1);
    EXPECT_EQ(r[2].value("DATA_PAGAMENTO"), QJsonValue::Null);
    // No date: no outcome.
    EXPECT_EQ(r[3].value("SITUACAO"), QJsonValue::Null);
    EXPECT_EQ(r[4].value("SITUACAO").toString(), "OK");
    // A J segment's total field joins the barcode's bank, 237, with the name at 62; the lot's
    // service 01 becomes TIPO_DOCUMENTO 1.
    EXPECT_EQ(r[4].value("CAMPO_TOTAL").toString(), "237/BOLETO DUZENTOS E TRES");
    EXPECT_EQ(r[4].value("TIPO_DOCUMENTO").toInt(), 1);
}

TEST_P(RetornoHSBCTest, ArquivoQueNaoEUmRetornoDoBancoEhRecusado)
{
    QFile santander(QStringLiteral(KOVRA_LAYOUT_DATA "/santander/golden.rem"));
    ASSERT_TRUE(santander.open(QIODevice::ReadOnly));
    QByteArray bytes = santander.readAll();
    // Offset 142 is position 143, the field set to 2 in every return header built here, so the
    // Santander remessa reads as a return and must be refused for its bank code.
    bytes[142] = '2';  // a Santander return
    const QString outroBanco = pasta.filePath("SANTANDER.RET");
    QFile copia(outroBanco);
    ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
    copia.write(bytes);
    copia.close();

    const QString lote = Registro({{1, "39900011C2001020"}});
    const QString fim = Registro({{1, "39999999"}});
    const auto detalhe = [](const char* data, const char* valor) {
        // A minimal segment A for title 201, with only the date and amount varying, so each case
        // breaks one field.
        return Registro({{1, "3990001300001A000000399"}, {74, "201"}, {94, data}, {122, valor}, {231, "00"}});
    };
    struct Caso {
        QString arquivo;
        QString mensagem;
    };
    // A remessa, another bank's return, an unknown return mode, 31 February as a date and a comma
    // inside an amount; each must be refused with the line and field named.
    const Caso casos[] = {
        {Remessa(), "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"},
        {outroBanco, "O arquivo não é um retorno HSBC: o header é do banco 033, não do 399."},
        {Grava("MODO.RET", {Registro({{1, "39900000"}, {143, "2"}, {181, "X"}}), lote, fim}),
         "Arquivo de retorno recusado: linha 1, campo tipo_retorno (posição 181): \"X\" não diz se o arquivo é uma "
         "consistência (1) ou uma confirmação de pagamentos. Nenhum item foi listado."},
        {Grava("DATA.RET",
               {Registro({{1, "39900000"}, {143, "2"}, {181, "2"}}), lote, detalhe("31022024", "0000000020000"), fim}),
         "Arquivo de retorno recusado: linha 3, campo data_pagamento: \"31022024\" não é uma data. Nenhum item foi "
         "listado."},
        {Grava("VALOR.RET",
               {Registro({{1, "39900000"}, {143, "2"}, {181, "2"}}), lote, detalhe("10052024", "00000002000,0"), fim}),
         "Arquivo de retorno recusado: linha 3, campo valor_pagamento: \"00000002000,0\" não é um número. Nenhum item "
         "foi listado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        // Per-case reset: dialogs are cleared and the button enabled, so each refusal has to show
        // its one message and disable the button again.
        tela.shown.clear();
        form.b_processa.Enabled = true;
        Processa(c.arquivo);
        EXPECT_EQ(tela.Messages(), QStringList{c.mensagem});
        EXPECT_FALSE(form.b_processa.Enabled);
        // A refused file lists no item at all, not even the lines read before the faulty one.
        EXPECT_TRUE(form.Q_Retorno.IsEmpty());
    }
}

// Every test runs once per engine in kMotores, named by NomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, RetornoHSBCTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
