// Safra's 400-position file: the fixture batch written record by record (every
// group, the transfer, the trailer's totals under their columns), the bank's own
// checks, the final check against damaged files; the simulated answer and
// hand-made returns read back (rejections, unknown codes, skipped kinds, foreign
// and malformed files).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "db/remessa_host.h"
#include "db/retorno_host.h"
#include "db/simulador.h"
#include "kovrabank/kovrabank.h"
#include "layouts/layout.h"
#include "layouts/safra/reader.h"
#include "layouts/safra/writer.h"
#include "remittance/remessa.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;
using namespace kovra::layout;
namespace safra = kovra::remessa::safra;

namespace {

// Takes the 1-based, inclusive positions that layout tables use, so Pos(l, 395, 400) returns the
// six characters from index 394. QString::mid returns a shorter or empty string when the line is
// too short. A short line therefore fails the comparison instead of crashing.
QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

// Blank filler for alphanumeric fields left empty. Z below gives the zero filler for empty numeric
// fields.
QString B(int n)
{
    return QString(n, u' ');
}

QString Z(int n)
{
    return QString(n, u'0');
}

// Reads a numeric field as an integer, such as amounts in cents. Text that is not a number reads
// as 0, so the sums below count such a field as zero.
qint64 Num(const QString& linha, int inicio, int fim)
{
    return Pos(linha, inicio, fim).toLongLong();
}

// --- the bank's own checks --------------------------------------------------------------

QVariantMap Item(const QString& modalidade)
{
    // Builds the smallest item that passes every check; each case changes only the fields it
    // tests. TIPO "D" and SEQUENCIAL_ITEM_PAGAMENTO 7 make up the "Item D7" prefix of every
    // message, and the 44-digit barcode carries a check digit that matches.
    return {{"TIPO", "D"},
            {"SEQUENCIAL_ITEM_PAGAMENTO", 7},
            {"SEQUENCIAL_TITULO_PAGAR", 77},
            {"MODALIDADE_PAGAMENTO", modalidade},
            {"TIPO_PESSOA", "J"},
            {"CPF_FORNECEDOR", "11.222.333/0001-81"},
            {"RAZAO_SOCIAL_FORNECEDOR", "Fornecedora"},
            {"INDICATIVO_FORMA_PAGAMENTO", "01"},
            {"CODIGO_BANCO_FORNECEDOR", "341"},
            {"CODIGO_AGENCIA_FORNECEDOR", "123"},
            {"CONTA_CORRENTE", "4567"},
            {"CODIGO_BARRA_BOLETO", "34193971400000430201091234567012345678901230"},
            {"TIPO_DOCUMENTO", "NF"},
            {"NUMERO_TITULO", "10"},
            {"DATA_VENCIMENTO_SEM_FORMATO", "10052024"},
            {"DATA_PAGAMENTO_SEM_FORMATO", "10052024"},
            {"VALOR_BRUTO", 100.0}};
}

// Each case builds a fresh item, applies its changes and compares the complete list of messages.
// An extra, missing or reordered message fails the case.
TEST(SafraValidacao, MensagensPorModalidadeEDado)
{
    // Expected whenever the modality is DOC: that case gets this message alone, not the "not a
    // modality" one.
    const QString doc = "Item D7: o DOC (modalidade de pagamento DOC) foi extinto. Use TED (modalidade TED)!";
    // Message for a modality the layout lacks. Truncated pieces ("D", "CH") and overlong values
    // ("CHEQUE") all fall here. Lower-case "ted" passes, so the comparison ignores case.
    const auto fora = [](const QString& m) {
        return "Item D7: a modalidade de pagamento \"" + m +
               "\" não é uma modalidade do leiaute Safra (CC, TED, CHQ, COB, CAB...). Corrija a modalidade do título!";
    };
    // TED needs the payee's bank data. A cheque with an empty account passes, so this rule is
    // specific to TED.
    const QString conta = "Item D7: informe o banco, a agência e a conta corrente do favorecido para a modalidade TED!";
    // nome labels a failure. muda overrides fields of Item, and a null QVariant stands for a value
    // that is absent.
    struct Caso {
        const char* nome;
        QString modalidade;
        QVariantMap muda;
        QStringList mensagens;
    } casos[] = {
        {"conta", "CC", {}, {}},
        {"cheque sem conta", "CHQ", {{"CONTA_CORRENTE", ""}}, {}},
        {"boleto", "COB", {}, {}},
        {"minúsculas", "ted", {}, {}},
        {"DOC extinto", "DOC", {}, {doc}},
        // Pieces of the bank's modalities would reach it as modalities it does not have.
        {"pedaço de DOC", "D", {}, {fora("D")}},
        {"pedaço de CHQ", "CH", {}, {fora("CH")}},
        {"maior que o campo", "CHEQUE", {}, {fora("CHEQUE")}},
        {"TED sem conta", "TED", {{"CONTA_CORRENTE", QVariant()}}, {conta}},
        {"boleto sem código de barras", "CAB", {{"CODIGO_BARRA_BOLETO", "3419"}},
         {"Item D7: o código de barras \"3419\" deve ter 44 dígitos. Confira a leitura do boleto!"}},
        {"dígito do código de barras", "COB",
         {{"CODIGO_BARRA_BOLETO", "34199971400000430201091234567012345678901230"}},
         {"Item D7: o dígito verificador do código de barras (9) não confere; o código pede 3. Confira a leitura do boleto!"}},
        {"datas", "CC", {{"DATA_VENCIMENTO_SEM_FORMATO", QVariant()}, {"DATA_PAGAMENTO_SEM_FORMATO", "31022024"}},
         {"Item D7: data de vencimento inválida ou não preenchida!",
          "Item D7: data de pagamento inválida ou não preenchida!"}},
        // Fields the layout does not cut: the line would grow.
        {"campos largos", "CC", {{"INDICATIVO_FORMA_PAGAMENTO", "123"}, {"CPF_FORNECEDOR", "123456789012345"}},
         {"Item D7: o campo cnpj_cpf_favorecido do transação conta ficaria com 15 posições, mas o leiaute tem 14 "
          "(posições 63 a 76): \"123456789012345\". Corrija o cadastro!",
          "Item D7: o campo forma_pagamento do transação conta ficaria com 3 posições, mas o leiaute tem 2 "
          "(posições 109 a 110): \"123\". Corrija o cadastro!"}},
    };
    // The parameters and payment rows stay empty: every case here turns only on the item's own
    // fields.
    const LinhaValores par, pag;
    for (const Caso& c : casos) {
        LinhaValores arq(Item(c.modalidade));
        // Define overwrites the field of the same name, so a case can blank or null a field that
        // Item filled.
        for (auto it = c.muda.cbegin(); it != c.muda.cend(); ++it)
            arq.Define(it.key(), it.value());
        // The second brace is left empty. The batch's date and time are fixed at 08/05/2024 14:30,
        // so the date checks do not depend on the real clock.
        const safra::Fontes f{{par, pag, arq, QDateTime(QDate(2024, 5, 8), QTime(14, 30))}, {}};
        // The case name goes out with the failure, since the cases share one loop.
        EXPECT_EQ(safra::Validacoes(f), c.mensagens) << c.nome;
    }
}

// --- the outcome of a return record -------------------------------------------------

TEST(SafraRetorno, DesfechoPelosCodigos)
{
    // A single reader serves every case, because Resultado is queried per record.
    retorno::LeitorSafra leitor;
    struct Caso {
        QStringList codigos;
        QString data;
        QString situacao;
    } casos[] = {
        {{"00", "", "", "", ""}, "10052024", "OK"},
        {{"00", "", "", "", ""}, "", ""},                        // no payment date: no outcome
        {{"12", "AG", "", "", ""}, "10052024", "REJEITADO"},     // no code says paid
        {{"12", "", "", "", ""}, "10052024", "REJEITADO"},
        {{"12", "AG", "BC", "", ""}, "10052024", "REJEITADO"},
        {{"12", "AG", "BC", "DE", "FG"}, "10052024", "REJEITADO"},
        {{"12", "00", "", "", ""}, "10052024", "OK"},
        {{"21", "AG", "BC", "00", ""}, "10052024", "OK"},
        {{"05", "", "", "", ""}, "10052024", ""},                // a code the reader does not know
        {{"1", "", "", "", ""}, "10052024", ""},                 // part of a listed code is not one
        {{"", "", "", "", ""}, "10052024", ""},
    };
    // Only the occurrence codes and the payment date are filled; the outcome depends on nothing
    // else.
    for (const Caso& c : casos) {
        retorno::Registro r;
        r.ocorrencias = c.codigos;
        r.dataPagamento = c.data;
        // By the table: "00" in any of the five slots with a date gives OK, and a missing date
        // gives no outcome even with "00". "12" without any "00" gives REJEITADO. Unknown codes,
        // partial codes and empty codes give no outcome.
        const retorno::Desfecho d = leitor.Resultado(r);
        // No outcome shows as an empty string, the text of a null situacao.
        EXPECT_EQ(d.situacao.toString(), c.situacao) << c.codigos.join(",").toStdString();
        // A payment date comes back only with OK; a rejection or an empty outcome carries none.
        EXPECT_EQ(d.dataPagamento.isValid(), c.situacao == "OK") << c.codigos.join(",").toStdString();
    }
}

// --- the whole run: host import, export, golden file, return ---------------------------------

class SafraTest : public test::HostDbTest {
protected:
    // The clock is fixed before every test, so the header date and time and the simulated return's
    // dates match the expected texts.
    void SetUp() override
    {
        HostDbTest::SetUp();
        Clock::Set(test::HoraDoLote());
    }
    // The return form's query is closed before the base class tears down, so it is not left open
    // on the test's database.
    void TearDown() override
    {
        formRetorno.Q_Retorno.Close();
        HostDbTest::TearDown();
    }

