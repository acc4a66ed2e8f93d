// The cheque printing screen driven as the treasury drives it (keys in the
// look-up fields, clicks, the answers to its questions and its print dialog) and
// the work list under it, on SQLite and PostgreSQL: two lists and two screens
// side by side, the range of numbers against the grid's order, a cancelled or
// failed print, the look-up chain and the button rule, adding, taking out and
// changing the payee, the receipts' selection and the file copies.
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "cheques/C_Impressao_Cheque_Tarquel.h"
#include "cheques/C_Relatorio_Recibo.h"
#include "cheques/dados_cheque.h"
#include "forms/forms_comum.h"
#include "kovrabank/bankfile.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "kovrabank/impressora.h"
#include "kovrabank/rdprint.h"
#include "kovrabank/report.h"
#include "support/dirige.h"
#include "support/tela_dirigida.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"
#include "support/testdb.h"

namespace kovra::test {
namespace {

using cheques::ListaCheques;
using cheques::TF_Impressao_Cheque_Adiciona_Tarquel;
using cheques::TF_Impressao_Cheque_Tarquel;
using ui::Button;

using Tela = TF_Impressao_Cheque_Tarquel;
using test::Acao;
using test::Dirige;

// The movements waiting on the Bradesco account, in the list's order (payee:
// Ferragens, José, Prefeitura, Transportadora).
const QList<qint64> kOrdem9101{9101, 9104, 9103, 9102};

// --- driving the widgets -----------------------------------------------------------------

// A radio button is clicked on its circle (its middle may lie past the label).
void ClicaOpcao(QRadioButton* r)
{
    // The click lands 8 pixels in from the left edge, halfway down, where the circle is drawn; a
    // failed check records a fatal failure naming the button and returns from this helper only,
    // not from the calling test.
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
    ASSERT_TRUE(r->isChecked()) << r->objectName().toStdString();
}

// The movements of a grid's rows, top to bottom.
QList<qint64> Movimentos(forms::TDBGrid* grade)
{
    QList<qint64> m;
    // The column is found by field name, so the helper works whatever order the grid shows its
    // columns in; EditRole reads the raw value rather than the displayed text.
    const int coluna = grade->ColunaDoCampo(QStringLiteral("sequencial_movimento_bancario"));
    for (int r = 0; r < grade->model()->rowCount(); ++r)
        m << grade->model()->index(r, coluna).data(Qt::EditRole).toLongLong();
    return m;
}

int LinhaDo(forms::TDBGrid* grade, qint64 movimento)
{
    // QList::indexOf gives -1 when the movement is not in the grid; the callers check for that
    // before using the row.
    return int(Movimentos(grade).indexOf(movimento));
}

void TornaAtual(forms::TDBGrid* grade, qint64 movimento)
{
    const int linha = LinhaDo(grade, movimento);
    ASSERT_GE(linha, 0) << movimento;
    // Setting the current index on the Documento cell moves the grid's current row with no mouse
    // event, which is what b_exclui, b_modifica and a one-row selection act on.
    grade->setCurrentIndex(grade->model()->index(linha, grade->ColunaDoCampo(QStringLiteral("Documento"))));
}

// Ctrl+click on a row, as a user adds it to the selection.
void SelecionaComCtrl(forms::TDBGrid* grade, qint64 movimento)
{
    const int linha = LinhaDo(grade, movimento);
    ASSERT_GE(linha, 0) << movimento;
    // visualRect is in viewport coordinates, so the click goes to the viewport, not the grid
    // widget; the Ctrl modifier toggles that row in the selection without clearing the others.
    const QRect r = grade->visualRect(grade->model()->index(linha, grade->ColunaDoCampo(QStringLiteral("Documento"))));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
}

// The payees of a printed run, page by page: the payee is the text closed with
// asterisks.
QStringList Nominais(const matricial::Documento& doc)
{
    // Cells are read page by page and, within a page, in stored order, so the list follows the
    // printed order; every asterisk is removed, so a cell holding "**Name**" yields "Name".
    QStringList n;
    for (const matricial::Pagina& p : doc.paginas)
        for (const matricial::Celula& c : p.celulas)
            if (c.texto.endsWith(QLatin1Char('*')))
                n << QString(c.texto).remove(QLatin1Char('*'));
    return n;
}

// --- the fixture -------------------------------------------------------------------------

class ChequesTelaTest : public TelaDirigidaTest {
protected:
    void SetUp() override
    {
        // The base fixture may skip the test (for example when its database engine is not
        // reachable); nothing below may then run.
        TelaDirigidaTest::SetUp();
        if (IsSkipped())
            return;
        impressora::DefinePastaTrabalho(pasta.path());
        // Each job sent to the printer is recorded, and the name returned counts from one
        // ("trabalho-1" for the first), which the file-copy test reads back through
        // TrabalhoCopias.
        impressora::DefineDestinoTrabalhos([this](const QByteArray& dados, const QString&, const QString& titulo) {
            trabalhos.push_back(dados);
            return QStringLiteral("trabalho-%1").arg(trabalhos.size());
        });
    }
    void TearDown() override
    {
        // The screens are destroyed first, while the printer hooks and the base fixture they were
        // built with still exist; the hooks are then reset so later tests do not see this test's
        // folder or recorder.
        telas.clear();
        impressora::DefineDestinoTrabalhos({});
        impressora::DefinePastaTrabalho({});
        TelaDirigidaTest::TearDown();
    }

