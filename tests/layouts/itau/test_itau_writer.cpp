// Itaú's SISPAG payment file: the rules that are its own (PIX keys in the
// directory's form, barcodes, the DARF Simples percentage, the amounts), each
// validation message, and the fixture batch through the host's import and the
// export against a golden file: twelve lots, every segment path, the counters
// and the three forms of lot trailer.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <cstring>

#include "kovrabank/kovrabank.h"
#include "layouts/pix.h"
#include "layouts/itau/writer.h"
#include "layouts/layout.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;
using namespace kovra::layout;
namespace itau = kovra::remessa::itau;
namespace pix = kovra::remessa::pix;

namespace {

// Positions are 1-based and inclusive, as in the layout tables. For example, Pos(l, 4, 16) is
// mid(3, 13), which covers 13 characters.
QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

// --- rules ---------------------------------------------------------------------------------

TEST(ItauPix, ChaveNaFormaDoDict)
{
    struct Caso {
        const char* digitada;
        const char* dict;  // nullptr: no key of the directory
    };
    // Valid keys come back normalized: punctuation is stripped from CPF and CNPJ, e-mails are
    // trimmed and lowercased, phones keep only + and digits, and random keys are lowercased. The
    // remaining cases must yield no key at all.
    const Caso casos[] = {
        {"529.982.247-25", "52998224725"},
        {"11.444.777/0001-61", "11444777000161"},
        {" Financeiro@Fornecedora.COM.br ", "financeiro@fornecedora.com.br"},
        {"+55 (11) 98765-4321", "+5511987654321"},
        {"9D36B84F-C70B-478F-B95C-12729B90CA25", "9d36b84f-c70b-478f-b95c-12729b90ca25"},
        {"529.982.247-24", nullptr},      // CPF check digits wrong
        {"(11) 98765-4321", nullptr},     // a phone without +55 is no key
        {"fornecedora.com.br", nullptr},  // an address without a mailbox
        {"+55 11 9876x4321", nullptr},
        {"", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitada);
        const std::optional<QString> chave = pix::ChavePixDict(QString::fromUtf8(c.digitada));
        // value_or gives a missing key a readable value, so a failed match prints "(nenhuma)"
        // instead of throwing.
        if (c.dict)
            EXPECT_EQ(chave.value_or("(nenhuma)"), QString::fromUtf8(c.dict));
        else
            EXPECT_FALSE(chave.has_value()) << chave->toStdString();
    }
}

TEST(ItauPix, BrCodeComCrc)
{
    // A static BR Code whose CRC16 was computed over the text before it.
    const QString valido = "00020126330014br.gov.bcb.pix0111529982247255204000053039865802BR5901K6001X6304";
    // The test searches for the checksum instead of embedding it. It appends each 4-digit
    // uppercase hex value from 0000 to FFFF and stops at the first one BrCodeValido accepts. If no
    // value is accepted, completo stays empty and the ASSERT stops the test.
    QString completo;
    for (int crc = 0; crc < 0x10000 && completo.isEmpty(); ++crc) {
        const QString c = valido + QString("%1").arg(crc, 4, 16, QChar('0')).toUpper();
        if (pix::BrCodeValido(c))
            completo = c;
    }
    ASSERT_FALSE(completo.isEmpty());
    // Dropping the last checksum digit and changing one character of the text before it must both
    // fail validation.
    EXPECT_FALSE(pix::BrCodeValido(completo.left(completo.size() - 1)));       // cut
    EXPECT_FALSE(pix::BrCodeValido(QString(completo).replace("5901K", "5901Q")));  // altered
}

TEST(ItauRegras, FatorDeVencimentoRecomecaEm1000)
{
    EXPECT_EQ(itau::FatorVencimento("9999"), "9999");
    EXPECT_EQ(itau::FatorVencimento("10000"), "1000");  // 22/02/2025
    EXPECT_EQ(itau::FatorVencimento("10100"), "1100");
    EXPECT_EQ(itau::FatorVencimento("717"), "0717");
}

TEST(ItauRegras, PercentualDoSimplesEmCentavosComMeiosParaOPar)
{
    // The result is in hundredths of a percent: 150 means 1.50%. Halves round to the even
    // neighbour, and zero revenue throws instead of dividing.
    EXPECT_EQ(itau::PercentualSimples(15000, 1000000), 150);  // 150,00 / 10.000,00 -> 1,50%
    EXPECT_EQ(itau::PercentualSimples(1, 800), 12);           // 12,5 -> 12
    EXPECT_EQ(itau::PercentualSimples(3, 800), 38);           // 37,5 -> 38
    EXPECT_THROW(itau::PercentualSimples(15000, 0), Error);
}

// --- validation ----------------------------------------------------------------------------

QVariantMap Item(const QString& modalidade)
{
    // This is a minimal item that passes validation for each supported modality. It has type D and
    // sequence 12, which is why every message below starts with "Item D12". Each case changes only
    // the fields that trigger its message.
    return {{"TIPO", "D"},
            {"SEQUENCIAL_ITEM_PAGAMENTO", 12},
            {"MODALIDADE_PAGAMENTO", modalidade},
            {"FINALIDADE_DOC", "20"},
            {"codigo_banco_fornecedor", "237"},
            {"codigo_agencia_fornecedor", "1234"},
            {"conta_corrente", "98765"},
            {"digito_conta_corrente", "4"},
            {"razao_social_favorecido", "Fornecedora"},
            {"cnpj_favorecido", "11.222.333/0001-81"},
            {"UF_FORNECEDOR", "SP"},
            {"VALOR_BRUTO", 100.0},
            {"tipo_chave", "03"},
            {"CHAVE_PIX", "11.222.333/0001-81"},
            {"PIX_QRCODE", "pix.fornecedora.com.br/qr/v2/9d36b84f"},
            {"codigo_ispb", "60746948"},
            {"linha_digitavel_boleto", "836200000015000001000000001234567890123456789012"},
            {"campo_livre", "1234090123456789010765432"},
            {"DIGITO_CODIGO_BARRA", "8"},
            {"fator_vencimento", "1001"},
            {"VALOR_DOCUMENTO", 850.0},
            {"valor_receita_bruta_acumulada", 10000.0}};
}

// Overrides are applied with Define on top of the base item. The run uses empty parameters, a
// payment date of 2024-05-10 and the fixed batch hour.
QStringList Mensagens(const QVariantMap& mudancas, const QString& modalidade)
{
    LinhaValores arq(Item(modalidade));
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it)
        arq.Define(it.key(), it.value());
    const LinhaValores par, pag({{"data_pagamento", QDate(2024, 5, 10)}});
    return itau::Validacoes(arq, par, pag, test::HoraDoLote());
}

