// Banco do Brasil's return: the simulator's answer to the fixture batch read back
// item by item (paid, scheduled, rejected, the transfer among the transfers),
// files that are no Banco do Brasil return refused, and a hand-made return with
// what the simulator does not send (a J-52, a payment date of zeros, a bill of
// bank 356, an item already confirmed, a transfer beside a title of its number).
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
    // Starts from 240 blanks, so any position no pair names stays a space; positions are 1-based
    // as in the layout, so {143, "2"} writes index 142.
    QString l(240, QLatin1Char(' '));
    // Pairs are applied in order, so where two overlap the later one wins.
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, texto.size(), texto);
    // QString::replace with more text than remains past the index grows the string: a 20-character
    // text at position 230 would leave 229 + 20 = 249 characters, and left(240) cuts each record
    // back to exactly 240.
    return l.left(240);
}

// Each test runs once per database engine; the return is read into form, and its rows are then
// fetched from the database through LinhasRetorno.
class RetornoBrasilTest : public test::HostDbTest {
protected:
    void TearDown() override
    {
        // The form's query is closed before the base teardown runs, so it is released before the
        // fixture's own cleanup.
        form.Q_Retorno.Close();
        HostDbTest::TearDown();
    }

    QString Remessa()
    {
        // The payment file is generated at most once per test and its path is cached in remessa_,
        // so Responde and the refusal cases reuse the same file.
        if (remessa_.isEmpty()) {
            // Generation runs under the fixed batch time and the clock is restored right after, so
            // what is written depends on that time and later steps see the normal clock.
            Clock::Set(test::HoraDoLote());
            GeraRemessa("brasil", test::RemessaDe("brasil"),
                        LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/brasil/lote.json")));
            Clock::Reset();
            const QStringList rem = QDir(pasta.path()).entryList({"*.REM"});
            // Exactly one .REM must be in the folder; the screen messages printed on failure tell
            // why generation did not produce it, and value(0) keeps an empty list from being
            // indexed.
            EXPECT_EQ(rem.size(), 1) << tela.Messages().join("\n").toStdString();
            remessa_ = pasta.filePath(rem.value(0));
        }
        return remessa_;
    }

    // The fixture batch sent; its file answered by the simulator with `opcoes`.
    QString Responde(hostdb::OpcoesSimulacao opcoes)
    {
        const QString retorno = pasta.filePath(QStringLiteral("PG.RET"));
        // This is forced on whatever the caller passed, since every call writes to the same
        // PG.RET.
        opcoes.substituirSaida = true;
        // The simulator reads the payment file and writes its answer to retorno, applying the
        // occurrences set in opcoes.
        const hostdb::ResultadoSimulacao r = hostdb::SimulaRetorno(Remessa(), retorno, opcoes);
        EXPECT_EQ(r.leiaute, "Banco do Brasil (CNAB 240)");
        EXPECT_EQ(r.itens, 15);  // fourteen titles and the transfer, each once
        return retorno;
    }

    void Processa(const QString& caminho)
    {
        // The form is pointed at the file first; the Brasil return routine then receives a pointer
        // to the form pointer and fills Q_Retorno, b_processa and the captions the tests check.
        hostdb::PreparaFormRetorno(form, caminho);
        TF_Processar_Retorno* p = &form;
        test::RetornoDe("brasil")(&p);
    }

    QString Grava(const QString& nome, const QStringList& linhas)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Lines are joined with CRLF, each one terminated, and encoded as CP1252; an empty list
        // writes zero bytes, which is how the empty-file refusal is produced.
        f.write(ParaCp1252(linhas.isEmpty() ? QString() : linhas.join("\r\n") + "\r\n"));
        return caminho;
    }

    // Rows by item ("D1102", "T1151").
    QMap<QString, QJsonObject> Linhas()
    {
        QMap<QString, QJsonObject> r;
        for (const QJsonObject& l : hostdb::LinhasRetorno(form, db(), 1))
            r.insert(l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString(), l);
        return r;
    }

    TF_Processar_Retorno form;
    // Empty until Remessa first runs.
    QString remessa_;
};

