// HSBC's payment file: the checks of the supplier's bank data (and DOC refused,
// the boleto's barcode, values wider than their fields), and the fixture batch
// through the host's import and the export against a golden file: every segment
// path (A and B for credits, TED, payment orders and transfers; D after them for
// INSS; J for boletos), the item's segments sharing one number, and lot
// trailers that total the amounts their records carry.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "kovrabank/kovrabank.h"
#include "layouts/hsbc/writer.h"
#include "layouts/layout.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;
using namespace kovra::layout;
namespace hsbc = kovra::remessa::hsbc;

namespace {

QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

// --- validation ----------------------------------------------------------------------------

QVariantMap Item(const QString& modalidade)
{
    return {{"TIPO", "D"},
            {"SEQUENCIAL_ITEM_PAGAMENTO", 12},
            {"MODALIDADE_PAGAMENTO", modalidade},
            {"FINALIDADE_DOC", "20"},
            {"codigo_banco_fornecedor", "399"},
            {"codigo_compensacao", "018"},
            {"codigo_agencia_fornecedor", "1234"},
            {"conta_corrente", "98765"},
            {"digito_conta_corrente", "4"},
            {"conta_corrente_HSBC", "98765"},
            {"digito_conta_corrente_HSBC", "4"},
            {"razao_social_favorecido", "Fornecedora"},
            {"cnpj_favorecido", "11.222.333/0001-81"},
            {"UF_FORNECEDOR", "SP"},
            {"VALOR_BRUTO", 100.0},
            {"nosso_numero", "123"},
            {"carteira", "CSB"},
            {"codigo_parametro_pag_inss", "2100"},
            {"DATA_VENCIMENTO", "20042024"},
            {"DATA_VENCIMENTO_SEM_FORMATO", "20042024"},
            {"campo_livre", "1234090123456789010765432"},
            {"DIGITO_CODIGO_BARRA", "8"},
            {"fator_vencimento", "1001"},
            {"VALOR_DOCUMENTO", 850.0}};
}

QStringList Mensagens(const QVariantMap& mudancas, const QString& modalidade)
{
    LinhaValores arq(Item(modalidade));
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it)
        arq.Define(it.key(), it.value());
    const LinhaValores par, pag({{"data_pagamento", QDate(2024, 5, 10)}});
    return hsbc::Validacoes(arq, par, pag, test::HoraDoLote());
}

TEST(HSBCValidacao, CadaMensagemComUmItemMinimo)
{
    const QString conta =
        QStringLiteral("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");
    const QVariantMap boleto237{{"codigo_banco_fornecedor", "237"}};
    struct Caso {
        const char* modalidade;
        QVariantMap mudancas;
        QStringList esperadas;
    };
    const std::vector<Caso> casos = {
        {"01", {}, {}},
        {"02", {}, {}},
        {"03", {}, {}},
        {"07", {}, {}},
        {"34", {}, {}},
        {"31", boleto237, {}},
        {" ", {}, {}},  // the run's own message names it
        {"05", {{"codigo_banco_fornecedor", " "}}, {"Código banco fornecedor incorreto!"}},
        {"01", {{"digito_conta_corrente", ""}}, {conta}},
        {"01", {{"conta_corrente", " "}, {"codigo_banco_fornecedor", "237"}}, {}},  // only for HSBC accounts
        {"02", {{"codigo_agencia_fornecedor", " "}}, {"Verifique a Agencia e dígito da Agência!"}},
        {"03", {{"codigo_agencia_fornecedor", ""}, {"codigo_banco_fornecedor", "237"}}, {conta}},
        {"30",
         {{"carteira", " "}, {"codigo_banco_fornecedor", "399"}},
         {"O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 30 ou 31!",
          "Item D12: o dígito verificador do código de barras (8) não confere; o código pede 4. Confira a leitura "
          "do boleto!"}},
        {"03",
         {{"nosso_numero", ""}},
         {"O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 03!"}},
        {"03", {{"nosso_numero", ""}, {"FINALIDADE_DOC", "50"}}, {}},
        // DOC is refused; modality 03 goes only as TED.
        {"01",
         {{"codigo_compensacao", "700"}},
         {"Item D12: o DOC (câmara de compensação 700) foi extinto. Use TED (câmara 018)!"}},
        {"03",
         {{"codigo_compensacao", ""}},
         {"Item D12: o DOC (modalidade de pagamento 03 sem a câmara 018) foi extinto; a modalidade 03 só segue "
          "como TED, com a câmara de compensação 018, não \"\"!"}},
        {"01",
         {{"TIPO", "T"}, {"codigo_compensacao", "700"}},
         {"Item T12: o DOC (câmara de compensação 700) foi extinto. Use TED (câmara 018)!"}},
        {"01",
         {{"FINALIDADE_DOC", ""}},
         {"Item D12: \"Tipo de Serviço\" não preenchido; o item ficaria fora do arquivo!"}},
        {"34",
         {{"codigo_parametro_pag_inss", ""}, {"DATA_VENCIMENTO", "2024-04-20"}},
         {"Item D12: o pagamento de INSS (modalidade 34) precisa do código de pagamento da GPS "
          "(codigo_parametro_pag_inss)!",
          "Item D12: o pagamento de INSS (modalidade 34) precisa do vencimento do título para a competência; "
          "\"2024-04-20\" não é uma data DDMMAAAA!"}},
        {"31",
         {{"codigo_banco_fornecedor", "237"}, {"campo_livre", "12340901234X"}},
         {"Item D12: o código de barras do boleto não tem 44 dígitos: confira banco, dígito, fator de vencimento, "
          "valor e campo livre do boleto!"}},
        {"31",
         {{"codigo_banco_fornecedor", "237"}, {"data_vencimento", "31022025"}},
         {"Item D12: o vencimento do boleto \"31022025\" não é uma data DDMMAAAA!"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modalidade) + " " + c.esperadas.join(" | ").toStdString());
        QVariantMap mudancas = c.mudancas;
        if (QString(c.modalidade).trimmed() == "31" || QString(c.modalidade).trimmed() == "30")
            mudancas.insert("data_vencimento", mudancas.value("data_vencimento", "23022025"));
        EXPECT_EQ(Mensagens(mudancas, c.modalidade), c.esperadas);
    }
}

