// Itaú's SISPAG return: the simulator's payment and scheduling confirmations of
// the fixture batch read back item by item, and a hand-made return with what the
// simulator does not send (B and J-52 lines, a J-52 whose positions look like an
// item number, an item already confirmed, a transfer beside a title of the same
// number, a tax form read at its own fields).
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
    // The line starts as 240 blanks, and each text goes in at its 1-based position: {15, "080"}
    // fills indexes 14 to 16. A text that runs past position 240 makes the line longer, and
    // left(240) cuts it back to 240.
    QString l(240, QLatin1Char(' '));
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, texto.size(), texto);
    return l.left(240);
}

// The suite runs once for each engine in test::kMotores. TearDown closes the form's return query
// first, while the base fixture's database is still open.
class RetornoItauTest : public test::HostDbTest {
protected:
    void TearDown() override
    {
        form.Q_Retorno.Close();
        HostDbTest::TearDown();
    }

    // The fixture batch sent; its file answered by the simulator with `opcoes`.
    QString Responde(hostdb::OpcoesSimulacao opcoes)
    {
        // The fixture batch is generated only on the first call. Later calls in the same test
        // reuse the cached .REM path and only simulate the answer again. The clock is fixed to the
        // batch hour while the file is generated and reset afterwards. If no .REM was produced,
        // rem.value(0) is empty and the screen messages explain the failure.
        if (remessa_.isEmpty()) {
            Clock::Set(test::HoraDoLote());
            GeraRemessa("itau", test::RemessaDe("itau"), LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/itau/lote.json")));
            Clock::Reset();
            const QStringList rem = QDir(pasta.path()).entryList({"*.REM"});
            EXPECT_EQ(rem.size(), 1) << tela.Messages().join("\n").toStdString();
            remessa_ = pasta.filePath(rem.value(0));
        }
        const QString retorno = pasta.filePath(QStringLiteral("PG.RET"));
        // This is set on every call, so a second Responde in the same test overwrites PG.RET
        // instead of failing on an existing file.
        opcoes.substituirSaida = true;
        const hostdb::ResultadoSimulacao r = hostdb::SimulaRetorno(remessa_, retorno, opcoes);
        EXPECT_EQ(r.leiaute, "Itaú SISPAG (CNAB 240)");
        EXPECT_EQ(r.itens, 13);  // twelve titles and the transfer, each once
        return retorno;
    }

    // PreparaFormRetorno points the form at the file. The reader registered for "itau" then
    // receives a pointer to the form pointer and fills the form.
    void Processa(const QString& caminho)
    {
        hostdb::PreparaFormRetorno(form, caminho);
        TF_Processar_Retorno* p = &form;
        test::RetornoDe("itau")(&p);
    }

    // Rows by item ("D2", "T1").
    QMap<QString, QJsonObject> Linhas()
    {
        // The map is keyed by type plus payment number, so bank 341's "D" item 3401 becomes
        // "D3401". QMap sorts its keys, so the expected key list is alphabetical, with T3451 last,
        // rather than in file order. Two rows with the same key would keep only the later one.
        QMap<QString, QJsonObject> r;
        for (const QJsonObject& l : hostdb::LinhasRetorno(form, db(), 341))
            r.insert(l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString(), l);
        return r;
    }

    TF_Processar_Retorno form;
    QString remessa_;
};

TEST_P(RetornoItauTest, ConfirmacaoDePagamentoDevolveCadaItemUmaVez)
{
    // Only three items get their own occurrence codes. The expected table shows the outcome: 3402
    // comes back confirmed but with AGENDAMENTO 1, 3406 comes back REJEITADO, and 3408 comes back
    // OK with AGENDAMENTO 0.
    hostdb::OpcoesSimulacao opcoes;
    opcoes.porItem = {{"3402", "BD"}, {"3406", "IS"}, {"3408", "00BD"}};
    const QString retorno = Responde(opcoes);
    // The count of shown dialogs is taken before processing. An equal count afterwards means the
    // reader showed nothing.
    const auto mostradas = tela.shown.size();
    Processa(retorno);
    EXPECT_EQ(tela.shown.size(), mostradas) << tela.Messages().join("\n").toStdString();
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Pagamentos");
    EXPECT_EQ(form.ModoAgendamento, 0);
    EXPECT_TRUE(form.b_processa.Enabled);

    const QMap<QString, QJsonObject> l = Linhas();
    EXPECT_EQ(l.keys(), (QStringList{"D3401", "D3402", "D3403", "D3404", "D3405", "D3406", "D3407", "D3408", "D3409",
                                     "D3410", "D3411", "D3412", "T3451"}));
    // ID: the place among the A, J, O and N segments, J-52 and the QR code's J
    // counted (they name no item of their own).
    struct Esperado {
        const char* item;
        int id;
        QJsonValue situacao, agendamento, pagamento;
        double documento, pago;
        const char* campoTotal;
        int forma;
    };
    // A rejected item has neither a scheduling flag nor a payment date, so both are expected to be
    // JSON null.
    const QJsonValue nulo = QJsonValue::Null;
    // Rows are listed in ID order. The gaps in the IDs belong to lines that name no item of their
    // own and to items not checked here. D3408 shows a document value (995.50) that differs from
    // the amount paid (980.00).
    const Esperado esperado[] = {
        {"D3401", 1, "OK", 0, "2024-05-10", 1500.00, 1500.00, "341/00123-/000000055667-", 1},
        {"T3451", 2, "OK", 0, "2024-05-10", 2500.00, 2500.00, "341/00712-/000000035099-", 1},
        {"D3406", 3, "REJEITADO", nulo, nulo, 150.00, 150.00, "836/Companhia de Saneamento Básico", 13},
        {"D3408", 4, "OK", 0, "2024-05-10", 995.50, 980.00, "341/-/-", 16},
        {"D3407", 5, "OK", 0, "2024-05-10", 1100.00, 1100.00, "341/-/-", 17},
        {"D3405", 10, "OK", 0, "2024-05-10", 850.00, 850.00, "237/DISTRIBUIDORA OMEGA S.A.", 31},
        {"D3402", 12, "OK", 1, "2024-05-10", 2000.00, 2000.00, "237/01234-/000009876543-X", 41},
        {"D3404", 14, "OK", 0, "2024-05-10", 450.00, 450.00, "000/00000-/000000000000-", 47},
    };
    for (const Esperado& e : esperado) {
        SCOPED_TRACE(e.item);
        // A missing item yields an empty object, so the checks below fail instead of crashing.
        const QJsonObject& r = l.value(e.item);
        EXPECT_EQ(r.value("ID").toInt(), e.id);
        EXPECT_EQ(r.value("SITUACAO"), e.situacao);
        EXPECT_EQ(r.value("AGENDAMENTO"), e.agendamento);
        EXPECT_EQ(r.value("DATA_PAGAMENTO"), e.pagamento);
        EXPECT_DOUBLE_EQ(r.value("VALOR_DOCUMENTO").toDouble(), e.documento);
        EXPECT_DOUBLE_EQ(r.value("VALOR_PAGAMENTO").toDouble(), e.pago);
        EXPECT_EQ(r.value("CAMPO_TOTAL").toString(), e.campoTotal);
        EXPECT_EQ(r.value("FORMA_PAGAMENTO").toInt(), e.forma);
        EXPECT_EQ(r.value("CODIGO_BANCO").toInt(), 341);
    }
    EXPECT_EQ(l.value("D3401").value("NUMERO_TITULO").toString(), "34001");
    EXPECT_EQ(l.value("D3408").value("DATA_VENCIMENTO").toString(), "2024-05-10");
    // The rejection reason is the first entry of the OCORRENCIAS array, described in words rather
    // than as a code.
    EXPECT_EQ(l.value("D3406").value("OCORRENCIAS").toArray().at(0).toObject().value("descricao").toString(),
              "Concessionária não conveniada com o Itaú");
}

TEST_P(RetornoItauTest, ConfirmacaoSoDeAgendamentoNaoHabilitaOProcessamento)
{
    hostdb::OpcoesSimulacao opcoes;
    // Every item gets the same occurrence here, so the whole return is a scheduling confirmation
    // with nothing left to process.
    opcoes.ocorrencia = "BD";
    Processa(Responde(opcoes));
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Agendamento");
    EXPECT_EQ(form.ModoAgendamento, 1);
    EXPECT_FALSE(form.b_processa.Enabled);
    const QMap<QString, QJsonObject> l = Linhas();
    EXPECT_EQ(l.size(), 13);
    for (const QJsonObject& r : l) {
        EXPECT_EQ(r.value("SITUACAO").toString(), "OK");
        EXPECT_EQ(r.value("AGENDAMENTO").toInt(), 1);
    }

    // A rejection among the schedulings is something to process.
    opcoes.porItem = {{"3405", "IP"}};
    // This reuses the cached .REM and overwrites PG.RET. The other items still carry "BD", and
    // only 3405 is rejected. That single rejection is enough to enable processing while the form
    // stays in scheduling mode.
    Processa(Responde(opcoes));
    EXPECT_EQ(form.ModoAgendamento, 1);
    EXPECT_TRUE(form.b_processa.Enabled);
    EXPECT_EQ(Linhas().value("D3405").value("SITUACAO").toString(), "REJEITADO");
}

TEST_P(RetornoItauTest, RetornoFeitoAMaoComBJ52ItemConfirmadoETransferencia)
{
    // This creates payment 1 for bank 341 with situation "E". Its items and the transfer below
    // hang off this payment.
    test::InsereLote(db(), 1, 341, "E");
    // Each item gets title 5000+k and modality 7000+k. For key 7, that is title 5007 and modality
    // 7007. A match with a title would therefore show a nonzero modality.
    const auto item = [&](int chave, const QVariant& retorno) {
        test::Exec(db(),
                   "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
                   "SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, RETORNO) VALUES (?, 1, ?, ?, ?)",
                   {chave, 5000 + chave, 7000 + chave, retorno});
    };
    // A null string variant stores RETORNO as NULL, which leaves items 7, 201, 202 and 205 open.
    const QVariant aberto(QMetaType(QMetaType::QString));
    for (int k : {7, 201, 202, 205})
        item(k, aberto);
    // Item 204 already has RETORNO "O". This is the item the reader reports as confirmed in an
    // earlier return.
    item(204, "O");
    // Transfer 7 belongs to the same payment and shares its number with title 7. The "T7" at
    // position 74 of the A line must resolve to this transfer.
    test::Exec(db(),
               "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
               "VALOR) VALUES (7, 1, 300)");

    const QString z15(15, '0');
    // In file order, item 204's A record is the eighth line: header, lot header, J, J-52, B, lot
    // trailer, lot header, then A. That is why the message names "Linha 8".
    const QStringList linhas = {
        Registro({{1, "34100000"}, {15, "080"}, {143, "2"}}),
        // Boletos: J of item 201 paid; its J-52 carries digits where J has the
        // item number (202, an open item it must not match); then B.
        Registro({{1, "34100011C2031040"}}),
        Registro({{1, "3410001300001J000"}, {18, "23798100100000850001234090123456789010765432"},
                  {62, "BOLETO DUZENTOS E UM"}, {92, "23022025"}, {100, "000000000085000"}, {115, z15 + z15},
                  {145, "10052024"}, {153, "000000000085000"}, {168, z15}, {183, "201"}, {231, "00"}}),
        Registro({{1, "3410001300002J00052"}, {20, "2011444777000161"}, {183, "00000000000000000202"}}),
        Registro({{1, "3410001300003B"}, {18, "2"}}),
        Registro({{1, "34100015"}, {18, "000005"}}),
        // Credits: 204 already confirmed, the transfer T7 beside title 7, 205 scheduled.
        Registro({{1, "34100021C2001040"}}),
        Registro({{1, "3410002300001A000000341"}, {24, "00123 000000055667 8"}, {44, "FORNECEDOR DUZENTOS E QUATRO"},
                  {74, "204"}, {94, "10052024009"}, {105, z15}, {120, "000000000010000"}, {155, "10052024"},
                  {163, "000000000010000"}, {231, "00"}}),
        Registro({{1, "3410002300002B"}}),
        Registro({{1, "3410002300003A000000341"}, {24, "00712 000000035099 1"}, {44, "INDUSTRIA KOVRA LTDA"},
                  {74, "T7"}, {94, "10052024009"}, {105, z15}, {120, "000000000030000"}, {155, "10052024"},
                  {163, "000000000030000"}, {231, "00"}}),
        Registro({{1, "3410002300004B"}}),
        Registro({{1, "3410002300005A000000237"}, {24, "01234 000009876543X1"}, {44, "FORNECEDOR DUZENTOS E CINCO"},
                  {74, "205"}, {94, "10052024009"}, {105, z15}, {120, "000000000020000"}, {155, "10052024"},
                  {163, "000000000020000"}, {231, "BD"}}),
        Registro({{1, "3410002300006B"}}),
        Registro({{1, "34100025"}, {18, "000008"}}),
        // DARF of item 202: amounts and dates at the DARF's own fields.
        Registro({{1, "34100031C2216040"}}),
        Registro({{1, "3410003300001N00002"}, {20, "05612114447770001613004202400000000000012345"},
                  {64, "00000000099550" "00000000000000" "00000000001550" "00000000098000" "20052024" "10052024"},
                  {166, "INDUSTRIA KOVRA LTDA"}, {196, "202"}, {231, "00"}}),
        Registro({{1, "3410003300002B"}}),
        Registro({{1, "34100035"}, {18, "000004"}}),
        Registro({{1, "34199999"}, {18, "000003000020"}}),
    };
    const QString caminho = pasta.filePath("MANUAL.RET");
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is written as CP1252 text with CRLF line ends, including a final CRLF after the
    // file trailer.
    f.write(ParaCp1252(linhas.join("\r\n") + "\r\n"));
    f.close();

    Processa(caminho);
    // Only item 204 is reported. The J-52 digits that spell "202", the B lines and the lot lines
    // raise no message.
    EXPECT_EQ(tela.Messages().value(0),
              "Registros do arquivo de retorno que não foram listados ou que se repetem:\n"
              "Linha 8: o item 204 já foi confirmado em um retorno anterior.");
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Pagamentos");
    EXPECT_TRUE(form.b_processa.Enabled);

    // These rows come as a list in file order, unlike the sorted map from Linhas. That is why the
    // T7 row sits between D201 and D205.
    const QList<QJsonObject> r = hostdb::LinhasRetorno(form, db(), 341);
    QStringList itens;
    for (const QJsonObject& l : r)
        itens << l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString() + "#" +
                     QString::number(l.value("ID").toInt());
    // IDs: J 1, J-52 2, A 3 (204), A 4, A 5, N 6.
    EXPECT_EQ(itens, (QStringList{"D201#1", "T7#4", "D205#5", "D202#6"}));
    ASSERT_EQ(r.size(), 4);
    // A modality of 0 and a null title number show that "T7" matched the transfer row, not the
    // title with key 7.
    EXPECT_EQ(r[1].value("ID_TITULO_PAGAR_MODALIDADE").toInt(), 0);  // the transfer, not title 7
    EXPECT_EQ(r[1].value("NUMERO_TITULO"), QJsonValue::Null);
    EXPECT_EQ(r[2].value("AGENDAMENTO").toInt(), 1);  // scheduled only, in a payment confirmation
    // The N record's 14-digit amounts are read in units of cents. The first amount, 99550, gives
    // 995.50 as the document value, and the fourth, 98000, gives 980.00 as the amount paid. The
    // first date, 20052024, becomes the due date 2024-05-20.
    EXPECT_EQ(r[3].value("VALOR_DOCUMENTO").toDouble(), 995.50);
    EXPECT_EQ(r[3].value("VALOR_PAGAMENTO").toDouble(), 980.00);
    EXPECT_EQ(r[3].value("DATA_VENCIMENTO").toString(), "2024-05-20");
    EXPECT_EQ(r[3].value("CAMPO_TOTAL").toString(), "341/-/-");
}

// Each test in the suite runs against every engine listed in test::kMotores, named by
// test::NomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, RetornoItauTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