TEST_P(RetornoBrasilTest, ConfirmacaoDoSimuladorDevolveCadaItemUmaVez)
{
    hostdb::OpcoesSimulacao opcoes;
    // Scheduled; rejected; rejected first and paid second (only the first counts).
    opcoes.porItem = {{"1102", "BD"}, {"1106", "ZK"}, {"1104", "AK00"}};
    const QString retorno = Responde(opcoes);
    // Messages already on screen are counted, so the check after processing proves the return
    // added none.
    const auto mostradas = tela.shown.size();
    Processa(retorno);
    EXPECT_EQ(tela.shown.size(), mostradas) << tela.Messages().join("\n").toStdString();
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Pagamentos");
    // This is 0 because only one item is scheduled; the next test shows 1 when every accepted item
    // is.
    EXPECT_EQ(form.ModoAgendamento, 0);
    EXPECT_TRUE(form.b_processa.Enabled);

    const QMap<QString, QJsonObject> l = Linhas();
    // The keys are joined into the failure message, so a missing or extra item is named.
    ASSERT_EQ(l.size(), 15) << QStringList(l.keys()).join(" ").toStdString();
    struct Esperado {
        const char* item;
        int id;
        QJsonValue situacao, agendamento, pagamento;
        double valor;
        const char* campoTotal;
        int forma;
    };
    // Rejected items have no payment date, so their expected DATA_PAGAMENTO is a JSON null rather
    // than a string.
    const QJsonValue nulo = QJsonValue::Null;
    // ID: the place among the A, J, N and O segments (J-52, B and W not counted).
    const Esperado esperado[] = {
        {"D1101", 1, "OK", 0, "2024-05-10", 1500.00, "001/01234-5/000000098765-X", 1},
        {"T1151", 2, "OK", 0, "2024-05-10", 2500.00, "001/00712-3/000000035099-1", 1},
        {"D1102", 3, "OK", 1, "2024-05-10", 2000.00, "237/01234-/000009876543-X", 3},
        {"D1103", 6, "OK", 0, "2024-05-10", 300.00, "/-/-", 10},
        {"D1106", 7, "REJEITADO", 0, nulo, 150.00, "836/COMPANHIA DE SANEAMENTO BASICO", 11},
        {"D1108", 9, "OK", 0, "2024-05-10", 995.50, "001/-/-", 16},
        {"D1104", 15, "REJEITADO", 0, nulo, 855.00, "237/DISTRIBUIDORA OMEGA S.A.", 31},
    };
    for (const Esperado& e : esperado) {
        SCOPED_TRACE(e.item);
        // value() on a missing key yields an empty object, so an absent item fails every field
        // below instead of crashing.
        const QJsonObject& r = l.value(e.item);
        EXPECT_EQ(r.value("ID").toInt(), e.id);
        EXPECT_EQ(r.value("SITUACAO"), e.situacao);
        EXPECT_EQ(r.value("AGENDAMENTO"), e.agendamento);
        EXPECT_EQ(r.value("DATA_PAGAMENTO"), e.pagamento);
        EXPECT_DOUBLE_EQ(r.value("VALOR_PAGAMENTO").toDouble(), e.valor);
        EXPECT_EQ(r.value("CAMPO_TOTAL").toString(), e.campoTotal);
        EXPECT_EQ(r.value("FORMA_PAGAMENTO").toInt(), e.forma);
        // Every listed row carries bank code 1, even the ones whose CAMPO_TOTAL names bank 237.
        EXPECT_EQ(r.value("CODIGO_BANCO").toInt(), 1);
    }
    EXPECT_EQ(l.value("D1101").value("NUMERO_TITULO").toString(), "11001");
    // The transfer has no title modality, so the column reads 0.
    EXPECT_EQ(l.value("T1151").value("ID_TITULO_PAGAR_MODALIDADE").toInt(), 0);
    EXPECT_EQ(l.value("D1104").value("IR2").toString(), "00");
    EXPECT_EQ(l.value("D1104").value("DATA_VENCIMENTO").toString(), "2025-02-23");
    // Descriptions: the bank's own, else FEBRABAN's.
    EXPECT_EQ(l.value("D1102").value("OCORRENCIAS").toArray().at(0).toObject().value("descricao").toString(),
              "Pagamento agendado");
    EXPECT_EQ(l.value("D1106").value("OCORRENCIAS").toArray().at(0).toObject().value("descricao").toString(),
              "Boleto já liquidado");
}

