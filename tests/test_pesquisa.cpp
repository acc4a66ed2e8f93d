// The search dialogs driven as a user drives them (keys and clicks while exec()
// runs), on SQLite and PostgreSQL: the bound search text, cancel, the ordering
// by a click on a title, the WHERE line of the wrapped variants with column
// names quoted as each engine reports them, quotes in a searched value, the
// single row of variant 5, and the multiple selection and situations of the
// report variant.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "forms/C_PesquisaGlobal.h"
#include "forms/C_PesquisaGlobal2.h"
#include "forms/C_PesquisaGlobal5.h"
#include "forms/C_PesquisaGlobal5Report.h"
#include "support/dirige.h"
#include "support/remessa_fixture.h"
#include "support/testdb.h"

using namespace kovra;
using namespace kovra::forms;
using kovra::test::Captura;

namespace {

// Saves what the dialog shows for the documentation when KOVRA_CAPTURA_TELAS
// names a folder.
void ClicaTitulo(QTableView* grade, int coluna)
{
    // Clicks the middle of a column title as a user would. sectionViewportPosition gives the
    // section's left edge in viewport coordinates, and the event goes to the header's viewport, so
    // the point stays inside the section even after a horizontal scroll. For a section starting at
    // 100 with width 80, the click lands at x = 140, half the header's height down.
    QHeaderView* titulos = grade->horizontalHeader();
    const QPoint ponto(titulos->sectionViewportPosition(coluna) + titulos->sectionSize(coluna) / 2,
                       titulos->height() / 2);
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, ponto);
}

void ClicaCelula(QTableView* grade, int linha, int coluna)
{
    // visualRect is in viewport coordinates, so the click is sent to the grid's viewport rather
    // than to the view, and it hits the cell's centre.
    const QRect celula = grade->visualRect(grade->model()->index(linha, coluna));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
}

void Digita(QLineEdit* campo, const QString& texto)
{
    // Clearing first makes the text replace the old value instead of being appended. keyClicks
    // sends one key event per character, so the field reacts as it does to typing.
    campo->clear();
    QTest::keyClicks(campo, texto);
}

QString Celula(QTableView* grade, int linha, int coluna)
{
    // Reads the display role, which is what the grid shows, as a string. It is compared with
    // strings such as "756" whatever type the column has.
    return grade->model()->index(linha, coluna).data().toString();
}

// The line of the statement that starts with `inicio`; empty when none.
QString Linha(const db::Query& q, const QString& inicio)
{
    // Returns the first matching line only. A test that expects one WHERE line therefore sees the
    // first of several if the statement ever had more.
    for (const QString& l : q.SQLLines())
        if (l.startsWith(inicio))
            return l;
    return {};
}

// The banks listing for the plain-dialog tests. Its two column titles are quoted aliases, one with
// an accent and one with spaces, and the tests read the :wordsearch parameter back through
// ParamByName("WordSearch").
const char* const kBancos =
    "SELECT CODIGO_BANCO \"Código\", NOME_BANCO \"Nome do Banco\" FROM KOVRA_FIN.BANCO"
    " WHERE Upper(NOME_BANCO) like :wordsearch ";

// Runs once per engine (GetParam) on top of the host database. It adds a five-row table whose
// names give different subsets for "ita": starting with ITA are rows 2 and 4, containing ITA are
// rows 2, 4 and 5. Row 4 is the only one with ATIVO = 0.
class PesquisaTest : public test::HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        if (IsSkipped())
            return;
        test::ExecOracle(db(), "CREATE TABLE PESQUISA_ITEM (CODIGO NUMBER(5) NOT NULL, NOME VARCHAR2(40), "
                               "ATIVO NUMBER(1))");
        // Each string becomes the VALUES list of one INSERT. The doubled quote in row 3 is SQL's
        // escape for one quote, so the stored name is D'AVILA & FILHOS, which the quote test finds
        // with "d'avila".
        const char* const linhas[] = {"1, 'ALFA COMERCIO', 1", "2, 'ITAPEMA LTDA', 1",
                                      "3, 'D''AVILA & FILHOS', 1", "4, 'ITAUNA TEXTIL', 0",
                                      "5, 'BETA ITA SERVICOS', 1"};
        for (const char* l : linhas)
            test::ExecOracle(db(), QStringLiteral("INSERT INTO PESQUISA_ITEM (CODIGO, NOME, ATIVO) VALUES (%1)")
                                       .arg(QLatin1String(l)));
    }

    // `acoes` runs once the dialog's exec() waits, as a user acting on it; the
    // dialog is cancelled afterwards if they left it open. Other forms shown
    // meanwhile (the error form) are only recorded.
    void Dirige(QDialog& dialogo, std::function<void()> acoes)
    {
        // onModal is replaced on each call, so a Dirige covers only the next showing. The dialog
        // is captured by reference and must outlive the Open that shows it. Any other widget gets
        // 1 at once and never runs a loop of its own, so an error form cannot block the test.
        tela.onModal = [&dialogo, acoes](QWidget* w) -> int {
            if (w != &dialogo)
                return 1;
            // A zero-delay single shot runs only once exec() has started its event loop, so the
            // actions meet the dialog already shown and filled. acoes is copied into both lambdas,
            // so it outlives Dirige's return.
            QTimer::singleShot(0, &dialogo, [&dialogo, acoes] {
                acoes();
                // If the actions closed the dialog (OK, cancel, Enter, Escape, double click or a
                // single found row), the reject is skipped and their result stands. Otherwise
                // reject ends exec(), so a test whose actions leave the dialog open cannot hang.
                if (dialogo.isVisible())
                    dialogo.reject();
            });
            // The value of exec() is handed back as the modal result, so Open sees accepted or
            // rejected exactly as the actions left it.
            return dialogo.exec();
        };
    }

    // The name of a column as the engine reports it for an unquoted one.
    QString Nome(const char* maiusculo) const
    {
        const QString n = QString::fromLatin1(maiusculo);
        // PostgreSQL folds unquoted identifiers to lower case, and SQLite keeps them as written.
        // So Nome("CODIGO_BANCO") is "codigo_banco" on PostgreSQL and "CODIGO_BANCO" on SQLite.
        return GetParam() == db::Engine::PostgreSQL ? n.toLower() : n;
    }
};

