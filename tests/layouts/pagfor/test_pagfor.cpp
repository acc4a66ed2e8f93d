// Bradesco's PagFor file: every record table covers 1..500, the records of each
// modality and payee, the amounts, each validation message; the fixture batch
// through the host's import and the export against a golden file; the bank
// simulator's two kinds of confirmation read back by the return run; and a
// remittance refused as a return.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <map>
#include <set>

#include "db/retorno_host.h"
#include "db/simulador.h"
#include "kovrabank/kovrabank.h"
#include "kovrabank/report.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"
#include "layouts/pagfor/writer.h"
#include "layouts/layout.h"

using namespace kovra;
using namespace kovra::layout;
namespace pagfor = kovra::remessa::pagfor;

namespace {

// Positions are 1-based and inclusive, as in the layout tables, so Pos(linha, 495, 500) takes the
// six characters from index 494.
QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

// Blank fill for alphanumeric fields; the expectations build padding with it, as in "INDUSTRIA
// KOVRA LTDA" + B(20) for a 40-position name.
QString B(int n)
{
    return QString(n, u' ');
}

// Zero fill for numeric fields, e.g. Z(15) for an empty 15-digit amount.
QString Z(int n)
{
    return QString(n, u'0');
}

// --- rows of a typical item -----------------------------------------------------------

QVariantMap Parametro()
{
    // The company row behind the header. The expectations read the CNPJ back as "011444777000161":
    // punctuation dropped and a zero on the left to make 15 digits. The name comes back upper-case
    // and without accents. conta_complementar "54321" shows up as "0054321" at positions 480-486.
    return {{"identificacao_empresa", "123456"},
            {"cnpj_empresa", "11.444.777/0001-61"},
            {"razao_social_empresa", "Indústria Kovra Ltda"},
            {"conta_complementar", "54321"}};
}

QVariantMap Pagamento()
{
    // numero_pagamento 42 reaches the header as "00042". data_pagamento (10 May 2024) is the
    // payment date that DescontosEAcrescimos measures discount dates against.
    return {{"numero_pagamento", 42}, {"data_pagamento", QDate(2024, 5, 10)}, {"DATA_PAGAMENTO_ARQUIVO", "20240510"}};
}

// An item that passes every check of every modality and fills every field; the
// supplier is paid (no favoured party).
QVariantMap Item(const QString& modalidade, const QString& banco = "237")
{
    // The default bank is 237. Other codes take the paths for other banks, such as the zero
    // account block in modalities 30 and 31. valor_documento and VALOR_BRUTO are both 600.0, which
    // the records show as "0000060000" and "000000000060000" unless a case changes them.
    return {{"TIPO", "D"},
            {"SEQUENCIAL_ITEM_PAGAMENTO", 7},
            {"modalidade_pagamento", modalidade},
            {"tipo_pessoa", "J"},
            {"cgc_fornecedor", "11.222.333/0001-81"},
            {"cpf_fornecedor", "529982247000025"},
            {"razao_social_fornecedor", "Fornecedora São Bento Ltda"},
            {"endereco_fornecedor", "Rua São Bento, 45"},
            {"cep_fornecedor", "01011-100"},
            {"codigo_banco_fornecedor", banco},
            {"codigo_agencia_fornecedor", "1234"},
            {"digito_agencia_fornecedor", "5"},
            {"conta_corrente", "98765"},
            {"digito_conta_corrente", "4"},
            {"tipo_conta", "1"},
            {"tipo_conta_titulo_pagar", "01"},
            {"finalidade_doc", "01"},
            {"carteira", "9"},
            {"nosso_numero", "12345678901"},
            {"fator_vencimento", "9717"},
            {"campo_livre", "1234090123456789010765432"},
            {"DIGITO_CODIGO_BARRA", "3"},
            {"CODIGO_INDICE", "9"},
            {"codigo_rastreamento", "R00000000004477"},
            {"MOEDA", "9"},
            {"RECONHECIMENTO_DIVIDA", "N"},
            {"CODIGO_MOTIVO_ALEGACAO", "A1"},
            {"Instrucao", "Retirar na agência"},
            {"origem", "X"},
            {"hora_consulta_saldo", "0930"},
            {"data_vencimento", "20240515"},
            {"data_emissao", "20240401"},
            {"data_desconto", QVariant()},
            {"tipo_documento", "01"},
            {"numero_titulo", "1234-5/1"},
            {"valor_documento", 600.0},
            {"VALOR_BRUTO", 600.0},
            {"cpf_favorecido", "111444777000035"},
            {"cnpj_favorecido", "33.445.566/0001-86"}};
}

// The rows and counters of one moment of the writing, fixed clock.
struct Cena {
    // Members are initialised in declaration order, so par, pag and arq (built in the
    // constructor's init list) already exist when f is built from them.
    LinhaValores par{Parametro()};
    LinhaValores pag{Pagamento()};
    LinhaValores arq;
    // The clock is fixed at 8 May 2024 14:30:05, which is why every header expects "20240508"
    // "143005".
    pagfor::Fontes f{par, pag, arq, QDateTime(QDate(2024, 5, 8), QTime(14, 30, 5))};
    explicit Cena(const QString& modalidade = "01", const QString& banco = "237") : arq(Item(modalidade, banco))
    {
        // Sequence 2 is the record number of a transaction that follows the header. The
        // transaction lines end with "000002", after a header "000001".
        f.sequencia = 2;
    }
    // Overrides or adds fields on the item row only. A key set to QVariant() leaves that field
    // null. Fields of the payment row must be set on pag directly.
    void Muda(const QVariantMap& campos)
    {
        for (auto it = campos.cbegin(); it != campos.cend(); ++it)
            arq.Define(it.key(), it.value());
    }
    // Monta renders the record to its text, so callers can check length and positions.
    QString Transacao() const { return Monta(pagfor::Transacao(f)); }
};

// --- every table --------------------------------------------------------------------------

const leiautes::Leiaute& PagFor()
{
    // The same suffix "bradesco" that the host tests pass to GeraRemessa and RetornoDe.
    return *leiautes::PorSufixo("bradesco");
}

// Positions, name and picture of each field, one per line.
QString Campos(const leiautes::DescricaoRegistro& r)
{
    // Each line reads "inicio-fim nome picture decimals". For example, a numeric field at 195-204
    // with two decimals named V gives "195-204 V 92".
    QStringList l;
    for (const leiautes::DescricaoCampo& c : r.campos)
        l << QString("%1-%2 %3 %4%5").arg(c.inicio).arg(c.fim).arg(c.nome, c.numerico ? "9" : "X").arg(c.decimais);
    return l.join("\n");
}

// Every table an item makes is the registry's table of the same name: the fields
// are named alike whatever the payee, bank or kind, and the registry describes
// every variant the writer makes, no more.
TEST(PagForLayout, CadaTabelaCobre1a500ComCadaModalidadeEFavorecido)
{
    // Maps each registry table name to its field listing, to compare with what the writer actually
    // produces.
    std::map<QString, QString> descritos;
    for (const leiautes::DescricaoRegistro& r : PagFor().registros())
        descritos[r.nome] = Campos(r);
    // Names of the tables the writer made at least once across all scenes.
    std::set<QString> feitos;

    // Eight modalities, each crossed with two banks, three payee variants, two person types and
    // two item kinds below.
    const QStringList modalidades{"01", "02", "03", "05", "07", "08", "30", "31"};
    struct Favorecido {
        QVariant nome;
        QString tipoPessoa;
    };
    // A null name, a favoured company and a favoured person. Both spellings of the name key are
    // set because the item row carries each of them.
    const std::vector<Favorecido> favorecidos{{QVariant(), "J"}, {"Construtora Beta S/A", "J"}, {"João Sacador", "F"}};
    int tabelas = 0;
    for (const QString& m : modalidades)
        for (const QString banco : {"237", "341"})
            for (const Favorecido& fav : favorecidos)
                for (const QString pessoa : {"J", "F"})
                    for (const QString tipo : {"D", "T"}) {
                        // A fresh scene per combination, so no override leaks from one combination
                        // into the next.
                        Cena c(m, banco);
                        c.Muda({{"RAZAO_SOCIAL_FAVORECIDO", fav.nome}, {"razao_social_favorecido", fav.nome},
                                {"tipo_pessoa_favorecido", fav.tipoPessoa}, {"tipo_pessoa", pessoa}, {"TIPO", tipo}});
                        for (const auto& [nome, registro] : pagfor::Tabelas(c.f)) {
                            const std::string caso = (nome + " " + banco + " " + pessoa + " " + tipo + " " +
                                                      fav.nome.toString()).toStdString();
                            // Cobertura must report nothing for positions 1 to 500. A non-empty
                            // text is the problem it found, printed with the case.
                            EXPECT_EQ(Cobertura(registro, 500), QString()) << caso;
                            // A table the registry lacks stops this scene at once, because the
                            // lookup below would otherwise compare against an empty listing.
                            ASSERT_TRUE(descritos.count(nome)) << caso;
                            // Descreve derives a listing from the written record. It must match
                            // the registry's listing field for field, so a renamed or moved field
                            // fails here.
                            EXPECT_EQ(Campos(Descreve(nome, registro)), descritos[nome]) << caso;
                            feitos.insert(nome);
                            // Each entry LargurasDivergentes returns is reported with its range
                            // and text, so one scene can show several failures.
                            for (const auto& d : LargurasDivergentes(registro))
                                ADD_FAILURE() << caso << " " << d.inicio << "-" << d.fim << ": '"
                                              << d.texto.toStdString() << "'";
                            ++tabelas;
                        }
                    }
    // 8 × 2 × 3 × 2 × 2 = 192 scenes. The final factor 3 asserts that each scene yields exactly
    // three tables, 576 in total.
    EXPECT_EQ(tabelas, 8 * 2 * 3 * 2 * 2 * 3);
    // Every produced name was asserted to be in descritos, so equal sizes mean the registry has no
    // table the writer never made.
    EXPECT_EQ(feitos.size(), descritos.size());
}

// The reader and the simulator name their fields after one modality's table:
// every transaction table has those fields at the same positions.
TEST(PagForLayout, LeitorESimuladorLeemCamposIguaisEmTodaModalidade)
{
    const std::vector<leiautes::DescricaoRegistro> registros = PagFor().registros();
    std::vector<leiautes::CampoLido> lidos = PagFor().camposLidos();
    const std::vector<leiautes::CampoLido> simulados = PagFor().camposSimulados();
    ASSERT_FALSE(lidos.empty());
    ASSERT_FALSE(simulados.empty());
    // Fields the return reader uses and fields the simulator uses are checked together, since both
    // read the same transaction lines.
    lidos.insert(lidos.end(), simulados.begin(), simulados.end());

    int transacoes = 0;
    for (const leiautes::DescricaoRegistro& r : registros) {
        // Only transaction tables take part. Header and trailer tables have their own layouts.
        if (!r.nome.startsWith("transação"))
            continue;
        ++transacoes;
        for (const leiautes::CampoLido& lido : lidos) {
            // Header fields are skipped because they live in the header table, not in a
            // transaction table.
            if (lido.registro == "header")
                continue;
            const std::string caso = (r.nome + " " + lido.campo).toStdString();
            // Where the reader or simulator expects the field, according to the table it names.
            const leiautes::CampoLido lida = Posicao(registros, lido.registro, lido.campo);
            const leiautes::CampoLido aqui = Posicao(registros, r.nome, lido.campo);  // raises when missing
            // Start and size must agree in every transaction table. Otherwise a line of one
            // modality would be read at another modality's positions.
            EXPECT_EQ(aqui.inicio, lida.inicio) << caso;
            EXPECT_EQ(aqui.tamanho, lida.tamanho) << caso;
        }
    }
    // Nine transaction tables in the registry. A table added or removed there changes this count.
    EXPECT_EQ(transacoes, 9);
}

// --- records ------------------------------------------------------------------------------

TEST(PagForLayout, HeaderETrailer)
{
    Cena c;
    const QString h = Monta(pagfor::Header(c.f));
    ASSERT_EQ(h.size(), 500);
    // Record type "0", company id "123456" widened to 8 digits, then "2" and the company CNPJ in
    // 15 digits.
    EXPECT_EQ(Pos(h, 1, 25), "0" "00123456" "2" "011444777000161");
    EXPECT_EQ(Pos(h, 26, 65), "INDUSTRIA KOVRA LTDA" + B(20));
    // "00042" is the payment number. The date and time come from the scene's fixed clock.
    EXPECT_EQ(Pos(h, 66, 106), "20" "1" "00042" "00000" "20240508" "143005" + B(13) + "0");
    EXPECT_EQ(Pos(h, 107, 494), B(388));
    EXPECT_EQ(Pos(h, 495, 500), "000001");

    // One transaction worth 600.00, given in cents.
    c.f.transacoes = 1;
    c.f.totalCentavos = 60000;
    const QString t = Monta(pagfor::Trailer(c.f));
    ASSERT_EQ(t.size(), 500);
    // The trailer's record count 3 covers header, one transaction and trailer. The 60000 cents
    // fill a 17-digit total.
    EXPECT_EQ(Pos(t, 1, 24), "9" "000003" "00000000000060000");
    EXPECT_EQ(Pos(t, 25, 494), B(470));
    EXPECT_EQ(Pos(t, 495, 500), "000003");
}

TEST(PagForLayout, TransacaoPorModalidade)
{
    struct Caso {
        QString nome;
        QString modalidade;
        QString banco;
        QVariantMap muda;
        std::vector<std::tuple<int, int, QString>> esperado;
    };
    // Bank 237, agency "1234" widened to "01234", agency digit, account in 13 digits, and the
    // one-character account digit left-justified in two positions.
    const QString contaBradesco = "237" "01234" "5" "0000000098765" "4 ";
    // The account block written when no account is sent: zero agency, blank digit, zero account,
    // blank account digit.
    const QString semConta = "00000" " " + Z(13) + "  ";
    // Worked numbers in these cases: bank "1" is written "001"; tipo_pessoa F switches positions
    // 2-17 to "1" plus the CPF; valor_documento 612.34 becomes "0000061234" while the amount stays
    // "000000000060000"; a two-character account digit "12" fills both digit positions.
    const std::vector<Caso> casos = {
        {"01 fornecedor", "01", "237", {},
         {{1, 17, "1" "2" "011222333000181"},
          {18, 95, "FORNECEDORA SAO BENTO LTDA    " "RUA SAO BENTO, 45" + B(23) + "01011100"},
          {96, 150, contaBradesco + "D7" + B(14) + Z(15)},
          {151, 194, B(15) + "20240515" "20240401" "00000000" "0" "0000"},
          {195, 249, "0000060000" "000000000060000" + Z(30)},
          {250, 295, "01" "0000123451" "  " "01" "20240510" "   " "01" + B(10) + "0" "00" "0930"},
          {374, 413, B(40)},
          {414, 500, "00" "1234-5/1" + B(27) + B(22) + "00000" " " "1" "0054321" + B(8) + "000002"}}},
        {"02 pessoa física", "02", "237", {{"tipo_pessoa", "F"}, {"origem", "L"}},
         {{1, 17, "1" "1" "529982247000025"},
          {96, 119, "237" "01234" "5" + Z(13) + "  "},
          {250, 261, "04" + Z(10)},
          {374, 413, "RETIRAR NA AGENCIA" + B(22)},
          {473, 479, "00298" " " "0"}}},
        {"03 DOC", "03", "341", {{"campo_livre", "c"}},
         {{96, 119, "341" "01234" "5" "0000000098765" "4 "},
          {250, 251, "04"},
          {374, 413, "C" "000000" "01" "01" + B(29)}}},
        {"05 conta poupança, dígito de dois", "05", "237", {{"digito_conta_corrente", "12"}, {"tipo_conta", "2"}},
         {{96, 119, "237" "01234" "5" "0000000098765" "12"}, {374, 413, B(40)}, {479, 479, "2"}}},
        {"07 favorecido empresa", "07", "341",
         {{"RAZAO_SOCIAL_FAVORECIDO", "Construtora Beta S/A"}, {"tipo_pessoa_favorecido", "J"},
          {"campo_livre", "d"}, {"finalidade_doc", "5"}, {"tipo_conta_titulo_pagar", "2"}},
         {{1, 17, "1" "2" "033445566000186"},
          {18, 95, "CONSTRUTORA BETA S/A" + B(10) + B(40) + "00000000"},
          {96, 98, "341"},
          {374, 385, "D" "000000" "05" "02" " "},
          {479, 479, "0"}}},
        {"08 favorecido pessoa física", "08", "1",
         {{"RAZAO_SOCIAL_FAVORECIDO", "João Sacador"}, {"tipo_pessoa_favorecido", "F"}},
         {{1, 47, "1" "1" "111444777000035" "JOAO SACADOR" + B(18)}, {96, 98, "001"}}},
        {"30 outro banco", "30", "341", {},
         {{96, 150, "341" + semConta + "R00000000004477 " + Z(15)},
          {191, 194, "0000"},
          {195, 204, "0000060000"},
          {289, 289, "5"},
          {374, 413, "1234090123456789010765432" "3" "9" "N " "A1  " + B(7)}}},
        {"30 Bradesco", "30", "237", {}, {{96, 119, "237" + semConta}, {374, 413, B(40)}}},
        {"31 Bradesco", "31", "237", {{"valor_documento", 612.34}},
         {{96, 150, contaBradesco + "D7" + B(14) + "009" "012345678901"},
          {191, 219, "9717" "0000061234" "000000000060000"},
          {289, 289, "0"},
          {374, 413, "1234090123456789010765432" "3" "9" + B(13)}}},
        {"31 outro banco", "31", "341", {}, {{96, 150, "341" + semConta + "D7" + B(14) + Z(15)}}},
        {"transferência", "01", "237", {{"TIPO", "T"}},
         {{120, 135, "T7" + B(14)}, {195, 219, Z(10) + "000000000060000"}, {250, 261, "01" + Z(10)}}},
    };
    // Each case starts from a new scene with its own modality and bank, then applies its
    // overrides.
    for (const Caso& k : casos) {
        Cena c(k.modalidade, k.banco);
        c.Muda(k.muda);
        const QString t = c.Transacao();
        // The length is asserted before the positions, so a short line stops the case rather than
        // producing misleading substring failures.
        ASSERT_EQ(t.size(), 500) << k.nome.toStdString();
        for (const auto& [inicio, fim, texto] : k.esperado)
            EXPECT_EQ(Pos(t, inicio, fim), texto) << k.nome.toStdString() << " " << inicio << "-" << fim;
    }

    // The validation pass blocks other modalities; the writer never makes a short line.
    Cena c("41");
    // An item the validation pass refuses makes Transacao throw Error instead of returning a line.
    EXPECT_THROW(c.Transacao(), Error);
}

TEST(PagForLayout, DescontosEAcrescimos)
{
    // e, m, r and s are the expected despesas, juros, abatimento and desconto, in that order.
    struct Caso {
        QString nome;
        QVariantMap muda;
        double e, m, r, s;
    };
    // Payment date 10 May 2024; today 8 May.
    const std::vector<Caso> casos = {
        {"nada", {}, 0, 0, 0, 0},
        {"despesas sem atraso", {{"DESPESAS", 7.35}, {"MULTA", 3.0}}, 7.35, 0, 0, 0},
        {"atraso sem despesas: multa e mora", {{"DIAS_ATRASO", 2}, {"MULTA", 10.0}, {"VALOR_MORA", 2.5}}, 10, 2.5, 0, 0},
        {"atraso com despesas e multa", {{"DIAS_ATRASO", 2}, {"DESPESAS", 4.0}, {"MULTA", 10.0}, {"VALOR_MORA", 2.5}},
         4, 10, 0, 0},
        {"atraso com despesas e mora diária",
         {{"DIAS_ATRASO", 2}, {"DESPESAS", 4.0}, {"MORA_DIARIA", 0.5}, {"VALOR_MORA", 1.0}}, 4, 1, 0, 0},
        {"atraso com despesas, sem multa nem mora", {{"DIAS_ATRASO", 2}, {"DESPESAS", 4.0}, {"VALOR_MORA", 1.0}},
         4, 0, 0, 0},
        // Without a rebate the fixed discount goes into R, without testing DESCONTO > 0.
        {"desconto fixo até o pagamento", {{"DESCONTO", 20.0}, {"DATA_DESCONTO1", QDate(2024, 5, 10)}}, 0, 0, 20, 0},
        {"desconto vencido", {{"DESCONTO", 20.0}, {"DATA_DESCONTO1", QDate(2024, 5, 9)}}, 0, 0, 0, 0},
        {"desconto percentual",
         {{"DESCONTO", 1.5}, {"TIPO_DESCONTO", "P"}, {"DATA_DESCONTO1", QDate(2024, 5, 12)}}, 0, 0, 9, 0},
        {"desconto diário desde hoje",
         {{"DESCONTO_DIARIO", 0.75}, {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 12)}}, 0, 0, 0, 3},
        {"fixo e diário juntos",
         {{"DESCONTO", 20.0}, {"DATA_DESCONTO1", QDate(2024, 5, 12)}, {"DESCONTO_DIARIO", 0.75},
          {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 12)}}, 0, 0, 20, 3},
        // With a rebate: the fixed discount when it applies, else the daily one.
        {"abatimento e desconto fixo",
         {{"ABATIMENTO", 5.0}, {"DESCONTO", 20.0}, {"DATA_DESCONTO1", QDate(2024, 5, 12)}, {"DESCONTO_DIARIO", 0.75},
          {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 12)}}, 0, 0, 5, 20},
        {"abatimento e desconto diário",
         {{"ABATIMENTO", 5.0}, {"DESCONTO", 0.0}, {"DATA_DESCONTO1", QDate(2024, 5, 12)}, {"DESCONTO_DIARIO", 0.75},
          {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 12)}}, 0, 0, 5, 3},
        {"abatimento negativo não conta", {{"ABATIMENTO", -5.0}}, 0, 0, 0, 0},
        // A payment date after today but a due date already gone gives no negative discount.
        {"diário com vencimento antes de hoje",
         {{"DESCONTO_DIARIO", 0.75}, {"DATA_VENCIMENTO_ORIGINAL", QDate(2024, 5, 12)}, {"data_pagamento", QDate(2024, 5, 11)}},
         0, 0, 0, 0},
        {"boleto sem valor de documento",
         {{"modalidade_pagamento", "31"}, {"valor_documento", 0.0}, {"ABATIMENTO", 5.0}, {"DESPESAS", 2.0}}, 0, 0, 0, 0},
        {"transferência", {{"TIPO", "T"}, {"ABATIMENTO", 5.0}, {"DESPESAS", 2.0}}, 0, 0, 0, 0},
    };
    for (const Caso& k : casos) {
        Cena c;
        c.Muda(k.muda);
        QDate hoje(2024, 5, 8);
        // Muda writes only to the item row, so a case that moves the payment date also sets it on
        // the payment row. Today becomes 13 May, which puts the 12 May due date in the past.
        if (k.muda.contains("data_pagamento")) {
            c.pag.Define("data_pagamento", k.muda.value("data_pagamento"));
            hoje = QDate(2024, 5, 13);
        }
        // Today is passed in explicitly, apart from the scene's clock, so each case chooses the
        // date the daily discount counts from.
        const pagfor::Valores v = pagfor::CalculaValores(c.arq, c.pag, hoje);
        EXPECT_DOUBLE_EQ(v.despesas, k.e) << k.nome.toStdString();
        EXPECT_DOUBLE_EQ(v.juros, k.m) << k.nome.toStdString();
        EXPECT_DOUBLE_EQ(v.abatimento, k.r) << k.nome.toStdString();
        EXPECT_DOUBLE_EQ(v.desconto, k.s) << k.nome.toStdString();
    }
}

