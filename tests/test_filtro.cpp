// The filter dialog of the entry grids, driven as a user drives it on the
// host's database (SQLite, and PostgreSQL when a server is up): columns picked
// in the lists, operator buttons answered through the scripted screen, OK
// clicked while the dialog runs; every SQL it answers is run on the engine.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "forms/C_FiltroGlobal.h"
#include "kovrabank/datamodule.h"
#include "support/remessa_fixture.h"

namespace kovra {
namespace {

using forms::TF_FiltroGlobal;

// The grid's SQL: a parameter, an alias in mixed case (PostgreSQL hands it back
// in lower case) and every kind of column the value prompts treat apart.
const QString kBase = QStringLiteral(
    "SELECT CODIGO, NOME AS Favorecido, VALOR, EMISSAO FROM KOVRA_FIN.FILTRO_TESTE WHERE EMPRESA = :empresa");

// The fixed start of the message the dialog gives when the engine refuses the SQL it assembled.
// The engine's own text follows it, so the tests match it with startsWith.
const QString kErroFiltro = QStringLiteral("Erro no filtro!\nVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\n");

// Each test gets a fresh table in the host's database, a grid query opened over it for company 1,
// and the filter dialog with its remembered criterion, extra condition and ordering emptied. The
// engine comes from the test parameter.
class FiltroTest : public test::HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        // When this engine's database is not available, the base fixture marks the test skipped,
        // and nothing after this point may touch db().
        if (IsSkipped())
            return;
        // The table and rows are written in Oracle form (NUMBER, VARCHAR2, TO_DATE) and go through
        // ExecOracle for the engine under test.
        test::ExecOracle(db(), QStringLiteral("CREATE TABLE KOVRA_FIN.FILTRO_TESTE (CODIGO NUMBER(6), EMPRESA NUMBER(3), "
                                              "NOME VARCHAR2(40), VALOR NUMBER(15,2), EMISSAO DATE)"));
        // The rows feed the cases below. Row 2's name holds an apostrophe, row 5's ends in a
        // backslash, and 29/02 is a real date in 2024. Row 6 belongs to company 2, so no filter on
        // the grid may ever return it.
        const char* linhas[] = {
            "1, 1, 'Ana Souza', 150.00, TO_DATE('15/01/2024', 'DD/MM/YYYY')",
            "2, 1, 'Antônio D''Ávila', 99.90, TO_DATE('10/02/2024', 'DD/MM/YYYY')",
            "3, 1, 'Bruno Lima', 1234.50, TO_DATE('05/03/2024', 'DD/MM/YYYY')",
            "4, 1, 'Carla Ana', 80.00, TO_DATE('20/01/2024', 'DD/MM/YYYY')",
            "5, 1, 'C:\\Temp\\', 10.00, TO_DATE('29/02/2024', 'DD/MM/YYYY')",
            "6, 2, 'Ana de outra empresa', 500.00, TO_DATE('15/01/2024', 'DD/MM/YYYY')",
        };
        for (const char* l : linhas)
            test::ExecOracle(db(), QStringLiteral("INSERT INTO KOVRA_FIN.FILTRO_TESTE (CODIGO, EMPRESA, NOME, VALOR, "
                                                  "EMISSAO) VALUES (%1)").arg(QString::fromUtf8(l)));
        // With :empresa = 1 the grid holds five rows. Several tests check that it still holds
        // exactly these five after the dialog has run.
        grade.SetSQL(kBase);
        grade.ParamByName(QStringLiteral("empresa")).SetValue(1);
        grade.Open();

        // The dialog's Criterio, CONDICAO_EXTRA and Ordenacao outlive a single call: later tests
        // read them back after Filtro. That is why they are emptied here, before each test.
        filtro = forms::F_FiltroGlobal();
        ASSERT_NE(filtro, nullptr);
        // The dialog builds its statements on top of this SQL, which is the grid's own.
        filtro->SQL_MAINTABLE = kBase;
        filtro->Criterio.clear();
        filtro->CONDICAO_EXTRA.clear();
        filtro->Ordenacao.clear();
    }

    void TearDown() override
    {
        // The grid is closed before the dialog is released and before the base teardown drops the
        // database it reads.
        grade.Close();
        forms::LiberaFiltro();
        HostDbTest::TearDown();
    }