TEST_P(RetornoBrasilTest, ConfirmacaoSoDeAgendamentosNaoSeDizDePagamentos)
{
    hostdb::OpcoesSimulacao opcoes;
    // BD becomes the occurrence for all items and 1104 alone gets ZK, so every accepted item is
    // scheduled and the form switches to the scheduling caption and mode 1.
    opcoes.ocorrencia = "BD";
    opcoes.porItem = {{"1104", "ZK"}};
    Processa(Responde(opcoes));
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Agendamento");
    EXPECT_EQ(form.ModoAgendamento, 1);
    EXPECT_TRUE(form.b_processa.Enabled);
    const QMap<QString, QJsonObject> l = Linhas();
    ASSERT_EQ(l.size(), 15);
    for (const QJsonObject& r : l) {
        SCOPED_TRACE(r.value("NUMERO_PAGAMENTO").toString().toStdString());
        const bool rejeitado = r.value("NUMERO_PAGAMENTO").toString() == "1104";
        // The rejected item is never marked as scheduled; every other row is OK with AGENDAMENTO
        // 1.
        EXPECT_EQ(r.value("SITUACAO").toString(), rejeitado ? "REJEITADO" : "OK");
        EXPECT_EQ(r.value("AGENDAMENTO").toInt(), rejeitado ? 0 : 1);
    }
}

