// Bradesco's CNAB 240 payment file: the BR Code reading, the rules by modality,
// each validation message, and the fixture batch through the host's import and
// the export against a golden file: every segment path, PIX by key and by QR
// code (static and dynamic) among them.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "kovrabank/clock.h"
#include "kovrabank/kovrabank.h"
#include "kovrabank/text.h"
#include "layouts/pix.h"
#include "layouts/bradescocnab240/writer.h"
#include "layouts/layout.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;
using namespace kovra::layout;
namespace bradesco = kovra::remessa::bradescocnab240;
namespace pix = kovra::remessa::pix;

namespace {

// Cuts a field by 1-based inclusive positions, as the layout numbers them: Pos(l, 103, 132) is
// mid(102, 30), thirty characters.
QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

// --- BR Code ---------------------------------------------------------------------------

// CRC-16/CCITT-FALSE of the payload, for codes made here.
QString ComCrc(const QString& semCrc)
{
    // The CRC covers its own tag "63" and length "04", so they are appended before computing and
    // the four hex digits follow them.
    const QString p = semCrc + "6304";
    quint16 crc = 0xFFFF;
    // Each byte goes through quint8 so a byte above 0x7F is not sign-extended into the high bits
    // of crc.
    for (char byte : p.toUtf8()) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    // Zero-padded to four upper-case hex digits, e.g. 0xA3 is written "00A3".
    return p + QString("%1").arg(crc, 4, 16, QChar('0')).toUpper();
}

QString Tlv(const QString& id, const QString& valor)
{
    // Id, two-digit decimal length, value: Tlv("53", "986") gives "5303986". A value of 100
    // characters or more would get a three-digit length, so callers keep values shorter.
    return id + QString("%1").arg(valor.size(), 2, 10, QChar('0')) + valor;
}

// A random key, used inside the codes and as the key expected in the generated file.
const QString kEvp = "7d9f0335-8dcc-4054-9bf9-0dbd61d36906";
// Field 25 of the dynamic code; at 65 characters it fits the 99 positions of segment B and the 79
// before the transaction id in J-52.
const QString kUrl = "qrpix.bradesco.com.br/qr/v2/cobv/9d36b84fc70b478fb95c12729b90ca25";

// Puts the given account template in field 26 among fixed fields 00, 52, 53, 54, 58, 59 and 60,
// appends the additional fields, and seals the whole with ComCrc.
QString Codigo(const QString& conta, const QString& adicionais)
{
    return ComCrc(Tlv("00", "01") + Tlv("26", conta) + Tlv("52", "0000") + Tlv("53", "986") + Tlv("54", "1250.00") +
                  Tlv("58", "BR") + Tlv("59", "FORNECEDORA SAO JOAO") + Tlv("60", "SAO PAULO") + adicionais);
}

TEST(BradescoBrCode, ChaveOuUrlETxidInteirosOuMotivoDaRecusa)
{
    const QString gui = Tlv("00", "br.gov.bcb.pix");
    // Static code: key in 01, a 20-character description in 02, transaction id "NF4701KOVRA" in
    // 62/05.
    const QString estatico = Codigo(gui + Tlv("01", kEvp) + Tlv("02", "Pagamento da NF 4701"), Tlv("62", Tlv("05", "NF4701KOVRA")));
    // Dynamic code: URL in 25, transaction id "***".
    const QString dinamico = Codigo(gui + Tlv("25", kUrl), Tlv("62", Tlv("05", "***")));
    ASSERT_GT(estatico.size(), 100);
    ASSERT_GT(dinamico.size(), 100);

    // A null error pointer where the reason is not needed.
    const auto e = pix::LeBrCode(estatico, nullptr);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->dinamico);
    EXPECT_EQ(e->chaveOuUrl, kEvp);
    EXPECT_EQ(e->txid, "NF4701KOVRA");
    const auto d = pix::LeBrCode(dinamico, nullptr);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->dinamico);
    EXPECT_EQ(d->chaveOuUrl, kUrl);
    EXPECT_EQ(d->txid, "***");

    QString cortado = estatico;
    // Dropping the last character leaves a three-digit CRC.
    cortado.chop(1);
    QString alterado = estatico;
    // Index 60 falls inside the key: "000201" fills 0-5, "2682" 6-9, the GUI 10-27, "0136" 28-31
    // and the key 32-67, so key character 28, '6', becomes 'a' while the old CRC stays.
    alterado[60] = alterado[60] == 'a' ? 'b' : 'a';
    // Each payload must be refused with a reason holding the given text; the third has a CRC made
    // for it, so only its structure fails: "2699" claims 99 characters where only the GUI follows.
    const std::vector<std::pair<QString, const char*>> recusados = {
        {cortado, "CRC"},
        {alterado, "CRC"},
        // A length that runs past the end, with a CRC made for it.
        {ComCrc(Tlv("00", "01") + "2699" + gui), "estrutura"},
        {Codigo(Tlv("00", "br.com.outro") + Tlv("01", kEvp), ""), "não é um código PIX"},
        {Codigo(gui + Tlv("02", "sem chave"), ""), "chave (01) nem a URL (25)"},
    };
    for (const auto& [payload, motivo] : recusados) {
        SCOPED_TRACE(payload.toStdString());
        QString erro;
        EXPECT_FALSE(pix::LeBrCode(payload, &erro));
        // The reasons are UTF-8 literals, hence fromUtf8 before contains().
        EXPECT_TRUE(erro.contains(QString::fromUtf8(motivo))) << erro.toStdString();
    }
}