    // The fixture batch: six items, five "D" and one "T", numbered 201 to 206.
    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/safra/lote.json")); }

    // Takes the batch by value, so the caller's object keeps its items. Passing an empty array
    // produces the empty-batch case.
    static QJsonObject ComItens(QJsonObject lote, const QJsonArray& itens)
    {
        lote.insert("itens", itens);
        return lote;
    }

    // Runs the host's export with Safra's remittance entry. Messages go to tela, and the file goes
    // to pasta.
    void Gera(const QJsonObject& lote) { GeraRemessa("safra", test::RemessaDe("safra"), lote); }

    // The name the export gives the file under the fixed clock; every run of a test writes to this
    // same path.
    QString Remessa() const { return pasta.path() + "/PG080500.REM"; }

    // Runs a single-value query on the test's database, with no bound parameters.
    QVariant Scalar(const QString& sql) const { return test::Scalar(db(), sql, {}); }

    // Writes each line followed by CRLF, the last one too, encoded in cp1252, so hand-edited files
    // keep the framing of generated ones. Truncate matters because cases reuse one path.
    void Grava(const QString& caminho, const QStringList& linhas) const
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ParaCp1252(linhas.join("\r\n") + "\r\n"));
    }

    // The simulator reads the remittance and writes the bank's answer beside it. opcoes sets the
    // codes per item; then the answer goes through the return run.
    QList<QJsonObject> Retorno(const hostdb::OpcoesSimulacao& opcoes)
    {
        const QString retorno = pasta.path() + "/PG080500.RET";
        hostdb::SimulaRetorno(Remessa(), retorno, opcoes);
        return Processa(retorno);
    }
    // Screen messages are cleared first, so each call is checked only against its own messages.
    // The Safra return entry takes a pointer to the form pointer. The listed rows are read back
    // with Safra's occurrence descriptions.
    QList<QJsonObject> Processa(const QString& arquivo)
    {
        tela.shown.clear();
        hostdb::PreparaFormRetorno(formRetorno, arquivo);
        TF_Processar_Retorno* p = &formRetorno;
        test::RetornoDe("safra")(&p);
        return hostdb::LinhasRetorno(formRetorno, db(), hostdb::BancoDasOcorrencias("safra"));
    }

    // Shared by every Processa call in a test. Its b_processa flag shows whether the last file was
    // accepted.
    TF_Processar_Retorno formRetorno;
};