TEST(ItauValidacao, CadaMensagemComUmItemMinimo)
{
    struct Caso {
        const char* modalidade;
        QVariantMap mudancas;
        QStringList esperadas;
    };
    const QString pix = "Item D12: a chave PIX \"%1\" não é um CPF ou CNPJ válido, um telefone (+55 e o número), "
                        "um e-mail nem uma chave aleatória!";
    // The first five cases expect no message, which proves the base item valid for each of those
    // modalities. A blank modality yields two messages. A "T" item with no service type gets its
    // own message. The modality "7" appears as "07" in its message.
    const std::vector<Caso> casos = {
        {"41", {}, {}},
        {"45", {}, {}},
        {"47", {}, {}},
        {"13", {}, {}},
        {"18", {}, {}},
        {" ",
         {},
         {"Modalidade/Lançamento de pagamento inválida ou não preenchida!",
          "Modalidade de pagamento inválida ou não preenchida!"}},
        {"41", {{"FINALIDADE_DOC", ""}}, {"\"Tipo de Serviço\" inválido ou não preenchido!"}},
        {"41",
         {{"TIPO", "T"}, {"FINALIDADE_DOC", ""}},
         {"Item T12: \"Tipo de Serviço\" não preenchido; o item ficaria fora do arquivo!"}},
        {"19", {{"linha_digitavel_boleto", " "}},
         {"\"Pagamento\" obriga que seja informado a linha digitável do boleto!"}},
        {"99", {}, {"Item D12: a modalidade de pagamento 99 não tem segmento no leiaute Itaú SISPAG!"}},
        {"03", {}, {"Item D12: o DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 41 ou 43)!"}},
        {"7", {}, {"Item D12: o DOC (modalidade de pagamento 07) foi extinto. Use TED (modalidade 41 ou 43)!"}},
        {"45", {{"CHAVE_PIX", ""}}, {"Item D12: PIX por chave (modalidade 45) sem a chave PIX!"}},
        {"45", {{"CHAVE_PIX", "11987654321"}}, {pix.arg("11987654321")}},
        {"47", {{"PIX_QRCODE", ""}}, {"Item D12: PIX por QR Code (modalidade 47) sem o código do QR Code!"}},
        {"47",
         {{"PIX_QRCODE", "000201010212" "6304ABCD"}},
         {"Item D12: o código do QR Code PIX está incompleto ou alterado (o CRC não confere). Copie-o de novo do "
          "documento!"}},
        {"18",
         {{"valor_receita_bruta_acumulada", 0}},
         {"Item D12: DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!"}},
        {"31",
         {{"DIGITO_CODIGO_BARRA", "3"}},
         {"Item D12: o dígito verificador do código de barras (3) não confere; o código pede 8. Confira a leitura "
          "do boleto!"}},
        {"30",
         {{"campo_livre", "12340901234"}, {"DIGITO_CODIGO_BARRA", ""}},
         {"Item D12: o código de barras do boleto não está completo: dígito \"\", campo livre \"12340901234\" "
          "(25 dígitos)!"}},
    };
    // The trace names the modality and the expected messages, so a failing case can be identified
    // among many.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modalidade) + " " + c.esperadas.join(" | ").toStdString());
        EXPECT_EQ(Mensagens(c.mudancas, c.modalidade), c.esperadas);
    }
}

