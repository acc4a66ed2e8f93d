// Banco do Brasil's payment file: the bank's own rules (clearing code, barcode,
// adjustments, DARF Simples percentage), each validation message, and the
// fixture batch through the host's import and the export against a golden
// file: thirteen lots, every segment, the counters and both lot trailers.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "kovrabank/kovrabank.h"
#include "layouts/brasil/writer.h"
#include "layouts/layout.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;
using namespace kovra::layout;
namespace brasil = kovra::remessa::brasil;

namespace {

// Cuts inclusive 1-based positions as the layout numbers them: Pos(l, 8, 8) is the single
// character at index 7, and Pos(l, 126, 127) gives two characters.
QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

// --- rules ---------------------------------------------------------------------------------

TEST(BrasilRegras, CamaraDeCompensacao)
{
    // One row per clearing case: the modality, the payee's bank, the typed clearing code, the
    // gross amount, and the code Camara must return.
    struct Caso {
        const char* modalidade;
        const char* banco;
        const char* compensacao;
        double valor;
        const char* camara;
    };
    const Caso casos[] = {
        {"01", "1", "018", 100.0, "000"},     // a Banco do Brasil account
        {"03", "001", "700", 9000.0, "000"},
        {"02", "237", "018", 100.0, "000"},   // cheque, salary card and savings
        {"04", "237", "018", 100.0, "000"},
        {"05", "237", "018", 100.0, "000"},
        {"03", "237", "018", 100.0, "018"},   // a TED stays a TED below 5000,00
        {"03", "237", "018", 5000.0, "018"},
        {"03", "237", "700", 100.0, "700"},   // a DOC is written as typed (and refused)
        {"10", "237", "18", 100.0, "018"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modalidade) + " " + c.banco + " " + c.compensacao);
        // Only these three fields are set, so Camara's result depends on nothing else; bank "1"
        // and "001" both give 000.
        const LinhaValores arq({{"codigo_banco_fornecedor", c.banco},
                                {"codigo_compensacao", c.compensacao},
                                {"VALOR_BRUTO", c.valor}});
        EXPECT_EQ(brasil::Camara(arq, c.modalidade), c.camara);
    }
}

TEST(BrasilRegras, FatorDeVencimentoRecomecaEm1000)
{
    // The factor runs to 9999 on 21/02/2025 and restarts at 1000 the next day, so 01/03/2025,
    // seven days later, is 1007.
    EXPECT_EQ(brasil::FatorDaData(QDate(2025, 2, 21)), "9999");
    EXPECT_EQ(brasil::FatorDaData(QDate(2025, 2, 22)), "1000");
    EXPECT_EQ(brasil::FatorDaData(QDate(2025, 3, 1)), "1007");
    EXPECT_EQ(brasil::FatorDaData(QDate(2000, 7, 3)), "1000");  // the first round
    // An invalid date gives four zeros.
    EXPECT_EQ(brasil::FatorDaData(QDate()), "0000");
    // FatorVencimento keeps four digits: 10000 becomes 1000, and 717 is padded to 0717.
    EXPECT_EQ(brasil::FatorVencimento("10000"), "1000");
    EXPECT_EQ(brasil::FatorVencimento("717"), "0717");
}

TEST(BrasilRegras, CodigoDeBarrasDoBoletoOuDoTitulo)
{
    // Known boleto: the digit "8" comes from the boleto and holds.
    const LinhaValores boleto({{"codigo_banco_fornecedor", "237"},
                               {"DIGITO_CODIGO_BARRA", "8"},
                               {"fator_vencimento", "1001"},
                               {"VALOR_DOCUMENTO", 850.0},
                               {"campo_livre", "1234090123456789010765432"}});
    // The expected code is bank 237, one more digit, the boleto's digit 8, factor 1001, the 850,00
    // face value as 0000085000, and the 25-digit free field.
    EXPECT_EQ(brasil::CodigoBarras(boleto), "23798100100000850001234090123456789010765432");
    // Without the boleto's data: the title's due date and amount, the digit computed.
    const LinhaValores titulo({{"codigo_banco_fornecedor", "1"},
                               {"DATA_VENCIMENTO_SEM_FORMATO", "01032025"},
                               {"VALOR_BRUTO", 420.0},
                               {"campo_livre", "0000001234567890123456718"}});
    // Here the factor comes from the due date 01/03/2025 (1007, as above) and the amount from
    // VALOR_BRUTO, 420,00 as 0000042000; bank 1 is padded to 001.
    const QString codigo = brasil::CodigoBarras(titulo);
    // The check digit at index 4 is cut out before comparing, and it is checked separately against
    // DigitoCodigoBarras computed over the whole code.
    EXPECT_EQ(codigo.left(4) + codigo.mid(5), "0019" "1007" "0000042000" "0000001234567890123456718");
    EXPECT_EQ(codigo.mid(4, 1), QString::number(DigitoCodigoBarras(codigo)));
}