TEST(PagForLayout, ValoresEDataDeDescontoNoRegistro)
{
    struct Caso {
        QString nome;
        QString modalidade, banco;
        QVariantMap muda;
        int inicio;
        QString esperado;
    };
    // Across these cases the document value equals the amount plus the deduction minus the
    // addition. Examples: 1500 + 20 − 12.50 (fine 10 plus interest 2.50) = 1507.50; 600 − 7.35 =
    // 592.65; 600 + 15 = 615.00.
    const std::vector<Caso> casos = {
        // Both a discount and interest: only the discount is reported, and the
        // document value takes both.
        {"desconto e juros", "01", "237",
         {{"VALOR_BRUTO", 1500.0}, {"DIAS_ATRASO", 2}, {"MULTA", 10.0}, {"VALOR_MORA", 2.5}, {"DESCONTO", 20.0},
          {"DATA_DESCONTO1", QDate(2024, 5, 12)}, {"data_desconto", "20240512"}},
         182, "20240512" "0" "0000" "0000150750" "000000000150000" "000000000002000" + Z(15)},
        {"só despesas", "01", "237", {{"DESPESAS", 7.35}}, 195,
         "0000059265" "000000000060000" + Z(15) + "000000000000735"},
        // A rebate without a discount date: the due date stands in.
        {"abatimento sem data de desconto", "01", "237", {{"ABATIMENTO", 15.0}}, 182,
         "20240515" "0" "0000" "0000061500" "000000000060000" "000000000001500" + Z(15)},
        {"sem dedução a data vazia fica zerada", "01", "237", {}, 182, "00000000" "0" "0000" "0000060000"},
        // A boleto of another bank without document value: nothing but the amount.
        {"boleto de outro banco sem valor", "31", "341",
         {{"valor_documento", 0.0}, {"ABATIMENTO", 5.0}, {"MULTA", 3.0}, {"DIAS_ATRASO", 1}}, 182,
         "00000000" "0" "9717" + Z(10) + "000000000060000" + Z(30)},
    };
    for (const Caso& k : casos) {
        Cena c(k.modalidade, k.banco);
        c.Muda(k.muda);
        // Each case fixes only a start position. The end follows from the expected text's length,
        // so one string checks a run of adjacent fields.
        EXPECT_EQ(Pos(c.Transacao(), k.inicio, k.inicio + int(k.esperado.size()) - 1), k.esperado)
            << k.nome.toStdString();
    }
}

