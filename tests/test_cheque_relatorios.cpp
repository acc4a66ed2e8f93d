// The printed documents of the cheque screen on SQLite and PostgreSQL: the
// payment receipts (the sums of what a cheque paid, a cheque without titles, the
// titles left out, the screen that previews and prints them) and the list of
// issued cheques (its order, its groups and totals).
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QToolButton>
#include <gtest/gtest.h>

#include "cheques/C_Recibo_Cheque.h"
#include "cheques/C_Rel_Cheque_Emitido.h"
#include "cheques/C_Relatorio_Recibo.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/entry.h"
#include "kovrabank/report.h"
#include "platform/report/qt_font.h"
#include "support/remessa_fixture.h"
#include "support/testdb.h"

namespace kovra::test {
namespace {

using cheques::ContextoCheques;

const QString kTrabalho = QStringLiteral("WORK_CHEQUE_RELATORIOS");

class ChequeRelatoriosTest : public HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        if (IsSkipped())
            return;
        SetErrorHandler([this](QObject*, const std::exception& e) { erros << MensagemDaExcecao(e); });
        // The cheques as the screen leaves them once printed: numbered.
        Exec("UPDATE KOVRA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '000460' WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 9101");
        Exec("UPDATE KOVRA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '000459' WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 9102");
        Exec("UPDATE KOVRA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '000462' WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 9103");
        Exec("UPDATE KOVRA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '000458' WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 9104");
        DataModule_Library->Database1.Execute(
            QStringLiteral("CREATE GLOBAL TEMPORARY TABLE %1 (documento VARCHAR2(10), nominal VARCHAR2(40), "
                           "valor NUMBER(15,2), imprime NUMBER(1), recibo NUMBER(1), "
                           "sequencial_movimento_bancario NUMBER(10), sequencial_conta_corrente NUMBER(10), "
                           "DATA DATE) ON COMMIT PRESERVE ROWS")
                .arg(kTrabalho));
        // The screen's grid: every cheque of the Bradesco account.
        DataModule_Library->Database1.Execute(
            QStringLiteral("INSERT INTO %1 (documento, nominal, valor, imprime, recibo, sequencial_movimento_bancario, "
                           "sequencial_conta_corrente, DATA) SELECT DOCUMENTO, NOMINAL, VALOR, 1, IMPRIME_RECIBO, "
                           "SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA "
                           "FROM KOVRA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_CONTA_CORRENTE = 9101")
                .arg(kTrabalho));
    }
    void TearDown() override
    {
        SetErrorHandler({});
        HostDbTest::TearDown();
    }

    void Exec(const QString& oracle) { ExecOracle(db(), oracle); }

    ContextoCheques Contexto()
    {
        ContextoCheques c;
        c.nomeBanco = QStringLiteral("237 - Banco Bradesco S.A.");
        c.tabelaTrabalho = kTrabalho;
        c.contaCorrente = 9101;
        c.movimentosSelecionados = [this] { return selecionados; };
        return c;
    }

    // KOVRA_CHEQUES_PDF=<folder> keeps the documents as PDF files, to look at.
    static void Guarda(const report::Document& doc, const QString& nome)
    {
        const QString pasta = qEnvironmentVariable("KOVRA_CHEQUES_PDF");
        if (!pasta.isEmpty() && QDir().mkpath(pasta))
            report::WritePdf(doc, pasta + QLatin1Char('/') + nome);
    }

    QList<qint64> selecionados;
    QStringList erros;
};

QString Texto(const report::Row& row, const char* campo)
{
    return row.Text(QString::fromLatin1(campo));
}

// A text on one line that is wider than its place is cut when drawn: every one
// must fit (measured as the page is drawn, with the report's own font).
void TextosCabem(const report::Document& doc)
{
    static const QImage dispositivo = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(int(1200 / 0.0254));
        img.setDotsPerMeterY(int(1200 / 0.0254));
        return img;
    }();
    for (const report::Page& p : doc.pages)
        for (const report::Item& it : p.items) {
            if (it.kind != report::Item::Kind::Text || it.wordWrap || it.text.isEmpty())
                continue;
            const QFontMetricsF fm(report::QtFont(it.font), &dispositivo);
            EXPECT_LE(fm.horizontalAdvance(it.text) * 25.4 / 1200, it.rect.width() + 0.2) << it.text.toStdString();
        }
}