TEST(BrasilRegras, AcrescimosEDeducoesDoTitulo)
{
    const LinhaValores pag({{"data_pagamento", QDate(2024, 5, 10)}});
    const QDate hoje(2024, 5, 8);
    // A title with every adjustment set: additions of 1 + 2 + 3 + 4, a 5,00 rebate, a 10 %
    // discount dated on the payment day, and 0,50 a day of daily discount up to the due date
    // 12/05.
    QVariantMap t{{"TIPO", "D"},          {"VALOR_BRUTO", 200.0},   {"DESPESAS", 1.0},
                  {"TAXA_BOLETO", 2.0},   {"VALOR_MORA", 3.0},      {"MULTA", 4.0},
                  {"ABATIMENTO", 5.0},    {"TIPO_DESCONTO", "P"},   {"DESCONTO", 10.0},
                  {"DATA_DESCONTO1", QDate(2024, 5, 10)},           {"DESCONTO_DIARIO", 0.5},
                  {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 12)}};
    brasil::Ajustes a = brasil::CalculaAjustes(LinhaValores(t), pag, hoje);
    // Expenses, the bill fee, interest and the fine add up to 10,00.
    EXPECT_DOUBLE_EQ(a.acrescimos, 10.0);
    EXPECT_DOUBLE_EQ(a.deducoes, 5.0 + 20.0 + 0.5 * 4);  // rebate, 10 % of 200,00, four days
    // The discount date before the payment date; today on the due date.
    t["DATA_DESCONTO1"] = QDate(2024, 5, 9);
    // With the discount date on 09/05, before the payment on 10/05, the percentage is dropped;
    // with today on the due date, no day of daily discount is left, so only the 5,00 rebate
    // remains.
    EXPECT_DOUBLE_EQ(brasil::CalculaAjustes(LinhaValores(t), pag, QDate(2024, 5, 12)).deducoes, 5.0);
    // A transfer: nothing, whatever its fields hold.
    t["TIPO"] = "T";
    // Type T gives zero for both sums even though every field is still set.
    a = brasil::CalculaAjustes(LinhaValores(t), pag, hoje);
    EXPECT_EQ(a.acrescimos, 0);
    EXPECT_EQ(a.deducoes, 0);
}

TEST(BrasilRegras, PercentualDoSimplesEmCentavosComMeiosParaOPar)
{
    // The result is the percentage in hundredths: 15000 over 1000000 is 1,50 %, returned as 150.
    EXPECT_EQ(brasil::PercentualSimples(15000, 1000000), 150);
    // 1 over 800 is 0,125 %, or 12,5 hundredths, and the half goes to the even 12; 3 over 800 is
    // 37,5 and goes to the even 38.
    EXPECT_EQ(brasil::PercentualSimples(1, 800), 12);
    EXPECT_EQ(brasil::PercentualSimples(3, 800), 38);
    // A zero accumulated revenue throws instead of dividing by zero.
    EXPECT_THROW(brasil::PercentualSimples(15000, 0), Error);
}

// --- validation ----------------------------------------------------------------------------

QVariantMap Item(const QString& modalidade)
{
    // Carries the fields of every modality tested below, so each case changes only what its
    // message is about.
    return {{"TIPO", "D"},
            {"SEQUENCIAL_ITEM_PAGAMENTO", 12},
            {"MODALIDADE_PAGAMENTO", modalidade},
            {"FINALIDADE_DOC", "98"},
            {"codigo_banco_fornecedor", "237"},
            {"codigo_compensacao", "018"},
            {"codigo_agencia_fornecedor", "1234"},
            {"conta_corrente", "98765"},
            {"digito_conta_corrente", "4"},
            {"razao_social_favorecido", "Fornecedora"},
            {"cnpj_favorecido", "11.222.333/0001-81"},
            {"UF_FORNECEDOR", "SP"},
            {"VALOR_BRUTO", 100.0},
            {"codigo_barra_boleto", "83620000001500000100000000123456789012345678"},
            {"campo_livre", "1234090123456789010765432"},
            {"DIGITO_CODIGO_BARRA", "8"},
            {"fator_vencimento", "1001"},
            {"VALOR_DOCUMENTO", 850.0},
            {"valor_receita_bruta_acumulada", 10000.0}};
}