// --- validation -----------------------------------------------------------------------------

TEST(PagForValidacao, CadaMensagemNaOrdem)
{
    const QString kBanco = "Código banco fornecedor incorreto!";
    const QString kContaCompleta =
        "Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!";
    const QString kAgencia = "Verifique a Agencia e dígito da Agência!";
    const QString kConta = "Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!";
    const QString kCarteira = "O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!";
    const QString kNossoNumero =
        "O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!";
    const QString kTitulo =
        "Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!";
    const QString kBarras = "A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!";
    const QString kFator = "O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!";
    const QString kDoc = "O DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 07 ou 08)!";
    // Builds the message for a modality the layout refuses, with the modality code embedded.
    const auto naoSuportada = [](const QString& m) {
        return "Modalidade de pagamento " + m + " não é suportada pelo leiaute PagFor do Bradesco!";
    };

    struct Caso {
        QString nome;
        QString modalidade;
        QString banco;
        QVariantMap muda;
        QStringList mensagens;
    };
    // Messages come back in a fixed order ("várias na ordem" lists five). A null bank passes for
    // 30 while a blank or empty one fails for 07 and 31. A blank modality yields no message here.
    const std::vector<Caso> casos = {
        {"01 válido", "01", "237", {}, {}},
        {"02 válido", "02", "237", {}, {}},
        {"05 válido", "05", "237", {}, {}},
        {"07 válido", "07", "341", {}, {}},
        {"08 válido", "08", "341", {}, {}},
        {"30 válido", "30", "341", {}, {}},
        {"31 Bradesco válido", "31", "237", {}, {}},
        {"31 outro banco válido sem conta", "31", "341", {{"conta_corrente", ""}, {"carteira", ""}}, {}},
        {"07 sem banco", "07", " ", {}, {kBanco}},
        {"31 sem banco", "31", "", {}, {kBanco}},
        {"30 sem banco passa", "30", QString(), {}, {}},
        {"31 Bradesco sem dígito da agência", "31", "237", {{"digito_agencia_fornecedor", " "}}, {kContaCompleta}},
        // Bradesco's checks compare the bank as a number; the barcode's as text.
        {"31 Bradesco como número", "31", "0237", {{"carteira", ""}, {"campo_livre", "12"}}, {kCarteira, kBarras}},
        {"02 sem dígito", "02", "237", {{"digito_agencia_fornecedor", QVariant()}}, {kAgencia}},
        {"02 sem conta passa", "02", "237", {{"conta_corrente", ""}}, {}},
        {"01 sem dígito da conta", "01", "237", {{"digito_conta_corrente", ""}}, {kContaCompleta}},
        {"05 sem agência", "05", "237", {{"codigo_agencia_fornecedor", ""}}, {kContaCompleta}},
        {"08 sem conta", "08", "341", {{"conta_corrente", " "}}, {kConta}},
        {"07 sem dígito da agência passa", "07", "341", {{"digito_agencia_fornecedor", ""}}, {}},
        {"31 Bradesco sem carteira", "31", "237", {{"carteira", ""}}, {kCarteira}},
        {"31 Bradesco sem nosso número", "31", "237", {{"nosso_numero", " "}}, {kNossoNumero, kBarras}},
        {"01 título com letras", "01", "237", {{"numero_titulo", "NF-1234"}}, {kTitulo}},
        {"01 tipo 03 com dois hífens", "01", "237", {{"tipo_documento", "03"}, {"numero_titulo", "1-2-3"}}, {kTitulo}},
        {"01 tipo 03 sem o décimo primeiro", "01", "237", {{"tipo_documento", "3"}, {"numero_titulo", "123456789/1X"}},
         {}},
        {"01 tipo 02 não é checado", "01", "237", {{"tipo_documento", "02"}, {"numero_titulo", "X"}}, {}},
        {"01 transferência não é checada", "01", "237", {{"TIPO", "T"}, {"numero_titulo", "X"}}, {}},
        {"31 Bradesco nosso número curto", "31", "237", {{"nosso_numero", " 1234 "}}, {kBarras}},
        {"31 campo livre curto", "31", "341", {{"campo_livre", "1234 "}}, {kBarras}},
        {"31 sem dígito", "31", "341", {{"DIGITO_CODIGO_BARRA", ""}}, {kBarras}},
        {"31 sem índice", "31", "341", {{"CODIGO_INDICE", QVariant()}}, {kBarras}},
        {"31 sem fator", "31", "341", {{"fator_vencimento", " "}}, {kFator}},
        {"modalidade em branco fica para a checagem comum", "", "237", {}, {}},
        {"modalidade fora do leiaute", "41", "237", {}, {naoSuportada("41")}},
        {"DOC extinto", "03", "341", {}, {kDoc}},
        {"várias na ordem", "31", "237",
         {{"digito_conta_corrente", ""}, {"carteira", ""}, {"nosso_numero", ""}, {"fator_vencimento", ""}},
         {kContaCompleta, kCarteira, kNossoNumero, kBarras, kFator}},
        {"DOC sem conta", "03", "", {{"conta_corrente", ""}}, {kBanco, kConta, kDoc}},
    };
    for (const Caso& k : casos) {
        // Built fresh per case from Item, so overrides do not carry into the next case.
        LinhaValores arq(Item(k.modalidade, k.banco));
        for (auto it = k.muda.cbegin(); it != k.muda.cend(); ++it)
            arq.Define(it.key(), it.value());
        // An empty list means the item passes. Otherwise the whole list, order included, must
        // match.
        EXPECT_EQ(pagfor::Validacoes(arq), k.mensagens) << k.nome.toStdString();
    }
}

