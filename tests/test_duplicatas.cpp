// Duplicatas: the Grelmorant text file (its lines, the amount in words over three
// lines, an empty selection, the shipping-list fallback) and the Dorvalena reports
// (the print dialog per duplicata, the special conditions asked once, where the
// items of each case land), on SQLite and PostgreSQL.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "kovrabank/host.h"
#include "kovrabank/impressora.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"
#include "support/testdb.h"

using namespace kovra;

namespace {

// The base query the text run extends. It ends in WHERE 1 = 1 so that conditions can be appended,
// and its columns are the ones the file lines are filled from.
const char* const kBaseGrelmorant =
    "SELECT nf.data_emissao, nf.nota_saida, tr.valor, tr.numero_titulo, tr.data_vencimento, c.razao_social,\n"
    "       c.endereco, c.cidade descricao, c.uf, c.cep, c.cgc, c.inscricao_estadual, tr.sequencial_titulo_receber\n"
    "  FROM KOVRA_MAT.NOTA_SAIDA nf\n"
    "  JOIN KOVRA_FIN.RELACIONAMENTO_TITULO_RECEBER rt ON rt.sequencial_nota_saida = nf.sequencial_nota_saida\n"
    "  JOIN KOVRA_FIN.TITULO_RECEBER tr ON tr.sequencial_titulo_receber = rt.sequencial_titulo_receber\n"
    "  JOIN KOVRA_FIN.CLIENTE c ON c.codigo_cliente = tr.codigo_cliente\n"
    " WHERE 1 = 1";

// Runs once per engine in test::kMotores. Print jobs and report pages are captured in memory,
// where the tests inspect them.
class DuplicatasTest : public test::HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        if (IsSkipped())
            return;
        // The work folder is the fixture's temporary folder, so the written file's path and
        // contents can be checked.
        impressora::DefinePastaTrabalho(pasta.path());
        // Each job's bytes are appended to trabalhos in order; the lambda returns the title it was
        // given.
        impressora::DefineDestinoTrabalhos([this](const QByteArray& dados, const QString&, const QString& titulo) {
            trabalhos.push_back(dados);
            return titulo;
        });
        // Clears earlier selections, so only the keys Seleciona inserts are seen.
        Exec("DELETE FROM KOVRA.CLAUSULA_IN");
        // Every title Titulo inserts uses charge species 901, so this row must exist first.
        Exec("INSERT INTO KOVRA_FIN.ESPECIE_COBRANCA (CODIGO_ESPECIE_COBRANCA, DESCRICAO) VALUES (901, 'DUPLICATA MERCANTIL')");
        dup.sSQLDuplicata = QString::fromUtf8(kBaseGrelmorant);
        // A page of 80 columns by 36 lines for the report run, written to a file in the work
        // folder. AoFechar keeps page 0 of each closed document, which Em searches by cell.
        dup.RDprint.TamanhoQteColunas = 80;
        dup.RDprint.TamanhoQteLinhas = 36;
        dup.RDprint.Opcoes.destino = ui::OpcoesImpressao::Destino::Arquivo;
        dup.RDprint.Opcoes.arquivo = pasta.filePath(QStringLiteral("dorvalena"));
        dup.RDprint.AoFechar = [this](const matricial::Documento& d) { paginas.push_back(d.paginas.at(0)); };
    }
    void TearDown() override
    {
        impressora::DefineDestinoTrabalhos({});
        impressora::DefinePastaTrabalho({});
        HostDbTest::TearDown();
    }

    void Exec(const QString& oracle) { test::ExecOracle(db(), oracle); }
    QVariant Scalar(const QString& oracle) { return test::ScalarOracle(db(), oracle); }

    // A title of demo customer 1 with its invoice.
    void Titulo(int seq, double valor, const QString& emissao, const QString& vencimento, const QString& situacao = "G",
                const QString& extra = {})
    {
        // Invoice and title share seq as key and number, so invoice 901 prints as 000901 and the
        // title number reads '901/1'. The relation row links them for the base query's joins.
        Exec(QStringLiteral("INSERT INTO KOVRA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, "
                            "NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, SITUACAO, "
                            "SITUACAO_DUPLICATA, CODIGO_ESPECIE_COBRANCA) VALUES (%1, 1, 1, '%1/1', TO_DATE('%2', 'DD/MM/YYYY'), "
                            "TO_DATE('%3', 'DD/MM/YYYY'), TO_DATE('%3', 'DD/MM/YYYY'), %4, 'I', '%5', 901)")
                 .arg(seq)
                 .arg(emissao, vencimento)
                 .arg(valor, 0, 'f', 2)
                 .arg(situacao));
        // extra is raw SET text applied after the insert, used for the discount and abatement
        // columns.
        if (!extra.isEmpty())
            Exec(QStringLiteral("UPDATE KOVRA_FIN.TITULO_RECEBER SET %1 WHERE SEQUENCIAL_TITULO_RECEBER = %2").arg(extra).arg(seq));
        Exec(QStringLiteral("INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, DATA_EMISSAO, "
                            "DATA_SAIDA, CODIGO_CLIENTE) VALUES (%1, 1, %1, TO_DATE('%2', 'DD/MM/YYYY'), TO_DATE('%2', "
                            "'DD/MM/YYYY'), 1)")
                 .arg(seq)
                 .arg(emissao));
        Exec(QStringLiteral("INSERT INTO KOVRA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, "
                            "SEQUENCIAL_NOTA_SAIDA) VALUES (%1, %1)")
                 .arg(seq));
    }
    // Each number becomes a row under chave; the tests use key 0 for the text run and key 2 for
    // the report run.
    void Seleciona(int chave, const QList<int>& numeros)
    {
        for (int n : numeros)
            Exec(QStringLiteral("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (%1, %2)").arg(chave).arg(n));
    }
    QString Situacao(int seq)
    {
        return Scalar(QStringLiteral("SELECT SITUACAO_DUPLICATA FROM KOVRA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = %1")
                          .arg(seq))
            .toString();
    }
    void Grelmorant()
    {
        TF_Duplicata* t = &dup;
        ex_impressao_duplicata_grelmorant(&t);
    }
    void Dorvalena()
    {
        TF_Duplicata* t = &dup;
        ex_impressao_duplicata_dorvalena(&t);
    }
    // Splits only on LF, so each line keeps its CR, and a job ending in CR LF yields one extra
    // empty entry.
    QList<QByteArray> Linhas() const { return trabalhos.back().split('\n'); }
    // Matches a cell only by its exact starting row and column; a cell that merely covers the
    // position isn't found, and "<nada>" marks absence.
    QString Em(size_t pagina, int linha, int coluna) const
    {
        for (const matricial::Celula& c : paginas.at(pagina).celulas)
            if (c.linha == linha && c.coluna == coluna)
                return c.texto;
        return QStringLiteral("<nada>");
    }
    bool LinhaTemTexto(size_t pagina, int linha, int coluna) const { return Em(pagina, linha, coluna) != QStringLiteral("<nada>"); }

    TF_Duplicata dup;
    std::vector<QByteArray> trabalhos;
    std::vector<matricial::Pagina> paginas;
};

}  // namespace