QStringList Mensagens(const QVariantMap& mudancas, const QString& modalidade)
{
    // Changes are applied over the minimal item with Define, and the result is then validated with
    // empty parameters, a payment date of 10/05/2024 and the fixed batch time.
    LinhaValores arq(Item(modalidade));
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it)
        arq.Define(it.key(), it.value());
    const LinhaValores par, pag({{"data_pagamento", QDate(2024, 5, 10)}});
    return brasil::Validacoes(arq, par, pag, test::HoraDoLote());
}

TEST(BrasilValidacao, CadaMensagemComUmItemMinimo)
{
    struct Caso {
        const char* modalidade;
        QVariantMap mudancas;
        QStringList esperadas;
    };
    // A case with no expected messages must validate cleanly; each of the others must produce
    // exactly the listed message.
    const std::vector<Caso> casos = {
        {"03", {}, {}},
        {"31", {}, {}},
        {"30", {{"VALOR_DOCUMENTO", 0}, {"DIGITO_CODIGO_BARRA", ""}}, {}},
        {"11", {}, {}},
        {"18", {}, {}},
        {"04", {{"FINALIDADE_DOC", "30"}}, {}},
        {"04",
         {},
         {"Modalidade (cartão salário) deve ser utilizada apenas com o seviço (pagamento de salários)!"}},
        {"05",
         {{"FINALIDADE_DOC", "20"}},
         {"Modalidade (credito em conta poupança) não deve ser utilizada com o seviço (pagamento de fornecedor)!"}},
        {"31",
         {{"FINALIDADE_DOC", "20"}},
         {"Modalidade (pagamento título BB/Outros) deve ser utilizada com o seviço (pagamento diversos)!"}},
        {"30",
         {{"campo_livre", " "}},
         {"Na Modalidade (pagamento título BB/Outros) deve ser informado os dados do Boleto (Campo Livre)!"}},
        // Transfers have none of the title's checks.
        {"04", {{"TIPO", "T"}}, {}},
        {" ", {}, {"Modalidade de pagamento inválida ou não preenchida!"}},
        {"01",
         {{"TIPO", "T"}, {"FINALIDADE_DOC", ""}},
         {"Item T12: \"Tipo de Serviço\" não preenchido; o item ficaria fora do arquivo!"}},
        {"41", {}, {"Item D12: a modalidade de pagamento 41 não tem segmento no leiaute Banco do Brasil!"}},
        {"25", {}, {"Item D12: a modalidade de pagamento 25 não tem segmento no leiaute Banco do Brasil!"}},
        {"03",
         {{"codigo_compensacao", "700"}},
         {"Item D12: o DOC (câmara de compensação 700) foi extinto. Use TED (câmara 018)!"}},
        {"03", {{"codigo_compensacao", "700"}, {"codigo_banco_fornecedor", "1"}}, {}},
        {"03",
         {{"codigo_compensacao", ""}},
         {"Item D12: a TED (modalidade de pagamento 03) para outro banco deve ter a câmara de compensação 018, "
          "não \"\"!"}},
        {"31",
         {{"DIGITO_CODIGO_BARRA", "3"}},
         {"Item D12: o dígito verificador do código de barras (3) não confere; o código pede 8. Confira a leitura "
          "do boleto!"}},
        {"31",
         {{"campo_livre", "12340901234"}, {"DIGITO_CODIGO_BARRA", ""}},
         {"Item D12: o código de barras do boleto não está completo: dígito \"\", campo livre \"12340901234\" "
          "(25 dígitos)!"}},
        {"11",
         {{"codigo_barra_boleto", "83620000001-5 00000100000000123456789012345678"}},
         {"Item D12: o código de barras da conta ou tributo deve ter 44 dígitos: "
          "\"83620000001-5 00000100000000123456789012345678\"!"}},
        {"18",
         {{"valor_receita_bruta_acumulada", 0}},
         {"Item D12: DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modalidade) + " " + c.esperadas.join(" | ").toStdString());
        // Whole lists are compared, so an extra message fails a case just as a missing one does.
        EXPECT_EQ(Mensagens(c.mudancas, c.modalidade), c.esperadas);
    }
}

// A value longer than a field the layout does not cut would shift the rest of
// the line: the item and the field are named before anything is written.
TEST(BrasilValidacao, ValorMaisLongoQueOCampoNomeiaItemECampo)
{
    // São Paulo has 9 characters against the 2 positions, 126 to 127, of segment B's uf, so
    // validation stops it before anything is written.
    const QStringList uf = Mensagens({{"UF_FORNECEDOR", "São Paulo"}}, "03");
    ASSERT_EQ(uf.size(), 1);
    EXPECT_TRUE(uf[0].startsWith("Item D12: o campo uf do segmento B ficaria com 9 posições, mas o leiaute tem 2 "
                                 "(posições 126 a 127)"))
        << uf[0].toStdString();
    // A 21-digit item number overflows seu_numero in segment A; the message repeats the whole
    // number after the type D.
    const QStringList numero = Mensagens({{"SEQUENCIAL_ITEM_PAGAMENTO", "123456789012345678901"}}, "01");
    ASSERT_EQ(numero.size(), 1);
    EXPECT_TRUE(numero[0].startsWith("Item D123456789012345678901: o campo seu_numero do segmento A ficaria com 21"));
}

// --- the whole run ---------------------------------------------------------------------

class RemessaBrasilTest : public test::HostDbTest {
protected:
    // The fixture batch is read fresh on each call, so a test may edit its copy.
    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/brasil/lote.json")); }
    void Gera(const QJsonObject& lote)
    {
        // The batch time is fixed, so the header's date and time match the golden file.
        Clock::Set(test::HoraDoLote());
        GeraRemessa("brasil", test::RemessaDe("brasil"), lote);
    }
};

// The tag of each line: record type, and the segment letter ("J52" for the complement).
QString Tipo(const QString& l)
{
    // Position 8 is the record type; detail records (3) add the segment letter at 14, and a J with
    // 52 at positions 18 to 19 becomes J52, so "0010001300002J 0052" gives 3J52.
    QString tipo = Pos(l, 8, 8);
    if (tipo == "3")
        tipo += Pos(l, 14, 14) + (Pos(l, 14, 14) == "J" && Pos(l, 18, 19) == "52" ? "52" : "");
    return tipo;
}

TEST_P(RemessaBrasilTest, LoteDoFixtureGeraOArquivoDoGolden)
{
    Gera(Lote());
    const QString caminho = pasta.path() + "/PG080500.REM";
    // The only message is the generation notice; any validation message would show up here and
    // fail the test.
    ASSERT_EQ(tela.Messages(), QStringList{"Arquivo " + caminho + " gerado !"});
    // The batch is marked E after a successful export.
    EXPECT_EQ(Situacao().toString(), "E");

    // 52 lines: file header and trailer, a header and trailer for each of the 13 lots, and 24
    // segments (4 + 2 + 2 + 2 + 2 + 3 + 1 + 1 + 1 + 1 + 1 + 2 + 2).
    EXPECT_EQ(gerador.QuantidadeRegistrosArquivo, 52);
    EXPECT_EQ(gerador.QuantidadeRegistrosControle, 28);
    EXPECT_EQ(remessa::QuantidadeTitulos, 24);
    // What was written equals what the batch must pay, 13800,50 in all.
    EXPECT_DOUBLE_EQ(gerador.ValorTotalGerado, gerador.ValorTotalPagamento);
    EXPECT_DOUBLE_EQ(gerador.ValorTotalPagamento, 13800.50);

    const QByteArray bytes = test::LeBytes(caminho);
    const QStringList l = test::LinhasDoArquivo(bytes);
    ASSERT_EQ(l.size(), 52);

    // Lots in Q_Lote's order (modality, then service type), their segments and
    // the record count and total of their trailers.
    struct Lote {
        const char* servicoModalidade;
        QStringList segmentos;
        const char* total;
    };
    const std::vector<Lote> lotes = {
        {"2001", {"3A", "3B", "3A", "3B"}, "400000"},  {"2003", {"3A", "3B"}, "200000"},
        {"3004", {"3A", "3B"}, "120000"},              {"9805", {"3A", "3B"}, "025000"},
        {"2010", {"3A", "3B"}, "030000"},              {"2211", {"3O", "3O", "3W"}, "113000"},
        {"2216", {"3N"}, "099550"},                    {"2217", {"3N"}, "110000"},
        {"2218", {"3N"}, "015000"},                    {"2221", {"3N"}, "070000"},
        {"2222", {"3N"}, "070000"},                    {"9830", {"3J", "3J52"}, "042000"},
        {"9831", {"3J", "3J52"}, "085500"},
    };
    // i walks the file line by line; each lot consumes its header, its segments and its trailer.
    int i = 0;
    ASSERT_EQ(Tipo(l[i++]), "0");
    for (std::size_t n = 0; n < lotes.size(); ++n) {
        const Lote& k = lotes[n];
        SCOPED_TRACE("lote " + std::to_string(n + 1));
        // Lot numbers take four digits, so lot 1 is 0001.
        const QString numero = PreencheZerosEsquerda(QString::number(n + 1), 4);
        // Lot header: bank 001, the lot number, 1C, service and modality, then 020 and a blank.
        EXPECT_EQ(Pos(l[i++], 1, 17), "001" + numero + "1C" + k.servicoModalidade + "020 ");
        for (int d = 0; d < k.segmentos.size(); ++d, ++i) {
            EXPECT_EQ(Tipo(l[i]), k.segmentos[d]);
            // Segment numbers restart at 00001 in each lot.
            EXPECT_EQ(Pos(l[i], 1, 13), "001" + numero + "3" + PreencheZerosEsquerda(QString::number(d + 1), 5));
        }
        const QString& trailer = l[i++];
        // The trailer counts the lot's own header and trailer too: lot 1 with 4 segments gives
        // 000006, and its total follows twelve zeros.
        EXPECT_EQ(Pos(trailer, 1, 41), "001" + numero + "5" + QString(9, ' ') +
                                           PreencheZerosEsquerda(QString::number(k.segmentos.size() + 2), 6) +
                                           QString(12, '0') + k.total);
        // Boleto lots carry a debit notice of zeros, the others blanks.
        EXPECT_EQ(Pos(trailer, 60, 65), n >= 11 ? "000000" : "      ");
    }
    // After the 13 lots, only the file trailer is left, as the 52nd line.
    ASSERT_EQ(i, l.size() - 1);
    // The file trailer gives 13 lots and 52 records.
    EXPECT_EQ(Pos(l.last(), 1, 35), "00199999" + QString(9, ' ') + "000013" "000052" "000000");

    // Header: company, agreement with the product "0126", account with its
    // two-character digit, date and time of the fixed clock, file number, version.
    EXPECT_EQ(Pos(l[0], 1, 72), "00100000" + QString(9, ' ') + "2" "11444777000161" "000123456" "0126" +
                                    QString(7, ' ') + "01234" "5" "000000035081" "6X");
    EXPECT_EQ(Pos(l[0], 103, 171), "BANCO DO BRASIL" + QString(15 + 10, ' ') + "1" "08052024" "143005" "000007"
                                       "030" "00000");
    EXPECT_EQ(Pos(l[0], 223, 230), "   000  ");
    // A credit to a Banco do Brasil account: clearing "000"; rebate in B.
    EXPECT_EQ(Pos(l[2], 15, 43), "000" "000" "001" "01234" "5" "000000098765" "X ");
    EXPECT_EQ(Pos(l[3], 136, 180), "000000000150000" "000000000001000" "000000000001000");
    // The transfer: "T" and its key, no deductions.
    EXPECT_EQ(Pos(l[4], 74, 93), "T1151" + QString(15, ' '));
    EXPECT_EQ(Pos(l[5], 166, 180), QString(15, '0'));
    // A TED of 2000,00 stays "018"; no agency digit for 03; two account digits;
    // deductions: 10 % of 2000,00 and four days of daily discount.
    EXPECT_EQ(Pos(l[8], 18, 43), "018" "237" "01234" " " "000009876543" "X1");
    EXPECT_EQ(Pos(l[9], 151, 180), QString(15, '0') + "000000000020400");
    // Payment order: the payee's account left blank.
    EXPECT_EQ(Pos(l[20], 18, 43), "000" + QString(23, ' '));
    // Bills: O, O and the FGTS W right after its O.
    EXPECT_EQ(Pos(l[24], 18, 142), "83620000001500000100000000123456789012345678" "COMPANHIA DE SANEAMENTO BASICO"
                                   "10052024" "10052024" "000000000015000" "1106" + QString(16, ' '));
    EXPECT_EQ(Pos(l[26], 15, 16), "11");
    EXPECT_EQ(Pos(l[26], 177, 227), "01" "0181  " "01" "11444777000161" "1234567890123456" "123456789" "01");
    // Taxes: DARF, GPS, DARF Simples with 1,50 %, DARJ, GARE.
    EXPECT_EQ(Pos(l[29], 18, 37), "1108" + QString(16, ' '));
    EXPECT_EQ(Pos(l[29], 96, 212), "000000000099550" "000561" "01" "11444777000161" "16" "30042024"
                                   "00000000000012345" "000000000099550" "000000000001000" "000000000000550"
                                   "20052024");
    EXPECT_EQ(Pos(l[32], 133, 185), "17" "042024" "000000000110000" "000000000010000" + QString(15, '0'));
    // The percentage 0000150 is 150,00 paid over 10000,00 of revenue, the 1,50 % PercentualSimples
    // gives for those cents.
    EXPECT_EQ(Pos(l[35], 133, 179), "18" "30042024" "000000001000000" "0000150" "000000000015000");
    EXPECT_EQ(Pos(l[38], 133, 230), "12345678" "0000000020240001" "000000000070000" + QString(15, '0') +
                                        "000000000000700" "000000000001400" "15052024" "052024");
    EXPECT_EQ(Pos(l[41], 133, 186), "22" "10052024" "123456789012" + QString(13, '0') + "042024" + QString(13, '0'));
    // Boleto without its data: barcode from the title (factor restarted at 1000),
    // the check digit computed; with its data: face value 855,00 - 5,00 of interest.
    EXPECT_EQ(Pos(l[44], 18, 61), "00198100700000420000000001234567890123456718");
    EXPECT_EQ(Pos(l[48], 18, 61), "23798100100000850001234090123456789010765432");
    EXPECT_EQ(Pos(l[48], 92, 224), "23022025" "000000000085000" + QString(15, '0') + "000000000000500" "10052024"
                                   "000000000085500" + QString(15, '0') + "1104" + QString(16, ' ') + "12345678901" +
                                   QString(9, ' ') + "09");
    EXPECT_EQ(Pos(l[49], 14, 36), "J 0052" "2" "011444777000161" "I");
    EXPECT_EQ(Pos(l[49], 132, 147), "1" "000011144477735");

    // Every byte of the file must match the golden file, which also covers the positions not
    // checked above.
    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/brasil/golden.rem"));
}

TEST_P(RemessaBrasilTest, ModalidadeSemSegmentoEDocBloqueiamOEnvio)
{
    QJsonObject lote = Lote();
    QJsonArray itens = lote.value("itens").toArray();
    // Item 0 gets a modality with no segment and item 2 a DOC clearing code, so both errors must
    // be reported in the same run.
    QJsonObject semSegmento = itens.at(0).toObject();
    semSegmento.insert("modalidade_pagamento", "41");
    itens.replace(0, semSegmento);
    QJsonObject doc = itens.at(2).toObject();
    doc.insert("codigo_compensacao", "700");
    itens.replace(2, doc);
    lote.insert("itens", itens);
    Gera(lote);

    // Only the cancellation reaches the screen; the item messages go to LOG_REMESSA_PAGFOR and are
    // read back in order.
    EXPECT_EQ(tela.Messages(), QStringList{"Envio do arquivo cancelado !"});
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("SELECT OBSERVACAO FROM KOVRA_FIN.LOG_REMESSA_PAGFOR ORDER BY 1"));
    QStringList log;
    while (q.next())
        log << q.value(0).toString();
    EXPECT_EQ(log, (QStringList{"Item D1101: a modalidade de pagamento 41 não tem segmento no leiaute Banco do Brasil!",
                                "Item D1102: o DOC (câmara de compensação 700) foi extinto. Use TED (câmara 018)!"}));
    // No file is left in the folder, and the batch is not marked E.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(Situacao().toString(), "E");
}

// Each test runs once per engine in test::kMotores.
INSTANTIATE_TEST_SUITE_P(Motores, RemessaBrasilTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
