// The record-layout engine and the generic CNAB 240 payment file: every table
// covers 1..240, the records of the edge cases, each validation message, and a
// golden file made through the host's batch import and the export.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <algorithm>

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/kovrabank.h"
#include "kovrabank/text.h"
#include "kovrabank/ui.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"
#include "layouts/cnab240/writer.h"
#include "layouts/layout.h"

using namespace kovra;
using namespace kovra::layout;
namespace cnab = kovra::remessa::cnab240;

namespace {

// --- the engine ----------------------------------------------------------------------

TEST(LayoutEngine, CoberturaAcusaLacunasSobreposicoesEFaltas)
{
    struct Caso {
        Registro registro;
        int tamanho;
        bool ok;
    };
    const std::vector<Caso> casos = {
        {{{1, 3, Zeros(3)}, {4, 5, Brancos(2)}}, 5, true},
        {{{1, 3, Zeros(3)}, {5, 5, Brancos(1)}}, 5, false},           // gap at 4
        {{{1, 3, Zeros(3)}, {3, 5, Brancos(3)}}, 5, false},           // overlap at 3
        {{{1, 3, Zeros(3)}}, 5, false},                               // 4-5 missing
        {{{1, 3, Zeros(3)}, {4, 6, Brancos(3)}}, 5, false},           // past the end
        {{{4, 5, Brancos(2)}, {1, 3, Zeros(3)}}, 5, false},           // out of order
        {{{1, 3, Zeros(3)}, {5, 4, Brancos(0)}, {4, 5, Brancos(2)}}, 5, false},  // reversed
    };
    for (std::size_t i = 0; i < casos.size(); ++i)
        EXPECT_EQ(Cobertura(casos[i].registro, casos[i].tamanho).isEmpty(), casos[i].ok) << "caso " << i;
}

TEST(LayoutEngine, PassosNaOrdemEZeSNuncaCortam)
{
    LinhaValores l({{"nome", "Ação D'Ávila ltda"}, {"longo", "123456"}, {"valor", 1.005},
                    {"negativo", -2.5}, {"data", "2024-05-10"}});
    EXPECT_EQ(Monta({{1, 10, De(l, "nome") | Primeiros(8) | Maiusculas | S(10) | SemAcentos}}),
              "ACAO D A  ");
    // An over-long value is written whole: the line grows and the final check rejects it.
    EXPECT_EQ(Monta({{1, 3, De(l, "longo") | Z(3)}, {4, 5, De(l, "longo") | S(2)}}), "123456123456");
    EXPECT_EQ(Monta({{1, 4, De(l, "longo") | Primeiros(4) | Z(4)}}), "1234");
    EXPECT_EQ(Monta({{1, 6, EmCentavos(6, NumeroDe(l, "valor"))}}), "000101");  // exact cents
    EXPECT_EQ(Monta({{1, 6, EmCentavos(6, NumeroDe(l, "negativo"))}}), "-000250");
    EXPECT_EQ(Monta({{1, 8, DataDe(l, "data")}, {9, 16, DataDe(l, "ausente")}}), "1005202400000000");

    Registro r{{1, 2, Fixo("AB")}, {3, 3, Fixo("C")}};
    Troca(r, 3, 3, Fixo("D"));
    EXPECT_EQ(Monta(r), "ABD");
    EXPECT_THROW(Troca(r, 2, 3, Fixo("x")), kovra::Error);
}

// --- rows of a typical item ----------------------------------------------------------

QVariantMap Parametro()
{
    return {{"codigo_banco", "748"},
            {"tipo_inscricao_empresa", "02"},
            {"cnpj_empresa", "11.444.777/0001-61"},
            {"codigo_convenio_pagamento", "CONV1234567"},
            {"codigo_agencia", "0712"},
            {"digito_agencia", "3"},
            {"numero_conta", "98765"},
            {"digito_conta", "4x"},
            {"razao_social_empresa", "Indústria Kovra Ltda"},
            {"BANCO", "Banco Cooperativo Sicredi"},
            {"endereco", "Rua das Acácias, 100"},
            {"cidade", "São Paulo"},
            {"cep", "01310"},
            {"complemento_cep", "100"},
            {"uf", "sp"},
            {"VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "089"},
            {"DENSIDADE_GRAVACAO_PAGFOR", "1600"}};
}

QVariantMap Pagamento()
{
    return {{"codigo_banco", 748}, {"numero_pagamento", 42}, {"data_pagamento", QDate(2024, 5, 10)},
            {"REMESSA_PIX", 0}};
}

QVariantMap Lote(const QString& modalidade)
{
    return {{"numero_lote", 2}, {"qtde_lotes", 3}, {"modalidade_pagamento", modalidade}, {"finalidade_doc", "01"}};
}

// An item that passes every check of every modality and fills every field.
QVariantMap Item(const QString& modalidade)
{
    return {{"TIPO", "D"},
            {"SEQUENCIAL_ITEM_PAGAMENTO", 7},
            {"MODALIDADE_PAGAMENTO", modalidade},
            {"FINALIDADE_DOC", "01"},
            {"tipo_documento", "01"},
            {"numero_titulo", "12345-1/2"},
            {"CODIGO_COMPENSACAO", "018"},
            {"codigo_banco_fornecedor", "341"},
            {"codigo_agencia_fornecedor", "0123"},
            {"digito_agencia_fornecedor", "4"},
            {"conta_corrente", "556677"},
            {"digito_conta_corrente", "8"},
            {"razao_social_favorecido", "José Fornecedor ME"},
            {"VALOR_BRUTO", 1234.56},
            {"COMP_TIPO_SERVICO", "20"},
            {"tipo_conta_titulo_pagar", "01"},
            {"tipo_pessoa_favorecido", "J"},
            {"cnpj_favorecido", "11.222.333/0001-81"},
            {"endereco_fornecedor", "Av. Paulista, 1000"},
            {"BAIRRO_FORNECEDOR", "Bela Vista"},
            {"CIDADE_FORNECEDOR", "São Paulo"},
            {"CEP_FORNECEDOR", "01310-100"},
            {"UF_FORNECEDOR", "sp"},
            {"data_vencimento_sem_formato", "10052024"},
            {"ABATIMENTO", 0.0},
            {"VALOR_MORA", 0.0},
            {"MULTA", 0.0},
            {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 10)},
            {"codigo_indice", "1"},
            {"valor_documento", 1234.56},
            {"DIGITO_CODIGO_BARRA", "7"},
            {"fator_vencimento", "9715"},
            {"campo_livre", "1091234567012345678901230"},
            {"nosso_numero", "12345678901"},
            {"carteira", "09"},
            {"TIPO_PESSOA_PAGADOR", "J"},
            {"CNPJ_CPF_PAGADOR", "11.444.777/0001-61"},
            {"RAZAO_SOCIAL_PAGADOR", "Indústria Kovra Ltda"},
            {"TIPO_PESSOA_SACADOR", "F"},
            {"CNPJ_CPF_SACADOR", "111.444.777-35"},
            {"RAZAO_SOCIAL_SACADOR", "João Sacador"},
            {"codigo_barra_boleto", "84670000001234560001000000000000000000000001"},
            {"data_vencimento_boleto", QDate(2024, 5, 15)},
            {"data_pagamento_boleto", QDate(2024, 5, 10)},
            {"PAGAMENTO_FGTS", 0},
            {"numero_lacre_conect_social", "123456789"},
            {"digito_lacre_conect_social", "01"},
            {"nome_contribuinte", "Indústria Kovra Ltda"},
            {"codigo_receita_tributo", "0220"},
            {"tipo_contribuinte", "1"},
            {"id_contribuinte", "11.444.777/0001-61"},
            {"exercicio", "20240430"},
            {"numero_referencia_tributo", "REF123"},
            {"valor_outras_entidades", 0.0},
            {"valor_receita_bruta_acumulada", 100000.0}};
}

// The four rows and counters of one moment of the writing, fixed clock.
struct Cena {
    LinhaValores par{Parametro()};
    LinhaValores pag{Pagamento()};
    LinhaValores lote;
    LinhaValores arq;
    cnab::Fontes f{par, pag, lote, arq, QDateTime(QDate(2024, 5, 8), QTime(14, 30, 5))};
    explicit Cena(const QString& modalidade = "01") : lote(Lote(modalidade)), arq(Item(modalidade)) {}
};

QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

// --- every table ----------------------------------------------------------------------

TEST(Cnab240Layout, CadaTabelaCobre1a240EOsValoresTemALarguraDoCampo)
{
    Cena c;
    const auto tabelas = cnab::Tabelas(c.f);
    EXPECT_EQ(tabelas.size(), 13u);
    for (const auto& [nome, registro] : tabelas) {
        EXPECT_EQ(Cobertura(registro, 240), QString()) << nome.toStdString();
        // With a typical item every field comes out exactly as wide as its place.
        for (const auto& d : LargurasDivergentes(registro))
            ADD_FAILURE() << nome.toStdString() << " " << d.inicio << "-" << d.fim << ": '"
                          << d.texto.toStdString() << "'";
        EXPECT_EQ(Monta(registro).size(), 240) << nome.toStdString();
    }
}

// The numeric fields of a record whose text in `linha` is not all digits.
QStringList NumericosSemDigitos(const leiautes::DescricaoRegistro& registro, const QString& linha)
{
    QStringList r;
    for (const leiautes::DescricaoCampo& c : registro.campos) {
        const QString texto = Pos(linha, c.inicio, c.fim);
        if (c.numerico && (texto.isEmpty() || SomenteNumeros(texto) != texto))
            r << c.nome + "='" + texto + "'";
    }
    return r;
}

// The table a line of a CNAB 240 file was written with, told by hand.
QString TabelaDaLinha(const QString& l)
{
    const QString tipo = Pos(l, 8, 8);
    const QString letra = Pos(l, 14, 14);
    if (tipo != "3")
        return QMap<QString, QString>{{"0", "header de arquivo"}, {"1", "header de lote"},
                                      {"5", "trailer de lote"}, {"9", "trailer de arquivo"}}
            .value(tipo);
    if (letra == "J" && Pos(l, 18, 19) == "52")
        return "segmento J-52";
    if (letra == "N")
        return QMap<QString, QString>{{"16", "segmento N (DARF)"}, {"17", "segmento N (GPS)"},
                                      {"18", "segmento N (DARF Simples)"}}
            .value(Pos(l, 133, 134));
    return "segmento " + letra;
}

// A picture that says "9" where the writer puts blanks or letters shows here:
// every table made with the typical item, and every line of the golden file.
TEST(Cnab240Layout, CamposNumericosSoTemDigitos)
{
    Cena c;
    for (const auto& [nome, registro] : cnab::Tabelas(c.f))
        EXPECT_EQ(NumericosSemDigitos(Descreve(nome, registro), Monta(registro)), QStringList()) << nome.toStdString();

    const auto tabelas = Descreve(cnab::Tabelas(cnab::FontesVazias()));
    const QStringList golden =
        test::LinhasDoArquivo(test::LeBytes(QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/golden.rem")));
    ASSERT_FALSE(golden.isEmpty());
    for (int i = 0; i < golden.size(); ++i) {
        const QString nome = TabelaDaLinha(golden[i]);
        const auto t = std::find_if(tabelas.begin(), tabelas.end(), [&](const auto& d) { return d.nome == nome; });
        ASSERT_NE(t, tabelas.end()) << "linha " << i + 1;
        EXPECT_EQ(NumericosSemDigitos(*t, golden[i]), QStringList()) << "linha " << i + 1 << " " << nome.toStdString();
    }
}

// --- records --------------------------------------------------------------------------

TEST(Cnab240Layout, HeaderDeArquivo)
{
    Cena c;
    const QString h = Monta(cnab::HeaderArquivo(c.f));
    EXPECT_EQ(Pos(h, 1, 8), "74800000");
    EXPECT_EQ(Pos(h, 18, 32), "211444777000161");
    EXPECT_EQ(Pos(h, 53, 72), "00712" "3" "000000098765" "4" "X");
    EXPECT_EQ(Pos(h, 73, 102), "INDUSTRIA KOVRA LTDA          ");
    EXPECT_EQ(Pos(h, 143, 171), "1" "08052024" "143005" "000042" "089" "01600");
    EXPECT_EQ(Pos(h, 172, 191), QString(20, ' '));

    c.pag.Define("REMESSA_PIX", 1);
    EXPECT_EQ(Pos(Monta(cnab::HeaderArquivo(c.f)), 172, 191), "PIX" + QString(17, ' '));
}

TEST(Cnab240Layout, VersaoEServicoDoHeaderDeLote)
{
    struct Caso {
        QString banco;
        QString modalidade;
        int fgts;  // of the current item row
        QString versao;
        QString servico;  // 223-224
    };
    const std::vector<Caso> casos = {
        {"748", "01", 0, "045", "01"}, {"748", "41", 0, "045", "01"}, {"41", "03", 0, "089", "01"},
        {"041", "45", 0, "089", "01"}, {"41", "31", 0, "040", "  "},  {"748", "30", 0, "040", "  "},
        {"748", "11", 0, "012", "  "}, {"748", "18", 0, "012", "  "}, {"748", "22", 0, "012", "  "},
        {"748", "99", 1, "012", "  "},
    };
    for (const Caso& k : casos) {
        Cena c(k.modalidade);
        c.par.Define("codigo_banco", k.banco);
        c.arq.Define("pagamento_fgts", k.fgts);
        const QString l = Monta(cnab::HeaderLote(c.f));
        const std::string caso = (k.banco + " " + k.modalidade).toStdString();
        EXPECT_EQ(Pos(l, 4, 13), "00021C01" + k.modalidade) << caso;
        EXPECT_EQ(Pos(l, 14, 16), k.versao) << caso;
        EXPECT_EQ(Pos(l, 223, 224), k.servico) << caso;
        EXPECT_EQ(l.size(), 240) << caso;
    }
    // No version defined: nothing short is written silently.
    Cena c("99");
    EXPECT_THROW(Monta(cnab::HeaderLote(c.f)), kovra::Error);
}

TEST(Cnab240Layout, DescontoPercentualEDiarioNasDeducoes)
{
    Cena c("31");
    c.arq.Define("VALOR_BRUTO", 500.0);
    c.arq.Define("TIPO_DESCONTO", "P");
    c.arq.Define("DESCONTO", 10.0);
    c.arq.Define("DATA_DESCONTO1", QDate(2024, 5, 10));  // on the payment date
    c.arq.Define("ABATIMENTO", 5.0);
    c.arq.Define("VALOR_MORA", 1.5);
    const QString j = Monta(cnab::SegmentoJ(c.f));
    EXPECT_EQ(Pos(j, 100, 114), "000000000055350");  // 500 - 1.50 + 55.00
    EXPECT_EQ(Pos(j, 115, 129), "000000000005500");  // 10% of 500 + abatimento
    EXPECT_EQ(Pos(j, 130, 144), "000000000000150");
    EXPECT_EQ(Pos(Monta(cnab::SegmentoB(c.f)), 166, 180), "000000000005500");

    // Discount date before the payment date: only the abatement.
    c.arq.Define("DATA_DESCONTO1", QDate(2024, 5, 9));
    EXPECT_EQ(Pos(Monta(cnab::SegmentoJ(c.f)), 115, 129), "000000000000500");

    // Daily discount for each day from today to the due date.
    c.arq.Define("DESCONTO_DIARIO", 0.75);
    c.arq.Define("DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 12));  // today is 8 May
    EXPECT_EQ(Pos(Monta(cnab::SegmentoJ(c.f)), 115, 129), "000000000000800");  // 5 + 4 x 0.75

    // A transfer has neither.
    c.arq.Define("TIPO", "T");
    EXPECT_EQ(Pos(Monta(cnab::SegmentoJ(c.f)), 115, 144), QString(30, '0'));
}

TEST(Cnab240Layout, CodigoDeBarrasDoSegmentoJ)
{
    Cena c("31");
    // With a document value the digit read from the slip is written unchanged.
    c.arq.Define("DIGITO_CODIGO_BARRA", "3");
    QString codigo = Pos(Monta(cnab::SegmentoJ(c.f)), 18, 61);
    EXPECT_EQ(codigo, "341" "9" "3" "9715" "0000123456" "1091234567012345678901230");

    // Without it the factor comes from the due date and the digit is recomputed.
    c.arq.Define("valor_documento", 0.0);
    codigo = Pos(Monta(cnab::SegmentoJ(c.f)), 18, 61);
    EXPECT_EQ(codigo.left(4), "3419");
    EXPECT_EQ(Pos(codigo, 6, 19), "9712" "0000123456");  // 10 May 2024 is day 9712
    EXPECT_EQ(codigo.at(4), QChar(u'0' + DigitoCodigoBarras(codigo)));
    EXPECT_NE(codigo.at(4), QChar(u'3'));

    // From 22 Feb 2025 the factor starts again at 1000.
    struct Caso {
        QDate data;
        int fator;
    };
    for (const Caso& k : {Caso{QDate(2000, 7, 3), 1000}, Caso{QDate(2025, 2, 21), 9999},
                          Caso{QDate(2025, 2, 22), 1000}, Caso{QDate(2025, 3, 1), 1007}, Caso{QDate(), 0}})
        EXPECT_EQ(cnab::FatorVencimento(k.data), k.fator) << k.data.toString().toStdString();
}

TEST(Cnab240Layout, SegmentosNPorModalidade)
{
    Cena c("18");
    c.arq.Define("VALOR_MORA", 2.0);
    c.arq.Define("valor_outras_entidades", 0.35);
    c.arq.Define("MULTA", 6.42);
    // Every amount differs, so a swapped column shows; the lot's modality is in 133-134.
    const QString darf = Monta(cnab::SegmentoN(c.f, "16"));
    EXPECT_EQ(Pos(darf, 133, 230), "18" "20240430" "REF123           " "000000000123456" "000000000000642"
                                   "000000000000235" "10052024" + QString(18, ' '));
    EXPECT_EQ(Pos(Monta(cnab::SegmentoN(c.f, "17")), 135, 230),
              "202404" "000000000123456" "000000000000035" + QString(15, '0') + QString(45, ' '));
    EXPECT_EQ(Pos(Monta(cnab::SegmentoN(c.f, "18")), 135, 230),
              "20240430" "000000010000000" "0000123" "000000000123456" "000000000000642"
              "000000000000235" + QString(21, ' '));

    // DARF Simples: amount / gross revenue x 10000, halves to even.
    struct Caso {
        double valor;
        double receita;
        QString percentual;
    };
    for (const Caso& k : {Caso{1234.56, 100000.0, "0000123"}, Caso{0.15, 1000.0, "0000002"},
                          Caso{0.25, 1000.0, "0000002"}, Caso{0.35, 1000.0, "0000004"}}) {
        c.arq.Define("VALOR_BRUTO", k.valor);
        c.arq.Define("valor_receita_bruta_acumulada", k.receita);
        EXPECT_EQ(Pos(Monta(cnab::SegmentoN(c.f, "18")), 158, 164), k.percentual) << k.valor;
    }
    c.arq.Define("valor_receita_bruta_acumulada", 0.0);
    EXPECT_THROW(Monta(cnab::SegmentoN(c.f, "18")), kovra::Error);
}

TEST(Cnab240Layout, TipoDeContaDoSegmentoA)
{
    struct Caso {
        QString modalidade;
        QString tipoConta;
        QString esperado;
    };
    for (const Caso& k : {Caso{"41", "02", "PP"}, Caso{"43", "12", "PP"}, Caso{"41", "01", "CC"},
                          Caso{"01", "02", "  "}}) {
        Cena c(k.modalidade);
        c.arq.Define("tipo_conta_titulo_pagar", k.tipoConta);
        EXPECT_EQ(Pos(Monta(cnab::SegmentoA(c.f)), 225, 226), k.esperado) << k.modalidade.toStdString();
    }
}

// --- validation -------------------------------------------------------------------------

TEST(Cnab240Validacao, CadaMensagemComUmItemMinimo)
{
    const QString kBanco = "Código banco fornecedor incorreto!";
    const QString kAgencia = "Verifique a Agencia e dígito da Agência!";
    const QString kConta = "Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!";
    const QString kCarteira = "O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!";
    const QString kBarras = "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!";
    const QString kFator = "O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!";
    const QString kTitulo = "Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!";
    const QString kVersao = "Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" não estão preenchidos "
                            "corretamente no Cadastro do Banco 748";
    const QString kFinalidade = "Finalidade do pagamento não preenchida! O item ficaria fora do arquivo.";
    auto naoSuportada = [](const QString& m) {
        return "Modalidade de pagamento " + m + " não é suportada pelo leiaute CNAB 240!";
    };

    struct Caso {
        QString nome;
        QString modalidade;
        QVariantMap item;       // overrides of the valid item
        QVariantMap parametro;  // overrides of the account
        QStringList mensagens;
    };
    const std::vector<Caso> casos = {
        {"01 válido", "01", {}, {}, {}},
        {"03: o DOC foi extinto", "03", {}, {}, {"O DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 41 ou 43)!"}},
        {"30 válido", "30", {}, {}, {}},
        {"31 válido", "31", {}, {}, {}},
        {"11 válido", "11", {}, {}, {}},
        {"17 válido", "17", {}, {}, {}},
        {"sem banco", "43", {{"codigo_banco_fornecedor", " "}}, {}, {kBanco}},
        {"sem banco 30", "30", {{"codigo_banco_fornecedor", QVariant()}}, {}, {kBanco}},
        {"02 sem dígito", "02", {{"digito_agencia_fornecedor", ""}}, {}, {kAgencia, naoSuportada("02")}},
        {"05 sem conta", "05", {{"conta_corrente", ""}}, {}, {kConta}},
        {"41 sem dígito da conta", "41", {{"digito_conta_corrente", QVariant()}}, {}, {kConta}},
        {"31 Bradesco sem carteira", "31", {{"codigo_banco_fornecedor", "237"}, {"carteira", ""}}, {}, {kCarteira}},
        // Bradesco: the key is the own number, not the free field.
        {"31 Bradesco nosso número curto", "31",
         {{"codigo_banco_fornecedor", "237"}, {"nosso_numero", " 1234 "}}, {}, {kBarras}},
        {"31 campo livre curto", "31", {{"campo_livre", "1234"}}, {}, {kBarras}},
        {"31 sem dígito", "31", {{"DIGITO_CODIGO_BARRA", ""}}, {}, {kBarras}},
        {"31 sem índice", "31", {{"CODIGO_INDICE", QVariant()}}, {}, {kBarras}},
        {"31 sem fator", "31", {{"fator_vencimento", ""}}, {}, {kFator}},
        {"01 título inválido", "01", {{"numero_titulo", "12A45"}}, {}, {kTitulo}},
        {"01 título tipo 03 inválido", "01", {{"tipo_documento", "03"}, {"numero_titulo", "1-2-3"}}, {}, {kTitulo}},
        {"01 título tipo 02 não é checado", "01", {{"tipo_documento", "02"}, {"numero_titulo", "X"}}, {}, {}},
        {"transferência não é checada", "01", {{"TIPO", "T"}, {"numero_titulo", "X"}}, {}, {}},
        {"sem versão", "01", {}, {{"VERSAO_LEIAUTE_ARQUIVO_PAGFOR", QVariant()}}, {kVersao}},
        {"sem densidade", "16", {}, {{"DENSIDADE_GRAVACAO_PAGFOR", " "}}, {kVersao}},
        {"modalidade sem leiaute", "21", {}, {}, {naoSuportada("21")}},
        {"modalidade em branco fica para a checagem comum", "", {}, {}, {}},
        {"sem finalidade", "11", {{"FINALIDADE_DOC", ""}}, {}, {kFinalidade}},
        {"várias na ordem", "31",
         {{"codigo_banco_fornecedor", ""}, {"fator_vencimento", ""}, {"campo_livre", ""}},
         {{"DENSIDADE_GRAVACAO_PAGFOR", ""}},
         {kBanco, kBarras, kFator, kVersao}},
    };
    for (const Caso& k : casos) {
        LinhaValores arq(Item(k.modalidade));
        for (auto it = k.item.cbegin(); it != k.item.cend(); ++it)
            arq.Define(it.key(), it.value());
        LinhaValores par(Parametro());
        for (auto it = k.parametro.cbegin(); it != k.parametro.cend(); ++it)
            par.Define(it.key(), it.value());
        EXPECT_EQ(cnab::Validacoes(arq, par), k.mensagens) << k.nome.toStdString();
    }
}

// --- the whole run: host import, export, golden file ---------------------------------

// Every case runs on the embedded SQLite database and, when a server is up, on
// PostgreSQL; the file must be the same byte for byte.
class RemessaCnab240Test : public test::HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        Clock::Set(test::HoraDoLote());
    }

    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/lote.json")); }
    void Gera(const QJsonObject& lote) { GeraRemessa("cnab240", test::RemessaDe("cnab240"), lote); }
};

// Checks each record of the fixture's file against the layout by hand: record
// kinds and order, lot numbers, sequences, counts, amounts, barcode digits, the
// PIX flag and bank 41's version, so that the golden file is not a snapshot of
// whatever the generator wrote.
void ConfereArquivoDoLote(const QStringList& linhas)
{
    // Kind of each line: record type, then segment letter (and 52 for J-52).
    const QStringList esperado = {"0",  "1",  "3A", "3B", "3A",   "3B", "5",    "1", "3O", "3W", "5",
                                  "1",  "3N", "5",  "1",  "3J",   "3J52", "3J", "3J52", "5", "9"};
    ASSERT_EQ(linhas.size(), esperado.size());
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        ASSERT_EQ(l.size(), 240) << "linha " << i + 1;
        QString tipo = Pos(l, 8, 8);
        if (tipo == "3")
            tipo += Pos(l, 14, 14) + (Pos(l, 14, 14) == "J" && Pos(l, 18, 19) == "52" ? "52" : "");
        EXPECT_EQ(tipo, esperado[i]) << "linha " << i + 1;
        EXPECT_EQ(Pos(l, 1, 3), "041") << "linha " << i + 1;
    }

    // Lots: number, modality, version (bank 41 writes its own for credits),
    // sequence of the segments, record count and total.
    struct Lote {
        QString modalidade, versao, servico;
        int primeira;  // line of the lot header (1-based)
        int registros;
        QString total;
    };
    const std::vector<Lote> lotes = {
        {"01", "042", "01", 2, 6, "000000000000400000"},
        {"11", "012", "  ", 8, 4, "000000000000123456"},
        {"16", "012", "  ", 12, 3, "000000000000032109"},
        {"31", "040", "  ", 15, 6, "000000000000150000"},
    };
    for (std::size_t n = 0; n < lotes.size(); ++n) {
        const Lote& k = lotes[n];
        const QString numero = PreencheZerosEsquerda(QString::number(n + 1), 4);
        const QString& header = linhas[k.primeira - 1];
        EXPECT_EQ(Pos(header, 4, 13), numero + "1C01" + k.modalidade);
        EXPECT_EQ(Pos(header, 14, 16), k.versao) << "lote " << n + 1;
        EXPECT_EQ(Pos(header, 223, 224), k.servico) << "lote " << n + 1;
        EXPECT_EQ(Pos(header, 33, 52), "001234567" + QString(11, ' '));
        for (int d = 1; d < k.registros - 1; ++d) {
            const QString& det = linhas[k.primeira - 1 + d];
            EXPECT_EQ(Pos(det, 4, 7), numero);
            EXPECT_EQ(Pos(det, 9, 13), PreencheZerosEsquerda(QString::number(d), 5)) << "lote " << n + 1;
        }
        const QString& trailer = linhas[k.primeira + k.registros - 2];
        EXPECT_EQ(Pos(trailer, 4, 8), numero + "5");
        EXPECT_EQ(Pos(trailer, 18, 23), PreencheZerosEsquerda(QString::number(k.registros), 6)) << "lote " << n + 1;
        EXPECT_EQ(Pos(trailer, 24, 41), k.total) << "lote " << n + 1;
    }

    // File header and trailer.
    const QString& h = linhas[0];
    EXPECT_EQ(Pos(h, 18, 32), "211444777000161");
    EXPECT_EQ(Pos(h, 53, 72), "00712" "3" "000035081234" "0" "6");
    EXPECT_EQ(Pos(h, 73, 132), "INDUSTRIA KOVRA LTDA          " "BANCO DO ESTADO DO RIO GRANDE ");
    EXPECT_EQ(Pos(h, 143, 171), "1" "08052024" "143005" "000042" "042" "01600");
    EXPECT_EQ(Pos(h, 172, 191), "PIX" + QString(17, ' '));
    EXPECT_EQ(Pos(linhas[1], 143, 224).trimmed(),
              "RUA DAS ACACIAS, 100" + QString(10 + 5 + 15, ' ') + "PORTO ALEGRE" + QString(8, ' ') + "90010150RS01");
    EXPECT_EQ(Pos(linhas.last(), 4, 35), "99999" + QString(9, ' ') + "000004" "000021" "000000");

    // Credits: amounts, own numbers (title D1, transfer T1), deductions.
    EXPECT_EQ(Pos(linhas[2], 18, 43), "018341" "00123" "4" "000000556677" "8 ");
    EXPECT_EQ(Pos(linhas[2], 74, 134), "D1" + QString(18, ' ') + "10052024BRL" + QString(15, '0') + "000000000150000");
    EXPECT_EQ(Pos(linhas[3], 118, 180), "01310100SP10052024" "000000000150000" "000000000001000" "000000000001000");
    EXPECT_EQ(Pos(linhas[4], 74, 93), "T1" + QString(18, ' '));
    EXPECT_EQ(Pos(linhas[4], 120, 134), "000000000250000");
    EXPECT_EQ(Pos(linhas[5], 118, 135), "00000000  10052024");

    // FGTS: O then W with the seal.
    EXPECT_EQ(Pos(linhas[8], 18, 61), "85890000012345601792024052000000000000000001");
    EXPECT_EQ(Pos(linhas[8], 92, 122), "20052024" "10052024" "000000000123456");
    EXPECT_EQ(Pos(linhas[9], 14, 17), "W11 ");
    EXPECT_EQ(Pos(linhas[9], 177, 189), "01" "123456789" "07");

    // DARF.
    EXPECT_EQ(Pos(linhas[12], 111, 134), "5952  " "01" "11444777000161" "16");
    EXPECT_EQ(Pos(linhas[12], 160, 212), "000000000032109" "000000000000642" "000000000000150" "20052024");

    // Boletos: without a document value the factor comes from the due date and
    // the digit is recomputed; with one, the slip's digit is kept.
    const QString barras1 = Pos(linhas[15], 18, 61);
    EXPECT_EQ(barras1.left(4) + barras1.mid(5), "0019" "9717" "0000050000" "0000001234567890000000017");
    EXPECT_EQ(barras1.at(4), QChar(u'0' + DigitoCodigoBarras(barras1)));
    EXPECT_EQ(Pos(linhas[15], 92, 144), "15052024" "000000000055500" "000000000005500" "000000000000000");
    EXPECT_EQ(Pos(linhas[15], 223, 224), "09");
    EXPECT_EQ(Pos(linhas[16], 18, 36), "52" "2" "011444777000161" "I");
    EXPECT_EQ(Pos(linhas[16], 132, 147), "1" "000011144477735");
    const QString barras2 = Pos(linhas[17], 18, 61);
    EXPECT_EQ(barras2, "2379" "8" "9707" "0000098050" "0712091234567890100000010");
    EXPECT_EQ(Pos(linhas[17], 100, 144), "000000000098050" "000000000000000" "000000000001950");
}

TEST_P(RemessaCnab240Test, LoteDoFixtureGeraOArquivoDoGolden)
{
    Gera(Lote());
    const QString caminho = pasta.path() + "/PG080500.REM";
    ASSERT_EQ(tela.Messages(), QStringList{"Arquivo " + caminho + " gerado !"});
    EXPECT_EQ(Situacao().toString(), "E");
    EXPECT_EQ(gerador.QuantidadeRegistrosArquivo, 21);
    EXPECT_EQ(gerador.QuantidadeRegistrosControle, 10);
    EXPECT_EQ(remessa::QuantidadeTitulos, 11);

    const QByteArray bytes = test::LeBytes(caminho);
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    ConfereArquivoDoLote(test::LinhasDoArquivo(bytes));
    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/golden.rem"));
}

TEST_P(RemessaCnab240Test, ModalidadeSemLeiauteBloqueiaORun)
{
    QJsonObject lote = Lote();
    QJsonArray itens = lote.value("itens").toArray();
    QJsonObject item = itens.at(0).toObject();
    item.insert("modalidade_pagamento", "47");
    itens.replace(0, item);
    lote.insert("itens", itens);
    Gera(lote);

    EXPECT_EQ(tela.Messages(), QStringList{"Envio do arquivo cancelado !"});
    EXPECT_EQ(test::Scalar(db(), "SELECT OBSERVACAO FROM KOVRA_FIN.LOG_REMESSA_PAGFOR").toString(),
              "Modalidade de pagamento 47 não é suportada pelo leiaute CNAB 240!");
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(Situacao().toString(), "E");
}

INSTANTIATE_TEST_SUITE_P(Motores, RemessaCnab240Test, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