    // A screen shown and active, its cheques written to this test's folder and
    // kept as documents.
    Tela* NovaTela()
    {
        // The fixture owns every screen it opens; a test closes one early by erasing it from
        // telas.
        telas.push_back(std::make_unique<Tela>());
        Tela* t = telas.back().get();
        t->RDprint1.Opcoes.destino = ui::OpcoesImpressao::Destino::Arquivo;
        t->RDprint1.Opcoes.arquivo = pasta.filePath(QStringLiteral("cheques"));
        // AoFechar receives each composed run; the failure test shows it fires even when delivery
        // then fails, so documentos counts compositions, not deliveries.
        t->RDprint1.AoFechar = [this](const matricial::Documento& d) { documentos.push_back(d); };
        t->show();
        // Waiting for the window to be active makes later key presses and clicks reach this screen
        // rather than an earlier one.
        EXPECT_TRUE(QTest::qWaitForWindowActive(t));
        return t;
    }
    // The screen on the Bradesco account (bank 237 fills agency and account),
    // its list shown.
    Tela* TelaNaConta9101()
    {
        Tela* t = NovaTela();
        // Typing bank 237 fills agency and account by itself, so a single field is enough to reach
        // account 9101.
        Digita(t->AdrockSpinEdit1, QStringLiteral("237"));
        Clica(t->b_executa);
        // EXPECT rather than ASSERT, so the screen is still returned and the caller's own checks
        // still run.
        EXPECT_EQ(Movimentos(t->DBGrid1), kOrdem9101);
        return t;
    }

    // The range, the answer to "print the cheques?" (no backs, copies or list)
    // and the click.
    void Imprime(Tela* t, int inicial, int final, bool imprime = true)
    {
        t->AdrockSpinEdit3->setValue(inicial);
        t->AdrockSpinEdit4->setValue(final);
        // Four answers in the order the screen asks: print the cheques, then backs, copies and
        // list, each refused; when the first answer is No the other three are still asked, as the
        // check below requires.
        tela.buttons = {imprime ? Button::Yes : Button::No, Button::No, Button::No, Button::No};
        Clica(t->B_Print);
        // An answer left unconsumed means the screen asked fewer questions than expected.
        EXPECT_TRUE(tela.buttons.empty()) << "perguntas não feitas: " << tela.buttons.size();
    }

    QString Documento(qint64 movimento) const
    {
        // "-" in DOCUMENTO marks a movement not yet numbered; a printed one holds its cheque
        // number as text.
        return Scalar(db(),
                      QStringLiteral("SELECT DOCUMENTO FROM KOVRA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = ?"),
                      {movimento})
            .toString();
    }
    QString Nominal(qint64 movimento) const
    {
        return Scalar(db(),
                      QStringLiteral("SELECT NOMINAL FROM KOVRA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = ?"),
                      {movimento})
            .toString();
    }
    QStringList Documentos(const QList<qint64>& movimentos) const
    {
        QStringList d;
        for (qint64 m : movimentos)
            d << Documento(m);
        return d;
    }
    // The work row of a movement: "documento/imprime", or "" when the list has none.
    QString LinhaDeTrabalho(const ListaCheques& lista, qint64 movimento) const
    {
        // The table name comes from the list and cannot be a bound parameter, so it is inserted
        // into the text; with no row the scalar is null and the result is empty. Example: numbered
        // 100 and taken out of the list gives "100/0", still waiting and listed gives "-/1".
        const QVariant d = Scalar(db(),
                                  QStringLiteral("SELECT documento || '/' || CAST(imprime AS VARCHAR(2)) FROM %1 "
                                                 "WHERE sequencial_movimento_bancario = ?")
                                      .arg(lista.Tabela()),
                                  {movimento});
        return d.isNull() ? QString() : d.toString();
    }
    // tela.shown records every dialog the screen opens; a caller takes tela.shown.size() before an
    // action and passes it as desde to see only what that action produced.
    QStringList Mensagens(size_t desde = 0) const
    {
        QStringList m;
        for (size_t i = desde; i < tela.shown.size(); ++i)
            if (tela.shown[i].kind == QLatin1String("message"))
                m << tela.shown[i].text;
        return m;
    }
    // Counts dialogs of one kind, such as "confirm", "print", "form" or "input", from index desde
    // on.
    int Mostrados(const char* tipo, size_t desde = 0) const
    {
        int n = 0;
        for (size_t i = desde; i < tela.shown.size(); ++i)
            n += tela.shown[i].kind == QLatin1String(tipo);
        return n;
    }
    static std::vector<QWidget*> Botoes(Tela* t)
    {
        // The eight buttons that need a listed account; the tests expect all of them off before a
        // list and all on after one.
        return {t->B_Print, t->SpeedButton1, t->b_modifica, t->b_exclui,
                t->SpeedButton2, t->b_verso, t->b_relacao, t->B_selecionar};
    }
    static QStringList Habilitados(Tela* t)
    {
        // Object names rather than pointers, so a failed check prints which buttons were wrong.
        QStringList h;
        for (QWidget* b : Botoes(t))
            if (b->isEnabled())
                h << b->objectName();
        return h;
    }