// The fixture's file checked by hand, so that the golden file is not a snapshot
// of whatever the generator wrote.
void ConfereArquivoDoLote(const QStringList& l)
{
    // Eight lines: header, six details, trailer. The trailer's titles total 808521 is the six
    // values at 127-139 (150000+80000+25000+43531+9990+500000), and its paid total 808010 swaps
    // D204's 43531 for its 43020.
    ASSERT_EQ(l.size(), 8);
    for (int i = 0; i < l.size(); ++i) {
        // Every record is exactly 400 wide; a shorter line would misplace every later field check.
        ASSERT_EQ(l[i].size(), 400) << "linha " << i + 1;
        // The record type is at position 1: 0 for the header, 9 for the trailer, 1 for each
        // detail.
        EXPECT_EQ(Pos(l[i], 1, 1), i == 0 ? "0" : i == 7 ? "9" : "1") << "linha " << i + 1;
        // Positions 395-400 number the records from 1, header included.
        EXPECT_EQ(Pos(l[i], 395, 400), PreencheZerosEsquerda(QString::number(i + 1), 6)) << "linha " << i + 1;
    }
    // Header: the literal REMESSA, service 11 at 10-11, company account, company name, bank 422 at
    // 77-79, the date 080524 of the fixed clock, and the file number at the end.
    EXPECT_EQ(Pos(l[0], 1, 394), "01REMESSA11PAGTOS FORNECED00654321S  0001100  INDUSTRIA KOVRA LTDA" + B(10) +
                                     "422BANCO SAFRA S.A080524" + B(287) + "S000043");

    // Every item's company block, then its own.
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(Pos(l[i], 1, 37), "1" "02" "11444777000161" "00654321" + B(3) + "0001100" + B(2)) << i;
    // The payment date, written in DDMMAA in every detail's paid block.
    const QString pago = "100524";
    // D201, account credit: a company at Safra; interest does not touch an account credit.
    EXPECT_EQ(Pos(l[1], 38, 142), "D000000000000000000000201" "11222333000181" "NF " "123451    " "1" + B(16) +
                                      "2" "C" "01" "0000009201" "080524" "0000000150000" "CC ");
    // Bank, agency and account follow, and then the payee's name. The paid block closes with
    // 1500,00 in R$, the same as the title value, since an account credit has no additions.
    EXPECT_EQ(Pos(l[1], 143, 394), "422" "0001234" "000" "0000098765" + B(20) + "0001100" + B(16) + "58160789" +
                                       B(31) + Z(16) + "FORNECEDORA SAO BENTO LTDA" + B(4) + B(54) + Z(13) + pago +
                                       "0000000150000" "R$  " + B(8) + "5" + B(2));
    // D202, TED to the favoured person the title names.
    EXPECT_EQ(Pos(l[2], 38, 142), "D000000000000000000000202" "00011144477735" "RP " "RPA19B    " "1" + B(16) +
                                      "1" "C" "03" "0000009202" "100524" "0000000080000" "TED");
    // The TED's payee bank data: bank 341 and agency 123, zero-filled to seven digits.
    EXPECT_EQ(Pos(l[2], 143, 216), "341" "0000123" "000" "0000556677" + B(20) + "0001100" + B(16) + "60701190");
    // The name of the person the title names, at 264-293, blank-filled to 30.
    EXPECT_EQ(Pos(l[2], 264, 293), "JOAO SACADOR" + B(18));
    // This one-character field is 9 here, while D201 has 5 and the cheque a blank.
    EXPECT_EQ(Pos(l[2], 392, 392), "9");
    // D203, cheque: zeros for the payee's bank data, a person by the CPF.
    EXPECT_EQ(Pos(l[3], 38, 142), "D000000000000000000000203" "00052998224725" "RC " "A77       " "1" + B(16) +
                                      " " "C" "05" "0000009203" "100524" "0000000025000" "CHQ");
    // A cheque carries no payee bank data: zeros in the numeric fields, blanks in the rest, and
    // only the name and the amounts.
    EXPECT_EQ(Pos(l[3], 143, 394), Z(23) + B(20) + Z(7) + B(16) + B(8) + B(31) + Z(16) + "MARIA DA CONCEICAO" +
                                       B(12) + B(54) + Z(13) + pago + "0000000025000" "R$  " + B(8) + B(3));
    // D204, boleto with rebate, discount, fine and interest: D = 5.00 + 10.00,
    // A = 8.60 + 1.29, the title's value 430.20 - 9.89 + 15.00.
    EXPECT_EQ(Pos(l[4], 38, 142), "D000000000000000000000204" "11222333000181" "DP " "BOL4477   " "1" + B(16) +
                                      " " "C" "31" "0000009204" "070524" "0000000043531" "COB");
    // Worked number: 43531 - 1500 + 989 = 43020, the barcode's value, is what gets paid. The 1500
    // discounts and 989 additions sit in their own columns, just before the barcode and after it.
    EXPECT_EQ(Pos(l[4], 143, 394), "341" + Z(7) + Z(3) + Z(10) + B(20) + "0001100" "0000000012345678" + B(8) + B(31) +
                                       "341" "0000000001500" "FORNECEDORA SAO BENTO LTDA" + B(4) + B(10) +
                                       "34193971400000430201091234567012345678901230" "0000000000989" + pago +
                                       "0000000043020" "R$  " + B(11));
    // D205, boleto without document value: neither discount nor addition.
    EXPECT_EQ(Pos(l[5], 121, 142), "120524" "0000000009990" "CAB");
    // With no document value, the discount column is zeros, and the bank code 001 comes from the
    // barcode.
    EXPECT_EQ(Pos(l[5], 193, 263), Z(16) + B(8) + B(31) + "001" + Z(13));
    // The paid amount equals the title's 99,90, and the additions column is zero.
    EXPECT_EQ(Pos(l[5], 304, 379), "00194972000000099900000002845678901234500017" + Z(13) + pago + "0000000009990");
    // T206, transfer to the company's own account: "T" and its key.
    EXPECT_EQ(Pos(l[6], 38, 142), "T000000000000000000000206" "11444777000161" + B(3) + B(10) + "1" + B(16) +
                                      "2" "C" "00" + Z(10) + "100524" "0000000500000" "TED");
    // The transfer goes to the company's own bank, agency and account at Safra, with no title
    // number, no document type and no payee name.
    EXPECT_EQ(Pos(l[6], 143, 216), "422" "0001100" "000" "0000067890" + B(20) + "0001100" + B(16) + "58160789");
    // Trailer: each total under its column.
    EXPECT_EQ(Pos(l[7], 1, 394), "9" + B(123) + "000000000808521" + B(109) + "000000000001500" + B(82) +
                                     "000000000000989" + B(4) + "000000000808010" + B(15));
}