// A value longer than a field the layout does not cut would shift the rest of
// the line: the item and the field are named before anything is written.
TEST(ItauValidacao, ValorMaisLongoQueOCampoNomeiaItemECampo)
{
    const QString chave = "pagamentos.fornecedores.regiao.sudeste@fornecedora.com.br";  // 57 > 32
    EXPECT_EQ(Mensagens({{"CHAVE_PIX", chave}}, "47"),
              QStringList{"Item D12: o campo chave_pix do segmento J-52 ficaria com 57 posições, mas o leiaute tem 32 "
                          "(posições 209 a 240): \"" + chave + "\". Corrija o cadastro!"});
    // Only the start of the message is checked for these two cases; the positions and value that
    // follow are not compared.
    const QStringList uf = Mensagens({{"UF_FORNECEDOR", "São Paulo"}}, "41");
    ASSERT_EQ(uf.size(), 1);
    EXPECT_TRUE(uf[0].startsWith("Item D12: o campo uf do segmento B ficaria com 9 posições, mas o leiaute tem 2"));
    // With bank 341, the account goes into the bank's own agency-and-account form. The seven-digit
    // account then makes conta_favorecido 14 positions long, which is more than the segment A
    // field allows.
    const QStringList conta = Mensagens({{"codigo_banco_fornecedor", "341"}, {"conta_corrente", "1234567"}}, "01");
    ASSERT_EQ(conta.size(), 1);
    EXPECT_TRUE(conta[0].startsWith("Item D12: o campo conta_favorecido do segmento A ficaria com 14 posições"));
}

// --- the whole run ---------------------------------------------------------------------

class RemessaItauTest : public test::HostDbTest {
protected:
    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/itau/lote.json")); }
    // The clock is fixed before generation, so the file name, the header date and time, and the
    // golden bytes do not depend on when the test runs.
    void Gera(const QJsonObject& lote)
    {
        Clock::Set(test::HoraDoLote());
        GeraRemessa("itau", test::RemessaDe("itau"), lote);
    }
};