// --- rules ---------------------------------------------------------------------------------

TEST(BradescoCnab240Regras, SegmentosVersaoECompensacaoPorModalidade)
{
    using D = bradesco::Detalhe;
    // One row per modality: its detail kind, its lot's version and the compensation codes for a
    // payee at bank 341 and at Bradesco.
    struct Caso {
        const char* modalidade;
        D detalhe;
        const char* versao;
        const char* outroBanco;  // compensation to a payee of another bank
        const char* bradesco;    // and to a Bradesco account
    };
    // "0237" counts as Bradesco: TED modalities 41 and 44 give "018" for bank 341 but "000" for
    // it, while PIX 45 and 47 give "009" either way.
    const std::vector<Caso> casos = {
        {"01", D::AB, "045", "000", "000"},   {"5", D::AB, "045", "000", "000"},
        {"41", D::AB, "045", "018", "000"},   {"44", D::AB, "045", "018", "000"},
        {"45", D::Pix, "045", "009", "009"},  {"47", D::Pix, "045", "009", "009"},
        {"31", D::JJ52, "040", "000", "000"}, {"11", D::OW, "012", "000", "000"},
        {"18", D::N, "012", "000", "000"},    {"21", D::NTributo, "012", "000", "000"},
        {"24", D::NTributo, "012", "000", "000"},
        // DOC was withdrawn: no segment, whatever its lot would say.
        {"03", D::Nenhum, "045", "000", "000"}, {"99", D::Nenhum, "", "000", "000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modalidade);
        EXPECT_EQ(bradesco::DetalheDaModalidade(c.modalidade), c.detalhe);
        EXPECT_EQ(bradesco::VersaoDoLote(c.modalidade, false), c.versao);
        EXPECT_EQ(bradesco::CodigoCompensacao(c.modalidade, "341"), c.outroBanco);
        EXPECT_EQ(bradesco::CodigoCompensacao(c.modalidade, "0237"), c.bradesco);
    }
    // With true the unsupported modality's version turns from "" into "012".
    EXPECT_EQ(bradesco::VersaoDoLote("99", true), "012");
}

// --- validation ----------------------------------------------------------------------------

QVariantMap Item(const QString& modalidade)
{
    // A minimal item D12 that passes as it stands for the non-PIX modalities; messages name it
    // "Item D12" from TIPO and SEQUENCIAL_ITEM_PAGAMENTO.
    return {{"TIPO", "D"},
            {"SEQUENCIAL_ITEM_PAGAMENTO", 12},
            {"MODALIDADE_PAGAMENTO", modalidade},
            {"FINALIDADE_DOC", "01"},
            {"codigo_banco_fornecedor", "341"},
            {"codigo_agencia_fornecedor", "1234"},
            {"digito_agencia_fornecedor", "5"},
            {"conta_corrente", "98765"},
            {"digito_conta_corrente", "4"},
            {"VALOR_BRUTO", 100.0},
            {"carteira", "09"},
            {"nosso_numero", "12345678901"},
            {"campo_livre", "0000001234567890000000017"},
            {"DIGITO_CODIGO_BARRA", "5"},
            {"CODIGO_INDICE", "9"},
            {"fator_vencimento", "9717"},
            {"valor_receita_bruta_acumulada", 10000.0}};
}

QStringList Mensagens(const QString& modalidade, const QVariantMap& mudancas = {})
{
    // Each change overrides or adds a field of the minimal item before validation; the second
    // LinhaValores stays empty.
    LinhaValores arq(Item(modalidade));
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it)
        arq.Define(it.key(), it.value());
    return bradesco::Validacoes(arq, LinhaValores());
}

