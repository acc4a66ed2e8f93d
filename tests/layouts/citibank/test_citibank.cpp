// Citibank's PAY/TRL file: the bank's own checks, the fixture batch written
// record by record (payee at another bank and at Citibank, boleto, cashier's
// cheque, transfer), the trailer against the records it counts and sums, and the
// final check against damaged copies.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>

#include "db/remessa_host.h"
#include "kovrabank/kovrabank.h"
#include "layouts/citibank/writer.h"
#include "layouts/layout.h"
#include "remittance/remessa.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;
using namespace kovra::layout;
namespace citibank = kovra::remessa::citibank;

namespace {

// Cuts a field by its 1-based, inclusive layout positions: Pos(l, 23, 25) is mid(22, 3), the three
// characters of positions 23 to 25.
QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

// The expected filler of n blanks for the position checks below.
QString B(int n)
{
    return QString(n, u' ');
}

// The expected filler of n zeros, as the record writes empty numeric fields.
QString Z(int n)
{
    return QString(n, u'0');
}

// --- the bank's own checks --------------------------------------------------------------

QVariantMap Item()
{
    // A valid TED item (modality 083) to a payee at bank 341. Every case below starts from it, and
    // the expected messages name it "D7", after its type and item number.
    return {{"TIPO", "D"},
            {"SEQUENCIAL_ITEM_PAGAMENTO", 7},
            {"SEQUENCIAL_TITULO_PAGAR", 77},
            {"MODALIDADE_PAGAMENTO", "083"},
            {"CODIGO_COMPENSACAO", "083"},
            {"CNPJ_FAVORECIDO", "11.222.333/0001-81"},
            {"RAZAO_SOCIAL_FAVORECIDO", "Fornecedora"},
            {"CODIGO_BANCO_FORNECEDOR", "341"},
            {"CODIGO_AGENCIA_FORNECEDOR", "123"},
            {"CONTA_CORRENTE", "4567"},
            {"TIPO_DOCUMENTO", "01"},
            {"VALOR_BRUTO", 100.0}};
}

// Builds the expected message for a value wider than its field. The last position is inicio +
// largura - 1, so tipo_pagamento of width 3 at 23 reads "posições 23 a 25". Every message built
// here names the fixture's item D7.
QString Largo(const QString& campo, int tamanho, int largura, int inicio, const QString& texto)
{
    return QStringLiteral("Item D7: o campo %1 do registro PAY ficaria com %2 posições, mas o leiaute tem %3 "
                          "(posições %4 a %5): \"%6\". Corrija o cadastro!")
        .arg(campo)
        .arg(tamanho)
        .arg(largura)
        .arg(inicio)
        .arg(inicio + largura - 1)
        .arg(texto);
}

TEST(CitibankValidacao, MensagensPorItem)
{
    const QString cheque = "Na Modalidade (Cheque Administrativo) deve ser informado a \"Filial de Destino\"!";
    const QString doc = "Item D7: o DOC (modalidade de pagamento 071) foi extinto. Use TED (modalidade 083)!";
    // One case: the changes laid over the fixture item and the exact messages expected, in order.
    // An empty list means the item passes.
    struct Caso {
        const char* nome;
        QVariantMap muda;
        QStringList mensagens;
    } casos[] = {
        {"TED", {}, {}},
        {"cheque com filial", {{"MODALIDADE_PAGAMENTO", "73"}, {"CODIGO_FILIAL", "12"}}, {}},
        {"cheque sem filial", {{"MODALIDADE_PAGAMENTO", "073"}, {"CODIGO_FILIAL", "  "}}, {cheque}},
        // A transfer names no destination branch.
        {"transferência em cheque", {{"TIPO", "T"}, {"MODALIDADE_PAGAMENTO", "073"}}, {}},
        {"DOC pela modalidade", {{"MODALIDADE_PAGAMENTO", "071"}}, {doc}},
        {"DOC pelo tipo do registro", {{"CODIGO_COMPENSACAO", "71"}}, {doc}},
        // Values the record does not cut: the line would grow.
        {"campos largos",
         {{"CODIGO_COMPENSACAO", "0830"},
          {"CNPJ_FAVORECIDO", "123.456.789/0123-45"},
          {"TIPO_DOCUMENTO", "123"},
          {"CODIGO_AGENCIA_FORNECEDOR", "12345"},
          {"CONTA_CORRENTE", "1234567890123456"},
          {"CODIGO_FILIAL", "1234"},
          {"LINHA_DIGITAVEL_BOLETO", QString(51, u'1')}},
         {Largo("tipo_pagamento", 4, 3, 23, "0830"), Largo("cnpj_cpf_favorecido", 15, 14, 49, "123456789012345"),
          Largo("historico_pagamento", 3, 2, 163, "123"), Largo("agencia_favorecido", 5, 4, 316, "12345"),
          Largo("conta_favorecido", 16, 15, 324, "1234567890123456"), Largo("filial_destino", 4, 3, 446, "1234"),
          Largo("linha_digitavel", 51, 50, 449, QString(51, u'1'))}},
        // At Citibank the account goes in ten positions.
        {"conta no Citibank", {{"CODIGO_BANCO_FORNECEDOR", "745"}, {"CONTA_CORRENTE", "12345678901"}},
         {Largo("conta_citibank", 11, 10, 434, "12345678901")}},
        // A fine above the amount paid: V = 10.00 - 20.00.
        {"valor negativo", {{"VALOR_BRUTO", 10.0}, {"DIAS_ATRASO", 1}, {"MULTA", 20.0}},
         {"Item D7: o valor a pagar (-10,00, o valor bruto menos acréscimos mais descontos) ficou negativo. "
          "Corrija os valores do título!"}},
    };
    // The first line passed is empty and the second carries only the payment date. Validacoes also
    // receives a reference date two days before that payment date.
    const LinhaValores par, pag(QVariantMap{{"DATA_PAGAMENTO", QDate(2024, 5, 10)}});
    for (const Caso& c : casos) {
        // A fresh item for each case, so one case's changes never reach the next.
        LinhaValores arq(Item());
        for (auto it = c.muda.cbegin(); it != c.muda.cend(); ++it)
            arq.Define(it.key(), it.value());
        // Whole lists are compared, so order counts as well: "campos largos" expects its seven
        // messages in the order the fields sit in the record, from 23 up to 449.
        EXPECT_EQ(citibank::Validacoes({par, pag, arq}, QDate(2024, 5, 8)), c.mensagens) << c.nome;
    }

    // The paying account once per run, never cut.
    const LinhaValores conta(QVariantMap{{"NUMERO_CONTA", "12345678901"}});
    // The account check takes the same lines in another order. An 11-digit account cannot fit in
    // the 10 positions 7 to 16.
    EXPECT_EQ(citibank::ValidacoesDaConta({conta, pag, par}),
              QStringList{"Conta pagadora: o campo conta_cosmos do registro PAY ficaria com 11 posições, mas o "
                          "leiaute tem 10 (posições 7 a 16): \"12345678901\". Corrija o cadastro!"});
}

// --- the whole run: host import, export, golden file, final check -----------------------------

class CitibankTest : public test::HostDbTest {
protected:
    // The clock is fixed after the base SetUp, so every export in these tests runs at the same
    // moment and writes the file name Remessa() expects.
    void SetUp() override
    {
        HostDbTest::SetUp();
        Clock::Set(test::HoraDoLote());
    }