// A value wider than its field would shift the rest of the line: the item (or
// the paying account) and the field are named before anything is written.
TEST(HSBCValidacao, ValorMaisLongoQueOCampoNomeiaItemECampo)
{
    const QStringList uf = Mensagens({{"UF_FORNECEDOR", "São Paulo"}}, "01");
    ASSERT_EQ(uf.size(), 1);
    EXPECT_TRUE(uf[0].startsWith("Item D12: o campo uf do segmento B ficaria com 9 posições, mas o leiaute tem 2 "
                                 "(posições 126 a 127)"))
        << uf[0].toStdString();
    const QStringList conta = Mensagens({{"conta_corrente_HSBC", "1234567890123"}}, "01");
    ASSERT_EQ(conta.size(), 1);
    EXPECT_TRUE(conta[0].startsWith("Item D12: o campo conta_favorecido do segmento A ficaria com 13 posições"))
        << conta[0].toStdString();

    // The account digit of two characters would widen the file header.
    const LinhaValores par({{"digito_conta_HSBC", "6X"}, {"numero_conta_HSBC", "712345"}}), pag;
    const QStringList empresa = hsbc::ValidacoesDaConta(par, pag, test::HoraDoLote());
    ASSERT_EQ(empresa.size(), 1);
    EXPECT_TRUE(empresa[0].startsWith("Conta da empresa: o campo digito_conta do header de arquivo ficaria com 2 "
                                      "posições, mas o leiaute tem 1 (posições 71 a 71)"))
        << empresa[0].toStdString();
}

// --- the whole run ---------------------------------------------------------------------

class RemessaHSBCTest : public test::HostDbTest {
protected:
    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/hsbc/lote.json")); }
    void Gera(const QJsonObject& lote)
    {
        Clock::Set(test::HoraDoLote());
        GeraRemessa("hsbc", test::RemessaDe("hsbc"), lote);
    }
    QStringList Log()
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec("SELECT OBSERVACAO FROM KOVRA_FIN.LOG_REMESSA_PAGFOR ORDER BY 1"));
        QStringList log;
        while (q.next())
            log << q.value(0).toString();
        return log;
    }
};

QString Tipo(const QString& l)
{
    return Pos(l, 8, 8) == "3" ? "3" + Pos(l, 14, 14) : Pos(l, 8, 8);
}

