// Banco Real's payment file: the lot versions, each validation message (the
// modality without a tax block, DARF Simples without revenue, DOC), and the
// fixture batch through the host's import and the export against a golden file:
// every segment path, the counters and lot trailers that total the amounts their
// records carry.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "kovrabank/kovrabank.h"
#include "layouts/layout.h"
#include "layouts/real/writer.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;
using namespace kovra::layout;
namespace real = kovra::remessa::real;

namespace {

QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

TEST(RealRegras, SegmentosEVersaoDoLotePelaModalidade)
{
    struct Caso {
        const char* modalidade;
        real::Detalhe detalhe;
        const char* versao;
    };
    const Caso casos[] = {
        {"01", real::Detalhe::AB, "030"}, {"03", real::Detalhe::AB, "030"}, {"10", real::Detalhe::AB, "030"},
        {"20", real::Detalhe::AB, "010"},  // a version of its own, though its items are credits
        {"21", real::Detalhe::AB, "030"}, {"30", real::Detalhe::J, "030"},  {"31", real::Detalhe::J, "030"},
        {"11", real::Detalhe::OW, "010"}, {"16", real::Detalhe::N, "010"},  {"19", real::Detalhe::N, "010"},
        {"22", real::Detalhe::N, "010"},  {"27", real::Detalhe::N, "010"},  {"28", real::Detalhe::AB, "030"},
        {"5", real::Detalhe::AB, "030"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modalidade);
        EXPECT_EQ(real::DetalheDaModalidade(c.modalidade), c.detalhe);
        EXPECT_EQ(real::VersaoDoLote(c.modalidade), c.versao);
    }
}

// --- validation ----------------------------------------------------------------------------

QVariantMap Item(const QString& modalidade)
{
    return {{"TIPO", "D"},
            {"SEQUENCIAL_ITEM_PAGAMENTO", 12},
            {"MODALIDADE_PAGAMENTO", modalidade},
            {"FINALIDADE_DOC", "22"},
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
            {"valor_receita_bruta_acumulada", 10000.0},
            {"renavam", "123456789"}};
}

QStringList Mensagens(const QVariantMap& mudancas, const QString& modalidade)
{
    LinhaValores arq(Item(modalidade));
    for (auto it = mudancas.cbegin(); it != mudancas.cend(); ++it)
        arq.Define(it.key(), it.value());
    const LinhaValores par, pag({{"data_pagamento", QDate(2024, 5, 10)}});
    return real::Validacoes(arq, par, pag, test::HoraDoLote());
}

TEST(RealValidacao, CadaMensagemComUmItemMinimo)
{
    struct Caso {
        const char* modalidade;
        QVariantMap mudancas;
        QStringList esperadas;
    };
    const std::vector<Caso> casos = {
        {"01", {}, {}},
        {"03", {}, {}},
        {"31", {}, {}},
        {"30", {{"VALOR_DOCUMENTO", 0}, {"DIGITO_CODIGO_BARRA", ""}}, {}},
        {"11", {}, {}},
        {"16", {}, {}},
        {"17", {}, {}},
        {"18", {}, {}},
        {"22", {}, {}},
        {"25", {{"renavam", "00123456789"}}, {}},
        {"26", {}, {}},
        {"27", {}, {}},
        {" ", {}, {}},  // the run's own message names it
        {"19",
         {},
         {"Item D12: o leiaute Real não tem bloco de tributo para a modalidade 19 (IPTU/tributos municipais); "
          "pague-o pelo código de barras, na modalidade 11!"}},
        {"18",
         {{"valor_receita_bruta_acumulada", 0}},
         {"Item D12: DARF Simples sem receita bruta acumulada (valor_receita_bruta_acumulada): o percentual não pode "
          "ser calculado!"}},
        {"18",
         {{"valor_receita_bruta_acumulada", QVariant()}},
         {"Item D12: DARF Simples sem receita bruta acumulada (valor_receita_bruta_acumulada): o percentual não pode "
          "ser calculado!"}},
        {"03",
         {{"codigo_compensacao", "700"}},
         {"Item D12: o DOC (câmara de compensação 700) foi extinto. Use TED (câmara 018)!"}},
        {"01",
         {{"TIPO", "T"}, {"codigo_compensacao", "700"}},
         {"Item T12: o DOC (câmara de compensação 700) foi extinto. Use TED (câmara 018)!"}},
        {"03",
         {{"codigo_compensacao", ""}},
         {"Item D12: a TED (modalidade de pagamento 03) deve ter a câmara de compensação 018, não \"\"!"}},
        {"03", {{"codigo_compensacao", ""}, {"codigo_banco_fornecedor", "356"}}, {}},
        {"01",
         {{"FINALIDADE_DOC", ""}},
         {"Item D12: \"Tipo de Serviço\" não preenchido; o item ficaria fora do arquivo!"}},
        {"31",
         {{"DIGITO_CODIGO_BARRA", "3"}},
         {"Item D12: o dígito verificador do código de barras (3) não confere; o código pede 8. Confira a leitura "
          "do boleto!"}},
        {"31",
         {{"campo_livre", "12340901234"}},
         {"Item D12: o código de barras do boleto \"237981001000008500012340901234              \" não tem 44 "
          "dígitos: confira banco, dígito, fator de vencimento, valor e campo livre do boleto!"}},
        {"11",
         {{"codigo_barra_boleto", "8362000000150000010000000012345678901234567"}},
         {"Item D12: o código de barras da conta ou tributo deve ter 44 dígitos: "
          "\"8362000000150000010000000012345678901234567\"!"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modalidade) + " " + c.esperadas.join(" | ").toStdString());
        EXPECT_EQ(Mensagens(c.mudancas, c.modalidade), c.esperadas);
    }
}

// A value longer than a field the layout does not cut would shift the rest of
// the line: the item and the field are named before anything is written.
TEST(RealValidacao, ValorMaisLongoQueOCampoNomeiaItemECampo)
{
    const QStringList uf = Mensagens({{"UF_FORNECEDOR", "São Paulo"}}, "01");
    ASSERT_EQ(uf.size(), 1);
    EXPECT_TRUE(uf[0].startsWith("Item D12: o campo uf do segmento B ficaria com 9 posições, mas o leiaute tem 2 "
                                 "(posições 126 a 127)"))
        << uf[0].toStdString();
    // A RENAVAM of more than nine significant digits is not cut.
    const QStringList renavam = Mensagens({{"renavam", "12345678901"}}, "25");
    ASSERT_EQ(renavam.size(), 1);
    EXPECT_TRUE(renavam[0].startsWith("Item D12: o campo renavam do segmento N ficaria com 11 posições"))
        << renavam[0].toStdString();
}

// --- the whole run ---------------------------------------------------------------------

class RemessaRealTest : public test::HostDbTest {
protected:
    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/real/lote.json")); }
    void Gera(const QJsonObject& lote)
    {
        Clock::Set(test::HoraDoLote());
        GeraRemessa("real", test::RemessaDe("real"), lote);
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

// The tag of each line: record type, and the segment letter.
QString Tipo(const QString& l)
{
    return Pos(l, 8, 8) == "3" ? "3" + Pos(l, 14, 14) : Pos(l, 8, 8);
}

// The amount field of a detail record as the bank reads it, in cents.
qint64 ValorDoRegistro(const QString& l)
{
    const QString s = Pos(l, 14, 14);
    if (s == "A")
        return Pos(l, 120, 134).toLongLong();
    if (s == "J")
        return Pos(l, 153, 167).toLongLong();
    if (s == "N")
        return Pos(l, 96, 110).toLongLong();
    if (s == "O")
        return Pos(l, 108, 122).toLongLong();
    return 0;
}

TEST_P(RemessaRealTest, LoteDoFixtureGeraOArquivoDoGolden)
{
    Gera(Lote());
    const QString caminho = pasta.path() + "/PG080500.REM";
    ASSERT_EQ(tela.Messages(), QStringList{"Arquivo " + caminho + " gerado !"});
    EXPECT_EQ(Situacao().toString(), "E");

    const QByteArray bytes = test::LeBytes(caminho);
    const QStringList l = test::LinhasDoArquivo(bytes);
    EXPECT_EQ(gerador.QuantidadeRegistrosArquivo, l.size());
    EXPECT_EQ(gerador.QuantidadeRegistrosControle, 2 + 2 * 14);
    EXPECT_EQ(remessa::QuantidadeTitulos, l.size() - 30);
    EXPECT_DOUBLE_EQ(gerador.ValorTotalGerado, gerador.ValorTotalPagamento);
    EXPECT_DOUBLE_EQ(gerador.ValorTotalPagamento, 12516.65);

    // Lots in Q_Lote's order, their version and segments; every trailer counts
    // its records and totals the amount fields of its details as written.
    struct Lote {
        const char* servicoModalidadeVersao;
        QStringList segmentos;
    };
    const std::vector<Lote> lotes = {
        {"2001030", {"3A", "3B", "3A", "3B"}},
        {"2003030", {"3A", "3B"}},
        {"9805030", {"3A", "3B"}},
        {"2010030", {"3A", "3B"}},
        {"2211010", {"3O", "3O", "3W"}},
        {"2216010", {"3N"}},
        {"2217010", {"3N"}},
        {"2218010", {"3N"}},
        {"2222010", {"3N"}},
        {"2225010", {"3N"}},
        {"2226010", {"3N"}},
        {"2227010", {"3N"}},
        {"9830030", {"3J"}},
        {"9831030", {"3J"}},
    };
    int i = 0;
    ASSERT_EQ(Tipo(l[i++]), "0");
    for (std::size_t n = 0; n < lotes.size(); ++n) {
        const Lote& k = lotes[n];
        SCOPED_TRACE("lote " + std::to_string(n + 1));
        const QString numero = PreencheZerosEsquerda(QString::number(n + 1), 4);
        EXPECT_EQ(Pos(l[i], 1, 17), "356" + numero + "1C" + k.servicoModalidadeVersao + " ");
        EXPECT_EQ(Pos(l[i++], 18, 72), Pos(l[0], 18, 72));
        qint64 soma = 0;
        for (int d = 0; d < k.segmentos.size(); ++d, ++i) {
            ASSERT_EQ(Tipo(l[i]), k.segmentos[d]);
            EXPECT_EQ(Pos(l[i], 1, 13), "356" + numero + "3" + PreencheZerosEsquerda(QString::number(d + 1), 5));
            soma += ValorDoRegistro(l[i]);
        }
        const QString& trailer = l[i++];
        EXPECT_EQ(Pos(trailer, 1, 65), "356" + numero + "5" + QString(9, ' ') +
                                           PreencheZerosEsquerda(QString::number(k.segmentos.size() + 2), 6) +
                                           PreencheZerosEsquerda(QString::number(soma), 18) + QString(24, '0'));
    }
    ASSERT_EQ(i, l.size() - 1);
    EXPECT_EQ(Pos(l.last(), 1, 35), "35699999" + QString(9, ' ') + "000014" +
                                        PreencheZerosEsquerda(QString::number(l.size()), 6) + "000000");

    // Header: company, the "PG" account code, account with its two-character
    // digit, Real's name, date and time of the fixed clock, file number, version.
    EXPECT_EQ(Pos(l[0], 1, 72), "35600000" + QString(9, ' ') + "2" "11444777000161" "0712" "5081234" "PG" +
                                    QString(7, ' ') + "00712" "5" "000005081234" "6X");
    EXPECT_EQ(Pos(l[0], 73, 240), PreencheEspacosDireita("INDUSTRIA KOVRA LTDA", 30) +
                                      PreencheEspacosDireita("ABN AMRO REAL S.A.", 30) + QString(10, ' ') +
                                      "1" "08052024" "143005" "000007" "040" "00000" + QString(69, ' '));
    // A credit with a rebate: its face value (1500,00 + 10,00), the due date.
    EXPECT_EQ(Pos(l[2], 18, 43), "000" "356" "01234" "5" "000000098765" "X ");
    EXPECT_EQ(Pos(l[2], 74, 134), "3561" + QString(16, ' ') + "10052024" "BRL" + QString(15, '0') +
                                      "000000000151000");
    EXPECT_EQ(Pos(l[3], 118, 240), "01310" "100" "SP" + QString(8 + 15, '0') + "000000000001000" +
                                       "000000000001000" + QString(30, '0') + QString(15, ' ') + "0" +
                                       QString(14, ' '));
    // The transfer: "T" and its key, its amount as face value.
    EXPECT_EQ(Pos(l[4], 74, 93), "T3591" + QString(16 - 1, ' '));
    EXPECT_EQ(Pos(l[4], 120, 134), "000000000250000");
    // A TED of 2000,00 with a 10 % discount and four days of daily discount.
    EXPECT_EQ(Pos(l[8], 18, 43), "018" "237" "01234" "7" "000009876543" "X1");
    EXPECT_EQ(Pos(l[8], 120, 134), "000000000220400");
    EXPECT_EQ(Pos(l[9], 166, 180), "000000000020400");
    // A payment order paid two days late: face 290,00 of 300,00; fine and interest in B.
    EXPECT_EQ(Pos(l[16], 120, 134), "000000000029000");
    EXPECT_EQ(Pos(l[17], 181, 210), "000000000000400" "000000000000600");
    EXPECT_EQ(Pos(l[18], 24, 41), "000000000000029000");
    // Bills: O, O and the FGTS W right after its O.
    EXPECT_EQ(Pos(l[20], 1, 17), "3560005300001O000");
    EXPECT_EQ(Pos(l[22], 1, 16), "3560005300003W11");
    EXPECT_EQ(Pos(l[22], 177, 227), "01" "0181  " "01" "11444777000161" "1234567890123456" "123456789" "01");
    // Taxes: DARF, GPS with its additions, DARF Simples with 1,50 %, GARE, IPVA,
    // licensing and DPVAT.
    EXPECT_EQ(Pos(l[25], 96, 230), "000000000099550" "0561  " "01" "11444777000161" "16" "30042024"
                                   "00000000000012345" "000000000099550" "000000000001000" "000000000000550"
                                   "20052024" + QString(18, ' '));
    EXPECT_EQ(Pos(l[28], 96, 185), "000000000100000" "2100  " "01" "11444777000161" "17" "042024"
                                   "000000000100000" "000000000010000" + QString(15, '0'));
    // Paid with 100,00 of fine and interest, the lot totals the face value: below
    // the 1100,00 paid.
    EXPECT_EQ(Pos(l[29], 24, 41), "000000000000100000");
    EXPECT_EQ(Pos(l[31], 133, 179), "18" "30042024" "000000001000000" "0000150" "000000000015000");
    EXPECT_EQ(Pos(l[34], 96, 230), "000000000070000" "0462  " "01" "11444777000161" "22" "10052024"
                                   "123456789012" + QString(13, '0') + "042024" + QString(13, '0') +
                                   "000000000070000" "00000000000700" "00000000001400" " ");
    EXPECT_EQ(Pos(l[37], 133, 230), "25" "2024" "123456789" "SP" "07107" "0000123" "1" " " + QString(67, ' '));
    EXPECT_EQ(Pos(l[40], 133, 164), "26" "2024" "987654321" "SP" "07107" "0000123" "0" "1" " ");
    EXPECT_EQ(Pos(l[43], 162, 163), "0 ");
    // Boleto without its data: barcode from the title, the face value paid; with
    // its data: the boleto's own value, no J-52 after it, no index code.
    EXPECT_EQ(Pos(l[46], 18, 61), "00198100700000420000000001234567890123456718");
    EXPECT_EQ(Pos(l[46], 153, 167), "000000000042000");
    EXPECT_EQ(Pos(l[49], 18, 61), "23798100100000850001234090123456789010765432");
    EXPECT_EQ(Pos(l[49], 92, 240), "23022025" "000000000085500" + QString(30, '0') + "10052024"
                                   "000000000085000" + QString(15, '0') + "3564" + QString(16, ' ') + "12345678901" +
                                   QString(9, ' ') + QString(2 + 6 + 10, ' '));

    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/real/golden.rem"));
}

// No file the bank refuses and no item left out: a tax of modality 19, a DARF
// Simples without revenue and a DOC stop the send with the item named.
TEST_P(RemessaRealTest, ItensQueOBancoRecusariaBloqueiamOEnvio)
{
    QJsonObject lote = Lote();
    QJsonArray itens = lote.value("itens").toArray();
    const auto muda = [&itens](int i, const char* campo, const QJsonValue& valor) {
        QJsonObject o = itens.at(i).toObject();
        o.insert(campo, valor);
        itens.replace(i, o);
    };
    muda(2, "codigo_compensacao", "700");
    muda(10, "valor_receita_bruta_acumulada", 0);
    muda(11, "modalidade_pagamento", "19");
    lote.insert("itens", itens);
    Gera(lote);

    EXPECT_EQ(tela.Messages(), QStringList{"Envio do arquivo cancelado !"});
    EXPECT_EQ(Log(), (QStringList{
                         "Item D3562: o DOC (câmara de compensação 700) foi extinto. Use TED (câmara 018)!",
                         "Item D3570: DARF Simples sem receita bruta acumulada (valor_receita_bruta_acumulada): o "
                         "percentual não pode ser calculado!",
                         "Item D3571: o leiaute Real não tem bloco de tributo para a modalidade 19 (IPTU/tributos "
                         "municipais); pague-o pelo código de barras, na modalidade 11!",
                     }));
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(Situacao().toString(), "E");
}

// The log is emptied before the checks, and an empty modality is named with
// Real's own words.
TEST_P(RemessaRealTest, LogAnteriorELimpoEModalidadeVaziaTemTextoProprio)
{
    test::Exec(db(), "INSERT INTO KOVRA_FIN.LOG_REMESSA_PAGFOR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, "
                     "OBSERVACAO) VALUES (0, 0, 'mensagem de outro envio')");
    QJsonObject lote = Lote();
    QJsonArray itens = lote.value("itens").toArray();
    QJsonObject o = itens.at(0).toObject();
    o.insert("modalidade_pagamento", "");
    itens.replace(0, o);
    lote.insert("itens", itens);
    Gera(lote);
    EXPECT_EQ(Log(), QStringList{"Modalidade/Lançamento de pagamento inválida ou não preenchida!"});
}

INSTANTIATE_TEST_SUITE_P(Motores, RemessaRealTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
