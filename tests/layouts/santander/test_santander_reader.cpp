// Santander's return: the simulator's payment and scheduling confirmations of
// the fixture batch read back item by item, a hand-made return with what the
// simulator does not send (codes beyond the first, B and J-52 lines, an item
// already confirmed, a transfer beside a title of the same number, a payment
// date of zeros), and the files that are no Santander return.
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
    // Builds the line over 240 blanks, and positions are 1-based, so `pos - 1` is the index: {1,
    // "033"} fills indexes 0 to 2. A text running past position 240 makes `replace` lengthen the
    // string, and `left(240)` cuts it back, so every record keeps the layout's width.
    QString l(240, QLatin1Char(' '));
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, texto.size(), texto);
    return l.left(240);
}

// Parameterized over the engines in `test::kMotores`. The tests use the base's folder `pasta`, its
// message screen `tela` and `db()`, and each one feeds a file to the Santander return routine
// through `form`.
class RetornoSantanderTest : public test::HostDbTest {
protected:
    void TearDown() override
    {
        // The form's return query is closed before the base tears down, while the database it
        // reads from is still open.
        form.Q_Retorno.Close();
        HostDbTest::TearDown();
    }

    // Generates the fixture batch's payment file once per test and caches its path in `remessa_`.
    // The rejection test and `Responde` both reuse it. Exactly one `.TXT` must come out; if none
    // does, `rem.value(0)` is empty and the path names only the folder.
    QString Remessa()
    {
        if (remessa_.isEmpty()) {
            // The clock is fixed at the batch time so the generated file matches the one the
            // writer tests check. It is reset at once so later code sees the real time.
            Clock::Set(test::HoraDoLote());
            GeraRemessa("santander", test::RemessaDe("santander"),
                        LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/santander/lote.json")));
            Clock::Reset();
            const QStringList rem = QDir(pasta.path()).entryList({"*.TXT"});
            EXPECT_EQ(rem.size(), 1) << tela.Messages().join("\n").toStdString();
            remessa_ = pasta.filePath(rem.value(0));
        }
        return remessa_;
    }

    // The fixture batch sent; its file answered by the simulator with `opcoes`.
    QString Responde(hostdb::OpcoesSimulacao opcoes)
    {
        const QString remessa = Remessa();
        const QString retorno = pasta.filePath(QStringLiteral("PG.RET"));
        // A test may call this twice, as the scheduling test does, and the second answer must
        // replace the first `PG.RET`.
        opcoes.substituirSaida = true;
        const hostdb::ResultadoSimulacao r = hostdb::SimulaRetorno(remessa, retorno, opcoes);
        EXPECT_EQ(r.leiaute, "Santander (CNAB 240)");
        EXPECT_EQ(r.itens, 13);  // twelve titles and the transfer, each once
        return retorno;
    }

    // Joins the lines with CRLF, ends them with one, and encodes them in CP1252. An empty list
    // gives a zero-byte file, which the "vazio" case relies on.
    QString Grava(const QStringList& linhas)
    {
        const QString caminho = pasta.filePath("MANUAL.RET");
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ParaCp1252(linhas.isEmpty() ? QString() : linhas.join("\r\n") + "\r\n"));
        return caminho;
    }

    // Points the form at the file, then runs the Santander return routine, which takes a pointer
    // to the form pointer.
    void Processa(const QString& caminho)
    {
        hostdb::PreparaFormRetorno(form, caminho);
        TF_Processar_Retorno* p = &form;
        test::RetornoDe("santander")(&p);
    }

    // Rows by item ("D2", "T1").
    QMap<QString, QJsonObject> Linhas()
    {
        // Keys join type and payment number, so "D" with "3301" gives "D3301". `QMap` keeps the
        // keys sorted, so every D row comes before T. A second row with the same key would
        // overwrite the first. The 33 passed to `LinhasRetorno` matches the `CODIGO_BANCO`
        // asserted below.
        QMap<QString, QJsonObject> r;
        for (const QJsonObject& l : hostdb::LinhasRetorno(form, db(), 33))
            r.insert(l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString(), l);
        return r;
    }

    TF_Processar_Retorno form;
    QString remessa_;
};