TEST_P(RemessaHSBCTest, LoteDoFixtureGeraOArquivoDoGolden)
{
    Gera(Lote());
    const QString caminho = pasta.path() + "/PG080500.REM";
    ASSERT_EQ(tela.Messages(), QStringList{"Arquivo " + caminho + " gerado !"});
    EXPECT_EQ(Situacao().toString(), "E");

    const QByteArray bytes = test::LeBytes(caminho);
    const QStringList l = test::LinhasDoArquivo(bytes);
    ASSERT_EQ(l.size(), 31);
    EXPECT_EQ(gerador.QuantidadeRegistrosArquivo, 31);
    EXPECT_EQ(gerador.QuantidadeRegistrosControle, 2 + 2 * 7);
    EXPECT_EQ(remessa::QuantidadeTitulos, 15);
    EXPECT_DOUBLE_EQ(gerador.ValorTotalGerado, gerador.ValorTotalPagamento);

    // Lots in Q_Lote's order; the segments of one item share its number; each
    // trailer counts its records and totals the item amounts (A: net of
    // additions; J: face value).
    struct Lote {
        const char* servicoModalidade;
        QStringList segmentos;
        QList<int> numeros;
        qint64 total;
    };
    const std::vector<Lote> lotes = {
        {"2001", {"3A", "3B", "3A", "3B"}, {1, 1, 2, 2}, 400000},
        {"2002", {"3A", "3B"}, {1, 1}, 30000},
        {"2003", {"3A", "3B"}, {1, 1}, 198800},
        {"2007", {"3A", "3B"}, {1, 1}, 45000},
        {"0130", {"3J"}, {1}, 42000},
        {"0131", {"3J"}, {1}, 85000},
        {"2034", {"3A", "3B", "3D"}, {1, 1, 1}, 100000},
    };
    int i = 0;
    ASSERT_EQ(Tipo(l[i++]), "0");
    for (std::size_t n = 0; n < lotes.size(); ++n) {
        const Lote& k = lotes[n];
        SCOPED_TRACE("lote " + std::to_string(n + 1));
        const QString numero = PreencheZerosEsquerda(QString::number(n + 1), 4);
        EXPECT_EQ(Pos(l[i], 1, 17), "399" + numero + "1C" + k.servicoModalidade + "020 ");
        EXPECT_EQ(Pos(l[i++], 18, 102), Pos(l[0], 18, 102));
        for (int d = 0; d < k.segmentos.size(); ++d, ++i) {
            ASSERT_EQ(Tipo(l[i]), k.segmentos[d]);
            EXPECT_EQ(Pos(l[i], 1, 13), "399" + numero + "3" + PreencheZerosEsquerda(QString::number(k.numeros[d]), 5));
        }
        const QString& trailer = l[i++];
        const bool boleto = QString(k.servicoModalidade).startsWith("01");
        EXPECT_EQ(trailer, "399" + numero + "5" + QString(9, ' ') +
                               PreencheZerosEsquerda(QString::number(k.segmentos.size() + 2), 6) + "   " +
                               PreencheZerosEsquerda(QString::number(k.total), 15) +
                               (boleto ? " " + QString(15, '0') + QString(183, ' ') : QString(199, ' ')));
    }
    ASSERT_EQ(i, l.size() - 1);
    EXPECT_EQ(l.last(), "39999999" + QString(9, ' ') + "000007" "000031" + QString(211, ' '));

    // Header: company, HSBC account, the bank's name, date and time of the fixed
    // clock, file number, version, density, "CPG" and "Y2K".
    EXPECT_EQ(l[0], "39900000" + QString(9, ' ') + "2" "11444777000161" "123456" + QString(14, ' ') + "00712 " +
                        "000000712345" "6 " + PreencheEspacosDireita("INDUSTRIA KOVRA LTDA", 30) +
                        PreencheEspacosDireita("HSBC BANK BRASIL S.A.", 30) + QString(10, ' ') +
                        "1" "08052024" "143005" "000039" "020" "01600" "CPG" "Y2K" + QString(63, ' '));
    EXPECT_EQ(Pos(l[1], 143, 240), PreencheEspacosDireita("RUA DAS ACACIAS, 100", 30) + QString(20, ' ') +
                                       PreencheEspacosDireita("SAO PAULO", 20) + "01310" "100" "SP" "N" +
                                       QString(17, ' '));
    // A credit at HSBC: the digit "4X" gives its "4" to the account; the amount
    // is the gross (a rebate does not change it).
    EXPECT_EQ(Pos(l[2], 14, 43), "A000000399" "01234" " " "000000987654" "X ");
    EXPECT_EQ(Pos(l[2], 74, 240), PreencheEspacosDireita("3991", 16) + "    " "10052024" "R$ " + QString(17, ' ') +
                                      "0000000150000" "N" + QString(94, ' ') + "0" + QString(10, ' '));
    EXPECT_EQ(Pos(l[3], 14, 240), "B   2" "11222333000181" + PreencheEspacosDireita("AV. PAULISTA, 1000", 30) +
                                      QString(20, ' ') + PreencheEspacosDireita("BELA VISTA", 15) +
                                      PreencheEspacosDireita("SAO PAULO", 20) + "01310" "100" "SP" +
                                      QString(113, ' '));
    // The transfer: "T" and its key.
    EXPECT_EQ(Pos(l[4], 24, 42), "00712 000000035099" "1");
    EXPECT_EQ(Pos(l[4], 74, 89), PreencheEspacosDireita("T3999", 16));
    // Payment order (02): the agency, a zero account; TED paid two days late:
    // the gross less the fine and interest (12,00); order (07): the ones.
    EXPECT_EQ(Pos(l[8], 18, 43), "000399" "04321" " " "000000000000" "0 ");
    EXPECT_EQ(Pos(l[12], 18, 43), "018237" "01234" " " "000009876543" "X ");
    EXPECT_EQ(Pos(l[12], 122, 134), "0000000198800");
    // Due on the 8th, it is paid on the batch's date: the bank refuses a past one.
    EXPECT_EQ(Pos(l[12], 94, 101), "10052024");
    EXPECT_EQ(Pos(l[16], 18, 43), "000399" "00000" " " "111111111111" "1 ");
    // Boletos: the barcode from its parts, the face value; deductions win over
    // additions.
    EXPECT_EQ(Pos(l[20], 14, 101), "J000" "39992105000000420001234567890123456789012345" +
                                       PreencheEspacosDireita("GRAFICA HELIO LTDA", 30) + "23042025" "  ");
    EXPECT_EQ(Pos(l[23], 18, 240), "23798100100000850001234090123456789010765432" +
                                       PreencheEspacosDireita("PAPELARIA BRASILIA LTDA", 30) + "23022025" "  " +
                                       "0000000085000" "  " "0000000000500" "  " "0000000000000" "10052024" "  " +
                                       "0000000085000" "  " "0000000000000" + PreencheEspacosDireita("3996", 20) +
                                       QString(22, ' ') + "N" + QString(15, ' '));
    // INSS: A with no account, B, then D with the competence and the additions.
    EXPECT_EQ(Pos(l[26], 18, 43), "000399" "00000" " " "000000000000" "0 ");
    EXPECT_EQ(Pos(l[26], 122, 134), "0000000100000");
    EXPECT_EQ(Pos(l[28], 14, 240), "D" + QString(25, ' ') + "29979036000140" "2100" "042024" "000000000100000" +
                                       QString(15, '0') + "000000000001200" + QString(132, ' '));

    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/hsbc/golden.rem"));
}