// --- TF_PesquisaGlobal -----------------------------------------------------------------

TEST_P(PesquisaTest, GlobalBindsTheTypedTextByModeAndCancelReturnsNull)
{
    TF_PesquisaGlobal dlg;
    // Before the first showing, the title ends in a space and the search field holds "%".
    EXPECT_EQ(dlg.windowTitle(), "Pesquisa ");
    EXPECT_EQ(dlg.Word_Search->text(), "%");

    dlg.Query.SetSQL(QString::fromUtf8(kBancos));
    dlg.ResultField = 1;
    dlg.WordSearch = true;
    Dirige(dlg, [&] {
        // Shown with the field cleared and every row listed.
        EXPECT_TRUE(dlg.Panel_Pesquisa->isVisible());
        EXPECT_TRUE(dlg.A_Pesquisar->isEnabled());
        EXPECT_EQ(dlg.Word_Search->text(), "");
        // The cleared field is bound as "%%". LIKE matches that against every name, hence all 10
        // banks.
        EXPECT_EQ(dlg.Query.ParamByName("WordSearch").Value().toString(), "%%");
        EXPECT_EQ(dlg.Query.RecordCount(), 10);

        // The typed "  ita " reaches the parameter trimmed and upper-cased, as the ITA% below
        // shows. IniciadoPor puts the % after the text, FinalizadoPor before it, and Conteudo on
        // both sides.
        Digita(dlg.Word_Search, "  ita ");
        QTest::mouseClick(dlg.RB_IniciadoPor, Qt::LeftButton);
        ASSERT_TRUE(dlg.RB_IniciadoPor->isChecked());
        QTest::mouseClick(dlg.B_Pesquisar, Qt::LeftButton);
        EXPECT_EQ(dlg.Query.ParamByName("WordSearch").Value().toString(), "ITA%");
        ASSERT_EQ(dlg.Query.RecordCount(), 1);

        QTest::mouseClick(dlg.RB_FinalizadoPor, Qt::LeftButton);
        // Return in the field searches again with the mode just chosen, the same as the button.
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_EQ(dlg.Query.ParamByName("WordSearch").Value().toString(), "%ITA");

        Digita(dlg.Word_Search, "banco");
        QTest::mouseClick(dlg.RB_Conteudo, Qt::LeftButton);
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_EQ(dlg.Query.ParamByName("WordSearch").Value().toString(), "%BANCO%");
        EXPECT_EQ(dlg.Query.RecordCount(), 9);  // all but HSBC Bank Brasil
        Captura(dlg, "pesquisa.png");

        Digita(dlg.Word_Search, "ita");
        QTest::mouseClick(dlg.RB_IniciadoPor, Qt::LeftButton);
        QTest::mouseClick(dlg.B_Pesquisar, Qt::LeftButton);
        // Focus goes to the grid so Return reaches the grid rather than the field, where it would
        // only search again.
        dlg.Grid->setFocus();
        QTest::keyClick(dlg.Grid, Qt::Key_Return);  // Enter in the grid is OK
    });
    // ResultField 1 makes Open return the first column of the current row, 341. GetResults counts
    // columns from 1: 2 is the name, and 3 is past the two columns, so it is Null and Results
    // holds 2 values. The query is closed once Open returns.
    EXPECT_EQ(dlg.Open().toInt(), 341);
    EXPECT_EQ(dlg.GetResults(2).toString(), QString::fromUtf8("Itaú Unibanco S.A."));
    EXPECT_EQ(dlg.Results.size(), 2);
    EXPECT_TRUE(dlg.GetResults(3).isNull());
    EXPECT_FALSE(dlg.Query.Active());

    // Reused without the search panel: every row, and cancel gives Null.
    dlg.Query.SetSQL(QStringLiteral("SELECT CODIGO_BANCO, NOME_BANCO FROM KOVRA_FIN.BANCO"));
    // With WordSearch false the panel is hidden and the search action disabled, and every row is
    // listed.
    dlg.WordSearch = false;
    Dirige(dlg, [&] {
        EXPECT_FALSE(dlg.Panel_Pesquisa->isVisible());
        EXPECT_FALSE(dlg.A_Pesquisar->isEnabled());
        EXPECT_EQ(dlg.Query.RecordCount(), 10);
        QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton);
    });
    const QVariant cancelado = dlg.Open();
    EXPECT_TRUE(cancelado.isNull());
    EXPECT_FALSE(dlg.Query.Active());

    // Escape cancels too, even after a row was chosen in an earlier showing.
    Dirige(dlg, [&] { QTest::keyClick(dlg.Grid, Qt::Key_Escape); });
    EXPECT_TRUE(dlg.Open().isNull());
}

