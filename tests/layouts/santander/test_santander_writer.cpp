// Santander's payment file: its additions and deductions, the lot versions and
// segments by modality, the convênio of segment I, each validation message, and
// the fixture batch through the host's import and the export against a golden
// file: twelve lots, every segment and tax block.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "kovrabank/kovrabank.h"
#include "layouts/layout.h"
#include "layouts/santander/writer.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;
using namespace kovra::layout;
namespace santander = kovra::remessa::santander;

namespace {

QString Pos(const QString& linha, int inicio, int fim)
{
    // Takes CNAB positions, which are 1-based and inclusive. `Pos(l, 24, 41)` is 18 characters
    // starting at index 23.
    return linha.mid(inicio - 1, fim - inicio + 1);
}

// --- rules ---------------------------------------------------------------------------------

TEST(SantanderRegras, VersaoDoLoteESegmentosPorModalidade)
{
    using D = santander::Detalhe;
    // Each modality maps to a lot version and a detail kind. 13 and 99 have no segment at all, so
    // their version is empty.
    const std::vector<std::tuple<const char*, const char*, D>> casos = {
        {"01", "031", D::AB}, {"3", "031", D::AB},   {"41", "031", D::AB}, {"35", "030", D::I},
        {"31", "030", D::JJ52}, {"17", "010", D::NB}, {"26", "010", D::NB}, {"11", "010", D::O},
        {"13", "", D::Nenhum}, {"99", "", D::Nenhum},
    };
    for (const auto& [modalidade, versao, detalhe] : casos) {
        SCOPED_TRACE(modalidade);
        EXPECT_EQ(santander::VersaoDoLote(modalidade), versao);
        EXPECT_EQ(santander::DetalheDaModalidade(modalidade), detalhe);
    }
}

TEST(SantanderRegras, AcrescimosEDeducoesDoTitulo)
{
    struct Caso {
        const char* nome;
        QVariantMap titulo;
        double acrescimos, deducoes;
    };
    const QDate hoje(2024, 5, 8);
    // Without `DIAS_ATRASO` only the expenses count, which gives 5. When late, expenses replace
    // the interest: 5 + 10 = 15, where without expenses it is 10 + 2 = 12. The daily discount
    // counts days from `hoje` (May 8) to the original due date, so a due date of May 10 gives 2 ×
    // 1,5 = 3 and May 11 gives 4,5. Two percent of 1000 is 20, and a transfer gets no adjustments.
    const std::vector<Caso> casos = {
        {"atraso sem despesas: multa e mora", {{"DIAS_ATRASO", 3}, {"MULTA", 10.0}, {"VALOR_MORA", 2.0}}, 12.0, 0},
        {"atraso com despesas: despesas e multa",
         {{"DIAS_ATRASO", 3}, {"DESPESAS", 5.0}, {"MULTA", 10.0}, {"VALOR_MORA", 2.0}}, 15.0, 0},
        {"sem atraso: só as despesas", {{"DESPESAS", 5.0}, {"MULTA", 10.0}}, 5.0, 0},
        // No rebate: the percentage discount takes its place, plus the daily
        // discount for the two days to the due date.
        {"desconto percentual e diário",
         {{"TIPO_DESCONTO", "P"}, {"DESCONTO", 2.0}, {"DATA_DESCONTO1", QDate(2024, 5, 10)},
          {"DESCONTO_DIARIO", 1.5}, {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 10)}},
         0, 20.0 + 3.0},
        // A rebate: the fixed discount alone, never the daily one beside it.
        {"abatimento e desconto",
         {{"ABATIMENTO", 7.0}, {"DESCONTO", 4.0}, {"DATA_DESCONTO1", QDate(2024, 5, 10)}, {"DESCONTO_DIARIO", 1.5},
          {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 10)}},
         0, 11.0},
        {"abatimento e só o diário",
         {{"ABATIMENTO", 7.0}, {"DESCONTO_DIARIO", 1.5}, {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 10)}}, 0, 10.0},
        {"diário de três dias",
         {{"ABATIMENTO", 7.0}, {"DESCONTO_DIARIO", 1.5}, {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 11)}}, 0,
         7.0 + 4.5},
        {"transferência", {{"TIPO", "T"}, {"DESPESAS", 5.0}, {"ABATIMENTO", 7.0}}, 0, 0},
    };
    const LinhaValores pag({{"data_pagamento", QDate(2024, 5, 10)}});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // `insert` of a map overwrites keys that already exist. That lets the transfer case turn
        // the base `TIPO` "D" into "T".
        QVariantMap t{{"TIPO", "D"}, {"VALOR_BRUTO", 1000.0}};
        t.insert(c.titulo);
        const santander::Ajustes a = santander::CalculaAjustes(LinhaValores(t), pag, hoje);
        EXPECT_DOUBLE_EQ(a.acrescimos, c.acrescimos);
        EXPECT_DOUBLE_EQ(a.deducoes, c.deducoes);
    }
    // Past the due date the daily discount is none, never negative.
    const LinhaValores vencido({{"TIPO", "D"}, {"ABATIMENTO", 7.0}, {"DESCONTO_DIARIO", 1.5},
                                {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 10)}});
    // With `hoje` on May 12, past the May 10 due date, the daily part is zero and only the rebate
    // of 7 remains.
    EXPECT_DOUBLE_EQ(santander::CalculaAjustes(vencido, pag, QDate(2024, 5, 12)).deducoes, 7.0);
}

