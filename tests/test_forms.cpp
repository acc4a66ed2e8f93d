// The base forms driven as a user drives them (keys, clicks, the answers to
// their questions) over the bank register of the host's database, on each engine
// where the database takes part.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

#include "forms/C_DetailGrid2.h"
#include "forms/C_Detail_Grid.h"
#include "forms/C_EntryGrid2.h"
#include "forms/C_FiltroGlobal.h"
#include "forms/C_Listagem.h"
#include "forms/C_Print_Form.h"
#include "forms/C_Relatorio_Default.h"
#include "forms/C_Single_Form.h"
#include "forms/exemplo_bancos.h"
#include "forms/forms_comum.h"
#include "kovrabank/clock.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/report.h"
#include "kovrabank/ui.h"
#include "support/dirige.h"
#include "support/tela_dirigida.h"
#include "support/remessa_fixture.h"
#include "support/testdb.h"

namespace kovra::test {
namespace {

using forms::TDBEdit;
using forms::TDBGrid;

using test::Acao;
using test::Dirige;


// Keys go where a user's keys go: to the focused widget.
void Tecla(Qt::Key tecla)
{
    // Fails the test when nothing has focus, which happens when the window never became active,
    // rather than sending the key nowhere.
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    QTest::keyClick(foco, tecla);
}

// One key per character; accented letters arrive as a keyboard layout sends
// them, as text with no key code of their own (QTest only maps ASCII).
void Escreve(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        // ASCII characters go through keyClick with their own key. Everything else is sent as bare
        // text with Qt::Key_unknown.
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A line edit has its contents selected first, so the typed text replaces them. Other widgets get
// the text at their cursor.
void Digita(const QString& texto)
{
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    if (auto* linha = qobject_cast<QLineEdit*>(foco))
        linha->selectAll();  // typing replaces what the field showed
    Escreve(foco, texto);
}

void Clica(QWidget* w)
{
    // Qt drops mouse clicks on a disabled widget without a word. Asserting first keeps a test from
    // going on as if the click had acted.
    ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton);
}

// Clicks the middle of the header section of the column showing `campo`. The position is computed
// in the header viewport's coordinates, so it holds after horizontal scrolling.
void ClicaTitulo(TDBGrid& grade, const QString& campo)
{
    const int coluna = grade.ColunaDoCampo(campo);
    ASSERT_GE(coluna, 0) << campo.toStdString();
    QHeaderView* h = grade.horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2));
}

// The grid row whose column `campo` shows `texto` (-1 when none).
int LinhaCom(TDBGrid& grade, const QString& campo, const QString& texto)
{
    // The text compared is the model's display data, so it must be written exactly as the grid
    // shows it. The first matching row wins.
    const int coluna = grade.ColunaDoCampo(campo);
    for (int r = 0; r < grade.model()->rowCount(); ++r)
        if (grade.model()->index(r, coluna).data().toString() == texto)
            return r;
    return -1;
}

// Walks the dataset from its first row and ends back on the first row, so the record that was
// current before is no longer current afterwards.
QStringList Coluna(db::Query& q, const QString& campo)
{
    QStringList valores;
    for (q.First(); !q.Eof(); q.Next())
        valores << q.FieldByName(campo).AsString();
    q.First();
    return valores;
}

void Captura(QWidget& w, const QString& nome)
{
    // Does nothing unless KOVRA_CAPTURA_TELAS names a folder.
    const QString pasta = qEnvironmentVariable("KOVRA_CAPTURA_TELAS");
    if (!pasta.isEmpty())
        w.grab().save(pasta + QLatin1Char('/') + nome);
}

// The host's database adopted through DBSync, a scripted screen whose modal
// forms are run by the actions queued in `roteiro`, and the errors the screens'
// handlers hand over for the error form, collected instead of shown.
class FormsTest : public TelaDirigidaTest {
protected:
    void SetUp() override
    {
        TelaDirigidaTest::SetUp();
        if (IsSkipped())
            return;
    }
    void TearDown() override
    {
        TelaDirigidaTest::TearDown();
    }

    // Replaces every row of the permissions table with a single row for '*'. A 1 in a flag takes
    // away the right to insert, update or delete, as the tests below show.
    void Direitos(int noInsert, int noUpdate, int noDelete)
    {
        Exec(db(), QStringLiteral("DELETE FROM kovra.permissao_usuario"));
        Exec(db(), QStringLiteral("INSERT INTO kovra.permissao_usuario VALUES ('*', ?, ?, ?)"),
             {noInsert, noUpdate, noDelete});
    }
    QString NomeNoBanco(int codigo) const
    {
        // Reads straight from the database, not from the query's cache. When no row exists it
        // gives an empty string, which the delete checks rely on.
        return Scalar(db(), QStringLiteral("SELECT NOME_BANCO FROM KOVRA_FIN.BANCO WHERE CODIGO_BANCO = ?"), {codigo})
            .toString();
    }
    QStringList Perguntas() const
    {
        // Only the "confirm" entries of the screen's record are kept: the yes/no questions, in the
        // order asked.
        QStringList p;
        for (const auto& s : tela.shown)
            if (s.kind == QLatin1String("confirm"))
                p << s.text;
        return p;
    }

};

// Cases where the engine makes a difference run on each; the others on SQLite.
class FormsBancos : public FormsTest {};
// FormsTela runs on SQLite only, while FormsBancos runs on each engine.
class FormsTela : public FormsTest {};

// A detail that counts its showings and can fail inside the transaction.
class Detalhe : public forms::TF_Bancos_Detalhe {
public:
    // Counts the FormShow calls, so a test can tell whether an opening held back the show event.
    int mostrado = 0;
    // Called from OnCommit with the operation code: 0 when a change is saved and 1 when a record
    // is deleted, as the tests below check. What it throws propagates out of OnCommit.
    std::function<void(int)> aoConfirmar;

protected:
    void FormShow() override
    {
        ++mostrado;
        TF_Bancos_Detalhe::FormShow();
    }
    void OnCommit(int operacao) override
    {
        if (aoConfirmar)
            aoConfirmar(operacao);
    }
};