// Every item gets the simulator's default answer except 3303 with BD and 3306 with NI. A single BD
// among payments leaves the file in payment mode (0) and only sets that row's `AGENDAMENTO` to 1.
// NI rejects 3306, which leaves its scheduling and payment date null.
TEST_P(RetornoSantanderTest, ConfirmacaoDePagamentoDevolveCadaItemUmaVez)
{
    hostdb::OpcoesSimulacao opcoes;
    opcoes.porItem = {{"3303", "BD"}, {"3306", "NI"}};
    Processa(Responde(opcoes));
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Pagamentos");
    EXPECT_EQ(form.ModoAgendamento, 0);
    EXPECT_TRUE(form.b_processa.Enabled);

    const QMap<QString, QJsonObject> l = Linhas();
    EXPECT_EQ(l.keys(), (QStringList{"D3301", "D3302", "D3303", "D3304", "D3305", "D3306", "D3307", "D3308", "D3309",
                                     "D3310", "D3311", "D3312", "T3351"}));
    // ID: the place among the A, I, J, N and O segments (the J-52 not counted).
    struct Esperado {
        const char* item;
        int id;
        QJsonValue situacao, agendamento, pagamento;
        double documento, pago;
        const char* campoTotal;
        int forma;
    };
    const QJsonValue nulo = QJsonValue::Null;
    // Checks seven of the thirteen rows in ID order. The IDs jump from 4 to 11 because the rows in
    // between are not listed here.
    const Esperado esperado[] = {
        {"D3301", 1, "OK", 0, "2024-05-10", 1512.00, 1512.00, "033/03016-/000001002345-6", 1},
        {"T3351", 2, "OK", 0, "2024-05-10", 2500.00, 2500.00, "033/03016-/000013000999-1", 1},
        {"D3305", 3, "OK", 0, "2024-05-10", 150.00, 150.00, "033/Companhia de Saneamento Básico", 11},
        {"D3306", 4, "REJEITADO", nulo, nulo, 995.50, 995.50, "033/-/-", 16},
        {"D3304", 11, "OK", 0, "2024-05-10", 850.00, 855.00, "033/Fornecedora São João Ltda", 31},
        {"D3303", 12, "OK", 1, "2024-05-10", 300.00, 300.00, "033/INDUSTRIA KOVRA LTDA", 35},
        {"D3302", 13, "OK", 0, "2024-05-10", 2000.00, 2000.00, "237/01234-/000009876543-X", 41},
    };
    for (const Esperado& e : esperado) {
        SCOPED_TRACE(e.item);
        // A missing item yields an empty object, so its assertions fail with the item in the trace
        // instead of crashing.
        const QJsonObject& r = l.value(e.item);
        EXPECT_EQ(r.value("ID").toInt(), e.id);
        EXPECT_EQ(r.value("SITUACAO"), e.situacao);
        EXPECT_EQ(r.value("AGENDAMENTO"), e.agendamento);
        EXPECT_EQ(r.value("DATA_PAGAMENTO"), e.pagamento);
        EXPECT_DOUBLE_EQ(r.value("VALOR_DOCUMENTO").toDouble(), e.documento);
        EXPECT_DOUBLE_EQ(r.value("VALOR_PAGAMENTO").toDouble(), e.pago);
        EXPECT_EQ(r.value("CAMPO_TOTAL").toString(), e.campoTotal);
        EXPECT_EQ(r.value("FORMA_PAGAMENTO").toInt(), e.forma);
        EXPECT_EQ(r.value("CODIGO_BANCO").toInt(), 33);
    }
    EXPECT_EQ(l.value("D3301").value("NUMERO_TITULO").toString(), "33001");
    EXPECT_EQ(l.value("D3304").value("DATA_VENCIMENTO").toString(), "2025-02-23");
    EXPECT_EQ(l.value("D3306").value("OCORRENCIAS").toArray().at(0).toObject().value("descricao").toString(),
              "Tributo já pago ou vencido");
}

TEST_P(RetornoSantanderTest, ConfirmacaoSoDeAgendamentoNaoHabilitaOProcessamento)
{
    hostdb::OpcoesSimulacao opcoes;
    // With BD on every item, the file reads as a scheduling confirmation, and nothing is left to
    // process.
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
    opcoes.porItem = {{"3304", "CC"}};
    Processa(Responde(opcoes));
    EXPECT_EQ(form.ModoAgendamento, 1);
    EXPECT_TRUE(form.b_processa.Enabled);
    EXPECT_EQ(Linhas().value("D3304").value("SITUACAO").toString(), "REJEITADO");
}