TEST_P(DuplicatasTest, GrelmorantWritesThirtySixLinesPerDuplicataAndMarksOnlyGenerated)
{
    // Words longer than 180 characters go over the three lines, none repeated.
    Titulo(901, 454454454454.54, "03/03/2025", "09/04/2025");
    // Title 902 is already 'I' but still selected, so it is printed too.
    Titulo(902, 3, "04/03/2025", "02/04/2025", "I");
    Seleciona(0, {901, 902});
    Grelmorant();

    ASSERT_EQ(trabalhos.size(), 1u);
    QFile arquivo(dup.ArquivoDuplicata);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), trabalhos.back());
    EXPECT_EQ(QFileInfo(dup.ArquivoDuplicata).absolutePath(), QDir(pasta.path()).absolutePath());
    const QList<QByteArray> l = Linhas();
    // With 36 lines for each of the two titles plus the closing line, the split gives 74 entries.
    ASSERT_EQ(l.size(), 2 * 36 + 2);  // the closing line, and what follows its CR LF
    EXPECT_EQ(l[0], QByteArray("\x1b\x0f\r"));
    EXPECT_EQ(l[72], QByteArray("\x1b\x12\r"));
    EXPECT_EQ(l[5], QByteArray(90, ' ') + "03/03/2025\r");
    EXPECT_TRUE(l[9].startsWith(QByteArray(38, ' ') + "000901" + QByteArray(17, ' ') + "454.454.454.454,54" + QByteArray(17, ' ') + "901/1"))
        << l[9].toStdString();
    // The words must be longer than 180 characters to reach the third line.
    const QString palavras = TExtenso().GetExtenso(454454454454.54);
    ASSERT_GT(palavras.size(), 180);
    // Each of the three lines drops its 47-column margin and its CR; joined, they must equal the
    // first 270 characters of the words in upper case.
    const QString impressas = QString::fromLatin1(l[24].mid(47).chopped(1)) + QString::fromLatin1(l[25].mid(47).chopped(1)) +
                              QString::fromLatin1(l[26].mid(47).chopped(1));
    EXPECT_EQ(impressas, MaiusculasAZ(palavras.left(270)));
    EXPECT_TRUE(impressas.startsWith(QStringLiteral("QUATROCENTOS E CINQUENTA E QUATRO BILH")));
    // A short amount leaves the third line with its margin only.
    EXPECT_EQ(l[36 + 26], QByteArray(47, ' ') + "\r");
    // The second duplicata starts 36 lines later, at the same offsets.
    EXPECT_EQ(QString::fromLatin1(l[36 + 24].mid(47).chopped(1)), QStringLiteral("TR\u00eaS REAIS"));

    // Both selected titles end as 'I'; only 901 changed from 'G'.
    EXPECT_EQ(Situacao(901), QStringLiteral("I"));
    EXPECT_EQ(Situacao(902), QStringLiteral("I"));
}