qint64 Movimento(const report::Row& row)
{
    return qint64(row.Value(QStringLiteral("SEQUENCIAL_MOVIMENTO_BANCARIO")).toDouble());
}

// --- receipts ---------------------------------------------------------------------------

TEST_P(ChequeRelatoriosTest, ReciboSomaOsTitulosDoChequeEUmChequeSemTitulosEDoFavorecido)
{
    cheques::TF_Relatorio_Recibo tela(Contexto());
    const auto recibo = tela.MontaRecibos({9101, 9102, 9103, 9104});
    ASSERT_NE(recibo, nullptr);
    const std::vector<report::Row>& rows = recibo->Rows;
    ASSERT_EQ(rows.size(), 4u);
    // By cheque number: 000458, 000459, 000460, 000462.
    EXPECT_EQ(Movimento(rows[0]), 9104);
    EXPECT_EQ(Movimento(rows[1]), 9102);
    EXPECT_EQ(Movimento(rows[2]), 9101);
    EXPECT_EQ(Movimento(rows[3]), 9103);

    struct Esperado {
        const char* campo;
        const char* texto;
    };
    // Three titles: 600 + 450 + 190 gross, 6 + 12 in additions, 9 + 9 and 5,44 in
    // deductions; named after the first title paid.
    const Esperado tresTitulos[] = {
        {"DOCUMENTO", "000460"},
        {"CODIGO_ESPECIE_MOVIMENTO", "CHE"},
        {"VALOR_BRUTO", "1.240,00"},
        {"ACRESCIMO1", "6,00"},
        {"ACRESCIMO2", "12,00"},
        {"DESCONTO1", "18,00"},
        {"DESCONTO2", "5,44"},
        {"VALOR_LIQUIDO", "1.234,56"},
        {"LIQUIDO", "1.234,56"},
        {"DESCRICAO_ACRESCIMO1", "Juros passivos"},
        {"DESCRICAO_ACRESCIMO2", "Multas por atraso"},
        {"DESCRICAO_DESCONTO1", "Descontos obtidos"},
        {"DESCRICAO_DESCONTO2", "Abatimentos obtidos"},
        {"RAZAO_SOCIAL", "Ferragens Paulista Comércio de Ferramentas Ltda."},
        {"ENDERECO", "Rua Marechal Deodoro 1840"},
        {"CIDADE", "Ribeirão Preto"},
        {"UF", "SP"},
        {"CGC", "12.345.678/0001-95"},
        {"RAZAO_SOCIAL_EMPRESA", "Indústria de Máquinas Agrícolas São João Ltda."},
        {"CIDADE_EMPRESA", "Ribeirão Preto"},
        {"RELACAO_TITULOS", "NF 88120, DUP 88121, DUP 88155"},
        {"NOME_BANCO", "237 - Banco Bradesco S.A."},
    };
    for (const Esperado& e : tresTitulos)
        EXPECT_EQ(Texto(rows[2], e.campo), QString::fromUtf8(e.texto)) << e.campo;

    // No title: the payee and the movement's amount, nothing added or deducted.
    const Esperado semTitulos[] = {
        {"DOCUMENTO", "000458"},
        {"VALOR_BRUTO", "300,00"},
        {"ACRESCIMO1", "0,00"},
        {"ACRESCIMO2", "0,00"},
        {"DESCONTO1", "0,00"},
        {"DESCONTO2", "0,00"},
        {"VALOR_LIQUIDO", "300,00"},
        {"LIQUIDO", "300,00"},
        {"RAZAO_SOCIAL", "José Carlos de Almeida"},
        {"ENDERECO", ""},
        {"CGC", ""},
        {"DESCRICAO_ACRESCIMO1", ""},
        {"RAZAO_SOCIAL_EMPRESA", "Indústria de Máquinas Agrícolas São João Ltda."},
        {"RELACAO_TITULOS", "Adiantamento de viagem"},
        {"NOME_BANCO", "237 - Banco Bradesco S.A."},
    };
    for (const Esperado& e : semTitulos)
        EXPECT_EQ(Texto(rows[0], e.campo), QString::fromUtf8(e.texto)) << e.campo;
    EXPECT_EQ(Texto(rows[3], "RAZAO_SOCIAL"), QStringLiteral("Prefeitura Municipal de Ribeirão Preto"));
    EXPECT_EQ(Texto(rows[3], "RELACAO_TITULOS"),
              QStringLiteral("Empenho 2025/0042 - Taxa de licença de funcionamento 2025"));

    // Twenty titles: what was paid runs over several lines.
    EXPECT_EQ(Texto(rows[1], "VALOR_BRUTO"), QStringLiteral("8.537,40"));
    EXPECT_TRUE(Texto(rows[1], "RELACAO_TITULOS").startsWith(QStringLiteral("CTE CT5101, CTE CT5102, ")));
    EXPECT_TRUE(Texto(rows[1], "RELACAO_TITULOS").endsWith(QStringLiteral(", CTE CT5120")));

    // Printed: two receipts a page, each whole on its page.
    const report::Document doc = recibo->Build();
    Guarda(doc, QStringLiteral("recibos.pdf"));
    ASSERT_EQ(doc.PageCount(), 2);
    const QString cheques458e459 = doc.PageText(0);
    const QString cheques460e462 = doc.PageText(1);
    EXPECT_EQ(cheques458e459.count(QStringLiteral("R E C I B O")), 2);
    EXPECT_EQ(cheques460e462.count(QStringLiteral("R E C I B O")), 2);
    for (const char* esperado : {
             "R E C I B O | R$ | 1.234,56",
             "Recebemos de INDÚSTRIA DE MÁQUINAS AGRÍCOLAS SÃO JOÃO LTDA.",
             "A Importância de :",
             "UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS",
             "Referente a:",
             "NF 88120, DUP 88121, DUP 88155",
             "Ferragens Paulista Comércio de Ferramentas Ltda. | VALOR............... R$ | 1.240,00",
             "Rua Marechal Deodoro 1840 | ACRÉSCIMOS.......... R$ | 6,00",
             "Ribeirão Preto | SP | .....................R$ | 12,00",
             "CNPJ/CPF | 12.345.678/0001-95 | DESCONTOS........... R$ | 18,00",
             "NUMERO DO CHEQUE: | 000460 | .....................R$ | 5,44",
             "Banco: 237 - Banco Bradesco S.A. | LÍQUIDO............. R$ | 1.234,56",
             "RIBEIRÃO PRETO, 14 de MARÇO de 2025",
         })
        EXPECT_TRUE(cheques460e462.contains(QString::fromUtf8(esperado)))
            << esperado << "\n" << cheques460e462.toStdString();
    EXPECT_TRUE(cheques458e459.contains(QStringLiteral("TREZENTOS REAIS")));
    EXPECT_TRUE(cheques458e459.contains(QStringLiteral("OITO MIL, QUINHENTOS E TRINTA E SETE REAIS E QUARENTA CENTAVOS")));
    EXPECT_TRUE(cheques460e462.contains(QStringLiteral("OITOCENTOS E CINQUENTA REAIS")));
    EXPECT_TRUE(cheques460e462.contains(QStringLiteral("RIBEIRÃO PRETO, 17 de MARÇO de 2025")));

    TextosCabem(doc);
    // Nothing overlaps inside a receipt: the wrapped words stay in their frame
    // and above what follows them.
    for (const report::Page& p : doc.pages)
        for (const report::Item& a : p.items)
            for (const report::Item& b : p.items)
                if (&a != &b && a.kind == report::Item::Kind::Text && b.kind == report::Item::Kind::Text &&
                    !a.text.isEmpty() && !b.text.isEmpty()) {
                    EXPECT_FALSE(a.rect.adjusted(0.1, 0.1, -0.1, -0.1).intersects(b.rect.adjusted(0.1, 0.1, -0.1, -0.1)))
                        << a.text.toStdString() << " / " << b.text.toStdString();
                }
}