// --- the whole run: host import, export, golden file -----------------------------------------

// Every case runs on the embedded SQLite database and, when a server is up, on
// PostgreSQL.
class PagForTest : public test::HostDbTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first. Then reports are captured into this fixture and the clock is
        // fixed, so generated files carry the batch's time.
        HostDbTest::SetUp();
        report::SetCurrentSink(&relatorios);
        Clock::Set(test::HoraDoLote());
    }
    void TearDown() override
    {
        // The sink points at the member relatorios, so it is cleared before this object goes away.
        // The return query is closed before the base tear-down.
        report::SetCurrentSink(nullptr);
        formRetorno.Q_Retorno.Close();
        HostDbTest::TearDown();
    }

    // The fixture batch shared by the run tests. ComItens swaps its items to build variants.
    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/pagfor/lote.json")); }

    // Takes the batch by value, so the caller's object is left as it was.
    static QJsonObject ComItens(QJsonObject lote, const QJsonArray& itens)
    {
        lote.insert("itens", itens);
        return lote;
    }

    // `ajusta` changes the host's items SQL (a broken host).
    void Gera(const QJsonObject& lote, const std::function<QString(QString)>& ajusta = {})
    {
        // The optional ajusta rewrites the host's items SQL before it runs.
        // ErroAoEscreverChegaAoHost uses it to drop a column.
        GeraRemessa("bradesco", test::RemessaDe("bradesco"), lote, ajusta);
    }

    // The remittance file name that the golden test also finds stored as NOME_ARQUIVO "PG080500".
    QString Remessa() const { return pasta.path() + "/PG080500.REM"; }

    QVariant Scalar(const QString& sql, const QVariantList& valores = {}) const
    {
        return test::Scalar(db(), sql, valores);
    }

    // The bank's answer to the remittance, read back by the return export.
    QList<QJsonObject> Retorno(const hostdb::OpcoesSimulacao& opcoes, const QString& nome = "PG080500.RET")
    {
        // The simulated return is written beside the remittance, under the given name, so one test
        // can keep several returns.
        const QString retorno = pasta.path() + "/" + nome;
        hostdb::SimulaRetorno(Remessa(), retorno, opcoes);
        return Processa(retorno);
    }
    QList<QJsonObject> Processa(const QString& arquivo)
    {
        // Cleared first so that each test's count of shown messages covers this run alone.
        tela.shown.clear();
        hostdb::PreparaFormRetorno(formRetorno, arquivo);
        TF_Processar_Retorno* p = &formRetorno;
        // The return entry point takes a pointer to the form pointer.
        test::RetornoDe("bradesco")(&p);
        // Occurrence codes are described using the bank that BancoDasOcorrencias picks for the
        // "bradesco" export.
        return hostdb::LinhasRetorno(formRetorno, db(), hostdb::BancoDasOcorrencias("bradesco"));
    }

    report::RecordingSink relatorios;
    TF_Processar_Retorno formRetorno;
};