TEST(SantanderRegras, ConvenioDoSegmentoIEPercentualDoSimples)
{
    // After the eight leading digits, the code's significant digits are padded to nine: 12345678
    // becomes "012345678". Spaces are ignored. Ten significant digits do not fit, which yields an
    // empty result.
    EXPECT_EQ(santander::ConvenioSegmentoI("00333016000012345678"), "012345678");  // bank, agency, code
    EXPECT_EQ(santander::ConvenioSegmentoI("12345"), "000012345");
    EXPECT_EQ(santander::ConvenioSegmentoI("0033 3016 000123456789"), "123456789");
    EXPECT_EQ(santander::ConvenioSegmentoI("00333016001234567890"), "");  // ten significant digits
    // The percentage is given in hundredths: 15000 of 1000000 is 1,5 %, or 150. Halves go to the
    // even neighbour, so 12,5 becomes 12 and 37,5 becomes 38. A zero revenue throws.
    EXPECT_EQ(santander::PercentualSimples(15000, 1000000), 150);
    EXPECT_EQ(santander::PercentualSimples(1, 800), 12);  // 12,5 -> 12
    EXPECT_EQ(santander::PercentualSimples(3, 800), 38);  // 37,5 -> 38
    EXPECT_THROW(santander::PercentualSimples(15000, 0), Error);
}

// --- validation ----------------------------------------------------------------------------

QVariantMap Item(const QString& modalidade)
{
    // The smallest item that passes every modality tested below. `TIPO` "D" with sequential 12
    // gives the "Item D12" prefix seen in the messages.
    return {{"TIPO", "D"},
            {"SEQUENCIAL_ITEM_PAGAMENTO", 12},
            {"MODALIDADE_PAGAMENTO", modalidade},
            {"FINALIDADE_DOC", "20"},
            {"codigo_compensacao", "018"},
            {"codigo_banco_fornecedor", "237"},
            {"codigo_agencia_fornecedor", "1234"},
            {"conta_corrente", "98765"},
            {"digito_conta_corrente", "4"},
            {"razao_social_favorecido", "Fornecedora"},
            {"cnpj_favorecido", "11.222.333/0001-81"},
            {"UF_FORNECEDOR", "SP"},
            {"VALOR_BRUTO", 100.0},
            {"linha_digitavel_boleto", "836200000015000001000000001234567890123456789012"},
            {"codigo_barra_boleto", "23798100100000850001234090123456789010765432"},
            {"valor_receita_bruta_acumulada", 10000.0}};
}

// Overlays `mudancas` onto the minimal item with `Define`, then validates it with the given
// convênio, a payment date of May 10 and the batch time. An empty result means the item is valid.
QStringList Mensagens(const QVariantMap& mudancas, const QString& modalidade,
                      const QString& convenio = "00333016000012345678")
{
    LinhaValores arq(Item(modalidade));
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it)
        arq.Define(it.key(), it.value());
    const LinhaValores par({{"codigo_convenio_santander", convenio}});
    const LinhaValores pag({{"data_pagamento", QDate(2024, 5, 10)}});
    return santander::Validacoes(arq, par, pag, test::HoraDoLote());
}