TEST_P(PesquisaTest, TitleClickSortsAscendingThenDescendingThenAnotherColumnAscending)
{
    TF_PesquisaGlobal dlg;
    dlg.Query.SetSQL(QString::fromUtf8(kBancos));
    dlg.WordSearch = true;
    Dirige(dlg, [&] {
        Digita(dlg.Word_Search, "banco");
        QTest::mouseClick(dlg.B_Pesquisar, Qt::LeftButton);
        ASSERT_EQ(dlg.Query.RecordCount(), 9);
        QHeaderView* titulos = dlg.Grid->horizontalHeader();

        // The first click appends an ascending order on the quoted alias, followed by a marker
        // comment. The marker lets a second click on the same column flip it to DESC, while a
        // click on another column starts again at ASC. Here codes run from 1 up to 756, which the
        // first cell shows in turn.
        ClicaTitulo(dlg.Grid, 0);
        EXPECT_TRUE(dlg.Query.SQLText().endsWith(" order by \"Código\" ASC /* ORDER ASC */")) << dlg.Query.SQLText().toStdString();
        EXPECT_EQ(Celula(dlg.Grid, 0, 0), "1");
        EXPECT_EQ(titulos->sortIndicatorSection(), 0);
        EXPECT_EQ(titulos->sortIndicatorOrder(), Qt::AscendingOrder);

        ClicaTitulo(dlg.Grid, 0);
        EXPECT_TRUE(dlg.Query.SQLText().endsWith(" order by \"Código\" DESC /* ORDER DESC */"));
        EXPECT_EQ(Celula(dlg.Grid, 0, 0), "756");
        EXPECT_EQ(titulos->sortIndicatorOrder(), Qt::DescendingOrder);

        ClicaTitulo(dlg.Grid, 1);
        EXPECT_TRUE(dlg.Query.SQLText().endsWith(" order by \"Nome do Banco\" ASC /* ORDER ASC */"));
        EXPECT_EQ(titulos->sortIndicatorSection(), 1);
        // The search condition and its bound value stay.
        EXPECT_EQ(dlg.Query.SQLText().count("where", Qt::CaseInsensitive), 1);
        EXPECT_EQ(dlg.Query.RecordCount(), 9);

        ClicaTitulo(dlg.Grid, 0);
        EXPECT_TRUE(dlg.Query.SQLText().endsWith(" order by \"Código\" ASC /* ORDER ASC */"));
        // No message form was raised, so every re-run after a click succeeded.
        EXPECT_TRUE(tela.Messages().isEmpty());
    });
    dlg.Open();

    // The wrapped variant orders below its own marker; a search keeps the order.
    TF_PesquisaGlobal5 dlg5;
    Dirige(dlg5, [&] {
        // Variant 5 ends its statement with its own ORDER BY line on the order field given to
        // Open, quoted as the engine reports it. A title click replaces that last line instead of
        // adding one.
        EXPECT_EQ(dlg5.Query.SQLLines().last(), "ORDER BY " + AspasDuplas(Nome("NOME_BANCO")));
        ClicaTitulo(dlg5.Grid, 0);
        EXPECT_EQ(dlg5.Query.SQLLines().last(), "ORDER BY " + AspasDuplas(Nome("CODIGO_BANCO")) + " ASC /* ORDER ASC */");
        ClicaTitulo(dlg5.Grid, 0);
        EXPECT_EQ(Celula(dlg5.Grid, 0, 0), "756");
        // A new search re-runs with the DESC order the clicks chose, so 756 stays first. With the
        // operator Iniciado given to Open, only the 7 names starting with "Banco" remain.
        Digita(dlg5.Word_Search, "banco");
        QTest::keyClick(dlg5.Word_Search, Qt::Key_Return);
        EXPECT_EQ(dlg5.Query.SQLLines().last(), "ORDER BY " + AspasDuplas(Nome("CODIGO_BANCO")) + " DESC /* ORDER DESC */");
        EXPECT_EQ(Celula(dlg5.Grid, 0, 0), "756");
        EXPECT_EQ(dlg5.Query.RecordCount(), 7);  // "Banco ..." only
    });
    // The arguments are the statement, result field 1, the order field, the style, the default
    // operator and the default field, the last given in lower case.
    dlg5.Open(QStringLiteral("SELECT CODIGO_BANCO, NOME_BANCO FROM KOVRA_FIN.BANCO"), 1, QStringLiteral("NOME_BANCO"),
              EstiloPesquisa::WordSearch, QStringLiteral("Iniciado"), QStringLiteral("nome_banco"));
}