// Checks the records of the fixture's file by hand, so that the golden file is
// not a snapshot of whatever the generator wrote.
void ConfereArquivoDoLote(const QStringList& l)
{
    // Header, nine items, trailer.
    ASSERT_EQ(l.size(), 11);
    for (int i = 0; i < l.size(); ++i) {
        ASSERT_EQ(l[i].size(), 500) << "linha " << i + 1;
        // Record type per line: "0" for the header, "9" for the trailer, "1" for each item.
        EXPECT_EQ(Pos(l[i], 1, 1), i == 0 ? "0" : i == 10 ? "9" : "1") << "linha " << i + 1;
        // The record number in 495-500 is the 1-based line number padded to six digits, e.g.
        // "000011" on the trailer.
        EXPECT_EQ(Pos(l[i], 495, 500), PreencheZerosEsquerda(QString::number(i + 1), 6)) << "linha " << i + 1;
    }
    // Header.
    EXPECT_EQ(Pos(l[0], 1, 106), "0" "00123456" "2" "011444777000161" "INDUSTRIA KOVRA LTDA" + B(20) +
                                     "20" "1" "00042" "00000" "20240508" "143005" + B(13) + "0");

    // Titles in item order, then the transfer: own number, modality, payment date.
    const QStringList proprios{"D101", "D102", "D104", "D105", "D106", "R00000000004477", "D108", "D109", "T110"};
    const QStringList modalidades{"01", "02", "05", "07", "08", "30", "31", "31", "01"};
    for (int i = 0; i < 9; ++i) {
        const QString& t = l[i + 1];
        EXPECT_EQ(Pos(t, 120, 135), proprios[i].leftJustified(16)) << proprios[i].toStdString();
        EXPECT_EQ(Pos(t, 264, 278), modalidades[i] + "20240510" "   " "01") << proprios[i].toStdString();
        // The complementary account "54321" widened to seven digits, on every item line.
        EXPECT_EQ(Pos(t, 480, 486), "0054321");
    }

    // D101, 01: supplier, Bradesco account, discount and interest, title number.
    EXPECT_EQ(Pos(l[1], 2, 119), "2" "011222333000181" "FORNECEDORA SAO BENTO LTDA    " "RUA SAO BENTO, 45" + B(23) +
                                     "01011100" "237" "01234" "5" "0000000098765" "4 ");
    // D101 carries the same discount-and-interest values as ValoresEDataDeDescontoNoRegistro:
    // 1507.50 document value, 1500.00 amount, 20.00 discount.
    EXPECT_EQ(Pos(l[1], 166, 261), "20240508" "20240401" "20240512" "0" "0000" "0000150750" "000000000150000"
                                   "000000000002000" + Z(15) + "01" "0000123451");
    EXPECT_EQ(Pos(l[1], 289, 295), "0" "00" "0930");
    EXPECT_EQ(Pos(l[1], 416, 479), "1234-5/1" + B(27) + B(22) + "00000" " " "1");
    // D102, 02: a person's CPF in 15 positions, agency only, instruction, origin L.
    EXPECT_EQ(Pos(l[2], 2, 47), "1" "529982247000025" "MARIA DA CONCEICAO" + B(12));
    EXPECT_EQ(Pos(l[2], 88, 119), "30130010" "237" "04321" "0" + Z(13) + "  ");
    // 250.00 paid with no deduction or addition, so document value and amount agree.
    EXPECT_EQ(Pos(l[2], 195, 261), "0000025000" "000000000025000" + Z(30) + "04" + Z(10));
    EXPECT_EQ(Pos(l[2], 374, 413), "RETIRAR NA AGENCIA CENTRO" + B(15));
    EXPECT_EQ(Pos(l[2], 473, 479), "00298" " " "0");
    // D104, 05: two-character account digit, savings, rebate without discount date.
    EXPECT_EQ(Pos(l[3], 96, 119), "237" "00765" "X" "0000001234567" "12");
    // No discount date, so the due date 20240515 is written. Document value 335.10 = 320.10 +
    // 15.00 rebate.
    EXPECT_EQ(Pos(l[3], 182, 249), "20240515" "0" "0000" "0000033510" "000000000032010" "000000000001500" + Z(15));
    EXPECT_EQ(Pos(l[3], 479, 479), "2");
    // D105, 07: the favoured company, TED block.
    EXPECT_EQ(Pos(l[4], 2, 119), "2" "011222333000181" "CONSTRUTORA BETA S/A" + B(10) + B(40) + "00000000" "341"
                                 "00123" " " "0000000556677" "8 ");
    EXPECT_EQ(Pos(l[4], 374, 413), "C" "000000" "01" "01" + B(29));
    // D106, 08: the favoured person, expenses as the addition.
    EXPECT_EQ(Pos(l[5], 2, 47), "1" "111444777000035" "JOAO SACADOR" + B(18));
    EXPECT_EQ(Pos(l[5], 96, 119), "001" "02468" "1" "0000000013579" "0 ");
    // Expenses of 7.35 on 1000.00: document value 992.65, addition 7.35 in the last 15 digits.
    EXPECT_EQ(Pos(l[5], 195, 249), "0000099265" "000000000100000" + Z(15) + "000000000000735");
    EXPECT_EQ(Pos(l[5], 374, 384), "D" "000000" "05" "02");
    // D107, 30: tracking code, another bank's barcode data.
    EXPECT_EQ(Pos(l[6], 96, 119), "341" "00000" " " + Z(13) + "  ");
    EXPECT_EQ(Pos(l[6], 289, 289), "5");
    EXPECT_EQ(Pos(l[6], 374, 413), "1091234567012345678901230" "7" "9" "N " + B(4) + B(7));
    // D108, 31 at Bradesco: wallet and own number, document value of the slip.
    EXPECT_EQ(Pos(l[7], 2, 17), "2" "033445566000186");
    EXPECT_EQ(Pos(l[7], 96, 150), "237" "01234" "5" "0000007654321" "P " "D108" + B(12) + "009" "012345678901");
    EXPECT_EQ(Pos(l[7], 191, 219), "9717" "0000060000" "000000000060000");
    EXPECT_EQ(Pos(l[7], 374, 413), "1234090123456789010765432" "3" "9" + B(13));
    // D109, 31 at another bank without document value: no discount, no addition.
    EXPECT_EQ(Pos(l[8], 96, 150), "341" "00000" " " + Z(13) + "  " "D109" + B(12) + Z(15));
    // Factor 9714 and an amount of 99.90 with a zero document value; no deduction or addition
    // fields are filled.
    EXPECT_EQ(Pos(l[8], 182, 249), "00000000" "0" "9714" + Z(10) + "000000000009990" + Z(30));
    // T110: the company's own account, no document data.
    EXPECT_EQ(Pos(l[9], 2, 119), "2" "011444777000161" "INDUSTRIA KOVRA LTDA" + B(10) + B(40) + "00000000" "237"
                                 "03381" "2" "0000000067890" "1 ");
    // The transfer writes only its date, the 5000.00 amount and the zero title fields.
    EXPECT_EQ(Pos(l[9], 166, 261), "20240510" + Z(16) + "0" "0000" + Z(10) + "000000000500000" + Z(30) + "01" + Z(10));
    EXPECT_EQ(Pos(l[9], 416, 450), B(35));
    // Trailer: records and the sum of the amounts.
    EXPECT_EQ(Pos(l[10], 1, 24), "9" "000011" "00000000001000020");
}