    // The fixture batch, read from the layout's data folder. Tests that change its items work on a
    // copy.
    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/citibank/lote.json")); }

    // Replaces the batch's item list. An empty array gives a batch with nothing to send.
    static QJsonObject ComItens(QJsonObject lote, const QJsonArray& itens)
    {
        lote.insert("itens", itens);
        return lote;
    }

    // Runs the whole Citibank export on the given batch. Its messages land in tela and its file in
    // pasta.
    void Gera(const QJsonObject& lote) { GeraRemessa("citibank", test::RemessaDe("citibank"), lote); }

    // The file the fixed clock makes the export write. The same name, without extension, is
    // checked in PAGAMENTO_ELETRONICO.
    QString Remessa() const { return pasta.path() + "/PG080500.REM"; }

    QVariant Scalar(const QString& sql) const { return test::Scalar(db(), sql, {}); }

    // Writes lines back as the check reads them: CR LF after every line, the last included, in
    // code page 1252. A failed ASSERT only leaves this helper, so the caller goes on.
    void Grava(const QString& caminho, const QStringList& linhas) const
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ParaCp1252(linhas.join("\r\n") + "\r\n"));
    }
};

// The fixture's file checked by hand, so that the golden file is not a snapshot
// of whatever the generator wrote.
void ConfereArquivoDoLote(const QStringList& l)
{
    // Five PAY records of 600 positions and the trailer.
    ASSERT_EQ(l.size(), 6);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(l[i].size(), 600) << "linha " << i + 1;
        // Account, payment date, currency and the fixed fields of every record;
        // the counter starts at 2.
        EXPECT_EQ(Pos(l[i], 1, 22), "PAY076" "0071234567" "240510") << i;
        // The counter in 41-48 is the line number plus one, zero-padded: the first PAY reads
        // "00000002", the fifth "00000006".
        EXPECT_EQ(Pos(l[i], 41, 48), PreencheZerosEsquerda(QString::number(i + 2), 8)) << i;
        EXPECT_EQ(Pos(l[i], 63, 75), "BRL" + B(10)) << i;
        EXPECT_EQ(Pos(l[i], 91, 162), Z(6) + B(60) + Z(6)) << i;
        EXPECT_EQ(Pos(l[i], 165, 166), "01") << i;
        EXPECT_EQ(Pos(l[i], 302, 312), Z(11)) << i;
        EXPECT_EQ(Pos(l[i], 339, 433), B(1) + "01" + B(47) + Z(45)) << i;
        EXPECT_EQ(Pos(l[i], 499, 600), B(102)) << i;
    }
    // D301, TED to another bank: fine 10.00 and interest 2.50 (A), rebate 5.00
    // (D): the record pays 1500.00 - 12.50 + 5.00.
    EXPECT_EQ(Pos(l[0], 23, 62), "083" "000000000000301" "00000002" "11222333000181");
    // 1500.00 - 12.50 + 5.00 = 1492.50, written in cents over 15 digits.
    EXPECT_EQ(Pos(l[0], 76, 90), "000000000149250");
    EXPECT_EQ(Pos(l[0], 163, 164), "01");
    EXPECT_EQ(Pos(l[0], 167, 301), "FORNECEDORA SAO BENTO LTDA" + B(54) + "RUA DAS ACACIAS, 1200" + B(9) +
                                       "SAO JOSE DOS CA" "SP" "12245000");
    // Bank 341, agency 0123, four blanks and the account over 15 digits.
    EXPECT_EQ(Pos(l[0], 313, 338), "341" "0123" + B(4) + "000000000098765");
    // A payee at another bank leaves the Citibank account block and the branch zero.
    EXPECT_EQ(Pos(l[0], 434, 498), Z(10) + "00" "000" + Z(50));
    // D302, to a person's account at Citibank: the bank block zero, the account
    // in 434-445 with "01".
    EXPECT_EQ(Pos(l[1], 23, 62), "072" "000000000000302" "00000003" "00011144477735");
    EXPECT_EQ(Pos(l[1], 76, 90), "000000000080000");
    EXPECT_EQ(Pos(l[1], 163, 166), "0201");
    // This payee has no address: blanks and an all-zero postal code fill 167-301.
    EXPECT_EQ(Pos(l[1], 167, 301), "JOAO SACADOR" + B(68) + B(30) + B(15) + B(2) + Z(8));
    // The three bank digits and the four agency digits are all zero.
    EXPECT_EQ(Pos(l[1], 313, 338), Z(7) + B(4) + Z(15));
    EXPECT_EQ(Pos(l[1], 434, 448), "0003456789" "01" "000");
    // D303, boleto: the typed line's digits.
    EXPECT_EQ(Pos(l[2], 23, 25), "081");
    EXPECT_EQ(Pos(l[2], 76, 90), "000000000043020");
    EXPECT_EQ(Pos(l[2], 313, 338), "341" "0000" + B(4) + Z(15));
    // Destination branch 000, then the 47 digits of the typed line right-aligned in 50 positions.
    EXPECT_EQ(Pos(l[2], 446, 498), "000" "000" "34191090086120772730871444640008197140000043020");
    // D304, cashier's cheque to its destination branch.
    EXPECT_EQ(Pos(l[3], 23, 62), "073" "000000000000304" "00000005" "00052998224725");
    EXPECT_EQ(Pos(l[3], 163, 164), "03");
    EXPECT_EQ(Pos(l[3], 167, 301), "MARIA DA CONCEICAO" + B(62) + "AV. BRASIL, 55" + B(16) + "CURITIBA" + B(7) +
                                       "PR" "80010000");
    // The cheque's destination branch fills 446-448.
    EXPECT_EQ(Pos(l[3], 446, 448), "012");
    // T305, transfer to the company's own account at another bank.
    EXPECT_EQ(Pos(l[4], 23, 90), "083" "000000000000305" "00000006" "11444777000161" "BRL" + B(10) +
                                     "000000000500000");
    EXPECT_EQ(Pos(l[4], 163, 186), "00" "01" "INDUSTRIA KOVRA LTDA");
    EXPECT_EQ(Pos(l[4], 313, 338), "001" "1100" + B(4) + "000000000067890");
    // Trailer: five payments, the sum of what they pay.
    EXPECT_EQ(l[5], "TRL" "000000000000005" "000000000797270" + Z(15) + "000000000000005" + B(37));
}