// The tag of each line: record type, and the segment letter ("J52" for the complement).
QString Tipo(const QString& l)
{
    // Position 8 holds the record type. Detail lines ("3") add the segment letter at 14, and a J
    // with "52" at 18-19 becomes "3J52". For "3410001300002J00052", that gives 3, J and 52, so the
    // tag is "3J52".
    QString tipo = Pos(l, 8, 8);
    if (tipo == "3")
        tipo += Pos(l, 14, 14) + (Pos(l, 14, 14) == "J" && Pos(l, 18, 19) == "52" ? "52" : "");
    return tipo;
}

// A single cursor i walks the file in order: the file header, then each lot's header, segments and
// trailer, and finally the file trailer. Every segment must sit at the expected place.
void ConfereArquivoDoLote(const QStringList& linhas)
{
    // Lots in Q_Lote's order (modality, then service type).
    struct Lote {
        const char* modalidade;
        const char* servico;
        QStringList segmentos;
        const char* trailer;  // positions 24-79 of the lot trailer
    };
    const std::vector<Lote> lotes = {
        {"01", "20", {"3A", "3B", "3A", "3B"}, "000000000000400000"},
        {"13", "22", {"3O"}, "000000000000015000000000000015000"},
        {"16", "22", {"3N", "3B"}, "00000000098000" "00000000000000" "00000000001550" "00000000098000"},
        {"17", "22", {"3N", "3B"}, "00000000110000" "00000000110000" "00000000000000" "00000000110000"},
        {"18", "22", {"3N", "3B"}, "00000000015000" "00000000000000" "00000000000000" "00000000015000"},
        {"22", "22", {"3N", "3B"}, "00000000070000" "00000000000000" "00000000000000" "00000000070000"},
        {"25", "22", {"3N", "3B"}, "00000000120000" "00000000006000" "00000000000000" "00000000120000"},
        {"27", "22", {"3N", "3B"}, "00000000009500" "00000000000000" "00000000000000" "00000000009500"},
        {"31", "20", {"3J", "3J52", "3B"}, "000000000000085000"},
        {"41", "20", {"3A", "3B"}, "000000000000200000"},
        {"45", "20", {"3A", "3B"}, "000000000000030000"},
        {"47", "20", {"3A", "3B", "3J", "3J52"}, "000000000000045000"},
    };
    int i = 0;
    ASSERT_EQ(Tipo(linhas[i++]), "0");
    for (std::size_t n = 0; n < lotes.size(); ++n) {
        const Lote& k = lotes[n];
        SCOPED_TRACE("lote " + std::to_string(n + 1));
        const QString numero = PreencheZerosEsquerda(QString::number(n + 1), 4);
        ASSERT_LT(i, linhas.size());
        // Positions 4-16 of the lot header hold the 4-digit lot number, "1C", and then the service
        // type and modality from the table.
        EXPECT_EQ(Pos(linhas[i++], 4, 16), numero + "1C" + k.servico + k.modalidade + "040");
        for (int d = 0; d < k.segmentos.size(); ++d, ++i) {
            EXPECT_EQ(Tipo(linhas[i]), k.segmentos[d]);
            // Segment sequence numbers restart at 00001 in every lot.
            EXPECT_EQ(Pos(linhas[i], 4, 13), numero + "3" + PreencheZerosEsquerda(QString::number(d + 1), 5));
        }
        const QString& trailer = linhas[i++];
        // The lot trailer counts its segments plus the lot header and trailer. The first lot, with
        // four segments, therefore counts 000006.
        EXPECT_EQ(Pos(trailer, 1, 23), "341" + numero + "5" + QString(9, ' ') +
                                           PreencheZerosEsquerda(QString::number(k.segmentos.size() + 2), 6));
        EXPECT_EQ(Pos(trailer, 24, 23 + int(strlen(k.trailer))), k.trailer);
    }
    // After the last lot, only the file trailer may remain.
    ASSERT_EQ(i, linhas.size() - 1);
    // The file trailer counts 12 lots and 54 records. The 54 is 28 segments, plus 12 lots × 2
    // header and trailer lines, plus the file header and trailer.
    EXPECT_EQ(Pos(linhas.last(), 1, 29), "34199999" + QString(9, ' ') + "000012" "000054");
}