TEST_P(RetornoBrasilTest, ArquivoQueNaoEUmRetornoDoBancoEhRecusado)
{
    // A payment file of another bank is copied under a .RET name, so only its header can give it
    // away.
    QFile itau(QStringLiteral(KOVRA_LAYOUT_DATA "/itau/golden.rem"));
    ASSERT_TRUE(itau.open(QIODevice::ReadOnly));
    const QString outroBanco = pasta.filePath("ITAU.RET");
    QFile copia(outroBanco);
    ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
    copia.write(itau.readAll());
    copia.close();

    struct Caso {
        QString arquivo;
        QString mensagem;
    };
    // Each file is refused with exactly one message: the payment file itself, a header of bank
    // 341, and a file with no lines.
    const Caso casos[] = {
        {Remessa(), "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"},
        {outroBanco, "O arquivo não é um retorno Banco do Brasil: o header é do banco 341."},
        {Grava("VAZIO.RET", {}), "O arquivo de retorno está vazio: nenhum item foi listado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        // The screen and the button are reset before each case, so each case must itself disable
        // b_processa and show its own single message.
        tela.shown.clear();
        form.b_processa.Enabled = true;
        Processa(c.arquivo);
        EXPECT_EQ(tela.Messages(), QStringList{c.mensagem});
        EXPECT_FALSE(form.b_processa.Enabled);
        // A refused file leaves no rows in the form's query.
        EXPECT_TRUE(form.Q_Retorno.IsEmpty());
    }
}

TEST_P(RetornoBrasilTest, RetornoFeitoAMaoComJ52SemDataBanco356ETransferencia)
{
    // Payment 1 is created, and then its items and the transfer are inserted directly, without the
    // simulator.
    test::InsereLote(db(), 1, 1, "E");
    // Each item key k gets title 5000 + k and modality 7000 + k, so key 7 gives title 5007 and
    // modality 7007; only RETORNO varies.
    const auto item = [&](int chave, const QVariant& retorno) {
        test::Exec(db(),
                   "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
                   "SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, RETORNO) VALUES (?, 1, ?, ?, ?)",
                   {chave, 5000 + chave, 7000 + chave, retorno});
    };
    // A null QVariant of string type binds as SQL NULL, leaving these items without a return.
    const QVariant aberto(QMetaType(QMetaType::QString));
    for (int k : {7, 201, 202, 203, 205})
        item(k, aberto);
    // RETORNO "O" on item 204 is what makes its credit line be reported as already confirmed.
    item(204, "O");
    // Transfer 7 shares its number with item key 7, so the T7 line must resolve to the transfer
    // and not to that title.
    test::Exec(db(),
               "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
               "VALOR) VALUES (7, 1, 300)");

    // Fifteen zeros, the width of each money field filled below.
    const QString z15(15, '0');
    // The lines form one file header, three lots of header, segments and trailer, and the file
    // trailer.
    const QStringList linhas = {
        Registro({{1, "00100000"}, {143, "2"}}),
        // Boleto 201 paid; its J-52 carries digits where J has the item number (202).
        Registro({{1, "00100011C9831020"}}),
        Registro({{1, "0010001300001J000"}, {18, "23798100100000850001234090123456789010765432"},
                  {62, "BOLETO DUZENTOS E UM"}, {92, "23022025"}, {100, "000000000085000"}, {115, z15 + z15},
                  {145, "10052024"}, {153, "000000000085000"}, {168, z15}, {183, "201"}, {231, "00"}}),
        Registro({{1, "0010001300002J 0052"}, {20, "2011444777000161"}, {183, "00000000000000000202"}}),
        Registro({{1, "00100015"}, {18, "000004"}}),
        // Credits: 204 already confirmed; transfer T7 beside title 7; 205 with no payment date yet.
        Registro({{1, "00100021C2001020"}}),
        Registro({{1, "0010002300001A000000001"}, {24, "01234 000000055667 8"}, {44, "FORNECEDOR DUZENTOS E QUATRO"},
                  {74, "204"}, {94, "10052024BRL"}, {105, z15}, {120, "000000000010000"}, {155, "10052024"},
                  {163, "000000000010000"}, {231, "00"}}),
        Registro({{1, "0010002300002B"}}),
        Registro({{1, "0010002300003A000000001"}, {24, "00712 000000035099 1"}, {44, "INDUSTRIA KOVRA LTDA"},
                  {74, "T7"}, {94, "10052024BRL"}, {105, z15}, {120, "000000000030000"}, {155, "10052024"},
                  {163, "000000000030000"}, {231, "00"}}),
        Registro({{1, "0010002300004B"}}),
        Registro({{1, "0010002300005A018237"}, {24, "01234 000009876543X1"}, {44, "FORNECEDOR DUZENTOS E CINCO"},
                  {74, "205"}, {94, "10052024BRL"}, {105, z15}, {120, "000000000020000"}, {155, "00000000"},
                  {163, z15}, {231, "BD"}}),
        Registro({{1, "0010002300006B"}}),
        Registro({{1, "00100025"}, {18, "000008"}}),
        // A bill of bank 356: agency and account from its barcode.
        Registro({{1, "00100031C2211020"}}),
        Registro({{1, "0010003300001O000"}, {18, "35691" "0000" "0000015000" "0" "0123" "4000567" "8901234567890"},
                  {62, "CONCESSIONARIA REAL"}, {92, "10052024"}, {100, "10052024"}, {108, "000000000015000"},
                  {123, "203"}, {231, "00"}}),
        Registro({{1, "00100035"}, {18, "000003"}}),
        Registro({{1, "00199999"}, {18, "000003000019"}}),
    };
    // Processing warns but does not refuse: the message names the repeated line and the button
    // stays enabled.
    Processa(Grava("MANUAL.RET", linhas));
    EXPECT_EQ(tela.Messages().value(0),
              "Registros do arquivo de retorno que não foram listados ou que se repetem:\n"
              "Linha 7: o item 204 já foi confirmado em um retorno anterior.");
    EXPECT_TRUE(form.b_processa.Enabled);

    // Rows come in file order; 204 is absent because it was already confirmed.
    const QList<QJsonObject> r = hostdb::LinhasRetorno(form, db(), 1);
    QStringList itens;
    for (const QJsonObject& l : r)
        itens << l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString() + "#" +
                     QString::number(l.value("ID").toInt());
    // IDs: J 1, A 2 (204), A 3, A 4, O 5; the J-52 is not counted.
    EXPECT_EQ(itens, (QStringList{"D201#1", "T7#3", "D205#4", "D203#5"}));
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].value("SITUACAO").toString(), "OK");
    // For the boleto, CAMPO_TOTAL joins bank 237 from the barcode with the name written at
    // position 62.
    EXPECT_EQ(r[0].value("CAMPO_TOTAL").toString(), "237/BOLETO DUZENTOS E UM");
    EXPECT_EQ(r[1].value("ID_TITULO_PAGAR_MODALIDADE").toInt(), 0);  // the transfer, not title 7
    EXPECT_EQ(r[1].value("NUMERO_TITULO"), QJsonValue::Null);
    // No payment date: no outcome at all.
    EXPECT_EQ(r[2].value("SITUACAO"), QJsonValue::Null);
    EXPECT_EQ(r[2].value("AGENDAMENTO"), QJsonValue::Null);
    EXPECT_EQ(r[2].value("DATA_PAGAMENTO"), QJsonValue::Null);
    // The agency 0123 and account 4000567 are the pieces written into the barcode at position 18,
    // with nothing after each dash.
    EXPECT_EQ(r[3].value("CAMPO_TOTAL").toString(), "356/0123-/4000567-");
}

// Each test runs once per engine in test::kMotores, and test::NomeDoMotor names each run.
INSTANTIATE_TEST_SUITE_P(Motores, RetornoBrasilTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