TEST(BradescoCnab240Validacao, CadaMensagemComUmItemMinimo)
{
    const QString gui = Tlv("00", "br.gov.bcb.pix");
    const QString qr = Codigo(gui + Tlv("01", kEvp), Tlv("62", Tlv("05", "NF4701")));
    QString qrCortado = qr;
    // Twelve characters off drop the whole "6304" field with its four digits and four more, so no
    // CRC is left at all.
    qrCortado.chop(12);
    const QString contaCompleta =
        "Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!";
    struct Caso {
        const char* modalidade;
        QVariantMap mudancas;
        QStringList esperadas;
    };
    // Messages are compared as an ordered list, so their order counts as well as their text; the
    // first five cases must produce none.
    const std::vector<Caso> casos = {
        {"01", {}, {}},
        {"05", {}, {}},
        {"41", {}, {}},
        {"31", {}, {}},
        {"21", {{"inscricao_estadual_tributo", "77.123.45-6"}}, {}},
        {"05", {{"digito_agencia_fornecedor", " "}}, {contaCompleta}},
        {"02", {{"digito_agencia_fornecedor", ""}}, {"Verifique a Agencia e dígito da Agência!"}},
        {"41", {{"codigo_banco_fornecedor", ""}}, {"Código banco fornecedor incorreto!"}},
        // The TED asks for no agency digit.
        {"43", {{"digito_agencia_fornecedor", ""}, {"conta_corrente", ""}},
         {"Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"}},
        {"31",
         {{"codigo_banco_fornecedor", "237"}, {"carteira", ""}, {"nosso_numero", ""}, {"conta_corrente", ""}},
         {contaCompleta, "O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!",
          "O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!",
          "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!"}},
        {"01", {{"tipo_documento", "01"}, {"numero_titulo", "NF-12"}},
         {"Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!"}},
        {"03", {}, {"Item D12: o DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 41 ou 43)!"}},
        {"99", {}, {"Item D12: a modalidade de pagamento 99 não é suportada pelo leiaute Bradesco CNAB 240!"}},
        {"01", {{"FINALIDADE_DOC", ""}},
         {"Item D12: finalidade do pagamento não preenchida! O item ficaria fora do arquivo."}},
        // PIX by key: the key in any form the directory knows (here an EVP typed
        // in upper case), its kind agreeing with TIPO_CHAVE.
        {"45", {{"CHAVE_PIX", kEvp.toUpper()}, {"TIPO_CHAVE", "04"}}, {}},
        {"45", {{"CHAVE_PIX", "(11) 98765-4321"}, {"TIPO_CHAVE", "01"}},
         {"Item D12: o campo CHAVE_PIX (\"(11) 98765-4321\") não é um CPF ou CNPJ válido, um telefone (+55 e o "
          "número), um e-mail nem uma chave aleatória!"}},
        {"45", {{"CHAVE_PIX", "financeiro@fornecedora.com.br"}, {"TIPO_CHAVE", "04"}},
         {"Item D12: o campo TIPO_CHAVE (04) não corresponde à chave PIX, que é do tipo 02."}},
        {"45", {}, {"Item D12: PIX por chave (modalidade 45) sem o campo CHAVE_PIX!",
                    "Item D12: PIX por chave (modalidade 45) sem o campo TIPO_CHAVE!"}},
        {"47", {{"PIX_QRCODE", qr}}, {}},
        {"47", {}, {"Item D12: PIX por QR Code (modalidade 47) sem o campo PIX_QRCODE!"}},
        {"47", {{"PIX_QRCODE", qrCortado}},
         {"Item D12: o campo PIX_QRCODE não é um código PIX copia e cola válido: o CRC do código (campo 63) não "
          "confere ou está ausente. Copie-o de novo do documento!"}},
        {"47", {{"PIX_QRCODE", qr}, {"INFORMACAO_PIX", QString(41, '1')}},
         {"Item D12: o campo INFORMACAO_PIX tem 41 caracteres; o segmento A leva 40."}},
        // Tax parts the file carries whole are not cut.
        {"21", {{"inscricao_estadual_tributo", "123.456.789"}, {"numero_titulo", "12345678901234567"}},
         {"Item D12: o campo inscricao_estadual_tributo tem 9 dígitos; o leiaute do Bradesco leva no máximo 8.",
          "Item D12: o campo numero_titulo tem 17 dígitos; o leiaute do Bradesco leva no máximo 16."}},
        {"23", {{"codigo_divida_ativa", "12345678901234"}},
         {"Item D12: o campo codigo_divida_ativa tem 14 dígitos; o leiaute do Bradesco leva no máximo 13."}},
        {"18", {{"valor_receita_bruta_acumulada", 0}},
         {"Item D12: DARF Simples sem receita bruta acumulada: o percentual não pode ser calculado!"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modalidade) + " " + c.esperadas.join(" | ").toStdString());
        EXPECT_EQ(Mensagens(c.modalidade, c.mudancas), c.esperadas);
    }
}