TEST_P(DuplicatasTest, GrelmorantEmptySelectionSendsTheClosingLineAndFallsBackToTheShippingList)
{
    Titulo(901, 10, "03/03/2025", "09/04/2025");
    // Nothing is selected under key 0, so the only job is the closing line, and 901 is left 'G'.
    Grelmorant();
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_EQ(trabalhos.back(), QByteArray("\x1b\x12\r\n"));
    EXPECT_EQ(Situacao(901), QStringLiteral("G"));

    // Nothing selected, but the shipping list has invoices: its own base text.
    dup.Q_Romaneio.SetSQL(QStringLiteral("SELECT 77 SEQUENCIAL_ROMANEIO FROM DUAL"));
    // A shipping list with invoices makes the run use sSQLDuplicataRomaneio, which it then leaves
    // in sSQLDuplicata.
    dup.Q_Romaneio.Open();
    dup.Q_QuantidadeRomaneio.SetSQL(QStringLiteral("SELECT COUNT(*) QUANTIDADE FROM DUAL WHERE 77 = :SEQUENCIAL_ROMANEIO"));
    // "... OR 1 = 0": the line the run appends binds to the false side.
    dup.sSQLDuplicataRomaneio = QString::fromUtf8(kBaseGrelmorant).replace(
        QStringLiteral("WHERE 1 = 1"), QStringLiteral("WHERE nf.sequencial_nota_saida = 901 OR 1 = 0"));
    Grelmorant();
    EXPECT_EQ(dup.sSQLDuplicata, dup.sSQLDuplicataRomaneio);
    // One duplicata (36 lines) plus the closing line and the empty entry after its CR LF.
    EXPECT_EQ(Linhas().size(), 36 + 2);
    EXPECT_EQ(Situacao(901), QStringLiteral("I"));
}