TEST_P(ChequeRelatoriosTest, TitulosQueNaoEntramNoReciboSaemDasSomas)
{
    struct Caso {
        const char* nome;
        int obrigatorioBanco;
        const char* alteracao;  // on the titles of cheque 9101, before the run
        qint64 conta;           // the work table's account of the cheque
        const char* bruto;      // "" when the cheque gets no receipt
        const char* desconto1;
        const char* valorLiquido;
        const char* razaoSocial;
    };
    const char* const ferragens = "Ferragens Paulista Comércio de Ferramentas Ltda.";
    const Caso casos[] = {
        {"todos os títulos", 0, "", 9101, "1.240,00", "18,00", "1.234,56", ferragens},
        // Title 9103 has no bank.
        {"banco obrigatório", 1, "", 9101, "1.050,00", "9,00", "1.053,56", ferragens},
        {"banco obrigatório e todos com banco", 1,
         "UPDATE KOVRA_FIN.TITULO_PAGAR SET CODIGO_BANCO = 237 WHERE SEQUENCIAL_TITULO_PAGAR = 9103", 9101,
         "1.240,00", "18,00", "1.234,56", ferragens},
        {"recibo de outra origem fica fora", 0,
         "UPDATE KOVRA_FIN.TITULO_PAGAR SET CODIGO_ESPECIE = 'REC', ORIGEM = 'N' WHERE SEQUENCIAL_TITULO_PAGAR = 9102",
         9101, "790,00", "9,00", "799,00", ferragens},
        {"recibo do contas a pagar entra", 0,
         "UPDATE KOVRA_FIN.TITULO_PAGAR SET CODIGO_ESPECIE = 'REC', ORIGEM = 'F' WHERE SEQUENCIAL_TITULO_PAGAR = 9102",
         9101, "1.240,00", "18,00", "1.234,56", ferragens},
        {"título sem espécie entra", 0,
         "UPDATE KOVRA_FIN.TITULO_PAGAR SET CODIGO_ESPECIE = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 9102", 9101,
         "1.240,00", "18,00", "1.234,56", ferragens},
        {"título de outra empresa fica fora", 0,
         "UPDATE KOVRA_FIN.TITULO_PAGAR SET CODIGO_EMPRESA = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 9101", 9101,
         "640,00", "18,00", "616,56", ferragens},
        // The receipt names the first title the cheque paid, and loses it with it.
        {"o primeiro título é de outro fornecedor", 0,
         "UPDATE KOVRA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 9103 WHERE SEQUENCIAL_TITULO_PAGAR = 9101", 9101,
         "1.240,00", "18,00", "1.234,56", "Auto Elétrica São Benedito Ltda."},
        {"o primeiro título fica fora", 0,
         "UPDATE KOVRA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 9103, CODIGO_EMPRESA = 2 "
         "WHERE SEQUENCIAL_TITULO_PAGAR = 9101",
         9101, "640,00", "18,00", "616,56", ferragens},
        {"outra conta", 0, "", 9102, "", "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QSqlDatabase conexao = db();
        ASSERT_TRUE(conexao.transaction());
        Exec(QStringLiteral("UPDATE KOVRA.CONFIG_KOVRA SET OBRIGATORIO_BANCO_PAGAR = %1").arg(c.obrigatorioBanco));
        if (*c.alteracao)
            Exec(QString::fromUtf8(c.alteracao));
        Exec(QStringLiteral("UPDATE %1 SET sequencial_conta_corrente = %2").arg(kTrabalho).arg(c.conta));

        cheques::TF_Relatorio_Recibo tela(Contexto());
        EXPECT_EQ(tela.ContaCorrente({9101}), c.conta);
        const auto recibo = tela.MontaRecibos({9101});
        ASSERT_NE(recibo, nullptr);
        if (!*c.bruto) {
            EXPECT_TRUE(recibo->Rows.empty());
        } else if (recibo->Rows.size() != 1u) {
            ADD_FAILURE() << "recibos: " << recibo->Rows.size();
        } else {
            const report::Row& row = recibo->Rows.front();
            EXPECT_EQ(Texto(row, "VALOR_BRUTO"), QString::fromUtf8(c.bruto));
            EXPECT_EQ(Texto(row, "DESCONTO1"), QString::fromUtf8(c.desconto1));
            EXPECT_EQ(Texto(row, "VALOR_LIQUIDO"), QString::fromUtf8(c.valorLiquido));
            EXPECT_EQ(Texto(row, "RAZAO_SOCIAL"), QString::fromUtf8(c.razaoSocial));
            // The amount in words is always the cheque's.
            EXPECT_EQ(Texto(row, "LIQUIDO"), QStringLiteral("1.234,56"));
            EXPECT_EQ(Texto(row, "EXTENSO"),
                      QStringLiteral("UM MIL, DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS"));
        }
        ASSERT_TRUE(conexao.rollback());
    }
}

TEST(ChequeRecibo, MesPorExtensoELocalEData)
{
    const char* const meses[] = {"",      "JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",    "MAIO",     "JUNHO",
                                 "JULHO", "AGOSTO",  "SETEMBRO",  "OUTUBRO",  "NOVEMBRO", "DEZEMBRO", ""};
    for (int mes = 0; mes <= 13; ++mes)
        EXPECT_EQ(cheques::MesPorExtenso(mes), QString::fromUtf8(meses[mes])) << mes;
    EXPECT_EQ(cheques::MesPorExtenso(-3), QString());

    EXPECT_EQ(cheques::LocalEData(QStringLiteral("Ribeirão Preto"), QDate(2025, 3, 5)),
              QStringLiteral("RIBEIRÃO PRETO, 05 de MARÇO de 2025"));
    EXPECT_EQ(cheques::LocalEData(QStringLiteral("São José do Rio Pardo"), QDate(2024, 12, 31)),
              QStringLiteral("SÃO JOSÉ DO RIO PARDO, 31 de DEZEMBRO de 2024"));
}

TEST(ChequeRecibo, CondicaoDosMovimentosSoComNumeros)
{
    EXPECT_EQ(cheques::CondicaoMovimentos(QStringLiteral("M.K"), {}), QStringLiteral("1 = 0"));
    EXPECT_EQ(cheques::CondicaoMovimentos(QStringLiteral("M.K"), {9104, 9101, 9104}), QStringLiteral("M.K IN (9101, 9104)"));
    // Oracle takes 1000 items in one list.
    QList<qint64> muitos;
    for (qint64 k = 1; k <= 1001; ++k)
        muitos << k;
    const QString condicao = cheques::CondicaoMovimentos(QStringLiteral("M.K"), muitos);
    EXPECT_TRUE(condicao.startsWith(QStringLiteral("(M.K IN (1, 2, "))) << condicao.left(40).toStdString();
    EXPECT_TRUE(condicao.endsWith(QStringLiteral(", 1000) OR M.K IN (1001))"))) << condicao.right(40).toStdString();
}

TEST_P(ChequeRelatoriosTest, TelaDeRecibosVisualizaImprimeENadaFazSemCheque)
{
    report::RecordingSink impressos;
    report::ScopedSink sink(&impressos);
    cheques::TF_Relatorio_Recibo tela(Contexto());
    EXPECT_EQ(tela.windowTitle(), QStringLiteral("Impressão de Recibos"));
    tela.B_Visualiza->setEnabled(false);
    tela.B_Imprime->setEnabled(false);
    tela.show();
    EXPECT_TRUE(tela.B_Visualiza->isEnabled());
    EXPECT_TRUE(tela.B_Imprime->isEnabled());

    // Nothing selected: no receipt, no document, from either button.
    tela.B_Visualiza->click();
    tela.B_Imprime->click();
    tela.B_ImprimeClick(true);
    EXPECT_TRUE(impressos.documents.empty());
    EXPECT_TRUE(tela.LinhasRecibo.empty());
    EXPECT_FALSE(tela.MontaRecibos({}));

    selecionados = {9104, 9101};
    tela.B_Visualiza->click();
    tela.B_Imprime->click();
    tela.B_ImprimeClick(false);
    ASSERT_EQ(impressos.documents.size(), 3u);
    EXPECT_EQ(impressos.destinations, (std::vector<report::Destination>{report::Destination::Preview,
                                                                        report::Destination::Printer,
                                                                        report::Destination::Printer}));
    ASSERT_EQ(tela.LinhasRecibo.size(), 2u);
    EXPECT_EQ(Movimento(tela.LinhasRecibo[0]), 9104);
    EXPECT_EQ(Movimento(tela.LinhasRecibo[1]), 9101);
    EXPECT_EQ(impressos.documents[0].PageCount(), 1);
    EXPECT_EQ(impressos.documents[0].PageText(0).count(QStringLiteral("R E C I B O")), 2);
    EXPECT_FALSE(tela.BotaoClicado);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    tela.close();
}

// --- list of issued cheques ----------------------------------------------------------------

TEST_P(ChequeRelatoriosTest, RelacaoDeChequesEmitidosNaOrdemComOsTotaisDosGrupos)
{
    // On 14/03 the two cheques without titles (a payment row without a title does
    // not count as one) and the two that paid suppliers; on 17/03 a refund to a
    // customer.
    Exec("UPDATE KOVRA_FIN.MOVIMENTO_BANCARIO SET DATA = TO_DATE('14/03/2025', 'DD/MM/YYYY') "
         "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO IN (9103, 9104)");
    Exec("INSERT INTO KOVRA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
         "SEQUENCIAL_TITULO_PAGAR, VALOR_LIQUIDO) VALUES (9190, 9104, 0, 300)");
    Exec("UPDATE KOVRA_FIN.CLIENTE SET CODIGO_CONTA_CONTABIL = 11210 WHERE CODIGO_CLIENTE = 1");
    Exec("INSERT INTO KOVRA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, "
         "CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, NOMINAL, VALOR, IMPRIME_RECIBO) VALUES "
         "(9120, 9101, 1, TO_DATE('17/03/2025', 'DD/MM/YYYY'), 'CHE', '000463', 'Agropecuária Três Irmãos', 150, 1)");
    Exec("INSERT INTO KOVRA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, "
         "NUMERO_TITULO_BANCO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR_TITULO, CODIGO_ESPECIE, ORIGEM, CODIGO_BANCO) "
         "VALUES (9140, 1, 1, 'DEV77', '-', TO_DATE('01/03/2025', 'DD/MM/YYYY'), TO_DATE('17/03/2025', 'DD/MM/YYYY'), "
         "150, 'DEV', 'N', 237)");
    Exec("INSERT INTO KOVRA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
         "SEQUENCIAL_TITULO_PAGAR, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (9191, 9120, 9140, 150, 150)");

    cheques::TF_Rel_Cheque_Emitido rel(QStringLiteral("237 - Banco Bradesco S.A."));
    EXPECT_EQ(rel.Titulo(), QStringLiteral("Relação Cheques Emitidos"));
    rel.DefineMovimentos({9101, 9102, 9103, 9104, 9120});

    // Date, supplier, cheque number; a cheque without titles stands under its
    // payee with code 0.
    QStringList ordem;
    for (const report::Row& row : rel.Rows)
        ordem << Texto(row, "DOCUMENTO") + QLatin1Char('/') +
                     QString::number(qint64(row.Value(QStringLiteral("CODIGO_FORNECEDOR")).toDouble()));
    QStringList esperada{QStringLiteral("000458/0"), QStringLiteral("000462/0")};
    for (int i = 0; i < 3; ++i)
        esperada << QStringLiteral("000460/9101");
    for (int i = 0; i < 20; ++i)
        esperada << QStringLiteral("000459/9102");
    esperada << QStringLiteral("000463/1");
    EXPECT_EQ(ordem, esperada);

    const report::Row& cliente = rel.Rows.back();
    EXPECT_EQ(Texto(cliente, "CODIGO_CONTA_CONTABIL"), QStringLiteral("11210"));
    EXPECT_EQ(Texto(cliente, "RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("Agropecuária Três Irmãos Ltda."));
    EXPECT_EQ(Texto(cliente, "NUMERO_TITULO"), QStringLiteral("DEV77"));
    const report::Row& semTitulo = rel.Rows.front();
    EXPECT_EQ(Texto(semTitulo, "CODIGO_CONTA_CONTABIL"), QStringLiteral("0"));
    EXPECT_EQ(Texto(semTitulo, "RAZAO_SOCIAL_FORNECEDOR"), QStringLiteral("José Carlos de Almeida"));
    EXPECT_EQ(qint64(semTitulo.Value(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).toDouble()), 0);
    EXPECT_EQ(Texto(semTitulo, "DATA_VENCIMENTO"), QString());

    rel.PreparaImpressao();  // the logo and the time of issue, as a preview has them
    const report::Document doc = rel.Build();
    Guarda(doc, QStringLiteral("cheques-emitidos.pdf"));
    TextosCabem(doc);
    const QString texto = doc.Text();
    for (const char* esperado : {
             "Relação Cheques Emitidos",
             "Banco: 237 - Banco Bradesco S.A.",
             "Cta. Contabil | No. Título | No. Tit. Banco | Data | Cheque | Favorecido | Valor",
             "Fornecedor | Ferragens Paulista Comércio de Ferramentas Ltda.",
             "21101 | 88120 | - | 14/03/2025 | 000460 | Ferragens Paulista Com. Ferramentas | 618,00",
             "0 | 14/03/2025 | 000458 | José Carlos de Almeida | 300,00",
             "11210 | DEV77 | - | 17/03/2025 | 000463 | Agropecuária Três Irmãos | 150,00",
         })
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();

    QStringList grupos;
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        if (linha.startsWith(QStringLiteral("Fornecedor | ")))
            grupos << linha.mid(13);
    EXPECT_EQ(grupos, (QStringList{QStringLiteral("José Carlos de Almeida"),
                                   QStringLiteral("Prefeitura Municipal de Ribeirão Preto"),
                                   QStringLiteral("Ferragens Paulista Comércio de Ferramentas Ltda."),
                                   QStringLiteral("Transportadora Rio Pardo Ltda."),
                                   QStringLiteral("Agropecuária Três Irmãos Ltda.")}));

    // A line holding an amount alone is a total: one per group, then the list's,
    // which is their sum.
    static const QRegularExpression soValor(QStringLiteral("^\\d{1,3}(\\.\\d{3})*,\\d{2}$"));
    QStringList totais;
    for (const QString& linha : texto.split(QLatin1Char('\n')))
        if (soValor.match(linha).hasMatch())
            totais << linha;
    EXPECT_EQ(totais, (QStringList{"300,00", "850,00", "1.234,56", "8.537,40", "150,00", "11.071,96"}));
    qint64 soma = 0;
    for (qsizetype i = 0; i + 1 < totais.size(); ++i)
        soma += QString(totais[i]).remove(QLatin1Char('.')).remove(QLatin1Char(',')).toLongLong();
    EXPECT_EQ(soma, 1107196);
    EXPECT_DOUBLE_EQ(rel.Total(), 11071.96);

    // No cheque: no line, a total of zero.
    rel.DefineMovimentos({});
    EXPECT_TRUE(rel.Rows.empty());
    EXPECT_TRUE(rel.Build().Text().contains(QStringLiteral("\n0,00\n")));
}

INSTANTIATE_TEST_SUITE_P(Motores, ChequeRelatoriosTest, ::testing::ValuesIn(kMotores), NomeDoMotor);

}  // namespace
}  // namespace kovra::test