TEST(SantanderValidacao, CadaMensagemComUmItemMinimo)
{
    struct Caso {
        const char* modalidade;
        QVariantMap mudancas;
        QStringList esperadas;
    };
    // A blank modality produces two separate messages. A transfer with no service type gets a
    // message naming the item, because it would be left out of the file. The bad barcode differs
    // from the valid one only in its fifth digit, 3 instead of 8.
    const std::vector<Caso> casos = {
        {"01", {}, {}},
        {"41", {}, {}},
        {"35", {}, {}},
        {"31", {}, {}},
        {"18", {}, {}},
        {"11", {{"codigo_barra_boleto", "83620000001500000100000000123456789012345678"}}, {}},
        {" ",
         {},
         {"Modalidade/Lançamento de pagamento inválida ou não preenchida!",
          "Modalidade de pagamento inválida ou não preenchida!"}},
        {"01", {{"FINALIDADE_DOC", ""}}, {"\"Tipo de Serviço\" inválido ou não preenchido!"}},
        {"01",
         {{"TIPO", "T"}, {"FINALIDADE_DOC", ""}},
         {"Item T12: \"Tipo de Serviço\" não preenchido; o item ficaria fora do arquivo!"}},
        // 13, 19 and 28 ask for the digitable line, and this file has no segment for them.
        {"19",
         {{"linha_digitavel_boleto", " "}},
         {"\"Pagamento\" obriga que seja informado a linha digitável do boleto!",
          "Item D12: a modalidade de pagamento 19 não tem segmento no leiaute Santander!"}},
        {"99", {}, {"Item D12: a modalidade de pagamento 99 não tem segmento no leiaute Santander!"}},
        {"03", {}, {"Item D12: o DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 41 ou 43)!"}},
        {"18",
         {{"valor_receita_bruta_acumulada", 0}},
         {"Item D12: DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!"}},
        {"31",
         {{"codigo_barra_boleto", "23793100100000850001234090123456789010765432"}},
         {"Item D12: o dígito verificador do código de barras (3) não confere; o código pede 8. Confira a leitura "
          "do boleto!"}},
        {"11",
         {{"codigo_barra_boleto", "8362000000150000010000000012345"}},
         {"Item D12: o código de barras \"8362000000150000010000000012345\" deve ter 44 dígitos. Confira a leitura "
          "do documento!"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modalidade) + " " + c.esperadas.join(" | ").toStdString());
        EXPECT_EQ(Mensagens(c.mudancas, c.modalidade), c.esperadas);
    }
    // Ten significant digits do not fit segment I's nine positions. The message names the convênio
    // and positions 176 to 184.
    EXPECT_EQ(Mensagens({}, "35", "00333016001234567890"),
              QStringList{"Item D12: o código do convênio Santander \"00333016001234567890\" não cabe nas 9 posições "
                          "do segmento I (posições 176 a 184). Confira o convênio nos parâmetros do pagamento "
                          "eletrônico!"});
}

// A value longer than a field the layout does not cut would shift the rest of
// the line: the item (or the account) and the field are named before anything
// is written.
TEST(SantanderValidacao, ValorMaisLongoQueOCampoNomeiaItemECampo)
{
    // "São Paulo" has 9 characters against the UF field's 2, and the message is expected to name
    // the item, the field and its positions.
    const QStringList uf = Mensagens({{"UF_FORNECEDOR", "São Paulo"}}, "01");
    ASSERT_EQ(uf.size(), 1);
    EXPECT_TRUE(uf[0].startsWith("Item D12: o campo uf do segmento B ficaria com 9 posições, mas o leiaute tem 2 "
                                 "(posições 126 a 127)"))
        << uf[0].toStdString();

    // A 21-digit convênio overflows the field in both the file header and the lot header, so the
    // account check returns one message for each, file header first.
    const LinhaValores par({{"codigo_convenio_santander", "003330160000123456789"}, {"tipo_inscricao_empresa", "2"}});
    const QStringList conta = santander::ValidacoesDaConta(par, LinhaValores(), test::HoraDoLote());
    ASSERT_EQ(conta.size(), 2);
    EXPECT_TRUE(conta[0].startsWith("Conta da empresa: o campo convenio do header de arquivo ficaria com 21 posições"))
        << conta[0].toStdString();
    EXPECT_TRUE(conta[1].startsWith("Conta da empresa: o campo convenio do header de lote")) << conta[1].toStdString();
}

// --- the whole run ---------------------------------------------------------------------

class RemessaSantanderTest : public test::HostDbTest {
protected:
    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/santander/lote.json")); }
    void Gera(const QJsonObject& lote)
    {
        // The clock is fixed at the batch time so the file name and header timestamps match the
        // golden file.
        Clock::Set(test::HoraDoLote());
        GeraRemessa("santander", test::RemessaDe("santander"), lote);
    }
};