TEST_P(DuplicatasTest, DorvalenaAsksOnceMarksOnlyConfirmedAndPlacesTheCases)
{
    // 901: due on presentation, with a discount; 902: abatement and discount,
    // eight observation lines; 903: the dialog is cancelled.
    Titulo(901, 1234.56, "03/03/2025", "03/03/2025", "G", "VALOR_DESCONTO = 10, DATA_DESCONTO = TO_DATE('20/03/2025', 'DD/MM/YYYY')");
    Titulo(902, 10, "03/03/2025", "09/04/2025", "G", "ABATIMENTO = 5, VALOR_DESCONTO = 1");
    Titulo(903, 10, "03/03/2025", "09/04/2025");
    for (int i = 1; i <= 8; ++i)
        Exec(QStringLiteral("INSERT INTO KOVRA_FIN.TITULO_RECEBER_OBSERVACAO (SEQUENCIAL_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER, "
                            "OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4) VALUES (%1, 902, '%2', 'NF', '00%2', %2.5)")
                 .arg(9000 + i)
                 .arg(i));
    Seleciona(2, {901, 902, 903});
    // The answer to the one input dialog; it becomes the rate inside sCondicoesEspeciais.
    tela.texts.push_back(QStringLiteral("2,00%"));
    int dialogos = 0;
    // The third print dialog, for title 903, returns false, which cancels that report.
    tela.onPrint = [&](ui::OpcoesImpressao&) { return ++dialogos != 3; };
    Dorvalena();

    EXPECT_EQ(dialogos, 3);
    EXPECT_EQ(Situacao(901), QStringLiteral("I"));
    EXPECT_EQ(Situacao(902), QStringLiteral("I"));
    EXPECT_EQ(Situacao(903), QStringLiteral("G"));
    ASSERT_EQ(paginas.size(), 2u);  // a cancelled report delivers nothing
    EXPECT_EQ(dup.sCondicoesEspeciais, QStringLiteral("APOS VCTO COBRAR COMIS.DE PERMANEN.DE 2,00% AO MES"));

    // The emission date is written in words on row 7.
    EXPECT_EQ(Em(0, 7, 56), QStringLiteral("03 DE MAR\u00e7O DE 2025"));
    EXPECT_EQ(Em(0, 11, 41), QStringLiteral("  1.234,56"));
    // A due date equal to the emission date prints 'C/Apresen.' in place of a date.
    EXPECT_EQ(Em(0, 11, 62), QStringLiteral("C/Apresen."));
    // The discount date, shown only when no abatement is set.
    EXPECT_EQ(Em(0, 13, 60), QStringLiteral("20/03/2025"));
    // The amount in words fills 43 columns per line, and the last line is padded with asterisks.
    EXPECT_EQ(Em(0, 22, 38), QStringLiteral("UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E "));
    EXPECT_EQ(Em(0, 24, 38).size(), 43);
    EXPECT_TRUE(Em(0, 24, 38).endsWith(QStringLiteral("****")));
    // Abatement wins over the discount.
    EXPECT_EQ(Em(1, 11, 62), QStringLiteral("09/04/2025"));
    // Title 902 has abatement 5 and discount 1: the abatement is printed and the discount value
    // and date cells stay empty.
    EXPECT_TRUE(Em(1, 13, 36).startsWith(QStringLiteral("R$ 5 "))) << Em(1, 13, 36).toStdString();
    EXPECT_FALSE(LinhaTemTexto(1, 13, 38));
    EXPECT_FALSE(LinhaTemTexto(1, 13, 60));
    // Eight observation lines: rows 13 to 20, up to column 26.
    EXPECT_EQ(Em(1, 13, 2), QStringLiteral("1"));
    // Each observation row holds the third and fourth observation columns; 8.5 is formatted as
    // '8,50', right-aligned in 10 columns.
    EXPECT_EQ(Em(1, 20, 13), QStringLiteral("008"));
    EXPECT_EQ(Em(1, 20, 17), QStringLiteral("      8,50"));
    EXPECT_FALSE(LinhaTemTexto(1, 21, 2));

    // The special conditions are asked once per screen.
    const size_t perguntas = tela.shown.size();
    Dorvalena();
    int entradas = 0;
    // Only the dialogs added by the second run are counted, and none of them may be an input.
    for (size_t i = perguntas; i < tela.shown.size(); ++i)
        entradas += tela.shown[i].kind == QStringLiteral("input");
    EXPECT_EQ(entradas, 0);
}

TEST_P(DuplicatasTest, DorvalenaRefusesACustomerDocumentWithoutDigits)
{
    Titulo(901, 10, "03/03/2025", "09/04/2025");
    Exec("UPDATE KOVRA_FIN.CLIENTE SET CGC = 'ISENTO' WHERE CODIGO_CLIENTE = 1");
    Seleciona(2, {901});
    // The run must throw an Error whose message quotes the refused value; the title keeps 'G'.
    try {
        Dorvalena();
        FAIL() << "documento sem dígitos aceito";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("(\"ISENTO\") não tem dígitos"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Situacao(901), QStringLiteral("G"));
}

INSTANTIATE_TEST_SUITE_P(Motores, DuplicatasTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);