    bool Pg() const { return GetParam() == db::Engine::PostgreSQL; }
    // A column as this engine names it: PostgreSQL folds unquoted names.
    QString Nome(const QString& escrito) const { return Pg() ? escrito.toLower() : escrito; }
    // Names the column as the dialog itself writes it: NomeSql applied to the engine's folded
    // name. The expected SQL therefore follows whatever quoting NomeSql uses.
    QString Quotado(const QString& escrito) const { return forms::NomeSql(Nome(escrito)); }

    // Shows the dialog as the grid does: `passos` act on it while exec() runs;
    // whatever they leave open is cancelled.
    QString Filtra(const std::function<void(TF_FiltroGlobal&)>& passos)
    {
        // The scripted screen calls this in place of showing a modal form. The steps are posted to
        // run once exec() has started its event loop, so they act on a visible dialog. Whatever
        // they leave open is cancelled, so exec() always returns.
        tela.onModal = [&](QWidget* w) {
            auto* f = qobject_cast<TF_FiltroGlobal*>(w);
            EXPECT_NE(f, nullptr);
            // A zero-delay single shot runs only inside the loop that exec() starts. Called before
            // exec(), the steps would find the dialog still hidden.
            QTimer::singleShot(0, f, [&, f] {
                EXPECT_TRUE(f->isVisible());
                passos(*f);
                if (f->isVisible())
                    f->BtnCancela->click();
            });
            return f->exec();
        };
        // Passing false makes Filtro show the dialog. The tests that pass true get the SQL back
        // with no dialog steps at all.
        return filtro->Filtro(grade, false);
    }

    static void Seleciona(QListWidget* lista, const QString& nome)
    {
        // MatchFixedString matches whole names without regard to case, so "Favorecido" also finds
        // the lower-case name PostgreSQL gives. Exactly one match is required, so a name listed
        // twice stops the test here rather than picking either item.
        const auto achados = lista->findItems(nome, Qt::MatchFixedString);  // case-insensitive
        ASSERT_EQ(achados.size(), 1) << nome.toStdString();
        lista->setCurrentItem(achados.first());
    }

    // The prompts of the value boxes shown so far.
    QStringList Perguntas() const
    {
        // Only the "input" entries of the scripted screen are kept, in the order shown, so message
        // boxes never count as prompts.
        QStringList r;
        for (const auto& s : tela.shown)
            if (s.kind == QLatin1String("input"))
                r << s.text;
        return r;
    }

    static QStringList Itens(const QListWidget* lista)
    {
        QStringList r;
        for (int i = 0; i < lista->count(); ++i)
            r << lista->item(i)->text();
        return r;
    }

    // CODIGO of the rows `sql` gives, with the parameters the dialog recorded.
    QList<int> Codigos(const QString& sql, bool ordenado = false)
    {
        // Runs the SQL on a query of its own. Each of its parameters is bound to the value the
        // dialog recorded under the same name, compared without case because PostgreSQL hands
        // names back in lower case.
        db::Query q;
        q.SetSQL(sql);
        for (int i = 0; i < q.ParamCount(); ++i)
            for (const forms::ParametroFiltro& p : filtro->ParametersValues)
                if (p.Name.compare(q.Params(i).Name(), Qt::CaseInsensitive) == 0)
                    q.Params(i).SetValue(p.Value);
        q.Open();
        QList<int> r;
        for (q.First(); !q.Eof(); q.Next())
            r << int(q.FieldByName(QStringLiteral("CODIGO")).AsInteger());
        // Unordered results are sorted, so that the comparison does not rest on the engine's row
        // order. When `ordenado` is set, the order the statement produced is what gets checked.
        if (!ordenado)
            std::sort(r.begin(), r.end());
        return r;
    }

    db::Query grade;
    // Not owned by the fixture: it is released through forms::LiberaFiltro in TearDown.
    TF_FiltroGlobal* filtro = nullptr;
};