// --- keyboard ---------------------------------------------------------------------

TEST_P(FormsTela, TeclaEnterSegueARegraDeCadaBase)
{
    // For each case a fresh form of the given base gets four widgets in the tab order e1, grid,
    // memo, e2. The origin is focused and Return is pressed, then the focus, the grid's current
    // cell and the memo's text are checked.
    enum class Base { Single, Detalhe, Lista };
    struct Caso {
        const char* nome;
        Base base;
        const char* origem;
        int colunaInicial;
        const char* focoEsperado;  // widget focused afterwards
        int colunaEsperada;        // -1: not looked at
        bool memoComNovaLinha;
    };
    const Caso casos[] = {
        {"campo vai ao próximo", Base::Single, "e1", -1, "grade", -1, false},
        {"grade vai à próxima coluna", Base::Single, "grade", 0, "grade", 1, false},
        {"grade volta da última à primeira", Base::Single, "grade", 2, "grade", 0, false},
        {"memo da tela avulsa vai ao próximo", Base::Single, "memo", -1, "e2", -1, false},
        {"memo do detalhe recebe a linha", Base::Detalhe, "memo", -1, "memo", -1, true},
        {"grade do detalhe volta à primeira", Base::Detalhe, "grade", 2, "grade", 0, false},
        {"grade da lista vai ao próximo", Base::Lista, "grade", 0, "memo", -1, false},
        {"memo da lista vai ao próximo", Base::Lista, "memo", -1, "e2", -1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<forms::TF_Global_Form> form;
        switch (c.base) {
        case Base::Single:
            form = std::make_unique<forms::TF_Single_Form>();
            break;
        case Base::Detalhe:
            form = std::make_unique<forms::TF_DetailGrid2>();
            break;
        case Base::Lista:
            form = std::make_unique<forms::TF_EntryGrid2>();
            break;
        }
        QWidget* corpo = form->Corpo;
        auto* layout = corpo->layout() ? static_cast<QBoxLayout*>(corpo->layout()) : new QVBoxLayout(corpo);
        auto* e1 = new QLineEdit(corpo);
        e1->setObjectName(QStringLiteral("e1"));
        auto* grade = new QTableView(corpo);
        grade->setObjectName(QStringLiteral("grade"));
        QStandardItemModel modelo(2, 3);
        grade->setModel(&modelo);
        auto* memo = new QPlainTextEdit(corpo);
        memo->setObjectName(QStringLiteral("memo"));
        auto* e2 = new QLineEdit(corpo);
        e2->setObjectName(QStringLiteral("e2"));
        // The widgets are added in this order so that "next" means e1, then grid, then memo, then
        // e2.
        for (QWidget* w : {static_cast<QWidget*>(e1), static_cast<QWidget*>(grade), static_cast<QWidget*>(memo),
                           static_cast<QWidget*>(e2)})
            layout->addWidget(w);

        form->show();
        // The window must be active, or neither setFocus nor the key press below reaches the
        // widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QWidget* origem = form->findChild<QWidget*>(QString::fromLatin1(c.origem));
        origem->setFocus();
        // The current cell is put on row 1, so the checks can also see that Return changes only
        // the column.
        if (c.colunaInicial >= 0)
            grade->setCurrentIndex(modelo.index(1, c.colunaInicial));
        Tecla(Qt::Key_Return);

        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focoEsperado));
        if (c.colunaEsperada >= 0) {
            EXPECT_EQ(grade->currentIndex().column(), c.colunaEsperada);
            EXPECT_EQ(grade->currentIndex().row(), 1);
        }
        EXPECT_EQ(memo->toPlainText(), c.memoComNovaLinha ? QStringLiteral("\n") : QString());
        form->hide();
    }
}

// --- the detail of an entry grid ---------------------------------------------------

TEST_P(FormsTela, DetalheSemDireitoDeAlterarFicaTravadoAteONovoRegistro)
{
    // Without the right to update, AlteraRegistro opens the detail read-only. Only Sair works,
    // FormShow is held back, and what is typed is dropped without a question. A later NovoRegistro
    // on the same detail finds everything enabled again.
    Direitos(0, 1, 0);
    forms::TF_Bancos lista;
    db::Query& q = *lista.Q_Banco;
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("Código"), 341));
    Detalhe det;
    det.Vincula(&q);

    // Each queued action runs on the next modal form shown, in the order queued.
    roteiro.push_back([&](QDialog& d) {
        for (QToolButton* b : d.findChildren<QToolButton*>())
            EXPECT_EQ(b->isEnabled(), b == det.B_Sair) << b->objectName().toStdString();
        EXPECT_FALSE(det.Novo1->isEnabled());
        EXPECT_FALSE(det.Grava1->isEnabled());
        EXPECT_TRUE(det.Sair1->isEnabled());
        EXPECT_EQ(det.mostrado, 0) << "a abertura somente leitura retém o evento de exibição";
        EXPECT_EQ(det.DBEdit2->text(), QStringLiteral("Itaú Unibanco S.A."));
        // What is typed here can never be saved: closing asks nothing and drops it.
        det.DBEdit2->setFocus();
        Digita(QStringLiteral("Outro nome"));
        Clica(det.B_Sair);
    });
    det.AlteraRegistro(&q);
    EXPECT_GT(det.SavedObjectsCount, 0);
    EXPECT_TRUE(Perguntas().isEmpty());
    EXPECT_EQ(q.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Itaú Unibanco S.A."));
    EXPECT_FALSE(q.UpdatesPending());

    // A new row left blank is cancelled on closing, so the count must come back to this value.
    const int linhas = q.RecordCount();
    roteiro.push_back([&](QDialog& d) {
        for (QToolButton* b : d.findChildren<QToolButton*>())
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(det.Novo1->isEnabled());
        EXPECT_TRUE(det.Grava1->isEnabled());
        EXPECT_EQ(det.mostrado, 1);
        EXPECT_EQ(QApplication::focusWidget(), det.DBEdit1);
        Clica(det.B_Sair);
    });
    det.NovoRegistro(&q);
    EXPECT_EQ(det.SavedObjectsCount, 0);
    EXPECT_EQ(q.RecordCount(), linhas) << "a linha nova deixada em branco é cancelada";
}