TEST_P(CitibankTest, LoteDoFixtureGeraOArquivoDoGoldenEMarcaEnviado)
{
    // The counter of account 99 starts at 5, and the export must leave it at 6.
    test::Exec(db(), "INSERT INTO KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO (SEQUENCIAL_CONTA_CORRENTE, "
                     "SEQUENCIAL_PAGA_ELETRONICO) VALUES (99, 5)");
    Gera(Lote());
    // This is an ASSERT because with any other message there is no file for the checks below.
    ASSERT_EQ(tela.Messages(), QStringList{"Arquivo " + Remessa() + " gerado !"});
    // "E" is the situation the batch takes once its file is written.
    EXPECT_EQ(Situacao().toString(), "E");
    // The file name is recorded without its extension.
    EXPECT_EQ(Scalar("SELECT NOME_ARQUIVO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 745")
                  .toString(),
              "PG080500");
    // The counter of every account, as this generator always did.
    EXPECT_EQ(Scalar("SELECT SEQUENCIAL_PAGA_ELETRONICO FROM KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO "
                     "WHERE SEQUENCIAL_CONTA_CORRENTE = 99").toInt(), 6);
    // The raw bytes go to the golden comparison and the split lines go to the hand checks.
    const QByteArray bytes = test::LeBytes(Remessa());
    const QStringList l = test::LinhasDoArquivo(bytes);
    ConfereArquivoDoLote(l);
    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/citibank/golden.rem"));

    // The trailer adds up what the records pay (net of additions, plus
    // deductions), not the batch's gross 7980.20.
    ASSERT_EQ(l.size(), 6);
    qint64 soma = 0;
    // Adds the amounts in 76-90 of every line but the trailer.
    for (int i = 0; i + 1 < l.size(); ++i)
        soma += Pos(l[i], 76, 90).toLongLong();
    // The trailer is 100 characters: "TRL", the count in 4-18, the total in 19-33, 15 zeros, the
    // count again in 49-63 and 37 blanks. Its 7972.70 minus 1492.50, 800.00, 430.20 and 5000.00
    // leaves 250.00 for D304.
    EXPECT_EQ(Pos(l.last(), 19, 33).toLongLong(), soma);
    // The gross exceeds the net by 7980.20 - 7972.70 = 7.50, which is D301's 12.50 of additions
    // less its 5.00 rebate.
    EXPECT_NE(soma, 798020);
}