TEST_P(PagForTest, LoteDoFixtureGeraOArquivoDoGolden)
{
    // Another account's counter must not move.
    test::Exec(db(), "INSERT INTO KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
                     "SEQUENCIAL_PAGA_ELETRONICO) VALUES (99, 5)");
    Gera(Lote());
    // The one message shown is the success message naming the written file.
    ASSERT_EQ(tela.Messages(), QStringList{"Arquivo " + Remessa() + " gerado !"});
    EXPECT_EQ(Situacao().toString(), "E");
    EXPECT_EQ(Scalar("SELECT NOME_ARQUIVO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 70"),
              "PG080500");
    // Account 9's counter goes to 1, while account 99's stays at 5 below.
    EXPECT_EQ(Scalar("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                     "WHERE SEQUENCIAL_CONTA_CORRENTE = 9").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                     "WHERE SEQUENCIAL_CONTA_CORRENTE = 99").toInt(), 5);
    EXPECT_EQ(remessa::QuantidadeTitulos, 9);
    // FormatFloat writes a comma as the decimal separator, hence "10000,20".
    EXPECT_EQ(FormatFloat("0.00", gerador.ValorTotalGerado), "10000,20");
    EXPECT_EQ(FormatFloat("0.00", gerador.ValorTotalPagamento), "10000,20");

    const QByteArray bytes = test::LeBytes(Remessa());
    // The file ends with CRLF, and every LF belongs to a CRLF, so no bare line feed is written.
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    // The hand checks run before the golden comparison, so a wrong field is named by position
    // rather than only as a byte difference.
    ConfereArquivoDoLote(test::LinhasDoArquivo(bytes));
    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/pagfor/golden.rem"));
}

TEST_P(PagForTest, ChecagensComunsEDoBancoNaOrdemBloqueiamORun)
{
    QJsonArray itens = Lote().value("itens").toArray();
    // Index 3 of the items is D105. The changes below each trigger one check, and the log must
    // list them in order.
    QJsonObject doc = itens.at(3).toObject();  // D105, a TED
    doc.insert("modalidade_pagamento", "03");
    doc.insert("data_baixa", "2024-05-01");
    doc.insert("codigo_banco_fornecedor", "");
    doc.insert("cgc_fornecedor", "99.887.766/0001-00");
    itens.replace(3, doc);
    Gera(ComItens(Lote(), itens));

    // One cancellation message. The individual reasons go to the log table, not to the screen.
    EXPECT_EQ(tela.Messages(), QStringList{"Envio do arquivo cancelado !"});
    QStringList log;
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("SELECT OBSERVACAO, CODIGO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR FROM KOVRA_FIN.LOG_REMESSA_PAGFOR"));
    while (q.next())
        log << q.value(0).toString() + " [" + q.value(1).toString() + "/" + q.value(2).toString() + "]";
    // The common checks (liquidated title, invalid CNPJ) come before the bank's checks (bank code,
    // then DOC), all against supplier 504 and title 9105.
    EXPECT_EQ(log, (QStringList{"Título já está liquidado! [504/9105]", "CNPJ 99.887.766/0001-00 está inválido! [504/9105]",
                                "Código banco fornecedor incorreto! [504/9105]",
                                "O DOC (modalidade de pagamento 03) foi extinto. Use TED (modalidade 07 ou 08)! [504/9105]"}));
    // A refused run leaves no file in the folder and does not move the payment's status to "E".
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(Situacao().toString(), "E");
}

TEST_P(PagForTest, LoteSemItensAvisaENaoGeraArquivo)
{
    Gera(ComItens(Lote(), {}));
    // Exactly one message, a warning, and no file.
    ASSERT_EQ(tela.shown.size(), 1u);
    EXPECT_EQ(tela.shown[0].text, "Nenhum item a enviar neste pagamento.");
    EXPECT_EQ(tela.shown[0].icon, ui::Icon::Warning);
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(Situacao().toString(), "E");
}

TEST_P(PagForTest, ErroAoEscreverChegaAoHost)
{
    // A host whose items SQL lacks the CPF column: the person's record cannot be made.
    const auto semCpf = [](QString sql) { return sql.replace("AS CPF_FORNECEDOR", "AS CPF_FORNECEDOR_X"); };
    EXPECT_THROW(Gera(Lote(), semCpf), Error);
    EXPECT_NE(Situacao().toString(), "E");
    // The counter stays at 0, compared with 1 after a successful run, and no success message
    // appears.
    EXPECT_EQ(Scalar("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                     "WHERE SEQUENCIAL_CONTA_CORRENTE = 9").toInt(), 0);
    EXPECT_FALSE(tela.Messages().join("\n").contains("gerado"));
}

// --- remittance -> simulated bank return -> return run -------------------------------------

struct Esperado {
    QString numero;  // NUMERO_PAGAMENTO
    QString tipo;
    QString titulo;  // NUMERO_TITULO
    int modalidade;  // ID_TITULO_PAGAR_MODALIDADE
    double valor;
};

// In remittance order. 107 is the tracked title and has kind "X". 110 is the transfer, with no
// title number and modality 0.
const std::vector<Esperado> kItens = {
    {"101", "D", "1234-5/1", 8101, 1500.00}, {"102", "D", "A-77", 8102, 250.00},
    {"104", "D", "DUP-3300", 8104, 320.10},  {"105", "D", "NF 5512", 8105, 800.00},
    {"106", "D", "RPA-19", 8106, 1000.00},   {"107", "X", "BOL-4477", 8107, 430.20},
    {"108", "D", "BOL-BRAD-1", 8108, 600.00}, {"109", "D", "BOL-ITAU-9", 8109, 99.90},
    {"110", "T", "", 0, 5000.00},
};

TEST_P(PagForTest, ConfirmacaoDePagamentoDevolveCadaItemUmaVez)
{
    Gera(Lote());
    ASSERT_TRUE(QFile::exists(Remessa()));
    hostdb::OpcoesSimulacao opcoes;  // "00": paid, written as BW
    // Every item gets the default code except D105 (AG, rejected) and T110 (HF).
    opcoes.porItem = {{"D105", "AG"}, {"T110", "HF"}};
    const QList<QJsonObject> linhas = Retorno(opcoes);

    EXPECT_TRUE(tela.shown.empty());
    EXPECT_EQ(formRetorno.Label8.Caption, "Confirmação de Pagamentos");
    EXPECT_EQ(formRetorno.ModoAgendamento, 2);
    EXPECT_TRUE(formRetorno.b_processa.Enabled);
    // One row per item, in remittance order, with nothing repeated.
    ASSERT_EQ(linhas.size(), int(kItens.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const Esperado& e = kItens[i];
        const QJsonObject& l = linhas[i];
        SCOPED_TRACE(e.numero.toStdString());
        const bool rejeitado = e.numero == "105";
        // ID is the row's 1-based place in the return.
        EXPECT_EQ(l.value("ID").toInt(), i + 1);
        EXPECT_EQ(l.value("NUMERO_PAGAMENTO").toString(), e.numero);
        EXPECT_EQ(l.value("TIPO").toString(), e.tipo);
        EXPECT_EQ(l.value("NUMERO_TITULO"), e.titulo.isEmpty() ? QJsonValue() : QJsonValue(e.titulo));
        EXPECT_EQ(l.value("ID_TITULO_PAGAR_MODALIDADE").toInt(), e.modalidade);
        EXPECT_DOUBLE_EQ(l.value("VALOR_PAGAMENTO").toDouble(), e.valor);
        EXPECT_EQ(l.value("SITUACAO").toString(), rejeitado ? "REJEITADO" : "OK");
        // A rejected item has no payment date; the others carry the 10 May payment date.
        EXPECT_EQ(l.value("DATA_PAGAMENTO"), rejeitado ? QJsonValue() : QJsonValue("2024-05-10"));
        EXPECT_EQ(l.value("AGENDAMENTO"), QJsonValue());
        EXPECT_EQ(l.value("CODIGO_BANCO"), QJsonValue());
        // IR1 holds the first code the bank sent for the item.
        EXPECT_EQ(l.value("IR1").toString(), rejeitado ? "AG" : e.numero == "110" ? "HF" : "BW");
        EXPECT_EQ(l.value("OCORRENCIAS").toArray().at(0).toObject().value("descricao").toString(),
                  rejeitado           ? "Agência/conta corrente do favorecido inválida"
                  : e.numero == "110" ? "Pagamento confirmado"
                                      : "Pagamento efetuado");
    }
    // What the bank sent back for a title and for the tracked one.
    EXPECT_EQ(linhas[0].value("CGC").toString(), "011222333000181");
    EXPECT_EQ(linhas[0].value("FORNECEDOR").toString(), "FORNECEDORA SAO BENTO LTDA");
    // Bank/agency-digit/account-digit built from the account fields of D101's record.
    EXPECT_EQ(linhas[0].value("CAMPO_TOTAL").toString(), "237/01234-5/0000000098765-4");
    // The document value read back is D101's 1507.50.
    EXPECT_DOUBLE_EQ(linhas[0].value("VALOR_DOCUMENTO").toDouble(), 1507.50);
    EXPECT_EQ(linhas[0].value("DATA_VENCIMENTO").toString(), "2024-05-08");
    EXPECT_EQ(linhas[0].value("FORMA_PAGAMENTO").toInt(), 1);
    EXPECT_EQ(linhas[5].value("FORMA_PAGAMENTO").toInt(), 30);
    EXPECT_EQ(linhas[5].value("TIPO_DOCUMENTO").toInt(), 4);

    // Once the host records the outcome, the paid items are not listed again; the
    // rejected one is.
    test::Exec(db(), "UPDATE KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO SET RETORNO = 'O' WHERE SEQUENCIAL_ITEM_PAGAMENTO <> 105");
    test::Exec(db(), "UPDATE KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET RETORNO = 'O'");
    const QList<QJsonObject> denovo = Processa(pasta.path() + "/PG080500.RET");
    QStringList numeros;
    for (const QJsonObject& l : denovo)
        numeros << l.value("NUMERO_PAGAMENTO").toString();
    EXPECT_EQ(numeros, QStringList{"105"});
}

TEST_P(PagForTest, ConfirmacaoDeAgendamento)
{
    Gera(Lote());
    hostdb::OpcoesSimulacao opcoes;
    // Every item gets BD except D104 (HA) and the tracked title (HF). All of these read as
    // scheduled.
    opcoes.ocorrencia = "BD";
    opcoes.porItem = {{"D104", "HA"}, {"R00000000004477", "HF"}};
    QList<QJsonObject> linhas = Retorno(opcoes);

    EXPECT_EQ(formRetorno.Label8.Caption, "Confirmação de Agendamento");
    // Mode 1 for a scheduling confirmation, compared with 2 for a payment confirmation in the
    // previous test.
    EXPECT_EQ(formRetorno.ModoAgendamento, 1);
    // Everything scheduled: nothing for the process button to do.
    EXPECT_FALSE(formRetorno.b_processa.Enabled);
    ASSERT_EQ(linhas.size(), int(kItens.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        SCOPED_TRACE(kItens[i].numero.toStdString());
        EXPECT_EQ(linhas[i].value("NUMERO_PAGAMENTO").toString(), kItens[i].numero);
        EXPECT_DOUBLE_EQ(linhas[i].value("VALOR_PAGAMENTO").toDouble(), kItens[i].valor);
        EXPECT_EQ(linhas[i].value("SITUACAO").toString(), "OK");
        EXPECT_EQ(linhas[i].value("DATA_PAGAMENTO").toString(), "2024-05-10");
    }

    // One item refused: listed as rejected, and the button is enabled.
    opcoes.porItem = {{"D102", "AG"}};
    // A new file name, so the first return stays in place.
    linhas = Retorno(opcoes, "PG080500B.RET");
    ASSERT_EQ(linhas.size(), int(kItens.size()));
    EXPECT_EQ(linhas[1].value("SITUACAO").toString(), "REJEITADO");
    EXPECT_EQ(linhas[1].value("DATA_PAGAMENTO"), QJsonValue());
    EXPECT_TRUE(formRetorno.b_processa.Enabled);

    // A return cannot confirm both at once.
    opcoes.porItem = {{"D102", "BW"}};
    // BW is a payment code, so mixing it into a scheduling return makes the simulator throw.
    EXPECT_THROW(hostdb::SimulaRetorno(Remessa(), pasta.path() + "/X.RET", opcoes), Error);
}

TEST_P(PagForTest, RetornoFeitoAMaoCodigosDatasENumeros)
{
    Gera(Lote());
    const QString simulado = pasta.path() + "/PG080500.RET";
    hostdb::SimulaRetorno(Remessa(), simulado, {});
    // The simulator's file has the same 11 lines as the remittance; each edit below targets a
    // 1-based position in one item line.
    QStringList l = test::LinhasDoArquivo(test::LeBytes(simulado));
    ASSERT_EQ(l.size(), 11);
    auto troca = [](QString& linha, int pos, const QString& texto) { linha.replace(pos - 1, texto.size(), texto); };
    // Codes sit in two-character slots from 279. D101 has BW only in the third slot and still
    // counts as paid.
    troca(l[1], 279, "AGXXBW    ");        // BW in IR3 only: paid
    troca(l[2], 266, "00000000");          // no payment date: no outcome
    troca(l[3], 121, "1A4" + B(12));       // not a number: reported
    troca(l[4], 121, "999" + B(12));       // no such item: reported
    troca(l[5], 279, "BD        ");        // a scheduling code in a payment confirmation
    const QString arquivo = pasta.path() + "/MANUAL.RET";
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written back in CP1252 with CRLF endings, like the simulated file.
    f.write(ParaCp1252(l.join("\r\n") + "\r\n"));
    f.close();

    const QList<QJsonObject> linhas = Processa(arquivo);
    // ID: the item's place among the lines read, so the two skipped lines leave a gap.
    QStringList resumo;
    for (const QJsonObject& r : linhas)
        resumo << QString::number(r.value("ID").toInt()) + ":" + r.value("NUMERO_PAGAMENTO").toString() + ":" +
                      r.value("SITUACAO").toString() + ":" + r.value("DATA_PAGAMENTO").toString();
    // IDs 3 and 4 are missing: the unreadable number and the unknown item are reported, not
    // listed. 102 has no outcome, and 106 is rejected for the scheduling code.
    EXPECT_EQ(resumo, (QStringList{"1:101:OK:2024-05-10", "2:102::", "5:106:REJEITADO:", "6:107:OK:2024-05-10",
                                   "7:108:OK:2024-05-10", "8:109:OK:2024-05-10", "9:110:OK:2024-05-10"}));
    ASSERT_EQ(tela.shown.size(), 1u);
    EXPECT_TRUE(tela.shown[0].text.contains("Linha 4: o número de pagamento \"D1A4\" não identifica um item."));
    EXPECT_TRUE(tela.shown[0].text.contains("Linha 5: o item D999 não pertence a um lote enviado ao banco 237."));

    // A header and a trailer only: no rows.
    QFile vazio(pasta.path() + "/VAZIO.RET");
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
    // Only the first and last lines: the header and the trailer.
    vazio.write(ParaCp1252(l.first() + "\r\n" + l.last() + "\r\n"));
    vazio.close();
    EXPECT_TRUE(Processa(pasta.path() + "/VAZIO.RET").isEmpty());
    // An empty but readable return leaves the process button enabled.
    EXPECT_TRUE(formRetorno.b_processa.Enabled);
}

TEST_P(PagForTest, TituloRastreadoSemItemNaConsultaDoHost)
{
    Gera(Lote());
    const QString simulado = pasta.path() + "/PG080500.RET";
    hostdb::SimulaRetorno(Remessa(), simulado, {});
    // The tracked title (line 6) is found by its tracking code, but the host's
    // Q_LocalizaPagamento no longer finds an item for its modality row.
    test::Exec(db(), "UPDATE KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO SET ID_TITULO_PAGAR_MODALIDADE = NULL "
                     "WHERE SEQUENCIAL_ITEM_PAGAMENTO = 107");
    // It names no item of a sent batch: reported, never listed as paid.
    QList<QJsonObject> linhas = Processa(simulado);
    // Item 107 is dropped from the list, so eight rows remain and none has ID 6.
    ASSERT_EQ(linhas.size(), int(kItens.size()) - 1);
    for (const QJsonObject& l : linhas)
        EXPECT_NE(l.value("ID").toInt(), 6);
    ASSERT_EQ(tela.shown.size(), 1u);
    EXPECT_TRUE(tela.shown[0].text.contains("Linha 7: o número de pagamento \"R00000000004477\" não identifica um item"))
        << tela.shown[0].text.toStdString();
    EXPECT_TRUE(formRetorno.b_processa.Enabled);

    // A tracking code that names no title is reported, and its index is used up.
    QStringList l = test::LinhasDoArquivo(test::LeBytes(simulado));
    // Index 119 is position 120, the 16-character own-number field.
    l[6].replace(119, 16, QStringLiteral("R99999999999999 "));
    const QString arquivo = pasta.path() + "/RASTREIO.RET";
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ParaCp1252(l.join("\r\n") + "\r\n"));
    f.close();
    linhas = Processa(arquivo);
    ASSERT_EQ(linhas.size(), int(kItens.size()) - 1);
    // The unknown code still takes ID 6, so 108 keeps ID 7.
    EXPECT_EQ(linhas[5].value("ID").toInt(), 7);
    EXPECT_EQ(linhas[5].value("NUMERO_PAGAMENTO").toString(), "108");
    ASSERT_EQ(tela.shown.size(), 1u);
    EXPECT_TRUE(tela.shown[0].text.contains("R99999999999999")) << tela.shown[0].text.toStdString();
}

TEST_P(PagForTest, DescricoesDasOcorrenciasPorExportacao)
{
    // PagFor's own codes under Bradesco (237), FEBRABAN's for the rest; the CNAB 240
    // exports, whose rows also say 237, keep FEBRABAN's meaning of HA and HF.
    const QStringList codigos{"BW", "HF", "HA", "BD", "AH", "XX"};
    const struct {
        const char* exportacao;
        QVariant banco;
        QStringList descricoes;
    } casos[] = {
        {"bradesco", 237,
         {"Pagamento efetuado", "Pagamento confirmado", "Agendamento confirmado", "Pagamento agendado",
          "Nº Seqüencial do Registro no Lote Inválido", "Ocorrência não cadastrada"}},
        {"bradescocnab240", 0,
         {"Ocorrência não cadastrada", "Conta Corrente da Empresa com Saldo Insuficiente", "Lote Não Aceito",
          "Inclusão Efetuada com Sucesso", "Nº Seqüencial do Registro no Lote Inválido", "Ocorrência não cadastrada"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.exportacao);
        // "bradesco" maps to bank 237 and "bradescocnab240" to 0, which picks the FEBRABAN
        // descriptions.
        EXPECT_EQ(hostdb::BancoDasOcorrencias(c.exportacao), c.banco);
        // Descriptions come from the database in the order of the codes given, with "Ocorrência
        // não cadastrada" for a code the table lacks.
        EXPECT_EQ(hostdb::DescricoesOcorrencias(db(), c.banco, codigos), c.descricoes);
    }
    EXPECT_EQ(hostdb::BancoDasOcorrencias("cnab240"), QVariant(0));
    // A name the registry does not know, and a layout still planned (when there
    // is one), describe no codes.
    EXPECT_TRUE(hostdb::BancoDasOcorrencias("inexistente").isNull());
    for (const leiautes::Leiaute& l : leiautes::Todos()) {
        // Each layout that is not Pronto must give a null bank. The loop passes trivially when
        // every layout is ready.
        if (l.situacao != leiautes::Situacao::Pronto) {
            EXPECT_TRUE(hostdb::BancoDasOcorrencias(l.sufixo).isNull()) << l.sufixo.toStdString();
        }
    }
}

TEST_P(PagForTest, RemessaDadaComoRetornoERecusada)
{
    Gera(Lote());
    // Enabled beforehand, so the test shows that the refusal turns the button off.
    formRetorno.b_processa.Enabled = true;
    const QList<QJsonObject> linhas = Processa(Remessa());
    ASSERT_EQ(tela.shown.size(), 1u);
    EXPECT_EQ(tela.shown[0].text, "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!");
    EXPECT_EQ(tela.shown[0].icon, ui::Icon::Warning);
    EXPECT_TRUE(linhas.isEmpty());
    EXPECT_FALSE(formRetorno.b_processa.Enabled);
}

TEST_P(PagForTest, RetornosCorrompidosNuncaDerrubamOHost)
{
    Gera(Lote());
    const QString simulado = pasta.path() + "/PG080500.RET";
    hostdb::SimulaRetorno(Remessa(), simulado, {});
    // Split on LF only, so each CR stays at the end of its line through the mutations.
    const QList<QByteArray> original = test::LeBytes(simulado).split('\n');
    // A fixed seed makes every run apply the same 150 mutations, so a failing round can be
    // reproduced by its number.
    QRandomGenerator rng(20240508);
    const QString caminho = pasta.path() + "/MUTANTE.RET";
    for (int rodada = 0; rodada < 150; ++rodada) {
        const QList<QByteArray> linhas = test::Mutante(original, rng);
        QFile f(caminho);
        // Truncate clears each round's file before the next mutant is written.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(linhas.join('\n'));
        f.close();
        SCOPED_TRACE(rodada);
        // A damaged file is refused with one message and nothing listed; one
        // that reads lists each item once at most.
        const QList<QJsonObject> lidas = Processa(caminho);
        // A refusal is one shown message, no rows and a disabled button. Anything else is treated
        // as a read file.
        const bool recusado = !tela.shown.empty() && lidas.isEmpty() && !formRetorno.b_processa.Enabled;
        if (!recusado) {
            QSet<QString> itens;
            for (const QJsonObject& l : lidas)
                itens.insert(l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString());
            // Kind plus payment number must be unique among the rows, so no item is listed twice.
            EXPECT_EQ(itens.size(), lidas.size());
        }
        // Checked in every round, refused or not: the return query never holds more than the
        // batch's nine items.
        EXPECT_LE(formRetorno.Q_Retorno.RecordCount(), 9);
    }
}

// Each test of the fixture runs once per database engine in kMotores, with the engine named in the
// test name.
INSTANTIATE_TEST_SUITE_P(Motores, PagForTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