// Two value boxes build "Favorecido like 'An%' AND VALOR >= 90.5", and the ordering becomes VALOR
// descending, then CODIGO. Of company 1, only Ana (150.00) and Antônio (99.90) start with "An",
// and both are at least 90.5.
TEST_P(FiltroTest, BotoesMontamCriterioEClassificacaoQueOBancoAceita)
{
    // The scripted answers are used in order: "An" for the Iniciado box and "90,5" for the Maior
    // ou igual box. The decimal comma reaches the SQL as 90.5.
    tela.texts = {QStringLiteral("An"), QStringLiteral("90,5")};
    const QString sql = Filtra([&](TF_FiltroGlobal& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Filtro"));
        // The column list follows the SELECT order, under the names the engine hands back: lower
        // case on PostgreSQL, including the mixed-case alias.
        EXPECT_EQ(Itens(f.ListCampos), (QStringList{Nome("CODIGO"), Nome("Favorecido"), Nome("VALOR"), Nome("EMISSAO")}));
        Seleciona(f.ListCampos, QStringLiteral("Favorecido"));
        // BtnIniciado asks for a value and appends a like term with a % after the value. BtnE then
        // appends the AND that joins the next term.
        f.BtnIniciado->click();
        f.BtnE->click();
        Seleciona(f.ListCampos, QStringLiteral("VALOR"));
        f.BtnMaiorIgual->click();
        // Screenshots are taken only when the variable names a folder, and only on SQLite, so that
        // each picture is saved once.
        if (qEnvironmentVariableIsSet("KOVRA_CAPTURA_TELAS") && !Pg())
            f.grab().save(qEnvironmentVariable("KOVRA_CAPTURA_TELAS") + QStringLiteral("/filtro-criterio.png"));

        // Page 1 of the tab control holds the ordering lists.
        f.PageControl->setCurrentIndex(1);
        // The descending box counts at the moment a column is added. VALOR goes in with " desc",
        // while CODIGO, added after the box is cleared, goes in without it.
        f.CheckDecrescente->setChecked(true);
        Seleciona(f.ListDisponiveis, QStringLiteral("VALOR"));
        f.BtnAdiciona->click();
        f.CheckDecrescente->setChecked(false);
        Seleciona(f.ListDisponiveis, QStringLiteral("CODIGO"));
        f.BtnAdiciona->click();
        // A double-click moves a column over and back again, to its own place.
        const auto dobra = [](QListWidget* l, const QString& texto) {
            QListWidgetItem* item = l->findItems(texto, Qt::MatchFixedString).value(0);
            ASSERT_NE(item, nullptr);
            QCoreApplication::processEvents();  // the page just shown gets its geometry
            l->scrollToItem(item);
            const QPoint ponto = l->visualItemRect(item).center();
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, ponto);  // a double-click starts as a click
            QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, ponto);
        };
        dobra(f.ListDisponiveis, QStringLiteral("Favorecido"));
        // Favorecido is appended last and without " desc", because the descending box was cleared
        // before it moved.
        EXPECT_EQ(Itens(f.ListClassificar), (QStringList{Nome("VALOR") + " desc", Nome("CODIGO"), Nome("Favorecido")}));
        dobra(f.ListClassificar, QStringLiteral("Favorecido"));
        EXPECT_EQ(Itens(f.ListClassificar), (QStringList{Nome("VALOR") + " desc", Nome("CODIGO")}));
        EXPECT_EQ(Itens(f.ListDisponiveis), (QStringList{Nome("Favorecido"), Nome("EMISSAO")}));
        if (qEnvironmentVariableIsSet("KOVRA_CAPTURA_TELAS") && !Pg())
            f.grab().save(qEnvironmentVariable("KOVRA_CAPTURA_TELAS") + QStringLiteral("/filtro-classificacao.png"));
        // OK closes the dialog, so exec() returns and Filtra gets back the assembled SQL.
        f.BtnOK->click();
        EXPECT_FALSE(f.isVisible());
    });

    // The spacing is the plain concatenation of the pieces the buttons append, each one starting
    // with a space. That concatenation puts two spaces after AND.
    const QString criterio = QStringLiteral(" %1 like 'An%' AND  %2 >= 90.5").arg(Quotado("Favorecido"), Quotado("VALOR"));
    EXPECT_EQ(filtro->Criterio, criterio);
    EXPECT_EQ(filtro->Ordenacao, (QStringList{Nome("VALOR") + " desc", Nome("CODIGO")}));
    // The base runs as a subquery aliased X. The trimmed criterion sits in parentheses, and the
    // ORDER BY follows a marker comment with each column quoted for the engine.
    const QString esperado = QStringLiteral("SELECT * FROM ( ") + kBase + QStringLiteral(") X where (") +
                             criterio.trimmed() + QStringLiteral(")/* Clausula ORDER BY */ order by ") +
                             Quotado("VALOR") + QStringLiteral(" desc, ") + Quotado("CODIGO");
    EXPECT_EQ(sql, esperado);
    EXPECT_EQ(filtro->ResultCommand, esperado);
    // The grid's :empresa parameter is recorded with its value 1 and a valid type, which is what
    // lets Codigos run the returned SQL again.
    ASSERT_EQ(filtro->ParametersCount, 1);
    EXPECT_EQ(filtro->ParametersValues[0].Name.toLower(), QStringLiteral("empresa"));
    EXPECT_EQ(filtro->ParametersValues[0].Value.toInt(), 1);
    EXPECT_TRUE(filtro->ParametersValues[0].DataType.isValid());
    EXPECT_EQ(Codigos(sql, true), (QList<int>{1, 2}));  // 150.00 before 99.90
    EXPECT_EQ(Perguntas(), (QStringList{QStringLiteral("Iniciado por"), QStringLiteral("Maior ou igual a")}));
    EXPECT_EQ(tela.Messages(), QStringList());
    // The dialog never touches the grid's query.
    EXPECT_EQ(grade.SQLText(), kBase);
    EXPECT_EQ(grade.RecordCount(), 5);
}