TEST_P(RemessaItauTest, LoteDoFixtureGeraOArquivoDoGolden)
{
    Gera(Lote());
    const QString caminho = pasta.path() + "/PG080500.REM";
    ASSERT_EQ(tela.Messages(), QStringList{"Arquivo " + caminho + " gerado !"});
    EXPECT_EQ(Situacao().toString(), "E");
    // 54 matches the record count in the file trailer. 26 equals the 12 lot headers and 12 lot
    // trailers plus the file header and trailer.
    EXPECT_EQ(gerador.QuantidadeRegistrosArquivo, 54);
    EXPECT_EQ(gerador.QuantidadeRegistrosControle, 26);
    // 28 equals the number of detail segments listed in the lot table.
    EXPECT_EQ(remessa::QuantidadeTitulos, 28);
    EXPECT_DOUBLE_EQ(gerador.ValorTotalGerado, gerador.ValorTotalPagamento);

    const QByteArray bytes = test::LeBytes(caminho);
    const QStringList l = test::LinhasDoArquivo(bytes);
    ASSERT_EQ(l.size(), 54);
    ConfereArquivoDoLote(l);

    // Header: company, account, bank, date and time of the fixed clock.
    EXPECT_EQ(Pos(l[0], 1, 72), "3410000" "0" + QString(6, ' ') + "080" "2" "11444777000161" + QString(20, ' ') +
                                    "00712" " " "000000035081" " " "6");
    EXPECT_EQ(Pos(l[0], 73, 171), "INDUSTRIA KOVRA LTDA" + QString(10, ' ') + "BANCO ITAU SA" + QString(17 + 10, ' ') +
                                      "1" "08052024" "143005" "000000000" "00000");
    // Credits: Itaú's own account in its 4+5 form; the transfer named "T3451".
    EXPECT_EQ(Pos(l[2], 15, 43), "000" "000" "341" "00123" " " "000000055667" " 8");
    EXPECT_EQ(Pos(l[2], 74, 134), "3401" + QString(16, ' ') + "10052024" "009" + QString(15, '0') + "000000000150000");
    EXPECT_EQ(Pos(l[4], 74, 93), "T3451" + QString(15, ' '));
    // Another bank: five-digit agency, twelve-digit account, two-character digit.
    EXPECT_EQ(Pos(l[40], 18, 43), "000" "237" "01234" " " "000009876543" "X1");
    // PIX by key: "009" and blanks for the account, the ISPB, the key as the DICT keeps it.
    EXPECT_EQ(Pos(l[44], 18, 43), "009" + QString(23, ' '));
    EXPECT_EQ(Pos(l[44], 105, 119), "60746948" "04" "00000");
    EXPECT_EQ(Pos(l[45], 15, 17), "02 ");
    EXPECT_EQ(Pos(l[45], 128, 227), "cobranca@fornecedora.com.br" + QString(73, ' '));
    // PIX by QR code: A, B, J with a barcode of zeros, J-52 with the code and the key.
    EXPECT_EQ(Pos(l[50], 18, 61), QString(44, '0'));
    EXPECT_EQ(Pos(l[51], 132, 240), "pix.fornecedora.com.br/qr/v2/cobv/9d36b84fc70b478fb95c12729b90ca25" + QString(11, ' ') +
                                        "cobranca@fornecedora.com.br" + QString(5, ' '));
    // Boleto: the barcode, nominal and paid amounts V (the interest taken off),
    // then J-52 with payer, payee and drawer.
    EXPECT_EQ(Pos(l[35], 18, 61), "2379" "8" "1001" "0000085000" "1234090123456789010765432");
    EXPECT_EQ(Pos(l[35], 92, 167), "23022025" "000000000085000" + QString(15, '0') + "000000000000500" "10052024"
                                   "000000000085000");
    EXPECT_EQ(Pos(l[36], 15, 36), "000" "52" "2" "011444777000161" "I");
    EXPECT_EQ(Pos(l[36], 132, 147), "1" "000011144477735");
    // O: the line cut to 48, V, the payment date.
    EXPECT_EQ(Pos(l[8], 18, 65), "836200000015000001000000001234567890123456789012");
    EXPECT_EQ(Pos(l[8], 96, 144), "10052024" "REA" "000000000015000" "000000000015000" "10052024");
    // GPS, DARF (its interest in A), DARF Simples with 1,50%, GARE with the
    // phone and fees on its B.
    EXPECT_EQ(Pos(l[15], 18, 107), "01" "2100" "042024" "11444777000161" "00000000110000" + QString(28, '0') +
                                       "00000000110000" "10052024");
    // l[11] is the N of lot 16, and l[15] is the N of lot 17. l[19] is the N of lot 18, and l[24]
    // is the B of lot 22. Each of these lots holds one N followed by one B.
    EXPECT_EQ(Pos(l[11], 18, 135), "02" "0561" "2" "11444777000161" "30042024" "00000000000012345" "00000000099550" +
                                       QString(14, '0') + "00000000001550" "00000000098000" "10052024" "10052024");
    EXPECT_EQ(Pos(l[19], 18, 63), "03" "6106" "2" "11444777000161" "30042024" "001000000" "0150" "    ");
    EXPECT_EQ(Pos(l[24], 128, 166), "1133334444 " "00000000000000" "00000000001250");
    // IPVA: its code, the plate with its letters, the 11-digit RENAVAM without
    // its leading zeros, the discount; DPVAT its own code.
    EXPECT_EQ(Pos(l[27], 18, 124), "07" "    " "2" "11444777000161" "2024" "123456789" "SP" "07107" "ABC1D23" "1"
                                   "00000000120000" "00000000006000" "00000000120000" "10052024" "10052024");
    EXPECT_EQ(Pos(l[28], 15, 32), QString(18, ' '));
    EXPECT_EQ(Pos(l[31], 18, 19), "08");

    // After the field checks, the complete bytes are compared with the golden file, so any
    // difference anywhere in the file also fails the test.
    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/itau/golden.rem"));
}