// The tag of each line: record type, and the segment letter ("J52" for the complement).
QString Tipo(const QString& l)
{
    // Position 8 is the record type. For details (type "3"), the segment letter at 14 is appended,
    // plus "52" for a J whose positions 18-19 read "52". "0330010300002J 0052…" gives "3J52".
    QString tipo = Pos(l, 8, 8);
    if (tipo == "3")
        tipo += Pos(l, 14, 14) + (Pos(l, 14, 14) == "J" && Pos(l, 18, 19) == "52" ? "52" : "");
    return tipo;
}

void ConfereLotes(const QStringList& linhas)
{
    // Lots in Q_Lote's order (modality, then service type).
    struct Lote {
        const char* modalidade;
        const char* servico;
        const char* versao;
        QStringList segmentos;
        const char* valor;  // lot trailer 24-41
    };
    // Each lot adds a header and a trailer to its segments. The 24 segments plus 24 lot records
    // plus the file header and trailer give the 50 lines asserted below.
    const std::vector<Lote> lotes = {
        {"01", "20", "031", {"3A", "3B", "3A", "3B"}, "000000000000401200"},
        {"11", "22", "010", {"3O"}, "000000000000015000"},
        {"16", "22", "010", {"3N", "3B"}, "000000000000099550"},
        {"17", "22", "010", {"3N", "3B"}, "000000000000110000"},
        {"18", "22", "010", {"3N", "3B"}, "000000000000015000"},
        {"22", "22", "010", {"3N", "3B"}, "000000000000070000"},
        {"25", "22", "010", {"3N", "3B"}, "000000000000114000"},
        {"26", "22", "010", {"3N", "3B"}, "000000000000016000"},
        {"27", "22", "010", {"3N", "3B"}, "000000000000009500"},
        {"31", "20", "030", {"3J", "3J52"}, "000000000000085500"},
        {"35", "20", "030", {"3I"}, "000000000000030000"},
        {"41", "20", "031", {"3A", "3B"}, "000000000000200000"},
    };
    int i = 0;
    ASSERT_EQ(Tipo(linhas[i++]), "0");
    for (std::size_t n = 0; n < lotes.size(); ++n) {
        const Lote& k = lotes[n];
        SCOPED_TRACE("lote " + std::to_string(n + 1));
        const QString numero = PreencheZerosEsquerda(QString::number(n + 1), 4);
        ASSERT_LT(i, linhas.size());
        // The lot header's first 17 positions are "033", the four-digit lot number, "1C", the
        // service, the modality, the version and a blank.
        EXPECT_EQ(Pos(linhas[i++], 1, 17), "033" + numero + "1C" + k.servico + k.modalidade + k.versao + " ");
        for (int d = 0; d < k.segmentos.size(); ++d, ++i) {
            EXPECT_EQ(Tipo(linhas[i]), k.segmentos[d]);
            // Details are numbered from 1 within each lot, in positions 9-13, after the lot number
            // and record type 3.
            EXPECT_EQ(Pos(linhas[i], 4, 13), numero + "3" + PreencheZerosEsquerda(QString::number(d + 1), 5));
        }
        const QString& trailer = linhas[i++];
        // The record count includes the lot header and trailer, so lot 1's four segments give
        // "000006". It is followed by the 18-digit total and 24 zeros.
        EXPECT_EQ(Pos(trailer, 1, 65), "033" + numero + "5" + QString(9, ' ') +
                                           PreencheZerosEsquerda(QString::number(k.segmentos.size() + 2), 6) +
                                           k.valor + QString(24, '0'));
    }
    // After twelve lots only the file trailer should remain. It carries 12 lots and 50 records.
    ASSERT_EQ(i, linhas.size() - 1);
    EXPECT_EQ(linhas.last(), "03399999" + QString(9, ' ') + "000012" "000050" + QString(211, ' '));
}