TEST_P(RetornoSantanderTest, RetornoFeitoAMao)
{
    // Lot 1 is the payment that every item inserted below points to through `SEQUENCIAL_PAGAMENTO`
    // 1.
    test::InsereLote(db(), 1, 33, "E");
    // Item `chave` gets title 5000 + chave and modality 7000 + chave. For example, 301 gets title
    // 5301 and modality 7301. Title 7 therefore has modality 7007, which is how the transfer row
    // can be told apart from it below.
    const auto item = [&](int chave, const QVariant& retorno) {
        test::Exec(db(),
                   "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
                   "SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, RETORNO) VALUES (?, 1, ?, ?, ?)",
                   {chave, 5000 + chave, 7000 + chave, retorno});
    };
    // A null string in `RETORNO` leaves an item open. Item 304 gets "O" so that its A line is
    // reported as already confirmed.
    const QVariant aberto(QMetaType(QMetaType::QString));
    for (int k : {7, 301, 302, 303, 305})
        item(k, aberto);
    item(304, "O");
    // The transfer reuses key 7 of title 7, so the "T7" in the A segment has to select the
    // transfer table.
    test::Exec(db(),
               "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
               "VALOR) VALUES (7, 1, 300)");

    const QString z15(15, '0');
    // One header, four lots (J with J-52, A with B, N with B, and I), then the file trailer.
    // Counting from the header, the A line of 304 is the seventh, which is the line the message
    // names.
    const QStringList linhas = {
        Registro({{1, "03300000"}, {143, "2"}, {164, "060"}}),
        // Boleto 301 rejected in IR1 but paid in IR3; its J-52 carries digits
        // where J has the item number (302, an open item it must not match).
        Registro({{1, "03300011C3031030"}}),
        Registro({{1, "0330001300001J000"}, {18, "23798100100000850001234090123456789010765432"},
                  {62, "BOLETO TREZENTOS E UM"}, {92, "23022025"}, {100, "000000000085000"}, {115, z15 + z15},
                  {145, "10052024"}, {153, "000000000085500"}, {168, z15}, {183, "301"}, {231, "AA  00"}}),
        Registro({{1, "0330001300002J 0052"}, {20, "2011444777000161"}, {183, "00000000000000000302"}}),
        Registro({{1, "03300015"}, {18, "000004"}}),
        // Credits: 304 already confirmed, the transfer T7 beside title 7, 305 rejected.
        Registro({{1, "03300021C2001031"}}),
        Registro({{1, "0330002300001A000000237"}, {24, "01234 000009876543X1"}, {44, "FORNECEDOR TREZENTOS E QUATRO"},
                  {74, "304"}, {94, "10052024BRL"}, {105, z15}, {120, "000000000010000"}, {155, "10052024"},
                  {163, "000000000010000"}, {231, "00"}}),
        Registro({{1, "0330002300002B"}}),
        Registro({{1, "0330002300003A000000033"}, {24, "03016 000013000999 1"}, {44, "INDUSTRIA KOVRA LTDA"},
                  {74, "T7"}, {94, "10052024BRL"}, {105, z15}, {120, "000000000030000"}, {155, "10052024"},
                  {163, "000000000030000"}, {231, "00"}}),
        Registro({{1, "0330002300004B"}}),
        Registro({{1, "0330002300005A000018237"}, {24, "01234 000009876543X1"}, {44, "FORNECEDOR TREZENTOS E CINCO"},
                  {74, "305"}, {94, "10052024BRL"}, {105, z15}, {120, "000000000020000"}, {155, "10052024"},
                  {163, "000000000020000"}, {231, "AG"}}),
        Registro({{1, "0330002300006B"}}),
        Registro({{1, "03300025"}, {18, "000008"}}),
        // A GPS of item 302, paid; the credit of 303 paid with a date of zeros.
        Registro({{1, "03300031C2217010"}}),
        Registro({{1, "0330003300001N000"}, {18, "302"}, {58, "INDUSTRIA KOVRA LTDA"},
                  {88, "10052024000000000110000"}, {231, "00"}}),
        Registro({{1, "0330003300002B"}}),
        Registro({{1, "03300035"}, {18, "000004"}}),
        Registro({{1, "03300041C2035030"}}),
        Registro({{1, "0330004300001I000"}, {33, "INDUSTRIA KOVRA LTDA"}, {113, "000000000030000" "00000000"},
                  {136, "303"}, {231, "00"}}),
        Registro({{1, "03300045"}, {18, "000003"}}),
        Registro({{1, "03399999"}, {18, "000004000021"}}),
    };
    Processa(Grava(linhas));
    // Only 304 is reported. The J-52 whose digits equal the open item 302 produces neither a
    // message nor a row of its own.
    EXPECT_EQ(tela.Messages().value(0),
              "Registros do arquivo de retorno que não foram listados ou que se repetem:\n"
              "Linha 7: o item 304 já foi confirmado em um retorno anterior.");
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Pagamentos");
    EXPECT_TRUE(form.b_processa.Enabled);

    // Rows come in file order. 304 is dropped, and each remaining row keeps the place its segment
    // had among J, A, N and I.
    const QList<QJsonObject> r = hostdb::LinhasRetorno(form, db(), 33);
    QStringList itens;
    for (const QJsonObject& l : r)
        itens << l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString() + "#" +
                     QString::number(l.value("ID").toInt()) + "#" + l.value("SITUACAO").toString();
    // IDs: J 1, A 2 (304), A 3, A 4, N 5, I 6; J-52 and B are not counted.
    EXPECT_EQ(itens, (QStringList{"D301#1#OK", "T7#3#OK", "D305#4#REJEITADO", "D302#5#OK", "D303#6#"}));
    ASSERT_EQ(r.size(), 5);
    // r[1] is T7. Its modality is 0 and its title number is null, which shows it matched the
    // transfer rather than title 7.
    EXPECT_EQ(r[1].value("ID_TITULO_PAGAR_MODALIDADE").toInt(), 0);  // the transfer, not title 7
    EXPECT_EQ(r[1].value("NUMERO_TITULO"), QJsonValue::Null);
    EXPECT_EQ(r[2].value("CAMPO_TOTAL").toString(), "237/01234-/000009876543-X");
    // The N segment has no account, so all three parts of the field are empty. Its amount
    // "000000000110000" has two implied decimals and reads as 1100,00.
    EXPECT_EQ(r[3].value("CAMPO_TOTAL").toString(), "033/-/-");
    EXPECT_EQ(r[3].value("VALOR_PAGAMENTO").toDouble(), 1100.00);
    EXPECT_EQ(r[4].value("DATA_PAGAMENTO"), QJsonValue::Null);
}