// --- the whole run ---------------------------------------------------------------------

class RemessaBradescoCnab240Test : public test::HostDbTest {
protected:
    // The same fixture batch the reader tests generate from.
    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/bradescocnab240/lote.json")); }
    void Gera(const QJsonObject& lote)
    {
        Clock::Set(test::HoraDoLote());
        GeraRemessa("bradescocnab240", test::RemessaDe("bradescocnab240"), lote);
    }
    QStringList Log()
    {
        QSqlQuery q(db());
        // ORDER BY 1 sorts the log by its text, so messages come back alphabetically, not in the
        // order written.
        EXPECT_TRUE(q.exec("SELECT OBSERVACAO FROM KOVRA_FIN.LOG_REMESSA_PAGFOR ORDER BY 1"));
        QStringList log;
        while (q.next())
            log << q.value(0).toString();
        return log;
    }
};

TEST_P(RemessaBradescoCnab240Test, LoteDoFixtureGeraOArquivoDoGolden)
{
    Gera(Lote());
    const QString caminho = pasta.path() + "/PG080500.REM";
    // The run must show this one message; otherwise the remittance log is printed.
    ASSERT_EQ(tela.Messages(), QStringList{"Arquivo " + caminho + " gerado !"}) << Log().join("\n").toStdString();
    EXPECT_EQ(Situacao().toString(), "E");
    // Fourteen lots; the PIX items count A, B, J and J-52.
    EXPECT_EQ(gerador.QuantidadeRegistrosArquivo, 69);
    EXPECT_EQ(gerador.QuantidadeRegistrosControle, 30);
    EXPECT_EQ(remessa::QuantidadeTitulos, 39);

    const QByteArray bytes = test::LeBytes(caminho);
    const QStringList l = test::LinhasDoArquivo(bytes);
    // An ASSERT so the fixed indexes below never read past the end.
    ASSERT_EQ(l.size(), 69);
    for (const QString& linha : l) {
        ASSERT_EQ(linha.size(), 240) << linha.toStdString();
        EXPECT_EQ(Pos(linha, 1, 3), "237");
    }
    EXPECT_EQ(Pos(l[0], 103, 132), "BANCO BRADESCO" + QString(16, ' '));
    EXPECT_EQ(Pos(l[0], 164, 171), "08901600");
    // Lot headers: version by modality, the convênio's first nine, "01" in 223-224.
    for (const auto& [linha, inicio] : {std::pair{1, "0101045"}, {7, "0105045"}, {11, "0111012"}, {25, "0121012"},
                                        {34, "0130040"}, {42, "0141045"}, {48, "0145045"}, {58, "0147045"}}) {
        SCOPED_TRACE(linha);
        EXPECT_EQ(Pos(l[linha], 10, 16), inicio);
        EXPECT_EQ(Pos(l[linha], 33, 52), "123456789" + QString(11, ' '));
        EXPECT_EQ(Pos(l[linha], 223, 224), "01");
    }
    // Savings credit (05): A and B like any credit.
    EXPECT_EQ(Pos(l[8], 14, 43), "A000000237033812000001002003" "9 ");
    EXPECT_EQ(Pos(l[9], 14, 14), "B");
    // TED to another bank and to a Bradesco account: compensation, purpose, CC/PP.
    EXPECT_EQ(Pos(l[43], 18, 23), "018341");
    EXPECT_EQ(Pos(l[43], 218, 226), "  00001CC");
    EXPECT_EQ(Pos(l[45], 18, 23), "000237");
    EXPECT_EQ(Pos(l[45], 218, 226), "  00001PP");

    // PIX by key: no account in A, the payee's data for PIX, the key as the
    // directory keeps it (a random key in lower case, an e-mail lowered).
    const QString informacao = "11222333000181" "60701190" "01";
    // Compensation "009" for PIX and 23 blanks where the account would go.
    EXPECT_EQ(Pos(l[49], 14, 43), "A000009" + QString(23, ' '));
    // The 24-character payee data padded to the forty positions 178-217.
    EXPECT_EQ(Pos(l[49], 178, 217), informacao + QString(16, ' '));
    EXPECT_EQ(Pos(l[50], 15, 17), "04 ");
    EXPECT_EQ(Pos(l[50], 63, 127), informacao + QString(41, ' '));
    // Positions 128-240 of segment B: the 36-character key, then 77 blanks.
    EXPECT_EQ(Pos(l[50], 128, 240), kEvp + QString(63 + 14, ' '));
    // The PIX item's J has 44 zeros where a barcode would go.
    EXPECT_EQ(Pos(l[51], 14, 61), "J000" + QString(44, '0'));
    // Its J-52 has a blank in position 15, the case the reader tests write by hand.
    EXPECT_EQ(Pos(l[52], 14, 19), "J 0152");
    EXPECT_EQ(Pos(l[52], 132, 240), QString(109, ' '));
    // The e-mail key in lower case, padded to the 99 positions 128-226.
    EXPECT_EQ(Pos(l[54], 128, 226), "financeiro@fornecedora.com.br" + QString(70, ' '));

    // PIX by QR code: the key or the URL whole where the file has room for
    // them, and the transaction id; never the payload cut.
    EXPECT_EQ(Pos(l[60], 33, 62), "NF4701KOVRA" + QString(19, ' '));
    EXPECT_EQ(Pos(l[60], 128, 226), kEvp + QString(63, ' '));
    // In J-52, positions 132-240 take the key padded to 79, then the transaction id padded to 30:
    // 36+43 and 11+19.
    EXPECT_EQ(Pos(l[62], 132, 240), kEvp + QString(43, ' ') + "NF4701KOVRA" + QString(19, ' '));
    EXPECT_EQ(Pos(l[64], 33, 62), "***" + QString(27, ' '));
    // The 65-character URL padded to 99, the padding computed from kUrl's own length.
    EXPECT_EQ(Pos(l[64], 128, 226), kUrl + QString(99 - kUrl.size(), ' '));
    EXPECT_EQ(Pos(l[66], 132, 240), kUrl + QString(79 - kUrl.size(), ' ') + "***" + QString(27, ' '));

    // FGTS: O then Bradesco's W.
    EXPECT_EQ(Pos(l[12], 14, 14), "O");
    EXPECT_EQ(Pos(l[13], 14, 16), "W11");
    EXPECT_EQ(Pos(l[13], 177, 240), "01" "0115  " "1 " "11444777000161" "1234567890123456" "123456789" "07" +
                                         QString(13, ' '));
    // Taxes: DARJ (21), GARE-SP ICMS (22) and ITCMD (24).
    EXPECT_EQ(Pos(l[26], 111, 230), "0311  " "01" "11444777000161" "77123456" "0000202400012345"
                                    "000000000061040" + QString(15, '0') + "000000000000310" "000000000001220"
                                    "20052024" "042024");
    EXPECT_EQ(Pos(l[29], 111, 230), "046-2 " "01" "11444777000161" "22" "20052024" "110042490114" +
                                        QString(13, '0') + "042024" + QString(13, '0') + "000000000245075" +
                                        QString(28, '0') + " ");
    EXPECT_EQ(Pos(l[32], 111, 230), "090-7 " "01" "11444777000161" "24" "20052024" + QString(12, '0') +
                                        "1234567890123" "002024" "0000000000007" "000000000390000"
                                        "00000000001500" "00000000007800" " ");

    // The final check's messages name the item of a line: its first segment and
    // the PIX J name it, headers and complements do not.
    remessa::GeradorBradescoCNAB240 gerador;
    // l[51] is the PIX J, named D2375, while l[52] is its J-52 and l[3] and l[36] complements,
    // unnamed; l[0] and l[68] are the file header and trailer. The failure message adds 1 to give
    // the file's line.
    for (const auto& [linha, item] : {std::pair{2, "D2371"}, {3, ""}, {13, ""}, {26, "D2386"}, {35, "D2379"},
                                      {36, ""}, {51, "D2375"}, {52, ""}, {0, ""}, {68, ""}})
        EXPECT_EQ(gerador.ItemDaLinha(l[linha]), item) << "linha " << linha + 1;

    // The raw bytes, not the split lines, go to ConfereGolden.
    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/bradescocnab240/golden.rem"));
}