TEST_P(RemessaSantanderTest, LoteDoFixtureGeraOArquivoDoGolden)
{
    Gera(Lote());
    // The whole run must report only this message. A validation failure would replace it with the
    // cancellation seen in the last test.
    const QString caminho = pasta.path() + "/PG080500.TXT";
    ASSERT_EQ(tela.Messages(), QStringList{"Arquivo " + caminho + " gerado !"});
    EXPECT_EQ(Situacao().toString(), "E");
    EXPECT_EQ(gerador.QuantidadeRegistrosArquivo, 50);
    EXPECT_EQ(gerador.QuantidadeRegistrosControle, 26);
    EXPECT_EQ(remessa::QuantidadeTitulos, 24);
    EXPECT_DOUBLE_EQ(gerador.ValorTotalGerado, gerador.ValorTotalPagamento);

    const QByteArray bytes = test::LeBytes(caminho);
    const QStringList l = test::LinhasDoArquivo(bytes);
    ASSERT_EQ(l.size(), 50);
    for (const QString& linha : l)
        ASSERT_EQ(linha.size(), 240) << linha.toStdString();
    ConfereLotes(l);

    // The company block is shared by both headers, starting at position 18 in each.
    const QString empresa = "2" "11444777000161" "00333016000012345678" "03016" "0" "000013000456" "7" " ";
    EXPECT_EQ(Pos(l[0], 1, 171), "0330000" "0" + QString(9, ' ') + empresa + "INDUSTRIA KOVRA LTDA" + QString(10, ' ') +
                                     "Banco Santander" + QString(15 + 10, ' ') + "1" "08052024" "143005" "000042"
                                     "060" "00000");
    EXPECT_EQ(Pos(l[1], 18, 240), empresa + "INDUSTRIA KOVRA LTDA" + QString(10 + 40, ' ') + "RUA DAS ACACIAS, 100" +
                                      QString(10, ' ') + "00000" + QString(15, ' ') + "SAO PAULO" + QString(11, ' ') +
                                      "01310" "100" "SP" + QString(18, ' '));
    // Credit: the additions (fine and interest of a late title) leave the face value in B.
    EXPECT_EQ(Pos(l[2], 14, 240), "A000" "000" "033" "03016" " " "000001002345" "6 " "FORNECEDORA SAO JOAO LTDA" +
                                      QString(5, ' ') + "3301" + QString(16, ' ') + "10052024" "BRL" + QString(15, '0') +
                                      "000000000151200" + QString(20, '0') + "00000000" "000000000151200" +
                                      "Pagamento da NF-1" + QString(23 + 12, ' ') + "0" + QString(10, ' '));
    EXPECT_EQ(Pos(l[3], 14, 240), "B" + QString(3, ' ') + "2" "11222333000181" "AV. PAULISTA, 1000" +
                                      QString(12 + 20, ' ') + "BELA VISTA     " "SAO PAULO" + QString(11, ' ') +
                                      "01310100" "SP" "10052024" "000000000150000" + QString(30, '0') +
                                      "000000000000200" "000000000001000" "1430" + QString(11, ' ') + "0183" "0" +
                                      QString(10, ' '));
    // The transfer named "T3351", the TED with its two-character digit and
    // clearing house; its rebate raises the face value.
    EXPECT_EQ(Pos(l[4], 30, 93), "000013000999" "1 " "INDUSTRIA KOVRA LTDA" + QString(10, ' ') + "T3351" +
                                     QString(15, ' '));
    EXPECT_EQ(Pos(l[46], 18, 73), "018" "237" "01234" " " "000009876543" "X1" "CONCEICAO ARAUJO" + QString(14, ' '));
    EXPECT_EQ(Pos(l[47], 18, 32), "1" "00011144477735");
    EXPECT_EQ(Pos(l[47], 136, 210), "000000000200500" "000000000002000" + QString(30, '0') + "000000000001000");
    // O: the barcode, the name as typed, the dates and the amount.
    EXPECT_EQ(Pos(l[8], 14, 162), "O000" "83620000001500000100000000123456789012345678"
                                  "Companhia de Saneamento Básico" "10052024" "10052024" "000000000015000"
                                  "3305" + QString(16, ' ') + "00000000000012345678");
    // N: item, company, taxpayer, date and amount, then the tax block.
    EXPECT_EQ(Pos(l[11], 14, 110), "N000" "3306" + QString(16, ' ') + "00000000000012345678" "Indústria Kovra Ltda" +
                                       QString(10, ' ') + "10052024" "000000000099550");
    // Each pair gives a line index and the expected positions 111-230 of that N segment. The
    // indices 11, 15, 19 and so on are the N of lots 3 to 9, one every four lines.
    const std::vector<std::pair<int, QString>> blocos = {
        // DARF: the payment date as period, the interest in the additions.
        {11, "0561  " "02" "11444777000161" "16" "10052024" "00000000000012345" "000000000099550" +
                 QString(15, '0') + "000000000001550" "10052024" + QString(18, ' ')},
        // GPS: "17" whatever the revenue code.
        {15, "2100  " "02" "11444777000161" "17" "042024" "000000000110000" + QString(30, '0') + QString(45, ' ')},
        // DARF Simples: revenue 10.000,00 and 1,50%.
        {19, "6106  " "02" "11444777000161" "18" "10052024" "000000001000000" "0000150" "000000000015000"
             "000000000000150" "000000000000075" + QString(21, ' ')},
        {23, "0462  " "02" "11444777000161" "22" "10052024" "110042490114" "0000000000000" "042024" "0000000000000"
             "000000000070000" "00000000000300" "00000000000700" " "},
        // IPVA, licensing and DPVAT: the plate with its letters, the RENAVAM
        // without its leading zeros, 163 blank except for licensing.
        {27, QString(6, ' ') + "02" "11444777000161" "25" "2024" "123456789" "SP" "07107" "ABC1D23" "1" " "
             "000123456789" + QString(55, ' ')},
        {31, QString(6, ' ') + "02" "11444777000161" "26" "2024" "123456789" "SP" "07107" "XYZ9876" "5" "1" +
             QString(12, '0') + QString(55, ' ')},
        {35, QString(6, ' ') + "02" "11444777000161" "27" "2024" "123456789" "SP" "07107" "XYZ9876" "5" " " +
             QString(12, '0') + QString(55, ' ')},
    };
    for (const auto& [linha, bloco] : blocos)
        EXPECT_EQ(Pos(l[linha], 111, 230), bloco) << "linha " << linha + 1;
    // Boleto: face value 850,00 (the interest taken off), amount 855,00; J-52
    // with the account's bank code, payer, payee and drawer.
    EXPECT_EQ(Pos(l[39], 14, 240), "J000" "23798100100000850001234090123456789010765432"
                                   "Fornecedora São João Ltda     " "23022025" "000000000085000" + QString(30, '0') +
                                       "10052024" "000000000085500" "000000000085000" "3304" + QString(16, ' ') +
                                       "00000000000012345678" + QString(18, ' '));
    // The J-52 is checked whole, from its lot and sequence through the three parties.
    EXPECT_EQ(Pos(l[40], 1, 240), "0330010300002J" " " "00" "52" "2" "011444777000161" "INDUSTRIA KOVRA LTDA" +
                                      QString(20, ' ') + "2" "011222333000181" "FORNECEDORA SAO JOAO LTDA" +
                                      QString(15, ' ') + "1" "000011144477735" "CONCEICAO ARAUJO" + QString(24 + 53, ' '));
    // I: the company, the fixed description, the convênio's 9 digits of the company code.
    EXPECT_EQ(Pos(l[43], 14, 240), "I000" + QString(15, ' ') + "INDUSTRIA KOVRA LTDA" + QString(20, ' ') +
                                       "OCT identificada" + QString(24, ' ') + "000000000030000" "10052024" "3303" +
                                       QString(16, ' ') + "00000000000012345678" "012345678" + QString(56, ' '));

    // Finally the full byte content is compared with the stored golden file.
    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/santander/golden.rem"));
}