TEST_P(PesquisaTest, AFailedTitleSortSaysSoAndKeepsThePreviousListing)
{
    // A clause after the end of the statement: ORDER BY cannot follow it.
    const QString sql = QStringLiteral("SELECT CODIGO, NOME FROM PESQUISA_ITEM WHERE ATIVO = 1 LIMIT 3");
    TF_PesquisaGlobal dlg;
    dlg.Query.SetSQL(sql);
    dlg.WordSearch = false;
    Dirige(dlg, [&] {
        ASSERT_EQ(dlg.Query.RecordCount(), 3);
        ClicaTitulo(dlg.Grid, 1);
        // The failure shows exactly one message and puts back the previous text and open listing.
        // It sets no sort indicator (-1) and leaves no override cursor.
        EXPECT_EQ(tela.Messages(), QStringList{"Erro no filtro!"});
        EXPECT_EQ(dlg.Query.SQLText(), sql);
        EXPECT_TRUE(dlg.Query.Active());
        EXPECT_EQ(dlg.Query.RecordCount(), 3);
        EXPECT_EQ(dlg.Grid->horizontalHeader()->sortIndicatorSection(), -1);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the hourglass went with the failure
        // OK takes the current row, so Open returns a value although the sort failed.
        QTest::mouseClick(dlg.B_OK, Qt::LeftButton);
    });
    EXPECT_FALSE(dlg.Open().isNull());
}

// --- the wrapped variants ---------------------------------------------------------------