TEST_P(CitibankTest, VerificacaoFinalRecusaArquivoDanificado)
{
    Gera(Lote());
    // Every damaged copy starts from one good export, and the joined messages explain a failed
    // one.
    ASSERT_EQ(Situacao().toString(), "E") << tela.Messages().join(" | ").toStdString();
    const QStringList original = test::LinhasDoArquivo(test::LeBytes(Remessa()));
    ASSERT_EQ(original.size(), 6);
    const QString faltando = "Faltando linhas no arquivo, tente gerá-lo novamente!";
    const QString total = "O valor total do registro TRL não confere com a soma dos registros PAY, tente gerá-lo novamente!";
    // Each case damages a copy of the good file with 0-based offsets: replace(3, 15) rewrites the
    // trailer count at 4-18, and replace(48, 15) rewrites the second count at 49-63. A lost PAY, a
    // wrong count or a line no longer starting "PAY" reads as missing lines. A changed amount,
    // even an unreadable one, reads as a wrong total.
    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> estraga;
        QStringList mensagens;
    } casos[] = {
        {"intacto", [](QStringList&) {}, {}},
        {"PAY perdida", [](QStringList& l) { l.removeAt(2); }, {faltando}},
        {"contagem errada", [](QStringList& l) { l.last().replace(3, 15, "000000000000004"); }, {faltando}},
        {"segunda contagem errada", [](QStringList& l) { l.last().replace(48, 15, "000000000000006"); }, {faltando}},
        {"PAY desfigurada", [](QStringList& l) { l[1].replace(0, 3, "XAY"); }, {faltando}},
        {"sem trailer", [](QStringList& l) { l.removeLast(); },
         {"Problemas com o registro Trailler(linha 5)! Tente gerá-lo novamente!"}},
        {"total errado", [](QStringList& l) { l.last().replace(18, 15, "000000000797271"); }, {total}},
        {"valor de um PAY", [](QStringList& l) { l[1].replace(75, 15, "000000000080001"); }, {total}},
        {"valor ilegível", [](QStringList& l) { l[1].replace(80, 1, "x"); }, {total}},
        {"linha curta", [](QStringList& l) { l[0].chop(1); },
         {"Arquivo com erro na linha 1 (Tamanho inválido).\nItem 301: a linha tem 599 posições, esperadas 600.\n"
          "Tente gerá-lo novamente!"}},
        {"trailer curto", [](QStringList& l) { l.last().chop(1); },
         {"Arquivo com erro na linha 6 (Tamanho inválido).\nTente gerá-lo novamente!"}},
    };
    // The layout's generator, obtained once and handed to every check.
    const auto banco = leiautes::PorSufixo("citibank")->gerador();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case starts from the untouched lines.
        QStringList linhas = original;
        c.estraga(linhas);
        const QString copia = pasta.filePath("copia.rem");
        Grava(copia, linhas);
        // A fresh form for each case, prepared for the same payment sequence.
        TF_Enviar_Pagamento_Banco form;
        hostdb::PreparaFormRemessa(form, "citibank", sequencial);
        // ErroRemessa is global, so clearing it makes each case's verdict its own.
        remessa::ErroRemessa = false;
        // Sets the totals a real export leaves behind, which the check compares the file against.
        gerador.ValorTotalGerado = gerador.ValorTotalPagamento = 7980.20;
        tela.shown.clear();
        remessa::VerificaArquivoRemessa(form, gerador, copia, banco.get());
        // A flag with no message, or a message with no flag, fails either way.
        EXPECT_EQ(remessa::ErroRemessa, !c.mensagens.isEmpty());
        EXPECT_EQ(tela.Messages(), c.mensagens);
    }
}