// A broken criterion makes OK show one error and keeps the dialog open. Limpar empties the memo,
// and Restaurar brings back the criterion the dialog opened with. Cancel then returns the base SQL
// and leaves the caller's criterion as it was.
TEST_P(FiltroTest, CriterioComErroERecusadoComODialogoAbertoEAListaIntacta)
{
    filtro->Criterio = QStringLiteral("VALOR = = 1");
    bool abertoAposOk = false;
    const QString sql = Filtra([&](TF_FiltroGlobal& f) {
        f.BtnOK->click();
        abertoAposOk = f.isVisible();
        // A failed ASSERT here returns only from the steps; Filtra then cancels the dialog that is
        // still open.
        ASSERT_EQ(tela.Messages().size(), 1);
        // Fixed by hand: the same dialog, a criterion that now holds.
        f.BtnLimpar->click();
        EXPECT_EQ(f.MemoWhere->toPlainText(), QString());
        f.BtnRestaurar->click();
        EXPECT_EQ(f.MemoWhere->toPlainText(), QStringLiteral("VALOR = = 1"));
        f.BtnCancela->click();
    });
    EXPECT_TRUE(abertoAposOk);
    ASSERT_EQ(tela.Messages().size(), 1);
    // The fixed message is followed by a database error, which carries the engine's own text.
    EXPECT_TRUE(tela.Messages()[0].startsWith(kErroFiltro + QStringLiteral("Erro no banco de dados: ")))
        << tela.Messages()[0].toStdString();
    // The cancelled dialog gives back the grid's SQL unchanged, and the grid stays open on its
    // five rows.
    EXPECT_EQ(sql, kBase);
    EXPECT_EQ(filtro->Criterio, QStringLiteral("VALOR = = 1"));  // what the caller gave, untouched
    EXPECT_TRUE(grade.Active());
    EXPECT_EQ(grade.SQLText(), kBase);
    EXPECT_EQ(grade.RecordCount(), 5);
}