TEST_P(PesquisaTest, WrappedSearchQuotesColumnsAsTheEngineNamesThemAndBindsTheValue)
{
    // Each case picks the field, the operator, a case radio button and the value. It then checks
    // the WHERE line, the bound value and the row count.
    struct Caso {
        int campo;  // 0: the code, 1: the aliased name
        const char* operador;
        const char* caixa;
        const char* valor;
        const char* expressao;  // %1: the quoted column
        QVariant ligado;
        int linhas;
    };
    // The table shows that = and >= bind the text as typed, while Iniciado, Contendo and
    // Finalizado add % after, around or before it. Maiusculas upper-cases both sides and
    // Minusculas lower-cases both; Identico leaves them alone. The number column is cast to
    // VARCHAR(4000) only when Upper or LIKE applies to it. Spaces are trimmed, so " banco s "
    // binds "BANCO S%".
    const Caso casos[] = {
        {0, "=", "RB_Maiusculas", "341", "Upper(CAST(%1 AS VARCHAR(4000))) = :pValor", "341", 1},
        {0, "=", "RB_Identico", "341", "%1 = :pValor", "341", 1},
        {0, ">=", "RB_Identico", "700", "%1 >= :pValor", "700", 2},
        {0, "Iniciado", "RB_Identico", "4", "CAST(%1 AS VARCHAR(4000)) LIKE :pValor", "4%", 2},
        {1, "Contendo", "RB_Minusculas", "BRASIL", "Lower(%1) LIKE :pValor", "%brasil%", 3},
        {1, "Iniciado", "RB_Maiusculas", " banco s ", "Upper(%1) LIKE :pValor", "BANCO S%", 2},
        {1, "Finalizado", "RB_Identico", "Brasil S.A.", "%1 LIKE :pValor", "%Brasil S.A.", 2},
    };
    TF_PesquisaGlobal2 dlg;
    EXPECT_EQ(dlg.findChild<QPushButton*>("B_Pesquisar")->text(), "&Pesquisar");
    EXPECT_EQ(dlg.CB_Operador->itemText(0), "Contendo");
    // The unaliased code column is named as the engine reports it. The quoted alias "Nome do
    // Banco" keeps its case on both engines.
    const QStringList colunas{Nome("CODIGO_BANCO"), QStringLiteral("Nome do Banco")};
    Dirige(dlg, [&] {
        // Variant 2 wraps the given statement as SELECT * FROM ( ... ), so a condition can name
        // the inner columns, aliases included.
        ASSERT_EQ(dlg.Query.SQLLines().first(), "SELECT * FROM (");
        EXPECT_EQ(dlg.CB_Campo->count(), 2);
        EXPECT_EQ(dlg.CB_Campo->itemText(0), colunas[0]);
        // The default field "NOME DO BANCO" and operator "finalizado" passed to Open are matched
        // ignoring case. Pesquisar stays disabled while the value is empty.
        EXPECT_EQ(dlg.CB_Campo->currentText(), "Nome do Banco");  // the default field, case ignored
        EXPECT_EQ(dlg.CB_Operador->currentText(), "Finalizado");
        EXPECT_TRUE(dlg.RB_Maiusculas->isChecked());
        EXPECT_FALSE(dlg.B_Pesquisar->isEnabled());
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.operador) + " " + c.caixa + " " + c.valor);
            dlg.CB_Campo->setCurrentIndex(c.campo);
            dlg.CB_Operador->setCurrentText(QString::fromLatin1(c.operador));
            // The radio button is found by object name, so each caixa must be the name of one of
            // the dialog's buttons, or the click gets a null widget.
            QTest::mouseClick(dlg.findChild<QRadioButton*>(c.caixa), Qt::LeftButton);
            Digita(dlg.Word_Search, QString::fromLatin1(c.valor));
            EXPECT_TRUE(dlg.B_Pesquisar->isEnabled());
            QTest::mouseClick(dlg.B_Pesquisar, Qt::LeftButton);
            const QString where = "WHERE " + QString::fromLatin1(c.expressao).arg(AspasDuplas(colunas[c.campo]));
            EXPECT_EQ(Linha(dlg.Query, "WHERE"), where);
            // The condition must sit on the line right after the marker, which shows where the
            // wrapper places it.
            EXPECT_EQ(dlg.Query.SQLLines().indexOf(where), dlg.Query.SQLLines().indexOf("/* Clausula WHERE */") + 1);
            EXPECT_EQ(dlg.Query.ParamByName("pValor").Value(), c.ligado);
            EXPECT_EQ(dlg.Query.RecordCount(), c.linhas);
        }
        EXPECT_TRUE(tela.Messages().isEmpty());
        // The last search listed two rows: the grid's second one is chosen.
        QTest::keyClick(dlg.Grid, Qt::Key_Down);
        Captura(dlg, "pesquisa2.png");
        // As a real double click arrives: a press first, then the double click.
        const QPoint ponto = dlg.Grid->visualRect(dlg.Grid->currentIndex()).center();
        QTest::mouseClick(dlg.Grid->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(dlg.Grid->viewport(), Qt::LeftButton, {}, ponto);
    });
    // Result field 2 is the name column, so the chosen value equals GetResults(2) and ends with
    // "Brasil S.A.".
    const QVariant escolhido =
        dlg.Open(QStringLiteral("SELECT CODIGO_BANCO, NOME_BANCO \"Nome do Banco\"\n  FROM KOVRA_FIN.BANCO"), 2,
                 EstiloPesquisa::WordSearch, QStringLiteral("finalizado"), QStringLiteral("NOME DO BANCO"));
    ASSERT_EQ(dlg.Results.size(), 2);
    EXPECT_EQ(escolhido, dlg.GetResults(2));
    EXPECT_TRUE(escolhido.toString().endsWith("Brasil S.A.")) << escolhido.toString().toStdString();

    // Reused: the previous search is gone, the value field empty.
    Dirige(dlg, [&] {
        EXPECT_EQ(Linha(dlg.Query, "WHERE"), "");
        EXPECT_EQ(dlg.Word_Search->text(), "");
        EXPECT_EQ(dlg.Query.RecordCount(), 10);
        EXPECT_FALSE(dlg.Panel_Pesquisa->isVisible());  // plain style
    });
    // In the Normal style the panel is hidden. The actions close nothing, so Dirige rejects and
    // Open gives Null.
    EXPECT_TRUE(dlg.Open(QStringLiteral("SELECT * FROM KOVRA_FIN.BANCO"), 1, EstiloPesquisa::Normal).isNull());
}