    // Declared before sink, so the sink is built after the recorder and destroyed before it, and
    // reports go to relatorios for the fixture's whole lifetime.
    report::RecordingSink relatorios;
    report::ScopedSink sink{&relatorios};
    std::vector<std::unique_ptr<Tela>> telas;
    std::vector<matricial::Documento> documentos;
    std::vector<QByteArray> trabalhos;
};

// --- two lists at once ---------------------------------------------------------------------

TEST_P(ChequesTelaTest, DuasListasNaMesmaConexaoNaoSeTocam)
{
    // a lives on the heap so it can be destroyed halfway through, while b lives until the end of
    // the test.
    auto a = std::make_unique<ListaCheques>();
    ListaCheques b;
    // Each list keeps its rows in its own table on the same connection.
    ASSERT_NE(a->Tabela(), b.Tabela());
    EXPECT_EQ(a->Listados(9101), kOrdem9101);
    EXPECT_EQ(b.Listados(9101), kOrdem9101);
    // The second argument limits the result to the first rows in list order.
    EXPECT_EQ(a->Listados(9101, 2), (QList<qint64>{9101, 9104}));

    // Numbering from 100 gives 9101 the number 100 and 9104 the number 101; taking them out keeps
    // their work rows with imprime 0 but hides them from Listados, while b is untouched.
    a->Numera({9101, 9104}, 100);
    a->TiraDaLista({9101, 9104});
    EXPECT_EQ(a->Listados(9101), (QList<qint64>{9103, 9102}));
    EXPECT_EQ(LinhaDeTrabalho(*a, 9101), QStringLiteral("100/0"));
    EXPECT_EQ(b.Listados(9101), kOrdem9101);
    EXPECT_EQ(LinhaDeTrabalho(b, 9101), QStringLiteral("-/1"));
    // The sum of the four waiting movements on account 9101.
    EXPECT_DOUBLE_EQ(b.Total(9101), 10921.96);

    // Another connection (another program) sees neither list.
    const QString outroNome = UniqueConnectionName(QStringLiteral("cheques_outra"));
    {
        QSqlDatabase outra = QSqlDatabase::cloneDatabase(db(), outroNome);
        ASSERT_TRUE(outra.open()) << outra.lastError().text().toStdString();
        // The list's table cannot be queried from another connection; Scalar reports that as an
        // Error.
        EXPECT_THROW(Scalar(outra, QStringLiteral("SELECT COUNT(*) FROM %1").arg(b.Tabela())), Error);
        outra.close();
    }
    // The block ends first so no QSqlDatabase copy is alive when the connection name is removed;
    // Qt warns when a connection is removed while still in use.
    QSqlDatabase::removeDatabase(outroNome);

    const QString tabelaA = a->Tabela();
    a.reset();
    // Destroying a list drops its table, so the same query then fails.
    EXPECT_THROW(Scalar(db(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabelaA)), Error);
    // Exclui deletes the row outright, so Adiciona puts it back as a fresh insert.
    b.Exclui(9104);
    EXPECT_EQ(b.Listados(9101), (QList<qint64>{9101, 9103, 9102}));
    EXPECT_EQ(b.Adiciona(9104), ListaCheques::Adicao::Inserido);

    // Two screens: a run on one leaves the other's list as it was; closing one
    // leaves the other working.
    Tela* um = TelaNaConta9101();
    Tela* dois = TelaNaConta9101();
    ASSERT_NE(um->Lista().Tabela(), dois->Lista().Tabela());
    // A run numbers and takes out the first rows of this screen only; the second screen, listed
    // again, still shows all four.
    Imprime(um, 100, 101);
    EXPECT_EQ(Movimentos(um->DBGrid1), (QList<qint64>{9103, 9102}));
    dois->b_executaClick();
    EXPECT_EQ(Movimentos(dois->DBGrid1), kOrdem9101);

    // Erasing the first element destroys the first screen, and with it its list, while the second
    // keeps working.
    telas.erase(telas.begin());
    TornaAtual(dois->DBGrid1, 9104);
    tela.buttons = {Button::Yes};
    Clica(dois->b_exclui);
    EXPECT_EQ(Movimentos(dois->DBGrid1), (QList<qint64>{9101, 9103, 9102}));
    // A range of one number prints the grid's first row, here 9101, since 9104 was already taken
    // out.
    Imprime(dois, 200, 200);
    EXPECT_EQ(Documento(9101), QStringLiteral("200"));
    EXPECT_EQ(Movimentos(dois->DBGrid1), (QList<qint64>{9103, 9102}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// --- the range of numbers ------------------------------------------------------------------

TEST_P(ChequesTelaTest, FaixaNumeraEImprimeOsPrimeirosDaGrade)
{
    Tela* t = TelaNaConta9101();
    // The total of the listed cheques, formatted with a dot for thousands and a comma for
    // decimals.
    EXPECT_EQ(t->DBEdit1->text(), QStringLiteral("10.921,96"));

    struct Recusa {
        int inicial, final;
        const char* mensagem;
    };
    // Each refusal shows its message and stops before the confirmation question, leaving the grid
    // as it was.
    const Recusa recusas[] = {
        {101, 100, "Número inicial não pode ser maior que o final !"},
        {0, 100, "Número inicial e/ou final não pode ser ZERO !"},
        {100, 0, "Número inicial e/ou final não pode ser ZERO !"},
    };
    for (const Recusa& r : recusas) {
        SCOPED_TRACE(r.mensagem);
        const size_t antes = tela.shown.size();
        t->AdrockSpinEdit3->setValue(r.inicial);
        t->AdrockSpinEdit4->setValue(r.final);
        Clica(t->B_Print);
        EXPECT_EQ(Mensagens(antes), QStringList{QString::fromUtf8(r.mensagem)});
        EXPECT_EQ(Mostrados("confirm", antes), 0);
        EXPECT_EQ(Movimentos(t->DBGrid1), kOrdem9101);
    }
    EXPECT_TRUE(documentos.empty());

    struct Execucao {
        int inicial, final;
        QList<qint64> impressos;  // in the grid's order, numbered from `inicial`
        QList<qint64> restantes;
        const char* total;
    };
    // The runs follow each other on one screen: 100–101 prints the first two rows, 102–102 the
    // next one, and 103–999999 prints the single row left, since a range longer than the list
    // prints only what is there; the totals fall from 10.921,96 by 1.534,56, then by 850,00, then
    // to zero.
    const Execucao execucoes[] = {
        {100, 101, {9101, 9104}, {9103, 9102}, "9.387,40"},
        {102, 102, {9103}, {9102}, "8.537,40"},
        {103, 999999, {9102}, {}, "0,00"},
    };
    for (const Execucao& e : execucoes) {
        SCOPED_TRACE(e.inicial);
        QStringList nominais;
        for (qint64 m : e.impressos)
            nominais << Nominal(m);
        documentos.clear();
        Imprime(t, e.inicial, e.final);
        ASSERT_EQ(documentos.size(), 1u);
        // One page for each cheque, so the page count equals the number of movements printed.
        EXPECT_EQ(documentos[0].paginas.size(), size_t(e.impressos.size()));  // one cheque a page
        EXPECT_EQ(Nominais(documentos[0]), nominais);
        for (int i = 0; i < e.impressos.size(); ++i) {
            // Numbers go to movements in grid order: with inicial 100, the first gets 100 and the
            // second 101.
            EXPECT_EQ(Documento(e.impressos[i]), QString::number(e.inicial + i));
            EXPECT_EQ(Nominal(e.impressos[i]), nominais[i]);
        }
        for (qint64 m : e.restantes)
            EXPECT_EQ(Documento(m), QStringLiteral("-")) << m;
        EXPECT_EQ(Movimentos(t->DBGrid1), e.restantes);
        EXPECT_EQ(t->DBEdit1->text(), QString::fromUtf8(e.total));
    }
    // Nothing left: the eight buttons wait for a list again.
    EXPECT_TRUE(Habilitados(t).isEmpty()) << Habilitados(t).join(u' ').toStdString();
    // Movement 9105 was never listed, and its number is left as it was.
    EXPECT_EQ(Documento(9105), QStringLiteral("457"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// --- a print that does not happen --------------------------------------------------------

TEST_P(ChequesTelaTest, DialogoCanceladoNaoNumeraOsMovimentos)
{
    Tela* t = TelaNaConta9101();
    int dialogos = 0;
    // The handler stands in for the user at the print dialog; returning false cancels, and the
    // page count is already known when it is called.
    tela.onPrint = [&](ui::OpcoesImpressao& o) {
        ++dialogos;
        EXPECT_EQ(o.totalPaginas, 2);  // composed before the dialog
        return false;
    };
    Imprime(t, 100, 101);
    EXPECT_EQ(dialogos, 1);
    EXPECT_TRUE(documentos.empty());
    // No file is written to the folder when the dialog is cancelled.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Documentos(kOrdem9101), QStringList(4, QStringLiteral("-")));
    // The run's work rows are numbered and leave the list all the same.
    EXPECT_EQ(LinhaDeTrabalho(t->Lista(), 9101), QStringLiteral("100/0"));
    EXPECT_EQ(LinhaDeTrabalho(t->Lista(), 9104), QStringLiteral("101/0"));
    EXPECT_EQ(Movimentos(t->DBGrid1), (QList<qint64>{9103, 9102}));
}

TEST_P(ChequesTelaTest, FalhaAoEntregarDesfazANumeracaoEChegaAQuemChamou)
{
    Tela* t = TelaNaConta9101();
    struct Caso {
        const char* nome;
        ui::OpcoesImpressao::Destino destino;
        QString arquivo;
        const char* mensagem;  // part of the error
    };
    const Caso casos[] = {
        {"pasta que não existe", ui::OpcoesImpressao::Destino::Arquivo,
         pasta.filePath(QStringLiteral("nao-existe/cheques")), "não existe"},
        {"fila que recusa", ui::OpcoesImpressao::Destino::Impressora, QString(), "fila recusou"},
    };
    // From here every job sent to a printer throws, to test the printer case; the file case fails
    // on its own because the folder does not exist.
    impressora::DefineDestinoTrabalhos([](const QByteArray&, const QString&, const QString&) -> QString {
        throw Error(QStringLiteral("A fila recusou o trabalho."));
    });
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        documentos.clear();
        t->RDprint1.Opcoes.destino = c.destino;
        t->RDprint1.Opcoes.arquivo = c.arquivo;
        t->AdrockSpinEdit3->setValue(100);
        t->AdrockSpinEdit4->setValue(101);
        tela.buttons = {Button::Yes};
        try {
            // Called directly rather than through a click so the Error reaches the test instead of
            // ending in the event loop.
            t->B_PrintClick();
            ADD_FAILURE() << "a falha não chegou a quem chamou";
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.mensagem))) << e.Message().toStdString();
        }
        // The run was composed (AoFechar fired) before delivery failed.
        EXPECT_EQ(documentos.size(), 1u);  // composed, not delivered
        // The failure left no open transaction on the shared connection.
        EXPECT_FALSE(DataModule_Library->Database1.InTransaction());
        // Everything the run did is undone: movements unnumbered, payee unchanged, grid and work
        // rows ("-/1") as before the click.
        EXPECT_EQ(Documentos(kOrdem9101), QStringList(4, QStringLiteral("-")));
        EXPECT_EQ(Nominal(9101), QStringLiteral("Ferragens Paulista Com. Ferramentas"));
        EXPECT_EQ(Movimentos(t->DBGrid1), kOrdem9101);
        EXPECT_EQ(LinhaDeTrabalho(t->Lista(), 9101), QStringLiteral("-/1"));
    }

    // The same screen prints once the printer takes the job.
    impressora::DefineDestinoTrabalhos([this](const QByteArray& dados, const QString&, const QString&) {
        trabalhos.push_back(dados);
        return QStringLiteral("ok");
    });
    Imprime(t, 100, 101);
    EXPECT_EQ(trabalhos.size(), 1u);
    EXPECT_EQ(Documentos(kOrdem9101),
              (QStringList{QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("-"), QStringLiteral("-")}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

TEST_P(ChequesTelaTest, NaoImprimirDeixaOsMovimentosParaOutraTela)
{
    Tela* t = TelaNaConta9101();
    // Refusing to print opens no print dialog and numbers nothing, yet the rows still leave this
    // screen's list.
    Imprime(t, 100, 101, false);
    EXPECT_EQ(Mostrados("print"), 0);
    EXPECT_TRUE(documentos.empty());
    EXPECT_EQ(Documentos(kOrdem9101), QStringList(4, QStringLiteral("-")));
    EXPECT_EQ(Movimentos(t->DBGrid1), (QList<qint64>{9103, 9102}));

    // A new screen has its own list, so it sees the four movements again.
    Tela* nova = TelaNaConta9101();
    EXPECT_EQ(Movimentos(nova->DBGrid1), kOrdem9101);
}

// --- bank, agency, account -----------------------------------------------------------------

TEST_P(ChequesTelaTest, BuscaEmCadeiaEAProximaNumeracao)
{
    // Printed on the account: '99' and '100' (text order would make '99' the
    // greatest) and a document that is not a number.
    ExecOracle(db(), QStringLiteral("UPDATE KOVRA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '99' "
                                    "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 9105"));
    // Account 9101 now holds printed documents '99', '100' and 'TED-7'; ProximoNumeroCheque gives
    // 101, so it compares them as numbers and passes over 'TED-7'.
    for (const auto& [movimento, documento] : {std::pair{9109, "100"}, std::pair{9110, "TED-7"}})
        ExecOracle(db(), QStringLiteral("INSERT INTO KOVRA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, "
                                        "SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO, "
                                        "DOCUMENTO, NOMINAL, VALOR) VALUES (%1, 9101, 1, TO_DATE('01/03/2025', "
                                        "'DD/MM/YYYY'), 'CHE', '%2', 'X', 1)")
                             .arg(movimento)
                             .arg(QLatin1String(documento)));
    EXPECT_EQ(cheques::ProximoNumeroCheque(9101), 101);
    EXPECT_EQ(cheques::ProximoNumeroCheque(9102), 1);

    Tela* t = NovaTela();
    // Before anything is listed, all eight buttons are off.
    EXPECT_TRUE(Habilitados(t).isEmpty());
    Digita(t->AdrockSpinEdit1, QStringLiteral("237"));
    EXPECT_EQ(t->Edit2->text(),
              Scalar(db(), QStringLiteral("SELECT NOME FROM KOVRA_FIN.BANCO WHERE CODIGO_BANCO = 237")).toString());
    EXPECT_EQ(t->Edit1->text(), QStringLiteral("2286"));
    EXPECT_EQ(t->Edit3->text(), QStringLiteral("Ribeirão Preto - Centro"));
    EXPECT_EQ(t->AdrockSpinEdit2->value(), 45678);
    EXPECT_EQ(t->Edit4->text(), QStringLiteral("Bradesco - movimento"));
    EXPECT_EQ(t->ContaSelecionada(), 9101);
    // The proposed range starts at the account's next number, 101, and ends at 999999.
    EXPECT_EQ(t->AdrockSpinEdit3->value(), 101);
    EXPECT_EQ(t->AdrockSpinEdit4->value(), 999999);
    Clica(t->b_executa);
    // Listing the account turns on all eight buttons.
    EXPECT_EQ(Habilitados(t).size(), 8);

    // An Inicial already there is kept when the account is left again.
    t->AdrockSpinEdit3->setValue(777);
    // Leaving the account field again does not replace an Inicial the user already changed.
    Digita(t->AdrockSpinEdit2, QStringLiteral("45678"));
    EXPECT_EQ(t->AdrockSpinEdit3->value(), 777);

    // Bank 0 only resets the range.
    t->AdrockSpinEdit4->setValue(800);
    // Bank 0 is not a lookup: the range goes back to 0–999999 while agency, account and the
    // selected account stay, and no message is shown.
    Digita(t->AdrockSpinEdit1, QStringLiteral("0"));
    EXPECT_EQ(t->AdrockSpinEdit3->value(), 0);
    EXPECT_EQ(t->AdrockSpinEdit4->value(), 999999);
    EXPECT_EQ(t->Edit1->text(), QStringLiteral("2286"));
    EXPECT_EQ(t->AdrockSpinEdit2->value(), 45678);
    EXPECT_EQ(t->Edit4->text(), QStringLiteral("Bradesco - movimento"));
    EXPECT_EQ(t->ContaSelecionada(), 9101);
    EXPECT_TRUE(Mensagens().isEmpty()) << Mensagens().join(u'\n').toStdString();

    struct Caso {
        QWidget* campo;
        const char* texto;
        const char* mensagem;
    };
    // The cases run in order on one screen, each starting from what the previous one left: an
    // unknown value shows its message, a known one restores the chain.
    const Caso casos[] = {
        {t->AdrockSpinEdit1, "998", "Banco Inexistente !"},
        {t->AdrockSpinEdit1, "237", nullptr},
        {t->Edit1, "9999", "Agência Inexistente !"},
        {t->Edit1, "2286", nullptr},
        {t->AdrockSpinEdit2, "11111", "Conta Inexistente !"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const size_t antes = tela.shown.size();
        Digita(c.campo, QString::fromLatin1(c.texto));
        EXPECT_EQ(Mensagens(antes), c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
    }
    // After an unknown account, the account name is cleared and no account is selected.
    EXPECT_TRUE(t->Edit4->text().isEmpty());
    EXPECT_EQ(t->ContaSelecionada(), 0);

    // No account: an empty list and the buttons off; the account again: on.
    Clica(t->b_executa);
    EXPECT_TRUE(Movimentos(t->DBGrid1).isEmpty());
    EXPECT_TRUE(Habilitados(t).isEmpty());
    Digita(t->AdrockSpinEdit2, QStringLiteral("45678"));
    Clica(t->b_executa);
    EXPECT_EQ(Movimentos(t->DBGrid1), kOrdem9101);
    EXPECT_EQ(Habilitados(t).size(), 8);

    // The Banco do Brasil account, proposed by its bank.
    Digita(t->AdrockSpinEdit1, QStringLiteral("1"));
    EXPECT_EQ(t->Edit1->text(), QStringLiteral("3031"));
    EXPECT_EQ(t->AdrockSpinEdit2->value(), 12345);
    EXPECT_EQ(t->AdrockSpinEdit3->value(), 1);
    Clica(t->b_executa);
    EXPECT_EQ(Movimentos(t->DBGrid1), (QList<qint64>{9106, 9108, 9107}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// --- adding ----------------------------------------------------------------------------------

// F2 in a look-up field opens that field's search: the keyboard alone reaches
// bank, agency and account.
TEST_P(ChequesTelaTest, F2AbreAPesquisaDoCampo)
{
    Tela* t = NovaTela();
    Digita(t->AdrockSpinEdit1, QStringLiteral("237"));
    // The same check for each of the three look-up fields, starting from bank 237 already filled.
    for (QWidget* campo : {static_cast<QWidget*>(t->AdrockSpinEdit1), static_cast<QWidget*>(t->Edit1),
                           static_cast<QWidget*>(t->AdrockSpinEdit2)}) {
        QStringList abertas;
        // The script answers the next dialog to open: it records the dialog's class and rejects
        // it, standing in for the user cancelling the search.
        roteiro.push_back([&abertas](QDialog& d) {
            abertas << QString::fromLatin1(d.metaObject()->className());
            d.reject();
        });
        // The search dialog took activation, so the screen is made active again before focusing
        // the next field.
        t->activateWindow();  // back from the last search
        ASSERT_TRUE(QTest::qWaitForWindowActive(t));
        campo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(campo, Qt::Key_F2);
        EXPECT_EQ(abertas, QStringList{QStringLiteral("kovra::forms::TF_PesquisaGlobal")})
            << campo->objectName().toStdString();
    }
    // Cancelling a search leaves the account chosen by bank 237 unchanged.
    EXPECT_EQ(t->AdrockSpinEdit2->value(), 45678);  // a search cancelled changes nothing
}

TEST_P(ChequesTelaTest, AdicionarTrazDeVoltaEReimprimeUmChequeImpresso)
{
    Tela* t = TelaNaConta9101();
    // 9101 taken out by a run whose cheques were not printed.
    Imprime(t, 100, 100, false);
    ASSERT_EQ(Movimentos(t->DBGrid1), (QList<qint64>{9104, 9103, 9102}));

    // Casts the dialog the script receives to the add dialog, whose fields the script reads.
    auto dialogo = [](QDialog& d) -> TF_Impressao_Cheque_Adiciona_Tarquel& {
        return static_cast<TF_Impressao_Cheque_Adiciona_Tarquel&>(d);
    };
    int adicionados = -1;
    roteiro.push_back([&](QDialog& d) {
        auto& a = dialogo(d);
        EXPECT_EQ(a.windowTitle(), QStringLiteral("Adicionar Cheques"));
        EXPECT_TRUE(a.RB_NaoImpressos->isChecked());
        Clica(a.b_executa);
        // Waiting for printing and not in the list: the one taken out.
        ASSERT_EQ(Movimentos(a.DBGrid1), QList<qint64>{9101});
        // Listed meanwhile: the dialog's row is refused, not added twice.
        EXPECT_EQ(t->Lista().Adiciona(9101), ListaCheques::Adicao::Relistado);
        a.DBGrid1->setCurrentIndex(a.DBGrid1->model()->index(0, 0));
        const size_t antes = tela.shown.size();
        Clica(a.B_OK);
        EXPECT_EQ(Mensagens(antes), QStringList{QStringLiteral("Este registro já existe !")});
        EXPECT_EQ(a.Adicionados(), 0);
        // Taken out again and searched anew, the row can be added; the dialog's grid then empties
        // because the movement is in the list.
        t->Lista().TiraDaLista({9101});
        Clica(a.b_executa);
        a.DBGrid1->setCurrentIndex(a.DBGrid1->model()->index(0, 0));
        Clica(a.B_OK);
        EXPECT_TRUE(Movimentos(a.DBGrid1).isEmpty());
        adicionados = a.Adicionados();
        Clica(a.B_Cancela);
    });
    Clica(t->b_adiciona);
    EXPECT_EQ(adicionados, 1);
    EXPECT_TRUE(Movimentos(t->DBGrid1).contains(9101));
    EXPECT_EQ(Movimentos(t->DBGrid1).size(), 4);
    // With 9101 back, the total returns to the full 10.921,96.
    EXPECT_EQ(t->DBEdit1->text(), QStringLiteral("10.921,96"));

    // Printed cheques in a period; both dates, in order.
    roteiro.push_back([&](QDialog& d) {
        auto& a = dialogo(d);
        // The printed option turns on the period dates that the waiting option leaves off.
        ClicaOpcao(a.RB_Impressos);
        EXPECT_TRUE(a.DataInicial->isEnabled());
        struct Periodo {
            QDate de, ate;
            const char* mensagem;
        };
        const Periodo periodos[] = {
            {QDate(), QDate(), "Período inicial e/ou final não pode ficar em branco !"},
            {QDate(2025, 2, 1), QDate(), "Período inicial e/ou final não pode ficar em branco !"},
            {QDate(), QDate(2025, 2, 28), "Período inicial e/ou final não pode ficar em branco !"},
            {QDate(2025, 3, 1), QDate(2025, 2, 1), "Período inicial não pode ser maior que o final !"},
            {QDate(2025, 2, 1), QDate(2025, 2, 27), nullptr},
            {QDate(2025, 2, 28), QDate(2025, 2, 28), nullptr},
        };
        for (const Periodo& p : periodos) {
            SCOPED_TRACE(p.mensagem ? p.mensagem : "aceito");
            // An invalid date in the table is set as the field's minimum date, which the dialog
            // reads as blank, as the expected messages show.
            a.DataInicial->setDate(p.de.isValid() ? p.de : a.DataInicial->minimumDate());
            a.DataFinal->setDate(p.ate.isValid() ? p.ate : a.DataFinal->minimumDate());
            const size_t antes = tela.shown.size();
            Clica(a.b_executa);
            EXPECT_EQ(Mensagens(antes), p.mensagem ? QStringList{QString::fromUtf8(p.mensagem)} : QStringList());
        }
        // The last day of the period counts whole.
        ASSERT_EQ(Movimentos(a.DBGrid1), QList<qint64>{9105});
        a.DBGrid1->setCurrentIndex(a.DBGrid1->model()->index(0, 0));
        Clica(a.B_OK);
        adicionados = a.Adicionados();
        Clica(a.B_Cancela);
    });
    Clica(t->b_adiciona);
    EXPECT_EQ(adicionados, 1);
    const QList<qint64> grade = Movimentos(t->DBGrid1);
    ASSERT_EQ(grade.size(), 5);
    ASSERT_TRUE(grade.contains(9105));

    // Printed again under a new number, in its place in the grid.
    Imprime(t, 500, 504);
    ASSERT_EQ(documentos.size(), 1u);
    EXPECT_EQ(Documento(9105), QString::number(500 + grade.indexOf(9105)));
    EXPECT_TRUE(Nominais(documentos[0]).contains(QStringLiteral("Auto Elétrica São Benedito Ltda.")));
    EXPECT_TRUE(Movimentos(t->DBGrid1).isEmpty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// --- taking out and changing the payee -----------------------------------------------------

TEST_P(ChequesTelaTest, ExcluirPerguntaEModificarMudaONominalImpresso)
{
    Tela* t = TelaNaConta9101();
    TornaAtual(t->DBGrid1, 9104);
    // Answering No to the question leaves the grid as it was.
    tela.buttons = {Button::No};
    Clica(t->b_exclui);
    EXPECT_EQ(tela.shown.back().text, QStringLiteral("Deseja excluir o registro ?"));
    EXPECT_EQ(Movimentos(t->DBGrid1), kOrdem9101);
    tela.buttons = {Button::Yes};
    Clica(t->b_exclui);
    EXPECT_EQ(Movimentos(t->DBGrid1), (QList<qint64>{9101, 9103, 9102}));
    // 9104 is no longer counted, so the total drops by 300,00.
    EXPECT_EQ(t->DBEdit1->text(), QStringLiteral("10.621,96"));
    // Deleting removes the work row itself, unlike a run, and leaves the movement's number and
    // payee untouched.
    EXPECT_EQ(LinhaDeTrabalho(t->Lista(), 9104), QString());
    EXPECT_EQ(Documento(9104), QStringLiteral("-"));
    EXPECT_EQ(Nominal(9104), QStringLiteral("José Carlos de Almeida"));

    // A new payee for the last cheque puts it first in the list: the grid shows
    // it first, and it is the one a range of one number prints.
    const QString novo = QStringLiteral("Aguas Claras Transportes Ltda");
    TornaAtual(t->DBGrid1, 9102);
    // The modify dialog opens with the current payee in DBEdit3, already focused; selecting all
    // and typing replaces the whole text.
    roteiro.push_back([&](QDialog& d) {
        auto& m = static_cast<cheques::TF_Impressao_Cheque_Modifica_Tarquel&>(d);
        EXPECT_EQ(m.windowTitle(), QStringLiteral("Modificar Cheque"));
        EXPECT_EQ(m.DBEdit3->text(), QStringLiteral("Transportadora Rio Pardo Ltda."));
        EXPECT_EQ(QApplication::focusWidget(), m.DBEdit3);
        m.DBEdit3->selectAll();
        QTest::keyClicks(m.DBEdit3, novo);
        Clica(m.B_OK);
    });
    Clica(t->b_modifica);
    // The changed cheque moves to the top of the list and of the grid.
    EXPECT_EQ(Movimentos(t->DBGrid1), (QList<qint64>{9102, 9101, 9103}));
    // The new payee is kept in the list only; the movement still has the old one.
    EXPECT_EQ(Nominal(9102), QStringLiteral("Transportadora Rio Pardo Ltda."));  // until printed

    // A range of one number prints the grid's first row, 9102, with the new payee, and only then
    // writes that payee to the movement.
    Imprime(t, 100, 100);
    ASSERT_EQ(documentos.size(), 1u);
    EXPECT_EQ(Nominais(documentos[0]), QStringList{novo});
    EXPECT_EQ(Documento(9102), QStringLiteral("100"));
    EXPECT_EQ(Nominal(9102), novo);
    EXPECT_EQ(Documentos({9101, 9103, 9104}), QStringList(3, QStringLiteral("-")));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// --- receipts --------------------------------------------------------------------------------

TEST_P(ChequesTelaTest, RecibosPedemChequesSelecionados)
{
    Tela* t = TelaNaConta9101();
    // The grid comes with its current row selected; Ctrl+click takes it off.
    ASSERT_EQ(t->MovimentosSelecionados(), QList<qint64>{9101});
    SelecionaComCtrl(t->DBGrid1, 9101);
    ASSERT_TRUE(t->MovimentosSelecionados().isEmpty());
    // With nothing selected, receipts are refused with a message and no form opens.
    Clica(t->SpeedButton2);
    EXPECT_EQ(Mensagens(), QStringList{QStringLiteral("ATENÇÃO: É necessário selecionar os cheques pra emitir o recibo !")});
    EXPECT_EQ(Mostrados("form"), 0);

    QList<qint64> selecionados;
    cheques::ContextoCheques contexto;
    // Stands in for the modal receipts form: it keeps the form's context and the movements chosen,
    // then returns 1 as the form's result.
    auto recibos = [&](QWidget* w) {
        auto* r = qobject_cast<cheques::TF_Relatorio_Recibo*>(w);
        EXPECT_NE(r, nullptr);
        if (r) {
            contexto = r->Contexto();
            selecionados = contexto.movimentosSelecionados();
        }
        return 1;
    };
    tela.onModal = recibos;
    SelecionaComCtrl(t->DBGrid1, 9102);
    SelecionaComCtrl(t->DBGrid1, 9104);
    Clica(t->SpeedButton2);
    // The movements come in list order, not in the order they were clicked.
    EXPECT_EQ(selecionados, (QList<qint64>{9104, 9102}));  // in the list's order
    EXPECT_EQ(contexto.contaCorrente, 9101);
    EXPECT_EQ(contexto.tabelaTrabalho, t->Lista().Tabela());

    // B_selecionar selects every row, so the receipts get the whole list.
    Clica(t->B_selecionar);
    Clica(t->SpeedButton2);
    EXPECT_EQ(selecionados, kOrdem9101);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// --- file copies -----------------------------------------------------------------------------

TEST_P(ChequesTelaTest, CopiasVaoParaAPastaDeTrabalhoESemTituloNemEmpenhoNaoTemCopia)
{
    Tela* t = TelaNaConta9101();
    // The answer given to the question asking for the first copy number.
    tela.texts = {QStringLiteral("7")};
    Clica(t->SpeedButton1);
    ASSERT_EQ(Mostrados("input"), 1);
    // The question shown carries "1" in its detail.
    EXPECT_EQ(tela.shown.back().detail, QStringLiteral("1"));
    // The copies are written as Cheque.txt in the job folder set in SetUp.
    EXPECT_EQ(t->ArquivoCopias(), QDir(pasta.path()).filePath(QStringLiteral("Cheque.txt")));
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_EQ(t->TrabalhoCopias(), QStringLiteral("trabalho-1"));
    // The bytes sent to the printer are exactly those of the file, and are decoded as CP1252 for
    // the checks.
    EXPECT_EQ(trabalhos[0], LeBytes(t->ArquivoCopias()));
    const QString texto = DeCp1252(trabalhos[0]);
    // Copies are numbered from the answer, 7, one for each cheque that has one: 9101, 9103 and
    // 9102 get 7, 8 and 9, there is no tenth, and 9104 gets none.
    for (const char* copia : {"Copia: 7/1", "Copia: 8/1", "Copia: 9/1"})
        EXPECT_TRUE(texto.contains(QLatin1String(copia))) << copia;
    EXPECT_FALSE(texto.contains(QStringLiteral("Copia: 10/1")));
    for (qint64 m : {9101, 9103, 9102})
        EXPECT_TRUE(texto.contains(Nominal(m))) << m;
    EXPECT_FALSE(texto.contains(Nominal(9104)));

    // The range's first cheque is 9104 alone: nothing to copy, nothing sent.
    TornaAtual(t->DBGrid1, 9101);
    tela.buttons = {Button::Yes};
    Clica(t->b_exclui);
    t->AdrockSpinEdit3->setValue(458);
    t->AdrockSpinEdit4->setValue(458);
    struct Caso {
        const char* resposta;
        const char* mensagem;
    };
    // A valid answer for a range with nothing to copy, then an answer that is not a number; each
    // only shows its message.
    const Caso casos[] = {
        {"1", "Nenhum dos cheques pagou títulos ou tem empenho: não há cópia a imprimir."},
        {"zero", "Número da cópia inválido: \"zero\". Informe um número maior que zero."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resposta);
        const size_t antes = tela.shown.size();
        tela.texts = {QString::fromLatin1(c.resposta)};
        Clica(t->SpeedButton1);
        EXPECT_EQ(Mensagens(antes), QStringList{QString::fromUtf8(c.mensagem)});
    }
    // Neither case sent a job; the only one is from the first copy run.
    EXPECT_EQ(trabalhos.size(), 1u);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Every test runs once for each database engine in kMotores, named by NomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, ChequesTelaTest, ::testing::ValuesIn(kMotores), NomeDoMotor);

}  // namespace
}  // namespace kovra::test