// A cut QR code and a DOC stop the run before anything is written: nothing is
// marked sent, and the log names the item and the field.
TEST_P(RemessaBradescoCnab240Test, QrCodeCortadoEDocBloqueiamORun)
{
    QJsonObject lote = Lote();
    QJsonArray itens = lote.value("itens").toArray();
    // Item 8 is the QR code item, D2378; the assert stops the test if the fixture no longer has
    // modality 47 there.
    QJsonObject pix = itens.at(8).toObject();
    ASSERT_EQ(pix.value("modalidade_pagamento").toString(), "47");
    // Cut to its first 99 characters, so its CRC field is wrong or gone.
    pix.insert("pix_qrcode", pix.value("pix_qrcode").toString().left(99));
    itens.replace(8, pix);
    QJsonObject doc = itens.at(2).toObject();
    // Item 2, D2372, turned into a withdrawn DOC.
    doc.insert("modalidade_pagamento", "03");
    itens.replace(2, doc);
    lote.insert("itens", itens);
    Gera(lote);

    // Both faults stop the run with a single message.
    EXPECT_EQ(tela.Messages(), QStringList{"Envio do arquivo cancelado !"});
    // Sorted by text (see Log), so D2372 comes before D2378 whichever check ran first.
    EXPECT_EQ(Log(), (QStringList{"Item D2372: o DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 41 "
                                  "ou 43)!",
                                  "Item D2378: o campo PIX_QRCODE não é um código PIX copia e cola válido: o CRC do "
                                  "código (campo 63) não confere ou está ausente. Copie-o de novo do documento!"}));
    // No file at all in the folder, not even a partial one.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    // The batch is not marked sent.
    EXPECT_NE(Situacao().toString(), "E");
}

// Runs every TEST_P of the whole-run fixture once per engine.
INSTANTIATE_TEST_SUITE_P(Motores, RemessaBradescoCnab240Test, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
