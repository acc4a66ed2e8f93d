// Unibanco's 320-position file: every table covers 1..320, the control number
// and the rate against values worked out by hand (the largest inputs included),
// the records of the modalities whose fields depend on the item, and each
// validation message.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include "kovrabank/layouts.h"
#include "layouts/layout.h"
#include "support/qt_printers.h"
#include "layouts/unibanco/reader.h"
#include "layouts/unibanco/writer.h"

using namespace kovra;
using namespace kovra::layout;
namespace unibanco = kovra::remessa::unibanco;

namespace {

// 1-based inclusive positions: Pos(l, 33, 50) yields 18 characters.
QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

QString B(int n)
{
    return QString(n, u' ');
}

QString Zs(int n)
{
    return QString(n, u'0');
}

// Passed to the validations and, at 14:30, as the generation time of the details.
const QDate kHoje(2024, 5, 8);

// The paying company's agency and account; ValidaConta checks these against the 6- and 1-position
// fields.
QVariantMap Parametro()
{
    return {{"codigo_agencia", "0123"}, {"numero_conta", "456789"}, {"digito_conta", "0"},
            {"razao_social_empresa", "Indústria Kovra Ltda"}};
}

QVariantMap Pagamento()
{
    return {{"data_pagamento", QDate(2024, 5, 10)}};
}

// A title of `modalidade` that passes every check.
QVariantMap Item(const QString& modalidade)
{
    // SEQUENCIAL_ITEM_PAGAMENTO 77 is what the messages show as "D77" or "T77" and what fills the
    // own number as ...077.
    return {{"TIPO", "D"},
            {"SEQUENCIAL_ITEM_PAGAMENTO", 77},
            {"modalidade_pagamento", modalidade},
            {"descricao_modalidade", "Modalidade " + modalidade},
            {"codigo_compensacao", "7"},
            {"finalidade_doc", "1"},
            {"codigo_banco_fornecedor", "409"},
            {"nome_banco_fornecedor", "Unibanco"},
            {"codigo_agencia_fornecedor", "0500"},
            {"digito_agencia_fornecedor", "1"},
            {"conta_corrente", "1122334"},
            {"digito_conta_corrente", "9"},
            {"razao_social_favorecido", "Fornecedora São Bento Ltda"},
            {"tipo_pessoa_favorecido", "J"},
            {"cnpj_favorecido", "11.222.333/0001-81"},
            {"numero_titulo", "nf-1"},
            {"numero_titulo_banco", "OC-1"},
            {"nosso_numero", "12345678"},
            {"campo_livre", "1091234567012345678901230"},
            {"digito_codigo_barra", "3"},
            {"fator_vencimento", "9717"},
            {"valor_documento", 100.0},
            {"data_vencimento_sem_formato", "15052024"},
            {"data_vencimento_original", QDate(2024, 5, 15)},
            {"nome_contribuinte", "Contribuinte"},
            {"id_contribuinte", "11.444.777/0001-61"},
            {"tipo_contribuinte", "1"},
            {"numero_referencia_tributo", "12345678901234567"},
            {"valor_receita_bruta_acumulada", 1000.0},
            {"VALOR_BRUTO", 100.0}};
}

// m is a copy, so the base item is never changed; a key in mudancas replaces the same key in m.
QVariantMap Com(QVariantMap m, const QVariantMap& mudancas)
{
    for (auto it = mudancas.begin(); it != mudancas.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

// The default sequence of 2 is the first detail after the header.
QString Texto(const QVariantMap& item, int sequencia = 2)
{
    const LinhaValores par(Parametro()), pag(Pagamento()), arq(item);
    unibanco::Fontes f{par, pag, arq, QDateTime(kHoje, QTime(14, 30))};
    f.sequencia = sequencia;
    return Monta(unibanco::Detalhe(f));
}

}  // namespace

TEST(UnibancoLeiaute, TabelasCobrem1a320)
{
    const std::vector<leiautes::DescricaoRegistro> r = unibanco::Descricao();
    ASSERT_EQ(r.size(), 11u);  // header, nine modalities, trailer
    for (const leiautes::DescricaoRegistro& d : r) {
        // Each field must start right after the previous one, so after the last field proxima is
        // 321 only if the fields cover 1 to 320 with no gap or overlap.
        int proxima = 1;
        for (const leiautes::DescricaoCampo& c : d.campos) {
            EXPECT_EQ(c.inicio, proxima) << d.nome.toStdString() << " " << c.nome.toStdString();
            proxima = c.fim + 1;
        }
        EXPECT_EQ(proxima, 321) << d.nome.toStdString();
    }
    // Every field written is as wide as its positions, whatever the modality.
    for (const char* m : {"01", "02", "03", "04", "05", "06", "07", "30", "31"}) {
        const LinhaValores par(Parametro()), pag(Pagamento()), arq(Item(m));
        EXPECT_TRUE(LargurasDivergentes(unibanco::Detalhe(unibanco::Fontes{par, pag, arq, QDateTime(kHoje, {})}))
                        .empty())
            << m;
    }
    // The return's fields lie inside its 500 positions.
    for (const leiautes::CampoLido& c : retorno::unibanco::Todos()) {
        EXPECT_GE(c.inicio, 1) << c.campo.toStdString();
        // The last position is inicio + tamanho - 1: a two-character field at 376 ends at 377.
        EXPECT_LE(c.inicio + c.tamanho - 1, retorno::unibanco::kTamanhoRetorno) << c.campo.toStdString();
    }
}

// The result is (data as a number + amount in cents) x the operation digit, padded to 18. For
// example, 34112340000098765 + 150750 = 34112340000249515, and x 7 = 238786380001746605. Anything
// past 18 digits, and any data that is not all digits or is longer than 18, gives nullopt.
TEST(UnibancoLeiaute, NumeroDeControleCalculadoAMao)
{
    const struct {
        const char* dados;
        qint64 centavos;
        int tipo;
        std::optional<QString> esperado;
    } casos[] = {
        {"034112340000098765", 150750, 7, QString("238786380001746605")},
        {"034112340000098765", 150750, 0, QString(Zs(18))},           // no operation digit: zeros
        {"000000000000000000", 123456, 3, QString("000000000000370368")},
        {"12345678901234567", 50000, 1, QString("000012345678901284567").right(18)},  // 17 digits (modality 06)
        {"011111111111111111", 9999999999999, 9, QString("100089999999999990")},  // the largest that fits
        {"999999999999999999", 0, 1, QString("999999999999999999")},
        {"999999999999999999", 1, 1, std::nullopt},                   // 10^18: nineteen digits
        {"999999999999999999", 9999999999999, 9, std::nullopt},       // the largest inputs: no wrap-around
        {"0341123400000987A5", 100, 7, std::nullopt},                  // not a number
        {"0237000000000000000", 100, 1, std::nullopt},                 // nineteen digits of data
    };
    // std::optional compares equal only if both are empty, or both hold the same string.
    for (const auto& c : casos)
        EXPECT_EQ(unibanco::NumeroControle(QString::fromLatin1(c.dados), c.centavos, c.tipo), c.esperado)
            << c.dados << " " << c.centavos << " " << c.tipo;
}

// The result is the amount x 10000 / the base, in hundredths of a percent. For example, 123456 x
// 10000 / 10000000 = 123.456, which becomes 123; exact halves go to the even neighbour. A zero
// base gives nullopt.
TEST(UnibancoLeiaute, PercentualDaModalidade05ArredondaParaOPar)
{
    EXPECT_EQ(unibanco::Percentual(123456, 10000000), 123);  // 123.456
    EXPECT_EQ(unibanco::Percentual(1, 20000), 0);            // 0.5 -> 0
    EXPECT_EQ(unibanco::Percentual(3, 20000), 2);            // 1.5 -> 2
    EXPECT_EQ(unibanco::Percentual(5, 20000), 2);            // 2.5 -> 2
    EXPECT_EQ(unibanco::Percentual(7, 20000), 4);            // 3.5 -> 4
    EXPECT_EQ(unibanco::Percentual(100, 0), std::nullopt);
}

TEST(UnibancoLeiaute, RegistrosQueDependemDoItem)
{
    // 01: a two-character account digit moves its first character into the
    // account block and writes the second at 314.
    QString l = Texto(Com(Item("01"), {{"codigo_banco_fornecedor", "341"}, {"digito_conta_corrente", "12"}}));
    // 18 positions: bank (4), agency (4), account padded to 9 ("001122334"), then the digit's
    // first character.
    EXPECT_EQ(Pos(l, 33, 50), "0341" "0500" "001122334" "1");
    EXPECT_EQ(Pos(l, 313, 314), "12");
    // Built from those same 18 characters, the 100,00 amount (10000 cents) and compensation digit
    // 7.
    EXPECT_EQ(Pos(l, 263, 280), unibanco::NumeroControle("034105000011223341", 10000, 7).value());
    // 02: the TED purpose of finalidade 2, blanks for any other code.
    EXPECT_EQ(Pos(Texto(Com(Item("02"), {{"finalidade_doc", "2"}})), 307, 311), "00636");
    EXPECT_EQ(Pos(Texto(Com(Item("02"), {{"finalidade_doc", "9"}})), 307, 311), B(5));
    // 03: the order code by the payee's bank, position 54 always 0.
    l = Texto(Item("03"));
    EXPECT_EQ(Pos(l, 54, 54), "0");
    // 28 positions: 15 + 2 + 5, then the due date as DDMMYY (150524).
    EXPECT_EQ(Pos(l, 220, 247), "000000000000001" "14" "77445" "150524");
    EXPECT_EQ(Pos(Texto(Com(Item("03"), {{"codigo_banco_fornecedor", "237"}})), 237, 241), "77500");
    // 06: the taxpayer kind swapped, the due date as YYYYMMDD.
    EXPECT_EQ(Pos(Texto(Item("06")), 68, 68), "2");
    EXPECT_EQ(Pos(Texto(Com(Item("06"), {{"tipo_contribuinte", "2"}})), 68, 68), "1");
    EXPECT_EQ(Pos(Texto(Com(Item("06"), {{"tipo_contribuinte", "3"}})), 68, 68), "0");
    // "1", two blanks, the due date as YYYYMMDD, and the sequential 77 padded to 11.
    EXPECT_EQ(Pos(Texto(Item("06")), 237, 258), "1" + B(2) + "20240515" "00000000077");
    // 05: gross revenue and rate (100,00 over 1.000,00 = 10% = 01000).
    EXPECT_EQ(Pos(Texto(Item("05")), 13, 50), B(20) + "0000000100000" "01000");
    // A transfer's own number carries its kind.
    EXPECT_EQ(Pos(Texto(Com(Item("01"), {{"TIPO", "T"}})), 68, 82), "T00000000000077");
    EXPECT_EQ(Pos(Texto(Item("01")), 68, 82), "000000000000077");
    // No operation digit: the control number is zeros.
    EXPECT_EQ(Pos(Texto(Com(Item("04"), {{"codigo_compensacao", ""}})), 263, 280), Zs(18));
}

// Validacoes returns its messages in a fixed order and the lists are compared in that order; an
// empty list means the item passes.
TEST(UnibancoValidacao, CadaMensagem)
{
    // Modality 02 with a payee bank other than 409 and compensation digit 3 breaks two rules, so
    // both messages are expected.
    const QString kBanco = "Para esta modalidade Modalidade 02 o banco do favorecido deve ser 409-Unibanco!";
    const QString kCamara = "Para esta modalidade Modalidade 02 deve ser informado no campo \"Câmaras de "
                            "Compensação\" a opção DOC ou TED!";
    const struct {
        const char* nome;
        QVariantMap item;
        QStringList mensagens;
    } casos[] = {
        {"passa", Item("01"), {}},
        {"02 no 237 com câmara 3", Com(Item("02"), {{"codigo_banco_fornecedor", "237"}, {"codigo_compensacao", "3"}}),
         {kBanco, kCamara}},
        {"DOC", Com(Item("02"), {{"codigo_compensacao", "5"}}),
         {"Item D77: o DOC (câmara de compensação 5) foi extinto. Use TED (câmara de compensação 7)!"}},
        {"03 sem OC", Com(Item("03"), {{"numero_titulo_banco", "."}}),
         {"É necessário informar o N° da OC no campo \"N° titulo banco\" no cadastro de titulos à pagar!"}},
        {"30 sem registro", Com(Item("30"), {{"campo_livre", "5091234567012345678901230"}}),
         {"Este boleto deve ser pago com a modalidade \"OCT / Cobrança Especial\" pois é uma cobrança sem "
          "registro!"}},
        {"30 sem campo livre", Com(Item("30"), {{"campo_livre", ""}, {"nosso_numero", ""}}),
         {"É necessário informar o \"Nosso Número\" na modalidade de pagamento!",
          "É necessário informar o \"Campo Livre\"(25 posições) na modalidade de pagamento!"}},
        {"31 incompleto", Com(Item("31"), {{"digito_codigo_barra", " "}, {"fator_vencimento", ""}}),
         {"É necessário informar o \"Dígito do Código de Barra\" na modalidade de pagamento!",
          "É necessário informar o \"Fator de Vencimento\" na modalidade de pagamento!"}},
        {"05 sem receita bruta", Com(Item("05"), {{"valor_receita_bruta_acumulada", 0}}),
         {"Item D77: o campo valor_receita_bruta_acumulada deve ser maior que zero na modalidade 05 (o percentual "
          "é o valor sobre a receita bruta acumulada)."}},
        {"modalidade sem registro", Item("09"),
         {"Item D77: a modalidade de pagamento 09 não tem registro no leiaute do Unibanco: o item ficaria fora do "
          "arquivo."}},
        {"transferência por boleto", Com(Item("31"), {{"TIPO", "T"}}),
         {"Item T77: uma transferência é um crédito em conta (modalidade 01, 02 ou 04), não a modalidade 31."}},
        {"conta com letra", Com(Item("01"), {{"conta_corrente", "11-2X"}}),
         {"Item D77: os dados do favorecido (banco, agência e conta, ou referência do tributo) "
          "\"040905000000011-2X\" devem ter só dígitos, até 18, para o número de controle."}},
        {"controle de 19 dígitos", Com(Item("31"), {{"codigo_banco_fornecedor", "2370"}, {"codigo_compensacao", "9"}}),
         {"Item D77: o número de controle (dados do favorecido \"237000000000000000\" mais o valor, vezes 9) passa "
          "de 18 dígitos."}},
        {"agência longa", Com(Item("02"), {{"codigo_agencia_fornecedor", "12345"}}),
         {"Item D77: o campo codigo_agencia_fornecedor (\"12345\") passa de 4 posições do leiaute do Unibanco e "
          "seria cortado."}},
        {"conta de dez com dígito de dois", Com(Item("01"), {{"conta_corrente", "1234567890"}, {"digito_conta_corrente", "12"}}),
         {"Item D77: o campo conta_corrente (\"1234567890\") passa de 9 posições do leiaute do Unibanco e seria "
          "cortado."}},
        {"câmara com letra", Com(Item("04"), {{"codigo_compensacao", "T"}}),
         {"Item D77: o campo codigo_compensacao (\"T\") deve ser um dígito."}},
    };
    // The payment date is passed to every case; each case uses only its own item.
    for (const auto& c : casos) {
        const LinhaValores arq(c.item), pag(Pagamento());
        EXPECT_EQ(unibanco::Validacoes(arq, pag, kHoje), c.mensagens) << c.nome;
    }
}

TEST(UnibancoValidacao, ContaPagadoraQueSeriaCortada)
{
    // Both fields that are too long are reported, the account before its digit.
    EXPECT_TRUE(unibanco::ValidaConta(LinhaValores(Parametro())).isEmpty());
    const LinhaValores longa(Com(Parametro(), {{"numero_conta", "1234567"}, {"digito_conta", "1X"}}));
    EXPECT_EQ(unibanco::ValidaConta(longa),
              (QStringList{"Conta pagadora: o campo numero_conta (\"1234567\") passa de 6 posições do leiaute do "
                           "Unibanco e seria cortado.",
                           "Conta pagadora: o campo digito_conta (\"1X\") passa de 1 posição do leiaute do "
                           "Unibanco e seria cortado."}));
}