TEST_P(RemessaSantanderTest, ModalidadeSemSegmentoEDocBloqueiamORun)
{
    QJsonObject lote = Lote();
    QJsonArray itens = lote.value("itens").toArray();
    // Item 0 becomes modality 99 and item 2 becomes 03, so the run has two faults that each block
    // it.
    for (const auto& [i, modalidade] : {std::pair{0, "99"}, std::pair{2, "03"}}) {
        QJsonObject item = itens.at(i).toObject();
        item.insert("modalidade_pagamento", modalidade);
        itens.replace(i, item);
    }
    lote.insert("itens", itens);
    Gera(lote);

    EXPECT_EQ(tela.Messages(), QStringList{"Envio do arquivo cancelado !"});
    QSqlQuery q(db());
    // Ordering by the message text makes the expected list independent of insertion order.
    ASSERT_TRUE(q.exec("SELECT OBSERVACAO FROM KOVRA_FIN.LOG_REMESSA_PAGFOR ORDER BY 1"));
    QStringList log;
    while (q.next())
        log << q.value(0).toString();
    EXPECT_EQ(log, (QStringList{"Item D3301: a modalidade de pagamento 99 não tem segmento no leiaute Santander!",
                                "Item D3302: o DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 41 ou 43)!"}));
    // A cancelled run must leave no file in the folder and must not mark the batch "E".
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(Situacao().toString(), "E");
}

// Each test runs once for every engine in `test::kMotores`, named by `test::NomeDoMotor`.
INSTANTIATE_TEST_SUITE_P(Motores, RemessaSantanderTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