// No file the bank refuses: a DOC, a boleto without its wallet and a paying
// account digit of two characters stop the send with the item named.
TEST_P(RemessaHSBCTest, ItensQueOBancoRecusariaBloqueiamOEnvio)
{
    QJsonObject lote = Lote();
    QJsonArray itens = lote.value("itens").toArray();
    const auto muda = [&itens](int i, const char* campo, const QJsonValue& valor) {
        QJsonObject o = itens.at(i).toObject();
        o.insert(campo, valor);
        itens.replace(i, o);
    };
    muda(3, "codigo_compensacao", "700");
    muda(7, "carteira", "");
    lote.insert("itens", itens);
    QJsonObject par = lote.value("parametro").toObject();
    par.insert("digito_conta_hsbc", "6X");
    lote.insert("parametro", par);
    Gera(lote);

    EXPECT_EQ(tela.Messages(), QStringList{"Envio do arquivo cancelado !"});
    const QStringList log = Log();
    ASSERT_EQ(log.size(), 3) << log.join("\n").toStdString();
    EXPECT_TRUE(log[0].startsWith("Conta da empresa: o campo digito_conta do header de arquivo ficaria com 2 "
                                  "posições"))
        << log[0].toStdString();
    EXPECT_EQ(log[1], "Item D3993: o DOC (câmara de compensação 700) foi extinto. Use TED (câmara 018)!");
    EXPECT_EQ(log[2], "O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 30 ou 31!");
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(Situacao().toString(), "E");
}

INSTANTIATE_TEST_SUITE_P(Motores, RemessaHSBCTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