TEST_P(PesquisaTest, AQuoteInTheSearchedValueNeverChangesTheStatement)
{
    // Every value is searched with Contendo on NOME, the defaults given to Open, and is expected
    // to find exactly linhas rows.
    struct Caso {
        const char* valor;
        int linhas;
    };
    // Only "d'avila" matches a stored name, row 3. The others carry quotes, OR, comments and a
    // DELETE, and match no name because they are only ever compared as text.
    const Caso casos[] = {
        {"d'avila", 1},
        {"' OR '1'='1", 0},
        {"x') OR 1=1 --", 0},
        {"'; DELETE FROM PESQUISA_ITEM; --", 0},
    };
    TF_PesquisaGlobal2 dlg;
    Dirige(dlg, [&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.valor);
            Digita(dlg.Word_Search, QString::fromLatin1(c.valor));
            QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
            EXPECT_EQ(Linha(dlg.Query, "WHERE"), "WHERE Upper(" + AspasDuplas(Nome("NOME")) + ") LIKE :pValor");
            // The upper-cased value must never appear in the statement text, so it travels only as
            // :pValor.
            EXPECT_FALSE(dlg.Query.SQLText().contains(QString::fromLatin1(c.valor).toUpper()));
            EXPECT_EQ(dlg.Query.RecordCount(), c.linhas);
        }
        QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.Open(QStringLiteral("SELECT CODIGO, NOME FROM PESQUISA_ITEM"), 1, EstiloPesquisa::WordSearch,
                         QStringLiteral("Contendo"), QStringLiteral("NOME"))
                    .isNull());
    // All five rows remain, so the DELETE inside the last value never ran.
    EXPECT_EQ(test::ScalarOracle(db(), "SELECT COUNT(*) FROM PESQUISA_ITEM").toInt(), 5);
}

TEST_P(PesquisaTest, Variant5HidesRowidAndASingleFoundRowIsChosenAtOnce)
{
    TF_PesquisaGlobal5 dlg;
    EXPECT_EQ(dlg.CB_Operador->itemText(0), "Iniciado");
    EXPECT_EQ(dlg.findChild<QPushButton*>("B_Localizar")->text(), "&Localizar");
    bool abertoDepoisDeVarias = false;
    Dirige(dlg, [&] {
        // A column named ROWID is hidden in the grid and left out of the field list. That leaves
        // CODIGO and NOME, a count of 2.
        EXPECT_TRUE(dlg.Grid->isColumnHidden(0));
        EXPECT_EQ(dlg.CB_Campo->findText("ROWID", Qt::MatchFixedString), -1);
        EXPECT_EQ(dlg.CB_Campo->count(), 2);
        EXPECT_EQ(dlg.CB_Operador->currentText(), "Iniciado");  // no default given: the first

        // With two rows found the dialog stays open and puts the first row current.
        Digita(dlg.Word_Search, "ita");  // ITAPEMA and ITAUNA
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_EQ(dlg.Query.RecordCount(), 2);
        EXPECT_EQ(dlg.Grid->currentIndex().row(), 0);
        abertoDepoisDeVarias = dlg.isVisible();
        Captura(dlg, "pesquisa5.png");

        // "itau" finds only ITAUNA. A single found row closes the dialog with that row at once, so
        // Dirige's reject is skipped.
        Digita(dlg.Word_Search, "itau");
        QTest::mouseClick(dlg.B_Pesquisar, Qt::LeftButton);
    });
    const QVariant escolhido =
        dlg.Open(QStringLiteral("SELECT CODIGO AS ROWID, CODIGO, NOME FROM PESQUISA_ITEM"), 2, QStringLiteral("NOME"),
                 EstiloPesquisa::WordSearch, QString(), QStringLiteral("NOME"));
    EXPECT_TRUE(abertoDepoisDeVarias);
    // The hidden ROWID still counts as column 1. Result field 2 is therefore CODIGO, 4, and
    // GetResults(3) is NOME.
    EXPECT_EQ(escolhido.toInt(), 4);
    EXPECT_EQ(dlg.GetResults(3).toString(), "ITAUNA TEXTIL");
    EXPECT_FALSE(dlg.Query.Active());
}

// --- the report variant ------------------------------------------------------------------