TEST_P(CitibankTest, DocELoteVazioNaoGeramArquivo)
{
    QJsonArray itens = Lote().value("itens").toArray();
    // Only the first item, D301, is turned into a DOC.
    QJsonObject doc = itens.at(0).toObject();
    doc.insert("modalidade_pagamento", "071");
    itens.replace(0, doc);
    Gera(ComItens(Lote(), itens));
    // One DOC cancels the whole export. Its message goes to the log, not to the screen.
    EXPECT_EQ(tela.Messages(), QStringList{"Envio do arquivo cancelado !"});
    EXPECT_EQ(Scalar("SELECT OBSERVACAO FROM KOVRA_FIN.LOG_REMESSA_PAGFOR").toString(),
              "Item D301: o DOC (modalidade de pagamento 071) foi extinto. Use TED (modalidade 083)!");
    // Nothing is written, not even a partial file.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(Situacao().toString(), "E");

    // The log and the screen are cleared, so the empty-batch run is judged alone.
    test::Exec(db(), "DELETE FROM KOVRA_FIN.LOG_REMESSA_PAGFOR");
    tela.shown.clear();
    // The same batch with an empty item array.
    Gera(ComItens(Lote(), {}));
    EXPECT_EQ(tela.Messages(), QStringList{"Nenhum item a enviar neste pagamento."});
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_NE(Situacao().toString(), "E");
}

// Each CitibankTest test runs once per engine in test::kMotores, named by test::NomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, CitibankTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