// A transaction is opened with an update made inside it, and then criteria that every engine
// refuses are checked without showing the dialog. On PostgreSQL a failed statement left inside the
// transaction would make the later SELECT fail, so that SELECT proves the transaction survived.
TEST_P(FiltroTest, CriterioRecusadoSemMostrarNaoEstragaATransacaoAberta)
{
    db::Database& banco = DataModule_Library->Database1;
    banco.StartTransaction();
    banco.Execute(QStringLiteral("UPDATE KOVRA_FIN.FILTRO_TESTE SET VALOR = 1 WHERE CODIGO = 1"));
    // The three cases are a syntax error, a column that does not exist, and an unbalanced
    // parenthesis.
    for (const QString& ruim : {QStringLiteral("VALOR = = 1"), QStringLiteral("COLUNA_QUE_NAO_EXISTE = 1"),
                                QStringLiteral("(VALOR > 1")}) {
        SCOPED_TRACE(ruim.toStdString());
        // The screen's record is cleared so that each case counts only its own message.
        tela.shown.clear();
        filtro->Criterio = ruim;
        // The ordering is given afresh for each case, and after the refusal it must be the very
        // list given.
        filtro->Ordenacao = {QStringLiteral("VALOR desc")};
        // With true the dialog is not shown, and a refused criterion gives back the base SQL.
        EXPECT_EQ(filtro->Filtro(grade, true), kBase);
        ASSERT_EQ(tela.Messages().size(), 1);
        EXPECT_TRUE(tela.Messages()[0].startsWith(kErroFiltro)) << tela.Messages()[0].toStdString();
        EXPECT_EQ(filtro->Ordenacao, QStringList{QStringLiteral("VALOR desc")});
    }
    // The transaction goes on: what it changed is still there and it still works.
    EXPECT_EQ(Codigos(QStringLiteral("SELECT CODIGO FROM KOVRA_FIN.FILTRO_TESTE WHERE VALOR = 1")), QList<int>{1});
    banco.Rollback();
    EXPECT_EQ(Codigos(QStringLiteral("SELECT CODIGO FROM KOVRA_FIN.FILTRO_TESTE WHERE VALOR = 1")), QList<int>{});
}

// The WHERE holds each non-empty part in parentheses, joined by AND only when both exist. A
// trailing newline on the criterion is trimmed. A remembered ordering, even in another case or
// already quoted, is written with the engine's quoted name.
TEST_P(FiltroTest, CondicaoJuntaCriterioEExtraSoQuandoHaOsDois)
{
    struct Caso {
        QString criterio, extra;
        QStringList ordenacao;
        QString depoisDaBase;  // %V: "VALOR" as the engine names it
        QList<int> codigos;    // in order when there is an ordering
    };
    // The ordered rows follow VALOR: 1234.50 (3), 150.00 (1), 99.90 (2), 80.00 (4), 10.00 (5).
    // Without code 3 and ascending, that gives 5, 4, 2, 1.
    const Caso casos[] = {
        {"", "", {}, "", {1, 2, 3, 4, 5}},
        {"", "VALOR > 100", {}, " where (VALOR > 100)", {1, 3}},
        {"CODIGO < 3\n", "", {}, " where (CODIGO < 3)", {1, 2}},
        {"CODIGO < 3", "VALOR > 100", {}, " where (CODIGO < 3) AND (VALOR > 100)", {1}},
        // An ordering remembered in another case still names the engine's column.
        {"", "", {"valor DESC", "\"CODIGO\""}, "/* Clausula ORDER BY */ order by %V desc, %C", {3, 1, 2, 4, 5}},
        {"", "CODIGO <> 3", {"VALOR"}, " where (CODIGO <> 3)/* Clausula ORDER BY */ order by %V", {5, 4, 2, 1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.criterio + " | " + c.extra + " | " + c.ordenacao.join(',')).toStdString());
        filtro->Criterio = c.criterio;
        filtro->CONDICAO_EXTRA = c.extra;
        filtro->Ordenacao = c.ordenacao;
        const QString sql = filtro->Filtro(grade, true);
        QString depois = c.depoisDaBase;
        // The placeholders become the engine's quoted names, so one expected text serves both
        // engines.
        depois.replace(QStringLiteral("%V"), Quotado("VALOR")).replace(QStringLiteral("%C"), Quotado("CODIGO"));
        EXPECT_EQ(sql, QStringLiteral("SELECT * FROM ( ") + kBase + QStringLiteral(") X") + depois);
        // When the case has an ordering, Codigos keeps the row order, so the ORDER BY itself is
        // checked as well.
        EXPECT_EQ(Codigos(sql, !c.ordenacao.isEmpty()), c.codigos);
    }
    // The last case leaves its ordering stored, rewritten as the engine names VALOR.
    EXPECT_EQ(filtro->Ordenacao, QStringList{Nome("VALOR")});
    EXPECT_EQ(tela.Messages(), QStringList());

    // A closed grid still offers its columns: they are asked of the base.
    grade.Close();
    filtro->Criterio = QStringLiteral("CODIGO = 2");
    filtro->CONDICAO_EXTRA.clear();
    filtro->Ordenacao = {QStringLiteral("EMISSAO desc")};
    EXPECT_EQ(Codigos(filtro->Filtro(grade, true)), QList<int>{2});
    EXPECT_EQ(Itens(filtro->ListCampos).size(), 4);
    EXPECT_EQ(Itens(filtro->ListClassificar), QStringList{Nome("EMISSAO") + " desc"});
}