// An extra parameter row is seeded for account 99. After the export, account 11's counter reads 1
// and account 99 keeps its 5, so the export changes only the row of its own account.
TEST_P(SafraTest, LoteDoFixtureGeraOArquivoDoGolden)
{
    test::Exec(db(), "INSERT INTO KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
                     "SEQUENCIAL_PAGA_ELETRONICO) VALUES (99, 5)");
    Gera(Lote());
    // Exactly one message, the success one; any warning would fail here before the file is read.
    ASSERT_EQ(tela.Messages(), QStringList{"Arquivo " + Remessa() + " gerado !"});
    EXPECT_EQ(Situacao().toString(), "E");
    EXPECT_EQ(Scalar("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                     "WHERE SEQUENCIAL_CONTA_CORRENTE = 11").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                     "WHERE SEQUENCIAL_CONTA_CORRENTE = 99").toInt(), 5);
    const QByteArray bytes = test::LeBytes(Remessa());
    // The hand check runs first, so a wrong golden file cannot pass a wrong generator; the byte
    // comparison then also covers the encoding and line ends.
    ConfereArquivoDoLote(test::LinhasDoArquivo(bytes));
    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/safra/golden.rem"));
}

// Every trailer total is the sum of the column above it, and its count the
// file's lines, whatever the mix of items.
TEST_P(SafraTest, TrailerConfereComOsRegistros)
{
    // Copies of D204 (index 3) are appended, so the trailer must sum additions and discounts that
    // differ from one item to another.
    QJsonArray itens = Lote().value("itens").toArray();
    // Two more boletos with additions only and discounts only.
    QJsonObject a = itens.at(3).toObject();
    // New item, title and modality numbers keep the copies distinct from D204 and from each other.
    a.insert("sequencial_item_pagamento", 207);
    a.insert("sequencial_titulo_pagar", 9207);
    a.insert("id_titulo_pagar_modalidade", 8207);
    // With no rebate or discount, item 207's adjustments are additions only: expenses 2.35 plus
    // the 8.60 fine.
    a.insert("abatimento", 0);
    a.insert("desconto", 0);
    a.insert("despesas", 2.35);
    itens.append(a);
    QJsonObject d = itens.at(3).toObject();
    d.insert("sequencial_item_pagamento", 208);
    d.insert("sequencial_titulo_pagar", 9208);
    d.insert("id_titulo_pagar_modalidade", 8208);
    // No days late means no fine or interest, so item 208 carries only D204's 15,00 of discount.
    d.insert("dias_atraso", 0);
    itens.append(d);
    // The batch is read again, and only its items are replaced.
    Gera(ComItens(Lote(), itens));
    // On failure, the run's messages say why no file was made.
    ASSERT_EQ(Situacao().toString(), "E") << tela.Messages().join(" | ").toStdString();

    const QStringList l = test::LinhasDoArquivo(test::LeBytes(Remessa()));
    // Header, eight details, trailer.
    ASSERT_EQ(l.size(), 10);
    qint64 titulos = 0, descontos = 0, acrescimos = 0, pagos = 0;
    // Skips the header and the trailer, so only the details are summed.
    for (int i = 1; i + 1 < l.size(); ++i) {
        // The detail fields are 13 digits wide and the trailer's 15; both end at the same column
        // (139, 263, 360, 379).
        titulos += Num(l[i], 127, 139);
        descontos += Num(l[i], 251, 263);  // zeros but for boletos
        acrescimos += Num(l[i], 348, 360);
        pagos += Num(l[i], 367, 379);
    }
    const QString& t = l.last();
    EXPECT_EQ(Num(t, 125, 139), titulos);
    EXPECT_EQ(Num(t, 249, 263), descontos);
    EXPECT_EQ(Num(t, 346, 360), acrescimos);
    EXPECT_EQ(Num(t, 365, 379), pagos);
    // The trailer's count is the number of lines in the file, header and trailer included.
    EXPECT_EQ(Num(t, 395, 400), l.size());
    // 204: 5.00 + 10.00 and 8.60 + 1.29; 207: expenses 2.35 and the fine 8.60;
    // 208: the discount only.
    EXPECT_EQ(descontos, 1500 + 1500);
    // 989 from D204, and 235 + 860 = 1095 from item 207.
    EXPECT_EQ(acrescimos, 989 + 1095);
    // 808010 + 2 × 43020: each boleto copy pays its barcode value 430.20, whatever its discounts
    // and additions.
    EXPECT_EQ(pagos, 894050);
}

// Each case damages a copy of the generated file and runs only the final check. A counter changed
// at 395-400 makes the file look short; a header number changed makes the header fail; and a batch
// total one cent off trips the sum check.
TEST_P(SafraTest, VerificacaoFinalRecusaArquivoDanificado)
{
    Gera(Lote());
    ASSERT_EQ(Situacao().toString(), "E");
    // Every case starts from the same undamaged lines.
    const QStringList original = test::LinhasDoArquivo(test::LeBytes(Remessa()));
    const QString semTrailer = "Problemas com o final do arquivo, faltando o registro Trailler! Tente gerá-lo novamente!";
    const QString quantidade = "A quantidade de títulos que deveriam ser enviados ao banco,\nnão confere com a quantidade gerada!";
    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> estraga;
        // Compared with the 8080.10 the generator reports. A total 0.01 apart counts as a
        // mismatch.
        double total;  // the batch's amount
        QStringList mensagens;
    } casos[] = {
        {"intacto", [](QStringList&) {}, 8080.10, {}},
        {"sem trailer", [](QStringList& l) { l.removeLast(); }, 8080.10, {semTrailer, quantidade}},
        {"item a menos", [](QStringList& l) { l.removeAt(2); }, 8080.10,
         {"Faltando linhas no arquivo, tente gerá-lo novamente!", quantidade}},
        {"contador do trailer", [](QStringList& l) { l.last().replace(394, 6, "000009"); }, 8080.10,
         {"Faltando linhas no arquivo, tente gerá-lo novamente!"}},
        {"header", [](QStringList& l) { l.first().replace(394, 6, "000000"); }, 8080.10,
         {"Problemas com o Header do arquivo, tente gerá-lo novamente!"}},
        {"soma", [](QStringList&) {}, 8080.11,
         {"O Valor Total a Pagar não confere com a soma \ndos valores de pagamento de cada título!"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList linhas = original;
        c.estraga(linhas);
        // The copy is overwritten for every case.
        const QString copia = pasta.filePath("copia.rem");
        Grava(copia, linhas);
        TF_Enviar_Pagamento_Banco form;
        hostdb::PreparaFormRemessa(form, "safra", sequencial);
        // The check reads these globals and sets ErroRemessa. They are reset to the batch's own
        // values (six titles, 8080.10), so one case's result cannot carry into the next.
        remessa::ErroRemessa = false;
        remessa::QuantidadeTitulos = 6;
        gerador.ValorTotalGerado = 8080.10;
        gerador.ValorTotalPagamento = c.total;
        tela.shown.clear();
        // The generator comes from the layout registry by its suffix, so the check applies Safra's
        // own rules.
        const auto banco = leiautes::PorSufixo("safra")->gerador();
        remessa::VerificaArquivoRemessa(form, gerador, copia, banco.get());
        // The error flag is set exactly when the check shows at least one message.
        EXPECT_EQ(remessa::ErroRemessa, !c.mensagens.isEmpty());
        EXPECT_EQ(tela.Messages(), c.mensagens);
    }
}

// A DOC in item D202 blocks the whole send. Then an empty batch gets a message of its own. In
// neither case is a file written or the status moved to "E".
TEST_P(SafraTest, DocELoteVazioNaoGeramArquivo)
{
    QJsonArray itens = Lote().value("itens").toArray();
    QJsonObject doc = itens.at(1).toObject();
    doc.insert("modalidade_pagamento", "DOC");
    itens.replace(1, doc);
    Gera(ComItens(Lote(), itens));
    EXPECT_EQ(tela.Messages(), QStringList{"Envio do arquivo cancelado !"});
    // The log holds a single row, with the item's number in it.
    EXPECT_EQ(Scalar("SELECT OBSERVACAO FROM KOVRA_FIN.LOG_REMESSA_PAGFOR").toString(),
              "Item D202: o DOC (modalidade de pagamento DOC) foi extinto. Use TED (modalidade TED)!");
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(Situacao().toString(), "E");

    // The log and the messages are cleared, so the empty batch is judged on its own output.
    test::Exec(db(), "DELETE FROM KOVRA_FIN.LOG_REMESSA_PAGFOR");
    tela.shown.clear();
    Gera(ComItens(Lote(), {}));
    EXPECT_EQ(tela.Messages(), QStringList{"Nenhum item a enviar neste pagamento."});
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(Situacao().toString(), "E");
}

// --- remittance -> simulated bank return -> return run -------------------------------------

TEST_P(SafraTest, RespostaDoBancoVoltaPeloRetorno)
{
    // By default the simulator answers "00", paid, for every item.
    Gera(Lote());
    hostdb::OpcoesSimulacao opcoes;  // "00": paid
    // Codes are two characters each, run together: D203 gets 12 and AG, a rejection. D205 gets 12
    // and 00, which the reader takes as paid.
    opcoes.porItem = {{"D203", "12AG"}, {"D205", "1200"}};
    const QList<QJsonObject> linhas = Retorno(opcoes);
    // An accepted file shows no message and leaves the process button enabled.
    EXPECT_TRUE(tela.shown.empty()) << tela.Messages().join(" | ").toStdString();
    EXPECT_TRUE(formRetorno.b_processa.Enabled);

    struct Esperado {
        const char* numero;
        const char* tipo;
        const char* titulo;
        int modalidade;
        double documento;
        double pago;
        const char* situacao;
    } esperados[] = {
        {"201", "D", "123451", 8201, 1500.00, 1500.00, "OK"},
        {"202", "D", "RPA19B", 8202, 800.00, 800.00, "OK"},
        {"203", "D", "A77", 8203, 250.00, 250.00, "REJEITADO"},
        {"204", "D", "BOL4477", 8204, 435.31, 430.20, "OK"},
        {"205", "D", "BOLBB-9", 8205, 99.90, 99.90, "OK"},
        {"206", "T", "", 0, 5000.00, 5000.00, "OK"},
    };
    // One row per detail, in file order, with IDs 1 to 6.
    ASSERT_EQ(linhas.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const Esperado& e = esperados[i];
        const QJsonObject& l = linhas[i];
        SCOPED_TRACE(e.numero);
        EXPECT_EQ(l.value("ID").toInt(), i + 1);
        EXPECT_EQ(l.value("NUMERO_PAGAMENTO").toString(), e.numero);
        EXPECT_EQ(l.value("TIPO").toString(), e.tipo);
        EXPECT_EQ(l.value("NUMERO_TITULO").toString(), e.titulo);
        // The transfer has no title, so its modality reads 0.
        EXPECT_EQ(l.value("ID_TITULO_PAGAR_MODALIDADE").toInt(), e.modalidade);
        // D204's document value is its title value of 435,31, and the amount paid is the barcode's
        // 430,20.
        EXPECT_DOUBLE_EQ(l.value("VALOR_DOCUMENTO").toDouble(), e.documento);
        EXPECT_DOUBLE_EQ(l.value("VALOR_PAGAMENTO").toDouble(), e.pago);
        EXPECT_EQ(l.value("SITUACAO").toString(), e.situacao);
        // A rejected item carries no payment date.
        EXPECT_EQ(l.value("DATA_PAGAMENTO"), e.situacao == QString("OK") ? QJsonValue("2024-05-10") : QJsonValue());
    }
    EXPECT_EQ(linhas[0].value("CGC").toString(), "11222333000181");
    EXPECT_EQ(linhas[0].value("FORNECEDOR").toString(), "FORNECEDORA SAO BENTO LTDA");
    // Made from the record's bank, agency and account, joined by slashes.
    EXPECT_EQ(linhas[0].value("CAMPO_TOTAL").toString(), "422/0001234/0000098765");
    // D201's due date of 080524, read as DDMMAA.
    EXPECT_EQ(linhas[0].value("DATA_VENCIMENTO").toString(), "2024-05-08");
    EXPECT_EQ(linhas[0].value("IR1").toString(), "00");
    EXPECT_EQ(linhas[0].value("OCORRENCIAS").toArray().at(0).toObject().value("descricao").toString(),
              "Pagamento efetuado");
    // The codes are split two characters at a time into IR1 to IR5.
    EXPECT_EQ(linhas[2].value("IR1").toString(), "12");
    EXPECT_EQ(linhas[2].value("IR2").toString(), "AG");
    EXPECT_EQ(linhas[4].value("IR2").toString(), "00");
}

// Return files made by hand: the kinds the reader skips, a record without
// outcome, a boleto paid, a rejection with its further codes, a number that
// names no item.
TEST_P(SafraTest, RetornoFeitoAMao)
{
    // Starts from the simulator's answer and edits columns by 1-based position through troca.
    Gera(Lote());
    const QString simulado = pasta.path() + "/PG080500.RET";
    hostdb::SimulaRetorno(Remessa(), simulado, {});
    QStringList l = test::LinhasDoArquivo(test::LeBytes(simulado));
    ASSERT_EQ(l.size(), 8);
    const auto troca = [](QString& linha, int pos, const QString& texto) { linha.replace(pos - 1, texto.size(), texto); };
    troca(l[1], 108, "A");                         // scheduled: no row
    troca(l[2], 108, "K11");                       // "K" of occurrence 11: no row
    troca(l[3], 108, "C00");                       // accepted: listed, no outcome
    troca(l[4], 108, "K00");                       // boleto paid: its own amount and date
    troca(l[4], 358, "0000000043020" "090524");
    troca(l[5], 109, "12");                        // rejected, five codes
    troca(l[5], 166, "AG BC DE FG ");
    // A letter inside the payment number makes the record name no item.
    troca(l[6], 39, "0000000000000000000000X1");   // not a number
    const QString arquivo = pasta.path() + "/MANUAL.RET";
    Grava(arquivo, l);

    const QList<QJsonObject> linhas = Processa(arquivo);
    QStringList resumo;
    for (const QJsonObject& r : linhas) {
        QStringList codigos;
        for (int i = 1; i <= 5; ++i)
            codigos << r.value(QString("IR%1").arg(i)).toString();
        resumo << QString::number(r.value("ID").toInt()) + ":" + r.value("NUMERO_PAGAMENTO").toString() + ":" +
                      r.value("SITUACAO").toString() + ":" + r.value("DATA_PAGAMENTO").toString() + ":" +
                      codigos.join(",");
    }
    // The accepted item (C00) is listed with code 00 but no situation or date. The rejection keeps
    // all five of its codes.
    EXPECT_EQ(resumo, (QStringList{"3:203:::00,,,,", "4:204:OK:2024-05-09:00,,,,", "5:205:REJEITADO::12,AG,BC,DE,FG"}));
    // For the boleto, this field holds only a slash followed by the supplier's name.
    EXPECT_EQ(linhas[1].value("CAMPO_TOTAL").toString(), "/FORNECEDORA SAO BENTO LTDA");
    // The amount written at 358-370 is read back as the amount paid.
    EXPECT_DOUBLE_EQ(linhas[1].value("VALOR_PAGAMENTO").toDouble(), 430.20);
    // The bad number produces one message naming its line. Reading goes on and the other rows are
    // still listed.
    ASSERT_EQ(tela.shown.size(), 1u);
    EXPECT_TRUE(tela.shown[0].text.contains("Linha 7: o número de pagamento \"TX1\" não "
                                            "identifica um item."))
        << tela.shown[0].text.toStdString();
}

// Accepted and paid in one file: the payment is listed, the acceptance adds
// nothing (listed both, the two would disagree and the item be left out).
TEST_P(SafraTest, AceiteEPagamentoNoMesmoArquivo)
{
    // An acceptance copy of D201's payment is inserted just before it. The row comes from the
    // payment, with ID 2, the payment record's position.
    Gera(Lote());
    const QString simulado = pasta.path() + "/PG080500.RET";
    hostdb::SimulaRetorno(Remessa(), simulado, {});
    QStringList l = test::LinhasDoArquivo(test::LeBytes(simulado));
    QString aceite = l[1];
    // Index 107 is position 108, the same column troca edits in the hand-made file.
    aceite.replace(107, 1, "C");
    l.insert(1, aceite);
    const QString arquivo = pasta.path() + "/DOIS.RET";
    Grava(arquivo, l);
    const QList<QJsonObject> linhas = Processa(arquivo);
    EXPECT_TRUE(tela.shown.empty()) << tela.Messages().join(" | ").toStdString();
    // Still six rows: the acceptance adds none.
    ASSERT_EQ(linhas.size(), 6);
    EXPECT_EQ(linhas[0].value("NUMERO_PAGAMENTO").toString(), "201");
    EXPECT_EQ(linhas[0].value("SITUACAO").toString(), "OK");
    EXPECT_EQ(linhas[0].value("ID").toInt(), 2);
}

// A file refused as a whole lists nothing, shows one message and disables the process button.
TEST_P(SafraTest, ArquivosRecusadosNaoListamNada)
{
    Gera(Lote());
    const QString simulado = pasta.path() + "/PG080500.RET";
    hostdb::SimulaRetorno(Remessa(), simulado, {});
    const QStringList bom = test::LinhasDoArquivo(test::LeBytes(simulado));
    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> muda;
        QString mensagem;
    } casos[] = {
        {"remessa", [](QStringList& l) { l[0].replace(1, 1, "1"); },
         "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"},
        {"outro banco", [](QStringList& l) { l[0].replace(76, 3, "237"); },
         "O arquivo não é um retorno de pagamentos do Safra: o header (linha 1) traz o banco \"237\" e o serviço "
         "\"11\", esperados 422 e 11."},
        {"cobrança", [](QStringList& l) { l[0].replace(9, 2, "01"); },
         "O arquivo não é um retorno de pagamentos do Safra: o header (linha 1) traz o banco \"422\" e o serviço "
         "\"01\", esperados 422 e 11."},
        {"data de pagamento", [](QStringList& l) { l[2].replace(384, 6, "310224"); },
         "Arquivo de retorno recusado: linha 3, campo data_pagamento: \"310224\" não é uma data (DDMMAA). Nenhum item "
         "foi listado."},
        {"valor", [](QStringList& l) { l[4].replace(217, 13, "00000000430,2"); },
         "Arquivo de retorno recusado: linha 5, campo valor_pagamento: \"00000000430,2\" não é um número. Nenhum "
         "item foi listado."},
        {"sem trailer", [](QStringList& l) { l.removeLast(); },
         "Arquivo de retorno recusado: linha 7, campo tipo_registro: registro do tipo \"1\" onde se espera o trailer "
         "do arquivo (9): o arquivo está incompleto. Nenhum item foi listado."},
        {"linha curta", [](QStringList& l) { l[3].chop(1); },
         "Arquivo de retorno recusado: linha 4, o registro tem 399 posições; o leiaute Safra tem 400 (linha cortada, "
         "emendada ou com caracteres a mais). Nenhum item foi listado."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QStringList l = bom;
        c.muda(l);
        const QString arquivo = pasta.path() + "/RUIM.RET";
        Grava(arquivo, l);
        // Enabled again before each case, so each case must disable it itself.
        formRetorno.b_processa.Enabled = true;
        EXPECT_TRUE(Processa(arquivo).isEmpty());
        EXPECT_EQ(tela.Messages(), QStringList{c.mensagem});
        EXPECT_FALSE(formRetorno.b_processa.Enabled);
    }
    // The remittance itself.
    EXPECT_TRUE(Processa(Remessa()).isEmpty());
    EXPECT_EQ(tela.Messages(), QStringList{"Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"});
}

// Every SafraTest runs once for each engine in kMotores, named by NomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, SafraTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