TEST_P(PesquisaTest, ReportMarksSeveralRowsAndFiltersBySituation)
{
    TF_PesquisaGlobal5Report dlg;
    TParametrosPesquisa p;
    p.SQL = QStringLiteral("SELECT CODIGO, NOME, ATIVO FROM PESQUISA_ITEM");
    p.OrderField = QStringLiteral("CODIGO");
    // MultiSelect shows the selection panel and adds a marking column shown first (visual index
    // 0). That column is not offered as a search field.
    p.MultiSelect = true;
    Dirige(dlg, [&] {
        EXPECT_TRUE(dlg.Panel_Selecao->isVisible());
        ASSERT_TRUE(dlg.Panel_Situacao->isVisible());
        // No ActiveField is given, yet the ATIVO column is taken as the situation. Only Ativos
        // starts checked, which lists ATIVO = 1, 4 rows.
        EXPECT_EQ(dlg.CampoAtivo(), Nome("ATIVO"));
        EXPECT_TRUE(dlg.CK_Ativos->isChecked());
        EXPECT_FALSE(dlg.CK_Inativos->isChecked());
        EXPECT_EQ(dlg.Query.RecordCount(), 4);  // the active ones
        ASSERT_GE(dlg.ColunaSel(), 0);
        EXPECT_EQ(dlg.Grid->horizontalHeader()->logicalIndex(0), dlg.ColunaSel());
        EXPECT_EQ(dlg.CB_Campo->findText("SEL", Qt::MatchFixedString), -1);

        // Neither situation: refused, the listing stays.
        QTest::mouseClick(dlg.CK_Ativos, Qt::LeftButton);
        EXPECT_EQ(tela.Messages(), QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
        EXPECT_EQ(dlg.Query.RecordCount(), 4);
        QTest::mouseClick(dlg.CK_Inativos, Qt::LeftButton);
        EXPECT_EQ(Linha(dlg.Query, "WHERE"), "WHERE " + AspasDuplas(Nome("ATIVO")) + " = 0");
        ASSERT_EQ(dlg.Query.RecordCount(), 1);
        EXPECT_EQ(Celula(dlg.Grid, 0, 1), "ITAUNA TEXTIL");
        // With both situations checked the situation condition disappears, and all 5 rows are
        // listed.
        QTest::mouseClick(dlg.CK_Ativos, Qt::LeftButton);
        EXPECT_EQ(Linha(dlg.Query, "WHERE"), "");
        ASSERT_EQ(dlg.Query.RecordCount(), 5);

        // A value and a situation together.
        QTest::mouseClick(dlg.CK_Inativos, Qt::LeftButton);
        dlg.CB_Campo->setCurrentText(Nome("NOME"));
        dlg.CB_Operador->setCurrentText("Contendo");
        Digita(dlg.Word_Search, "ita");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        EXPECT_EQ(Linha(dlg.Query, "WHERE"), "WHERE Upper(" + AspasDuplas(Nome("NOME")) +
                                                  ") LIKE :pValor AND " + AspasDuplas(Nome("ATIVO")) + " = 1");
        EXPECT_EQ(dlg.Query.RecordCount(), 2);  // ITAPEMA, BETA ITA
        QTest::mouseClick(dlg.CK_Inativos, Qt::LeftButton);
        EXPECT_EQ(dlg.Query.RecordCount(), 3);  // and ITAUNA
        // An empty value searched with both situations checked drops every condition: all 5 rows.
        Digita(dlg.Word_Search, "");
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
        ASSERT_EQ(dlg.Query.RecordCount(), 5);

        // Select all, then invert, leaves nothing marked. Clicks on the marking column toggle rows
        // 0 and 2, and Space toggles the current row 4. The two clicks on row 3 cancel out. So
        // rows 0, 2 and 4 end marked, which are codes 1, 3 and 5, and neither Space nor clicks
        // close the dialog.
        QTest::mouseClick(dlg.B_SelecionarTodos, Qt::LeftButton);
        for (int l = 0; l < 5; ++l)
            EXPECT_TRUE(dlg.Marcada(l));
        QTest::mouseClick(dlg.B_InverterSelecao, Qt::LeftButton);
        EXPECT_FALSE(dlg.Marcada(0));
        ClicaCelula(dlg.Grid, 0, dlg.ColunaSel());
        ClicaCelula(dlg.Grid, 2, dlg.ColunaSel());
        ClicaCelula(dlg.Grid, 4, 1);  // a click elsewhere only moves
        QTest::keyClick(dlg.Grid, Qt::Key_Space);
        ClicaCelula(dlg.Grid, 3, dlg.ColunaSel());
        ClicaCelula(dlg.Grid, 3, dlg.ColunaSel());
        EXPECT_TRUE(dlg.isVisible());
        Captura(dlg, "pesquisa5report.png");
        QTest::mouseClick(dlg.B_OK, Qt::LeftButton);
    });
    // Open returns the marked rows' values in row order, as strings.
    EXPECT_EQ(dlg.Open(p), (QStringList{"1", "3", "5"}));

    // Desmarcar Todos, then OK: the current row, as without marks.
    Dirige(dlg, [&] {
        QTest::mouseClick(dlg.B_SelecionarTodos, Qt::LeftButton);
        QTest::mouseClick(dlg.B_DesmarcarTodos, Qt::LeftButton);
        ClicaCelula(dlg.Grid, 1, 1);
        QTest::keyClick(dlg.Grid, Qt::Key_Enter);
    });
    EXPECT_EQ(dlg.Open(p), QStringList{"2"});

    // One row, an active column given by name, single choice: a single row
    // found is taken at once; the situations start again from "Ativos".
    TParametrosPesquisa um;
    // ActiveField names the alias in lower case. ResultField 2 makes the name the returned value.
    um.SQL = QStringLiteral("SELECT CODIGO, NOME, ATIVO SITUACAO FROM PESQUISA_ITEM");
    um.ActiveField = QStringLiteral("situacao");
    um.ResultField = 2;
    um.DefaultField = QStringLiteral("nome");
    Dirige(dlg, [&] {
        EXPECT_FALSE(dlg.Panel_Selecao->isVisible());
        // MultiSelect is off here: no selection panel and no marking column (-1).
        EXPECT_EQ(dlg.ColunaSel(), -1);
        EXPECT_TRUE(dlg.CK_Ativos->isChecked());
        EXPECT_FALSE(dlg.CK_Inativos->isChecked());
        EXPECT_EQ(dlg.CampoAtivo(), Nome("SITUACAO"));
        Digita(dlg.Word_Search, "alfa");
        // "alfa" finds only row 1, which is taken at once without a click.
        QTest::keyClick(dlg.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.Open(um), QStringList{"ALFA COMERCIO"});

    // Cancel: nothing.
    Dirige(dlg, [&] { QTest::mouseClick(dlg.B_Cancela, Qt::LeftButton); });
    // A cancel gives an empty list, even with MultiSelect on.
    EXPECT_TRUE(dlg.Open(p).isEmpty());
}

// Every parameterised test runs once for each engine in test::kMotores, named by
// test::NomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, PesquisaTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

// --- without a database -------------------------------------------------------------------

TEST(PesquisaOrdem, TitleSortRewritesOnlyTheStatementsOwnClauses)
{
    struct Caso {
        const char* sql;
        const char* coluna;
        const char* esperado;
    };
    // In the second case the existing top-level ORDER BY is dropped and the newline before it
    // becomes one space. In the third and fourth the marker flips the direction, and in the fifth
    // another column resets it to ASC. Only a top-level WHERE is written again, in lower case.
    const Caso casos[] = {
        {"SELECT A, B FROM T", "A", "SELECT A, B FROM T order by \"A\" ASC /* ORDER ASC */"},
        {"select a from t where x = 1\norder by b", "a", "select a from t where x = 1 order by \"a\" ASC /* ORDER ASC */"},
        {"SELECT A FROM T order by \"A\" ASC /* ORDER ASC */", "A", "SELECT A FROM T order by \"A\" DESC /* ORDER DESC */"},
        {"SELECT A FROM T order by \"A\" DESC /* ORDER DESC */", "A", "SELECT A FROM T order by \"A\" ASC /* ORDER ASC */"},
        {"SELECT A FROM T order by \"A\" ASC /* ORDER ASC */", "B", "SELECT A FROM T order by \"B\" ASC /* ORDER ASC */"},
        // WHERE and ORDER BY of a subquery, a literal, a quoted name or a comment do not count.
        {"SELECT A FROM (SELECT A FROM T WHERE X = 1 ORDER BY A) Y", "A",
         "SELECT A FROM (SELECT A FROM T WHERE X = 1 ORDER BY A) Y order by \"A\" ASC /* ORDER ASC */"},
        {"SELECT 'where' \"order by\" FROM T /* where */ WHERE B = 'order by x'", "order by",
         "SELECT 'where' \"order by\" FROM T /* where */ where B = 'order by x' order by \"order by\" ASC /* ORDER ASC */"},
        // A condition ending in a line comment does not swallow the ordering.
        {"SELECT A FROM T WHERE X = 1 -- só ativos", "A",
         "SELECT A FROM T where X = 1 -- só ativos\n order by \"A\" ASC /* ORDER ASC */"},
        // A quote in a column name stays inside its identifier.
        {"SELECT A \"Nome \"\"curto\"\"\" FROM T", "Nome \"curto\"",
         "SELECT A \"Nome \"\"curto\"\"\" FROM T order by \"Nome \"\"curto\"\"\" ASC /* ORDER ASC */"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        // Compared as std::string, so a failing case prints both whole statements.
        EXPECT_EQ(OrdenaPorColuna(QString::fromUtf8(c.sql), QString::fromUtf8(c.coluna)).toStdString(), c.esperado);
    }
}

TEST(PesquisaInstancias, CreatedOnceReusedAndFreed)
{
    // After CriaPesquisas, each accessor returns the same object on every call.
    CriaPesquisas();
    QPointer<TF_PesquisaGlobal> global = &F_PesquisaGlobal();
    QPointer<TF_PesquisaGlobal5Report> relatorio = &F_PesquisaGlobal5Report();
    EXPECT_EQ(global.data(), &F_PesquisaGlobal());
    EXPECT_EQ(global->windowTitle(), "Pesquisa ");
    EXPECT_EQ(F_PesquisaGlobal2().objectName(), "F_PesquisaGlobal2");
    EXPECT_EQ(F_PesquisaGlobal5().objectName(), "F_PesquisaGlobal5");
    // LiberaPesquisas destroys the instances, which the QPointers observe as null. The next
    // accessor call creates a new one, so the second LiberaPesquisas frees that too and leaves no
    // instance for later tests.
    LiberaPesquisas();
    EXPECT_TRUE(global.isNull());
    EXPECT_TRUE(relatorio.isNull());
    EXPECT_NE(&F_PesquisaGlobal(), nullptr);  // created again on use
    LiberaPesquisas();
}

}  // namespace