TEST_P(FormsTela, FecharDetalheAlteradoECancelarMantemATelaComAsAlteracoes)
{
    forms::TF_Bancos lista;
    db::Query& q = *lista.Q_Banco;
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("Código"), 341));
    forms::TF_Bancos_Detalhe& det = *lista.F_Detalhe;
    // The save question is answered in turn. Cancel keeps the dialog open and editing; No then
    // closes it and drops the changes.
    tela.buttons = {ui::Button::Cancel, ui::Button::No};

    roteiro.push_back([&](QDialog& d) {
        det.DBEdit2->setFocus();
        Digita(QStringLiteral("Itaú Alterado"));
        Clica(det.B_Sair);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(det.DBEdit2->text(), QStringLiteral("Itaú Alterado"));
        EXPECT_EQ(q.State(), db::DataSetState::Edit);
        EXPECT_EQ(q.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Itaú Alterado"));

        Clica(det.B_Sair);  // answered "Não": the changes go
        EXPECT_FALSE(d.isVisible());
    });
    det.AlteraRegistro(&q);

    const QString pergunta = QStringLiteral("Dados alterados. Deseja gravar o registro?");
    EXPECT_EQ(Perguntas(), (QStringList{pergunta, pergunta}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Itaú Unibanco S.A."));
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(NomeNoBanco(341), QStringLiteral("Itaú Unibanco S.A."));
}

// The first case types an existing code (1) over 341, and the update fails before the commit hook
// runs. The second lets the hook fail after the updates. The third saves. On a failure, one error
// is collected, the dialog stays in edit with the typed values, no transaction is left open, and
// the database is untouched.
TEST_P(FormsBancos, GravarNumaTransacaoQueOBancoRecusaVoltaAEdicaoSemGravarNada)
{
    struct Caso {
        const char* nome;
        const char* codigo;   // typed over 341 (nullptr: kept)
        bool ganchoFalha;     // OnCommit runs a statement the database refuses
        bool grava;
    };
    const Caso casos[] = {
        {"chave repetida nas atualizações", "1", false, false},
        {"gancho de confirmação recusado depois das atualizações", nullptr, true, false},
        {"gravação aceita", nullptr, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        erros.clear();
        forms::TF_Bancos lista;
        db::Query& q = *lista.Q_Banco;
        q.Open();
        ASSERT_TRUE(q.Locate(QStringLiteral("Código"), 341));
        Detalhe det;
        det.Vincula(&q);
        QList<int> confirmacoes;
        det.aoConfirmar = [&](int operacao) {
            confirmacoes << operacao;
            // Bank 1 already exists, so this INSERT is refused inside the transaction after the
            // row updates have gone through.
            if (c.ganchoFalha)
                DataModule_Library->Database1.Execute(QStringLiteral(
                    "INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO) VALUES (1, 'Repetido')"));
        };
        // This "No" answers the save question asked when the dialog is closed after a failure.
        tela.buttons = {ui::Button::No};

        roteiro.push_back([&](QDialog& d) {
            if (c.codigo) {
                det.DBEdit1->setFocus();
                Digita(QString::fromLatin1(c.codigo));
            }
            det.DBEdit2->setFocus();
            Digita(QStringLiteral("Itaú Alterado"));
            Clica(det.B_Grava);
            if (c.grava) {
                EXPECT_FALSE(d.isVisible());
                return;
            }
            EXPECT_EQ(erros.size(), 1);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(q.State(), db::DataSetState::Edit);
            EXPECT_EQ(det.DBEdit2->text(), QStringLiteral("Itaú Alterado"));
            EXPECT_EQ(q.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Itaú Alterado"));
            EXPECT_FALSE(DataModule_Library->Database1.InTransaction());
            EXPECT_EQ(NomeNoBanco(341), QStringLiteral("Itaú Unibanco S.A."));
            EXPECT_EQ(NomeNoBanco(1), QStringLiteral("Banco do Brasil S.A."));
            Clica(det.B_Sair);  // "Não"
        });
        det.AlteraRegistro(&q);

        EXPECT_FALSE(DataModule_Library->Database1.InTransaction());
        ASSERT_TRUE(q.Locate(QStringLiteral("Código"), 341));  // dropping the updates went back to the first row
        EXPECT_FALSE(q.UpdatesPending());
        // The hook runs only when the updates themselves succeeded, and a change of record passes
        // code 0.
        EXPECT_EQ(confirmacoes, c.codigo ? QList<int>{} : QList<int>{0});
        const QString esperado = c.grava ? QStringLiteral("Itaú Alterado") : QStringLiteral("Itaú Unibanco S.A.");
        EXPECT_EQ(NomeNoBanco(341), esperado);
        EXPECT_EQ(q.FieldByName(QStringLiteral("Nome")).AsString(), esperado);
        EXPECT_TRUE(erros.size() == (c.grava ? 0 : 1)) << erros.join(u'\n').toStdString();
        // The answers are cleared so that an unused one cannot reach the next case.
        tela.buttons.clear();
    }
}

// Consulting disables New and Save only while the detail is shown, and they are enabled again once
// it closes. What is typed is dropped with no question, and the query ends in Browse.
TEST_P(FormsTela, ConsultaTravaGravaENovoSoEnquantoMostra)
{
    forms::TF_Bancos lista;
    db::Query& q = *lista.Q_Banco;
    q.Open();
    ASSERT_TRUE(q.Locate(QStringLiteral("Código"), 341));
    forms::TF_Bancos_Detalhe& det = *lista.F_Detalhe;

    roteiro.push_back([&](QDialog&) {
        // Buttons and menu actions are mixed in one list. Reading the "enabled" property checks
        // both kinds alike.
        for (QObject* o : {static_cast<QObject*>(det.B_Novo), static_cast<QObject*>(det.B_Grava),
                           static_cast<QObject*>(det.Novo1), static_cast<QObject*>(det.Grava1)})
            EXPECT_FALSE(o->property("enabled").toBool()) << o->objectName().toStdString();
        EXPECT_TRUE(det.B_Sair->isEnabled());
        det.DBEdit2->setFocus();
        Digita(QStringLiteral("Consultado"));
        Clica(det.B_Sair);  // nothing can be saved here: no question
    });
    det.ConsultaRegistro(&q);

    EXPECT_TRUE(Perguntas().isEmpty());
    EXPECT_TRUE(det.B_Novo->isEnabled());
    EXPECT_TRUE(det.B_Grava->isEnabled());
    EXPECT_TRUE(det.Novo1->isEnabled());
    EXPECT_TRUE(det.Grava1->isEnabled());
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Itaú Unibanco S.A."));
}

// With the delete confirmed, the commit hook fails after the row was deleted in the transaction.
// The DatabaseError reaches the caller, the transaction is gone, and the row is back both in the
// database and in the query.
TEST_P(FormsBancos, ExclusaoRecusadaDesfazTudoEChegaAQuemChamou)
{
    forms::TF_Bancos lista;
    db::Query& q = *lista.Q_Banco;
    q.Open();
    const int linhas = q.RecordCount();
    ASSERT_TRUE(q.Locate(QStringLiteral("Código"), 341));
    Detalhe det;
    det.aoConfirmar = [](int operacao) {
        EXPECT_EQ(operacao, 1);
        // The row is already deleted inside the transaction when this fails.
        DataModule_Library->Database1.Execute(
            QStringLiteral("INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO) VALUES (1, 'Repetido')"));
    };
    tela.buttons = {ui::Button::Yes};

    EXPECT_THROW(det.ExcluiRegistro(&q), DatabaseError);

    EXPECT_EQ(Perguntas(), QStringList{QStringLiteral("Deseja excluir registro?")});
    EXPECT_FALSE(DataModule_Library->Database1.InTransaction());
    EXPECT_EQ(NomeNoBanco(341), QStringLiteral("Itaú Unibanco S.A."));
    EXPECT_EQ(q.RecordCount(), linhas);
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_TRUE(q.Locate(QStringLiteral("Código"), 341));

    // Answering no deletes nothing and asks the database nothing.
    tela.buttons = {ui::Button::No};
    det.ExcluiRegistro(&q);
    EXPECT_EQ(q.RecordCount(), linhas);
}

// --- the entry grid ---------------------------------------------------------------

TEST_P(FormsTela, ListaSegueOsDireitosDoUsuario)
{
    struct Caso {
        int noInsert, noUpdate, noDelete;
        const char* altera;
    };
    // Each case checks New and Delete against their own flags. The Altera caption becomes
    // "&Visualiza" whenever updating is denied, even when inserting and deleting are allowed.
    for (const Caso& c : {Caso{0, 0, 0, "&Altera"}, Caso{1, 1, 1, "&Visualiza"}, Caso{0, 1, 0, "&Visualiza"}}) {
        SCOPED_TRACE(c.altera + std::to_string(c.noInsert) + std::to_string(c.noDelete));
        Direitos(c.noInsert, c.noUpdate, c.noDelete);
        forms::TF_Bancos lista;
        roteiro.push_back([&](QDialog&) {
            EXPECT_EQ(lista.B_Novo->isEnabled(), c.noInsert == 0);
            EXPECT_EQ(lista.Novo1->isEnabled(), c.noInsert == 0);
            EXPECT_EQ(lista.B_Altera->text(), QString::fromLatin1(c.altera));
            EXPECT_EQ(lista.Altera1->text(), QString::fromLatin1(c.altera));
            EXPECT_EQ(lista.B_Exclui->isEnabled(), c.noDelete == 0);
            EXPECT_EQ(lista.Exclui1->isEnabled(), c.noDelete == 0);
            EXPECT_TRUE(lista.Q_Banco->Active());
            EXPECT_EQ(lista.GetSQLPrincipal(), lista.Q_Banco->SQLText());
            Clica(lista.B_Sair);
        });
        // ShowModal runs the queued action, which checks the list while it is shown and then
        // clicks Sair.
        ui::Current().ShowModal(&lista);
        EXPECT_FALSE(lista.Q_Banco->Active()) << "fechar a lista fecha a consulta";
    }
}

// A first click on a title sorts ascending and a second sorts descending. A click on another
// column replaces the previous order: one marker, with no "Nome" DESC left behind. The widths the
// screen set survive the new statement.
TEST_P(FormsBancos, CliqueNoTituloOrdenaAscendenteDepoisDescendente)
{
    forms::TF_Bancos lista;
    db::Query& q = *lista.Q_Banco;
    roteiro.push_back([&](QDialog&) {
        ClicaTitulo(*lista.Grid, QStringLiteral("Nome"));
        EXPECT_TRUE(q.SQLText().contains(QStringLiteral("ORDER BY \"Nome\" ASC /* ORDER ASC */")));
        EXPECT_EQ(Coluna(q, QStringLiteral("Nome")).first(), QStringLiteral("Banco Bradesco S.A."));
        EXPECT_EQ(lista.ULTIMO_ORDER_BY_Filtro, QStringList{QStringLiteral("Nome")});

        ClicaTitulo(*lista.Grid, QStringLiteral("Nome"));
        EXPECT_TRUE(q.SQLText().contains(QStringLiteral("ORDER BY \"Nome\" DESC /* ORDER DESC */")));
        EXPECT_EQ(Coluna(q, QStringLiteral("Nome")).first(), QStringLiteral("Unibanco S.A."));
        EXPECT_EQ(lista.ULTIMO_ORDER_BY_Filtro, QStringList{QStringLiteral("Nome desc")});

        ClicaTitulo(*lista.Grid, QStringLiteral("Código"));
        const QString sql = q.SQLText();
        EXPECT_TRUE(sql.contains(QStringLiteral("ORDER BY \"Código\" ASC /* ORDER ASC */")));
        EXPECT_FALSE(sql.contains(QStringLiteral("\"Nome\" DESC")));
        EXPECT_EQ(sql.count(QStringLiteral("/* Clausula ORDER BY */")), 1);
        EXPECT_EQ(Coluna(q, QStringLiteral("Código")).first(), QStringLiteral("1"));
        // The widths the screen gave survive the new statement.
        EXPECT_EQ(lista.Grid->columnWidth(lista.Grid->ColunaDoCampo(QStringLiteral("Nome"))), 280);

        // OrdenaPorColuna writes a plain ORDER BY on a new line after the marker, with no
        // direction comment.
        lista.OrdenaPorColuna(q, QStringLiteral("Nome"));
        EXPECT_TRUE(q.SQLText().endsWith(QStringLiteral("/* Clausula ORDER BY */\nORDER BY \"Nome\"")));
        Clica(lista.B_Sair);
    });
    ui::Current().ShowModal(&lista);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// AplicaFiltro adds an extra condition while the :minimo parameter keeps its value of 300. The
// criterion typed in the dialog joins the extra condition, leaving 341 and 399. A dialog opened
// and cancelled leaves the SQL exactly as it was.
TEST_P(FormsBancos, FiltroReescreveAListaComOsParametrosDeAntes)
{
    db::Query q;
    q.SetSQL(QStringLiteral("SELECT CODIGO_BANCO \"Código\", NOME_BANCO \"Nome\" FROM KOVRA_FIN.BANCO\n"
                            " WHERE CODIGO_BANCO >= :minimo"));
    q.ParamByName(QStringLiteral("minimo")).SetValue(300);
    forms::TF_EntryGrid2 lista;
    lista.setWindowTitle(QStringLiteral("Bancos"));
    lista.MainTable = &q;
    lista.Grid->SetDataSet(&q);
    // The codes are sorted as strings. All of them have three digits, so that order is the numeric
    // one.
    const auto codigos = [&] {
        QStringList c = Coluna(q, QStringLiteral("Código"));
        c.sort();
        return c;
    };

    // The actions run in the order the forms open: the list, then the first filter dialog, then
    // the second, which is cancelled.
    roteiro.push_back([&](QDialog&) {
        EXPECT_EQ(codigos(), (QStringList{"341", "356", "399", "409", "422", "745", "756"}));
        lista.AplicaFiltro(QStringLiteral("\"Código\" < 400"));
        EXPECT_EQ(codigos(), (QStringList{"341", "356", "399"}));
        EXPECT_EQ(q.ParamByName(QStringLiteral("minimo")).Value().toInt(), 300);
        EXPECT_EQ(lista.ULTIMA_CONDICAO_EXTRA, QStringLiteral("\"Código\" < 400"));

        Clica(lista.B_Filtro);  // the criterion typed in the dialog, the extra condition kept
        EXPECT_EQ(codigos(), (QStringList{"341", "399"}));
        EXPECT_EQ(lista.GetCriterioFiltro(), QStringLiteral("\"Código\" <> 356"));

        const QString antes = q.SQLText();
        Clica(lista.B_Filtro);  // cancelled: nothing changes
        EXPECT_EQ(q.SQLText(), antes);
        EXPECT_EQ(codigos(), (QStringList{"341", "399"}));
        Clica(lista.B_Sair);
    });
    roteiro.push_back([&](QDialog& d) {
        auto* filtro = static_cast<forms::TF_FiltroGlobal*>(&d);
        filtro->MemoWhere->setFocus();
        Escreve(filtro->MemoWhere, QStringLiteral("\"Código\" <> 356"));
        Clica(filtro->BtnOK);
    });
    roteiro.push_back([&](QDialog& d) { Clica(static_cast<forms::TF_FiltroGlobal*>(&d)->BtnCancela); });
    ui::Current().ShowModal(&lista);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Row 1 holds a pending cached change, and ModifySQL would mark every row if anything ran it. The
// database renames bank 341 directly. AtualizaValueFields, keyed on "Código", must bring the new
// name into the current row without posting anything or dropping the pending change.
TEST_P(FormsBancos, AtualizaValueFieldsTrazALinhaDoBancoSemGravarNada)
{
    forms::TF_Bancos lista;
    db::Query& q = *lista.Q_Banco;
    roteiro.push_back([&](QDialog&) {
        // A change of another row stays pending; the refresh must not touch it.
        ASSERT_TRUE(q.Locate(QStringLiteral("Código"), 1));
        q.Edit();
        q.FieldByName(QStringLiteral("Nome")).SetValue(QStringLiteral("BB pendente"));
        q.Post();
        // A modify statement that would show if anything ran it.
        q.ModifySQL = QStringList{QStringLiteral("UPDATE KOVRA_FIN.BANCO SET LEIAUTE_PAGFOR = 'ESCRITO'")};

        ASSERT_TRUE(q.Locate(QStringLiteral("Código"), 341));
        Exec(db(), QStringLiteral("UPDATE KOVRA_FIN.BANCO SET NOME_BANCO = 'Itaú Renomeado' WHERE CODIGO_BANCO = 341"));
        lista.AtualizaValueFields(QStringLiteral("\"Código\""));

        EXPECT_EQ(q.FieldByName(QStringLiteral("Nome")).AsString(), QStringLiteral("Itaú Renomeado"));
        EXPECT_EQ(q.RowStatus(), db::UpdateStatus::Unmodified);
        EXPECT_EQ(q.State(), db::DataSetState::Browse);
        EXPECT_TRUE(q.CachedUpdates);
        EXPECT_EQ(q.ModifySQL, QStringList{QStringLiteral("UPDATE KOVRA_FIN.BANCO SET LEIAUTE_PAGFOR = 'ESCRITO'")});
        const int linha = LinhaCom(*lista.Grid, QStringLiteral("Código"), QStringLiteral("341"));
        // Column 1 of the grid shows Nome, so the new name must reach the grid as well as the
        // field.
        EXPECT_EQ(lista.Grid->model()->index(linha, 1).data().toString(), QStringLiteral("Itaú Renomeado"));
        EXPECT_TRUE(q.UpdatesPending());
        // The pending change of row 1 is dropped here, so closing leaves bank 1 as it was, as
        // checked after the form closes.
        q.CancelUpdates();
        Clica(lista.B_Sair);
    });
    ui::Current().ShowModal(&lista);
    EXPECT_EQ(Scalar(db(), QStringLiteral("SELECT COUNT(*) FROM KOVRA_FIN.BANCO WHERE LEIAUTE_PAGFOR = 'ESCRITO'"))
                  .toInt(),
              0);
    EXPECT_EQ(NomeNoBanco(1), QStringLiteral("Banco do Brasil S.A."));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// The example screens end to end: a bank typed in by keyboard, changed from the
// grid, printed and deleted.
TEST_P(FormsBancos, BancosIncluiAlteraImprimeEExclui)
{
    // The clock is fixed so that the date printed in the footer is known. The RecordingSink keeps
    // the documents instead of printing them.
    Clock::Set(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    report::RecordingSink impressos;
    report::ScopedSink sink(&impressos);
    forms::TF_Bancos lista;
    forms::TF_Bancos_Detalhe& det = *lista.F_Detalhe;
    // Screenshots are taken only in the SQLite run, so that each one is saved once.
    const bool captura = GetParam() == db::Engine::SQLite;

    // The first action drives the list. Clicking New opens the detail, which runs the second
    // action. The double-click opens it again on the chosen row, which runs the third. The delete
    // question is answered by tela.buttons.
    roteiro.push_back([&](QDialog& d) {
        if (captura)
            Captura(d, QStringLiteral("bancos.png"));
        Clica(lista.B_Novo);
        EXPECT_EQ(NomeNoBanco(999), QStringLiteral("Banco Exemplo"));

        const int linha = LinhaCom(*lista.Grid, QStringLiteral("Código"), QStringLiteral("999"));
        ASSERT_GE(linha, 0);
        const QRect celula = lista.Grid->visualRect(lista.Grid->model()->index(linha, 1));
        // The double-click on the row's Nome cell opens the detail on that row, with focus on the
        // name field, as the third action checks.
        QTest::mouseClick(lista.Grid->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(lista.Grid->viewport(), Qt::LeftButton, {}, celula.center());
        EXPECT_EQ(NomeNoBanco(999), QStringLiteral("Banco Exemplo Alterado"));

        Clica(lista.B_Print);
        Clica(lista.B_Exclui);
        EXPECT_TRUE(NomeNoBanco(999).isEmpty());
        EXPECT_EQ(LinhaCom(*lista.Grid, QStringLiteral("Código"), QStringLiteral("999")), -1);
        Clica(lista.B_Sair);
    });
    // Return moves focus from field to field, so the code, name and layout are typed one after the
    // other without any clicks.
    roteiro.push_back([&](QDialog& d) {  // "&Novo": typed field by field, Enter between them
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Detalhes Banco"));
        EXPECT_EQ(QApplication::focusWidget(), det.DBEdit1);
        Digita(QStringLiteral("999"));
        Tecla(Qt::Key_Return);
        Digita(QStringLiteral("Banco Exemplo"));
        Tecla(Qt::Key_Return);
        Digita(QStringLiteral("CNAB 240"));
        if (captura)
            Captura(d, QStringLiteral("bancos_detalhe.png"));
        Clica(det.B_Grava);
    });
    roteiro.push_back([&](QDialog&) {  // double-click: the row chosen in the grid
        EXPECT_EQ(det.DBEdit1->text(), QStringLiteral("999"));
        EXPECT_EQ(QApplication::focusWidget(), det.DBEdit2);
        // End moves the cursor past the name, so the typed text is appended instead of replacing
        // what the field showed.
        QTest::keyClick(det.DBEdit2, Qt::Key_End);
        Escreve(det.DBEdit2, QStringLiteral(" Alterado"));
        Clica(det.B_Grava);
    });
    tela.buttons = {ui::Button::Yes};  // "Deseja excluir registro?"
    ui::Current().ShowModal(&lista);

    EXPECT_EQ(Perguntas(), QStringList{QStringLiteral("Deseja excluir registro?")});
    ASSERT_EQ(impressos.documents.size(), 1u);
    const report::Document& doc = impressos.documents.front();
    EXPECT_EQ(doc.title, QStringLiteral("Listagem Bancos"));
    const QString texto = doc.Text();
    for (const char* esperado : {"Listagem Bancos", "Código", "Nome", "Banco Exemplo Alterado", "Itaú Unibanco S.A.",
                                 "05/03/2024 14:30:00", "KOVRA - Sistemas Corporativos", "Página:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// --- listing and reports -------------------------------------------------------------

TEST_P(FormsTela, ListagemMaisLargaQueORetratoViraPaisagemEDeixaDeForaOQueNaoCabe)
{
    // Portrait holds A and B at 300 px each, and adding C at 200 turns the page to landscape. At
    // 600, 600, 300 and 100, B does not fit after A and is left out, while the narrower C and D
    // still fit after it.
    struct Caso {
        const char* nome;
        QList<int> larguras;  // pixels of A, B, C, D (0: column hidden)
        bool paisagem;
        QStringList impressas;
        QStringList omitidas;
    };
    const Caso casos[] = {
        {"cabe no retrato", {300, 300, 0, 0}, false, {"A", "B"}, {}},
        {"a terceira vira a página", {300, 300, 200, 0}, true, {"A", "B", "C"}, {}},
        {"larga demais mesmo em paisagem", {600, 600, 300, 100}, true, {"A", "C", "D"}, {"B"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db::Query q;
        for (const char* campo : {"A", "B", "C", "D"})
            q.AddFieldDef(QString::fromLatin1(campo));
        q.Open();
        // Two rows hold values such as "a1" and "d2". The page is searched for the row-2 values,
        // so a column caption alone can never count as printed.
        for (int i = 1; i <= 2; ++i) {
            q.Append();
            for (const char* campo : {"A", "B", "C", "D"})
                q.FieldByName(QString::fromLatin1(campo)).SetValue(QString::fromLatin1(campo).toLower() + QString::number(i));
            q.Post();
        }
        TDBGrid grade;
        grade.SetDataSet(&q);
        for (int i = 0; i < 4; ++i) {
            // Column i is the letter 'A' plus i, which matches the order of the widths in the
            // table.
            const QString campo(QChar(u'A' + i));
            grade.SetColunaVisivel(campo, c.larguras[i] > 0);
            if (c.larguras[i] > 0)
                grade.SetLarguraColuna(campo, c.larguras[i]);
        }
        forms::TF_Listagem listagem;
        listagem.MontaDaGrade(grade, QStringLiteral("Listagem Teste"));
        EXPECT_EQ(listagem.ColunasImpressas, c.impressas);
        EXPECT_EQ(listagem.ColunasOmitidas, c.omitidas);

        const report::Document doc = listagem.Build();
        EXPECT_EQ(doc.pageSize, c.paisagem ? QSizeF(297, 210) : QSizeF(210, 297));
        const QString texto = doc.PageText(0);
        for (const QString& t : c.impressas)
            EXPECT_TRUE(texto.contains(t.toLower() + QLatin1Char('2'))) << t.toStdString();
        for (const QString& t : c.omitidas)
            EXPECT_FALSE(texto.contains(t.toLower() + QLatin1Char('2'))) << t.toStdString();
        // Captions are bold, each as wide as its column; the footer keeps to the
        // right edge of the page in use.
        for (const report::Item& it : doc.pages[0].items) {
            if (c.impressas.contains(it.text)) {
                EXPECT_TRUE(it.font.bold);
                const int i = it.text.at(0).unicode() - u'A';
                // Each caption is as wide as its column, converted from pixels to millimetres by
                // Milimetros.
                EXPECT_NEAR(it.rect.width(), forms::TF_Listagem::Milimetros(c.larguras[i]), 0.01);
            }
            if (it.text == QLatin1String("Página:")) {
                // The footer has to sit past the middle of the page plus 40 mm: beyond 188.5 mm on
                // a 297 mm landscape page.
                EXPECT_GT(it.rect.left(), doc.pageSize.width() / 2 + 40);
            }
        }
    }
}

// The logo is read from the company at the first Visualiza and kept. A logo changed afterwards is
// not read again, and a report with its image turned off draws none. Three documents come out: a
// preview, a print, and a preview without a logo.
TEST_P(FormsTela, RelatorioPadraoLeOLogotipoUmaVezEPoeTituloERodape)
{
    Clock::Set(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    report::RecordingSink impressos;
    report::ScopedSink sink(&impressos);

    forms::TF_Relatorio_Default r;
    EXPECT_EQ(r.Titulo(), QStringLiteral("Título do Relatório"));
    EXPECT_TRUE(r.QRImage1.isNull());
    r.Visualiza();
    ASSERT_FALSE(r.QRImage1.isNull()) << "o logotipo da empresa de demonstração";
    const QSize logo = r.QRImage1.size();

    // Read once: a logo changed afterwards is not read again.
    QImage outro(3, 2, QImage::Format_RGB32);
    outro.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    outro.save(&buffer, "PNG");
    // The stored logo becomes a 3×2 PNG, so reading it again would change the image's size.
    Exec(db(), QStringLiteral("UPDATE kovra_fis.empresa SET logotipo = ?"), {bytes});
    r.SetTitulo(QStringLiteral("Relação de Teste"));
    r.Imprime();
    EXPECT_EQ(r.QRImage1.size(), logo);

    forms::TF_Relatorio_Default semLogo;
    semLogo.QRImage1Enabled = false;
    semLogo.Visualiza();
    EXPECT_TRUE(semLogo.QRImage1.isNull());

    ASSERT_EQ(impressos.documents.size(), 3u);
    // Imprime sends to the printer, while Visualiza only previews.
    EXPECT_EQ(impressos.destinations[1], report::Destination::Printer);
    EXPECT_EQ(impressos.documents[1].title, QStringLiteral("Relação de Teste"));
    const QString primeira = impressos.documents[0].PageText(0);
    for (const char* esperado : {"Título do Relatório", "Emissão:", "05/03/2024 14:30:15",
                                 "KOVRA - Sistemas Corporativos", "Página:"})
        EXPECT_TRUE(primeira.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_TRUE(impressos.documents[1].PageText(0).contains(QStringLiteral("Relação de Teste")));

    // The logo is on the page, in its place, and drawn there.
    int logos = 0;
    for (const report::Item& it : impressos.documents[0].pages[0].items)
        if (it.kind == report::Item::Kind::Image) {
            ++logos;
            EXPECT_EQ(it.image.size(), logo);
            // The page is rendered at 96 dpi, and the item's rectangle is converted from
            // millimetres by 96/25.4: a rectangle 25.4 mm wide spans 96 px. Any pixel that is not
            // white inside it counts as ink.
            const QImage pagina = report::PageImage(impressos.documents[0], 0, 96);
            const QRectF px(it.rect.x() * 96 / 25.4, it.rect.y() * 96 / 25.4, it.rect.width() * 96 / 25.4,
                            it.rect.height() * 96 / 25.4);
            int tinta = 0;
            for (int y = int(px.top()); y < int(px.bottom()); ++y)
                for (int x = int(px.left()); x < int(px.right()); ++x)
                    tinta += pagina.pixelColor(x, y) != QColor(Qt::white);
            EXPECT_GT(tinta, 0);
        }
    EXPECT_EQ(logos, 1);
    for (const report::Item& it : impressos.documents[2].pages[0].items)
        EXPECT_NE(it.kind, report::Item::Kind::Image);
}

// --- the record editor and the print form -------------------------------------------

TEST_P(FormsTela, DetailGridNovoAlteraConsultaEAtivacaoInvalida)
{
    db::Query q;
    q.AddFieldDef(QStringLiteral("NOMINAL"));
    q.Open();
    forms::TF_Detail_Grid det;
    det.setWindowTitle(QStringLiteral("Modificar Cheque"));
    auto* nominal = new TDBEdit(det.Corpo);
    nominal->setObjectName(QStringLiteral("DBEdit1"));
    auto* outro = new QLineEdit(det.Corpo);
    outro->setObjectName(QStringLiteral("Edit1"));
    auto* layout = new QVBoxLayout(det.Corpo);
    layout->addWidget(nominal);
    layout->addWidget(outro);
    nominal->SetDataField(&q, QStringLiteral("NOMINAL"));
    // Focus lands on FirstTabField when the form opens, as the first action checks.
    det.FirstTabField = nominal;

    try {
        det.NovoRegistro(nullptr);
        ADD_FAILURE() << "sem conjunto de dados não abre";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Procedimento inválido de ativação do formulário."));
    }

    // "N": OK posts and stays open on the next new row; closing drops that one.
    roteiro.push_back([&](QDialog& d) {
        EXPECT_EQ(QApplication::focusWidget(), nominal);
        Digita(QStringLiteral("Fulano"));
        Clica(det.B_OK);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(q.State(), db::DataSetState::Insert);
        EXPECT_TRUE(nominal->text().isEmpty());
        Digita(QStringLiteral("Beltrano"));
        Tecla(Qt::Key_Escape);
    });
    EXPECT_TRUE(det.NovoRegistro(&q));
    EXPECT_EQ(Coluna(q, QStringLiteral("NOMINAL")), QStringList{QStringLiteral("Fulano")});

    // "C": only OK is enabled, and a later "A" finds the controls enabled again.
    roteiro.push_back([&](QDialog&) {
        EXPECT_FALSE(nominal->isEnabled());
        EXPECT_FALSE(outro->isEnabled());
        EXPECT_FALSE(det.B_Cancela->isEnabled());
        EXPECT_TRUE(det.B_OK->isEnabled());
        Clica(det.B_OK);
    });
    EXPECT_TRUE(det.ConsultaRegistro(&q));
    roteiro.push_back([&](QDialog& d) {
        EXPECT_TRUE(nominal->isEnabled());
        EXPECT_TRUE(outro->isEnabled());
        Digita(QStringLiteral("Ciclano"));
        Clica(det.B_OK);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(det.AlteraRegistro(&q));
    EXPECT_EQ(Coluna(q, QStringLiteral("NOMINAL")), QStringList{QStringLiteral("Ciclano")});
    EXPECT_EQ(q.State(), db::DataSetState::Browse);

    // Shown by other means without a dataset: the error is shown and it closes.
    forms::TF_Detail_Grid solto;
    erros.clear();
    // The timer closes the form with 99 if it is still open after two seconds. A form that failed
    // to close itself then shows as 99 instead of Rejected, and the test does not hang.
    QTimer::singleShot(2000, &solto, [&] {
        if (solto.isVisible())
            solto.QDialog::done(99);
    });
    EXPECT_EQ(solto.exec(), QDialog::Rejected);
    EXPECT_EQ(erros, QStringList{QStringLiteral("Procedimento inválido de ativação do formulário.")});
}

// While an action runs, BotaoClicado is set and further clicks on either button are ignored, so
// only two calls are recorded. The focused field finishes its editing once, before the first
// action. An action that throws still releases the buttons, and its error is collected.
TEST_P(FormsTela, ImpressaoRecusaOutroCliqueEnquantoUmaAcaoCorre)
{
    forms::TF_Print_Form f;
    f.setWindowTitle(QStringLiteral("Impressão de Recibos"));
    auto* campo = new QLineEdit(f.Corpo);
    campo->setObjectName(QStringLiteral("Edit1"));
    (new QVBoxLayout(f.Corpo))->addWidget(campo);
    int saidasDoCampo = 0;
    QObject::connect(campo, &QLineEdit::editingFinished, [&] { ++saidasDoCampo; });

    QStringList chamadas;
    const auto imprime = [&](QObject* botao) {
        chamadas << botao->objectName() + QStringLiteral(" saídas=") + QString::number(saidasDoCampo);
        EXPECT_TRUE(f.BotaoClicado);
        f.B_Visualiza->click();  // a second click while this one runs
        f.B_Imprime->click();
    };
    f.EventoVisualizaFilho = imprime;
    f.EventoImprimeFilho = [&](QObject* botao) {
        imprime(botao);
        throw Error(QStringLiteral("Falha na impressão"));
    };
    // Both buttons start disabled. Clica asserts they are enabled, so showing the form must be
    // what enables them.
    f.B_Visualiza->setEnabled(false);
    f.B_Imprime->setEnabled(false);
    // The scripted print-setup answer picks a queue and accepts, and the form keeps that queue in
    // OpcoesImpressao.
    tela.onPrint = [](ui::OpcoesImpressao& o) {
        o.fila = QStringLiteral("matricial");
        return true;
    };

    roteiro.push_back([&](QDialog&) {
        campo->setFocus();
        Digita(QStringLiteral("x"));
        Clica(f.B_Visualiza);
        Clica(f.B_Imprime);
        EXPECT_FALSE(f.BotaoClicado) << "uma ação que falha também libera os botões";
        Clica(f.B_Configura);
        Clica(f.B_Sair);
    });
    ui::Current().ShowModal(&f);

    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("B_Visualiza saídas=1"), QStringLiteral("B_Imprime saídas=1")}));
    EXPECT_EQ(erros, QStringList{QStringLiteral("Falha na impressão")});
    EXPECT_EQ(f.OpcoesImpressao.fila, QStringLiteral("matricial"));
    ASSERT_FALSE(tela.shown.empty());
    EXPECT_EQ(tela.shown.back().kind, QStringLiteral("print"));
    EXPECT_EQ(tela.shown.back().text, QStringLiteral("Impressão de Recibos"));
}

// The database cases run on every engine in kMotores.
INSTANTIATE_TEST_SUITE_P(Motores, FormsBancos, ::testing::ValuesIn(kMotores), NomeDoMotor);
// The screen cases run only on SQLite, since the engine plays no part in them.
INSTANTIATE_TEST_SUITE_P(Motor, FormsTela, ::testing::Values(db::Engine::SQLite), NomeDoMotor);

}  // namespace
}  // namespace kovra::test