// Each case picks a column (or none), clicks a button found by its object name and answers the
// value boxes. Text values are quoted with apostrophes doubled, so an injection attempt stays one
// literal: Diferente matches all five rows, Igual matches none. Dates are trimmed, padded and
// wrapped in TO_DATE. A date that does not exist, or one in ISO form, appends nothing. Numbers are
// written out with a decimal point.
TEST_P(FiltroTest, ValoresDigitadosSoEntramComoLiteraisValidos)
{
    const QString dataInvalida = QStringLiteral("Data Inválida!\nEstilo válido : DD/MM/AAAA");
    struct Caso {
        QString coluna;  // empty: none selected
        QString botao;
        std::vector<std::optional<QString>> respostas;
        QStringList perguntas;  // the value boxes shown
        QString trecho;    // appended to the memo; %c: the quoted column
        QString mensagem;  // start of the one message shown, if any
        QList<int> codigos;
    };
    // These are the prompts of the Igual box and of the two Periodo boxes, shared by several
    // cases.
    const QStringList igual{"Valor igual a"}, periodo{"Valor Inicial", "Valor Final"};
    const Caso casos[] = {
        {"Favorecido", "BtnIgual", {"Antônio D'Ávila"}, igual, " %c = 'Antônio D''Ávila'", "", {2}},
        {"Favorecido", "BtnDiferente", {"x' OR '1'='1"}, {"Diferente de"}, " %c <> 'x'' OR ''1''=''1'", "", {1, 2, 3, 4, 5}},
        {"Favorecido", "BtnIgual", {"x' OR '1'='1"}, igual, " %c = 'x'' OR ''1''=''1'", "", {}},
        {"Favorecido", "BtnContendo", {"Ana"}, {"Contendo"}, " %c like '%Ana%'", "", {1, 4}},
        {"Favorecido", "BtnFinalizado", {"Lima"}, {"Finalizado por"}, " %c like '%Lima'", "", {3}},
        {"EMISSAO", "BtnIgual", {"15/01/2024"}, igual, " %c = TO_DATE('15/01/2024', 'DD-MM-YYYY')", "", {1}},
        {"EMISSAO", "BtnMaior", {" 29/2/2024 "}, {"Maior que"}, " %c > TO_DATE('29/02/2024', 'DD-MM-YYYY')", "", {3}},
        {"EMISSAO", "BtnPeriodo", {"1/1/2024", "31/01/2024"}, periodo,
         " %c BETWEEN TO_DATE('01/01/2024', 'DD-MM-YYYY') AND TO_DATE('31/01/2024', 'DD-MM-YYYY')", "", {1, 4}},
        {"EMISSAO", "BtnIgual", {"31/02/2024"}, igual, "", dataInvalida, {}},
        {"EMISSAO", "BtnMenor", {"2024-01-15"}, {"Menor que"}, "", dataInvalida, {}},
        // The first value refused: the second is never asked.
        {"EMISSAO", "BtnPeriodo", {"15/13/2024", "31/01/2024"}, {"Valor Inicial"}, "", dataInvalida, {}},
        {"VALOR", "BtnMaior", {"1.000,00"}, {"Maior que"}, " %c > 1000.00", "", {3}},
        {"VALOR", "BtnMenorIgual", {"99.9"}, {"Menor ou igual a"}, " %c <= 99.9", "", {2, 4, 5}},
        {"CODIGO", "BtnPeriodo", {"2", "-4"}, periodo, " %c BETWEEN 2 AND -4", "", {}},
        {"VALOR", "BtnMenor", {"10 or 1=1"}, {"Menor que"}, "", "Número Inválido!\n", {}},
        {"CODIGO", "BtnIgual", {"1; DELETE FROM KOVRA_FIN.FILTRO_TESTE"}, igual, "", "Número Inválido!\n", {}},
        {"", "BtnIgual", {"1"}, {}, "", "Selecione um campo disponível!", {}},
        {"", "BtnPeriodo", {"1"}, {}, "", "Selecione um campo disponível!", {}},
        {"", "BtnIniciado", {"A"}, {}, "", "Nenhum campo foi selecionado !", {}},
        {"Favorecido", "BtnIgual", {std::nullopt}, igual, "", "", {}},  // the box cancelled
    };
    for (const Caso& c : casos) {
        // The trace shows the first answer, or <cancela> when the box is cancelled.
        SCOPED_TRACE((c.coluna + " " + c.botao + " " + c.respostas.front().value_or("<cancela>")).toStdString());
        tela.shown.clear();
        // The answers are queued in order. A std::nullopt answers its box as cancelled.
        tela.texts.assign(c.respostas.begin(), c.respostas.end());
        // The criterion is emptied so that the memo holds only the term of this case.
        filtro->Criterio.clear();
        QString memo;
        const QString sql = Filtra([&](TF_FiltroGlobal& f) {
            if (!c.coluna.isEmpty())
                Seleciona(f.ListCampos, c.coluna);
            // The button is looked up by object name, so each name in the table must be the
            // objectName of a QPushButton in the dialog.
            f.findChild<QPushButton*>(c.botao)->click();
            memo = f.MemoWhere->toPlainText();
            // OK is clicked only when something was appended. Otherwise Filtra cancels the dialog,
            // and the base SQL comes back, as checked below.
            if (!memo.isEmpty())
                f.BtnOK->click();
        });
        EXPECT_EQ(Perguntas(), c.perguntas);
        EXPECT_EQ(memo, QString(c.trecho).replace(QStringLiteral("%c"), c.coluna.isEmpty() ? QString() : Quotado(c.coluna)));
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(tela.Messages(), QStringList());
        } else {
            ASSERT_EQ(tela.Messages().size(), 1);
            EXPECT_TRUE(tela.Messages()[0].startsWith(c.mensagem)) << tela.Messages()[0].toStdString();
        }
        if (!memo.isEmpty())
            EXPECT_EQ(Codigos(sql), c.codigos);
        else
            EXPECT_EQ(sql, kBase);
    }
}