TEST_P(RemessaItauTest, ModalidadeSemSegmentoEDocBloqueiamORun)
{
    QJsonObject lote = Lote();
    QJsonArray itens = lote.value("itens").toArray();
    // The first item is set to modality 99 and the third to 03. The log shows these are items
    // D3401 and D3402.
    for (const auto& [i, modalidade] : {std::pair{0, "99"}, std::pair{2, "03"}}) {
        QJsonObject item = itens.at(i).toObject();
        item.insert("modalidade_pagamento", modalidade);
        itens.replace(i, item);
    }
    lote.insert("itens", itens);
    // Both errors block the run together. Nothing is written, and both messages reach the log
    // before the cancellation.
    Gera(lote);

    EXPECT_EQ(tela.Messages(), QStringList{"Envio do arquivo cancelado !"});
    QSqlQuery q(db());
    // Ordering by the message text keeps the two log lines in a fixed order.
    ASSERT_TRUE(q.exec("SELECT OBSERVACAO FROM KOVRA_FIN.LOG_REMESSA_PAGFOR ORDER BY 1"));
    QStringList log;
    while (q.next())
        log << q.value(0).toString();
    EXPECT_EQ(log, (QStringList{"Item D3401: a modalidade de pagamento 99 não tem segmento no leiaute Itaú SISPAG!",
                                "Item D3402: o DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 41 ou 43)!"}));
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    // The payment does not reach situation "E" when the file is cancelled.
    EXPECT_NE(Situacao().toString(), "E");
}

INSTANTIATE_TEST_SUITE_P(Motores, RemessaItauTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