// A file that is no Santander return lists nothing and leaves processing off.
TEST_P(RetornoSantanderTest, ArquivoQueNaoEhRetornoSantanderERecusado)
{
    const QString z15(15, '0');
    // Builds a minimal return around the given header: a lot header, one A item numbered 3301, the
    // lot trailer and a file trailer. Each record takes its bank code from the first three
    // characters of the header.
    const auto arquivo = [&](const QString& header) {
        return QStringList{header, Registro({{1, header.left(3) + "00011C2001031"}}),
                           Registro({{1, header.left(3) + "0001300001A000000237"}, {74, "3301"},
                                     {94, "10052024BRL"}, {105, z15}, {120, z15}, {155, "10052024"}, {163, z15},
                                     {231, "00"}}),
                           Registro({{1, header.left(3) + "00015"}, {18, "000003"}}),
                           Registro({{1, header.left(3) + "99999"}, {18, "000001000005"}})};
    };
    struct Caso {
        const char* nome;
        QStringList linhas;
        QString mensagem;
    };
    const std::vector<Caso> casos = {
        {"remessa", QStringList(), "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"},
        {"outro banco", arquivo(Registro({{1, "34100000"}, {143, "2"}})),
         "O arquivo não é um retorno Santander: o header é do banco 341, não do 033."},
        {"vazio", {}, "O arquivo de retorno está vazio: nenhum item foi listado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Messages are cleared so each case is checked only against what it produced.
        tela.shown.clear();
        Processa(std::string(c.nome) == "remessa" ? Remessa() : Grava(c.linhas));
        EXPECT_TRUE(tela.Messages().join("\n").contains(c.mensagem)) << tela.Messages().join("\n").toStdString();
        // No case may leave rows behind or enable processing.
        EXPECT_TRUE(hostdb::LinhasRetorno(form, db(), 33).isEmpty());
        EXPECT_FALSE(form.b_processa.Enabled);
    }
}

// Each test runs once for every engine in `test::kMotores`, named by `test::NomeDoMotor`.
INSTANTIATE_TEST_SUITE_P(Motores, RetornoSantanderTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