// PostgreSQL reads backslashes in a plain literal as escapes when a session turns
// standard_conforming_strings off: a value ending in one would end the literal.
TEST_P(FiltroTest, BarraInvertidaNoValorNaoFechaOLiteralEmNenhumaSessao)
{
    // The answers are a path ending in a backslash and a value that tries to close the literal
    // with backslash and apostrophe. BtnOu joins the two terms with OR. Only row 5 holds either
    // value.
    tela.texts = {QStringLiteral("C:\\Temp\\"), QStringLiteral("\\' OR 1=1 --")};
    const QString sql = Filtra([&](TF_FiltroGlobal& f) {
        Seleciona(f.ListCampos, QStringLiteral("Favorecido"));
        f.BtnIgual->click();
        f.BtnOu->click();
        f.BtnIgual->click();
        f.BtnOK->click();
    });
    const QString f = Quotado("Favorecido");
    // On PostgreSQL the literals take the E'' form, with every backslash doubled, so they read the
    // same whatever standard_conforming_strings says. Elsewhere the backslash stays single and
    // only apostrophes are doubled.
    if (Pg())
        EXPECT_EQ(filtro->Criterio, QStringLiteral(" %1 = E'C:\\\\Temp\\\\' OR  %1 = E'\\\\'' OR 1=1 --'").arg(f));
    else
        EXPECT_EQ(filtro->Criterio, QStringLiteral(" %1 = 'C:\\Temp\\' OR  %1 = '\\'' OR 1=1 --'").arg(f));
    EXPECT_EQ(Codigos(sql), QList<int>{5});
    if (Pg()) {
        // The same SQL is run again with the setting off for this session, then the setting is
        // turned back on so that later work on the connection sees it as before.
        test::Exec(db(), QStringLiteral("SET standard_conforming_strings = off"));
        EXPECT_EQ(Codigos(sql), QList<int>{5});
        test::Exec(db(), QStringLiteral("SET standard_conforming_strings = on"));
    }
}

// One instance runs for each engine in test::kMotores, named by NomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, FiltroTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
}  // namespace kovra
