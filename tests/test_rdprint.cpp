// The matrix-printer component: the printer's bytes, what does not fit a form,
// and where a closed report goes.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include "kovrabank/error.h"
#include "kovrabank/rdprint.h"
#include "kovrabank/ui.h"
#include "platform/ui/answers.h"
#include "support/qt_printers.h"

using namespace kovra;

namespace {

// Reads a whole file and returns an empty array when it cannot be opened, so a missing output
// compares as empty instead of stopping the test at the read.
QByteArray Le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A boleto-sized form: 82 columns at 12 cpi, 24 lines at 6 lpi.
void Geometria(TRDprint& rd)
{
    // Each test applies this geometry before calling Abrir.
    rd.FonteTamanhoPadrao = TFonteTamanho::S12cpp;
    rd.TamanhoQteColunas = 82;
    rd.TamanhoQteLinhas = 24;
    rd.TamanhoQteLPP = TLPP::Seis;
    rd.Titulo = QStringLiteral("Teste");
}

// The members are built in declaration order and destroyed in reverse, so instalada is built after
// tela and gone before it; pasta is a temporary directory that receives the file outputs and is
// removed with the fixture.
class RdprintTest : public ::testing::Test {
protected:
    // Records what the component shows (Messages(), shown) and answers the print dialog through
    // onPrint.
    ui::ScriptedInteraction tela;
    ui::ScopedInteraction instalada{&tela};
    QTemporaryDir pasta;
};

}  // namespace

// The expected stream is built piece by piece with explicit lengths, because several literals hold
// NUL bytes that would end a plain C string early.
TEST_F(RdprintTest, OnePageAsThePrinterGetsIt)
{
    TRDprint rd;
    Geometria(rd);
    rd.Abrir();
    // Row 2 is written with column 67 first and column 3 second, yet the expected bytes put column
    // 3 first: the cells of a row come out in column order, not in the order of the calls.
    rd.ImpF(2, 67, QStringLiteral("09/04/2025"), {Fonte::negrito, Fonte::comp12});
    rd.Imp(2, 3, QStringLiteral("Ação"));
    rd.ImpF(4, 1, QStringLiteral("x"), Fonte::comp20);
    rd.ImpF(4, 10, QStringLiteral("y"), Fonte::comp17);

    const QByteArray esperado =
        QByteArray("\x1b@"      // reset
                   "\x1b" "2"   // 1/6 inch per line
                   "\x1b" "C\x18"  // form of 24 lines
                   "\x1bM"      // 12 cpi
                   "\r\n", 11)
        // row 2: column 3 is 10/60 inch in, then column 67 (330/60) in bold
        + QByteArray("\x1b$\x0a\x00" "A\xe7\xe3o", 8) + QByteArray("\x1b$\x4a\x01\x1b" "E09/04/2025", 16)
        + QByteArray("\r\n\r\n", 4)
        // row 4: 20 cpi is condensed elite, 17 cpi condensed pica
        + QByteArray("\x1b$\x00\x00\x0f\x1b" "Fx", 8) + QByteArray("\x1b$\x2d\x00\x1bPy", 7)
        + QByteArray("\r\n", 2)
        // back to the page's own pitch, then the next form
        + QByteArray("\x1bM\x12\x0c", 4);
    // The two sides are compared as spaced hex, so a mismatch shows which byte differs.
    EXPECT_EQ(matricial::EscP(rd.Documento()).toHex(' ').toStdString(), esperado.toHex(' ').toStdString());
}

TEST_F(RdprintTest, TextsThatDoNotFitAreCutAndReportedNeverWrapped)
{
    TRDprint rd;
    Geometria(rd);
    rd.Abrir();
    // 82 columns at 12 cpi are 6 5/6 inches: from column 80, 3 characters fit.
    rd.Imp(3, 80, QStringLiteral("12345"));
    // The same width holds 136 characters at 20 cpi and 117 at 17 cpi.
    rd.ImpF(4, 1, QString(140, QLatin1Char('a')), Fonte::comp20);
    // 117 characters at 17 cpi fit exactly, so this row is not cut and raises no warning.
    rd.ImpF(5, 1, QString(117, QLatin1Char('b')), Fonte::comp17);
    // Blanks past the edge lose nothing.
    rd.Imp(6, 79, QStringLiteral("abcd    "));
    // Control characters in data would reach the printer as commands.
    rd.Imp(7, 1, QStringLiteral("A\x1b" "EB\x0c"));

    const auto& celulas = rd.Documento().paginas[0].celulas;
    EXPECT_EQ(celulas[0].texto, QStringLiteral("123"));
    EXPECT_EQ(celulas[1].texto.size(), 136);
    EXPECT_EQ(celulas[2].texto.size(), 117);
    EXPECT_EQ(celulas[3].texto, QStringLiteral("abcd"));
    // The escape and the form feed each become a space, so the five characters stay five as "A EB
    // ".
    EXPECT_EQ(celulas[4].texto, QStringLiteral("A EB "));
    // Only two warnings: row 3 loses "45" and row 4 loses 4 of its 140 characters (140 - 136). Row
    // 5 fits, and row 6 loses only blanks.
    ASSERT_EQ(rd.Documento().avisos.size(), 2u);
    EXPECT_EQ(rd.Documento().avisos[0].cortado, QStringLiteral("45"));
    EXPECT_EQ(rd.Documento().avisos[1].linha, 4);

    // The print dialog shows them; a report closed without it shows them once.
    EXPECT_TRUE(rd.Setup());
    rd.Opcoes.destino = ui::OpcoesImpressao::Destino::Arquivo;
    rd.Opcoes.arquivo = pasta.filePath(QStringLiteral("corte"));
    // Setup has already shown the warnings in the dialog, so Fechar adds no message of its own,
    // although the options still carry both warnings.
    rd.Fechar();
    EXPECT_TRUE(tela.Messages().isEmpty());
    EXPECT_EQ(rd.Opcoes.avisos.size(), 2);
    EXPECT_TRUE(rd.Opcoes.avisos[0].contains(QStringLiteral("Página 1, linha 3, coluna 80")));

    // This report never calls Setup. Its one cut (at column 82 only "x" of "xy" fits) therefore
    // surfaces at Fechar as a single message, and it writes to the same file destination it
    // copied.
    TRDprint sem;
    Geometria(sem);
    sem.Opcoes = rd.Opcoes;
    sem.Abrir();
    sem.Imp(1, 82, QStringLiteral("xy"));
    sem.Fechar();
    ASSERT_EQ(tela.Messages().size(), 1);
    EXPECT_TRUE(tela.Messages()[0].contains(QStringLiteral("\"xy\" não coube no formulário (cortado: \"y\")")));
}

TEST_F(RdprintTest, PositionsOutsideThePageAreRefused)
{
    TRDprint rd;
    Geometria(rd);
    rd.Abrir();
    rd.Novapagina();
    const struct {
        int linha, coluna;
    } casos[] = {{25, 1}, {0, 1}, {1, 0}, {1, 83}};
    for (const auto& c : casos) {
        try {
            rd.Imp(c.linha, c.coluna, QStringLiteral("texto"));
            ADD_FAILURE() << c.linha << "," << c.coluna;
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("fora da página 2: linha %1, coluna %2").arg(c.linha).arg(c.coluna)))
                << e.Message().toStdString();
        }
    }
    // A refused text leaves nothing on the page.
    EXPECT_TRUE(rd.Documento().paginas[1].celulas.empty());
}

TEST_F(RdprintTest, FileOutputWritesTheBytesAndThePreviewOfThePagesAsked)
{
    TRDprint rd;
    Geometria(rd);
    rd.Abrir();
    // Three pages, each with its own number written at row p, column p.
    for (int p = 1; p <= 3; ++p) {
        if (p > 1)
            rd.Novapagina();
        rd.Imp(p, p, QStringLiteral("Página %1").arg(p));
    }
    rd.Opcoes.destino = ui::OpcoesImpressao::Destino::Arquivo;
    rd.Opcoes.arquivo = pasta.filePath(QStringLiteral("saida"));
    // The scripted dialog narrows the run to pages 2 to 3 with two copies, and returns true to
    // accept.
    tela.onPrint = [](ui::OpcoesImpressao& o) {
        o.paginaInicial = 2;
        o.paginaFinal = 3;
        o.copias = 2;
        return true;
    };
    ASSERT_TRUE(rd.Setup());
    EXPECT_EQ(tela.shown.back().kind, QStringLiteral("print"));
    EXPECT_EQ(rd.Opcoes.totalPaginas, 3);
    rd.Fechar();

    // Three files share the base name: the printer bytes (.prn), a PDF and a text preview.
    ASSERT_EQ(rd.ArquivosGerados().size(), 3);
    const QByteArray prn = Le(pasta.filePath(QStringLiteral("saida.prn")));
    EXPECT_EQ(prn, matricial::EscP(rd.Documento(), 2, 3, 2));
    // Pages 2 and 3 each end in a form feed, and two copies make four. The reset appears once per
    // copy.
    EXPECT_EQ(prn.count('\x0c'), 4);  // two pages, twice
    EXPECT_EQ(prn.count("\x1b@"), 2);
    EXPECT_TRUE(Le(pasta.filePath(QStringLiteral("saida.pdf"))).startsWith("%PDF"));
    const QString txt = QString::fromUtf8(Le(pasta.filePath(QStringLiteral("saida.txt"))));
    // The preview numbers the pages of the selection, so report page 2 is "Página 1 de 2", and
    // page 1's text is absent.
    EXPECT_TRUE(txt.contains(QStringLiteral("--- Página 1 de 2 ---")));
    EXPECT_TRUE(txt.contains(QStringLiteral("  2 | Página 2")));
    EXPECT_FALSE(txt.contains(QStringLiteral("Página 1\n")));

    // The same report again: the first one is kept.
    rd.Abrir();
    rd.Imp(1, 1, QStringLiteral("outra"));
    rd.Fechar();
    // Closing a second report to the same destination adds "-2" to the name, and the earlier .prn
    // stays byte for byte.
    EXPECT_EQ(rd.ArquivosGerados().value(0), pasta.filePath(QStringLiteral("saida-2.prn")));
    EXPECT_EQ(Le(pasta.filePath(QStringLiteral("saida.prn"))), prn);
}

TEST_F(RdprintTest, NothingIsDeliveredWhenThereIsNothingToPrintOrTheUserCancels)
{
    TRDprint vazio;
    Geometria(vazio);
    vazio.Opcoes.destino = ui::OpcoesImpressao::Destino::Arquivo;
    vazio.Opcoes.arquivo = pasta.filePath(QStringLiteral("vazio"));
    // An empty report: Setup still accepts, but Fechar delivers no file.
    vazio.Abrir();
    EXPECT_TRUE(vazio.Setup());
    vazio.Fechar();
    EXPECT_TRUE(vazio.ArquivosGerados().isEmpty());

    TRDprint cancelado;
    Geometria(cancelado);
    cancelado.Opcoes = vazio.Opcoes;
    cancelado.Abrir();
    cancelado.Imp(1, 1, QStringLiteral("x"));
    // Returning false stands for the user's cancel. Setup then reports false, and nothing reaches
    // the folder.
    tela.onPrint = [](ui::OpcoesImpressao&) { return false; };
    EXPECT_FALSE(cancelado.Setup());
    cancelado.Fechar();
    EXPECT_TRUE(cancelado.ArquivosGerados().isEmpty());
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(RdprintTest, BadDestinationsAreRefusedWithTheirReason)
{
    const struct {
        QString arquivo;
        int inicial, final_;
        QString trecho;
    } casos[] = {
        {pasta.filePath(QStringLiteral("nao/existe/saida")), 1, 0, QStringLiteral("não existe")},
        {QString(), 1, 0, QStringLiteral("Informe o arquivo")},
        {pasta.filePath(QStringLiteral("x")), 2, 1, QStringLiteral("Páginas 2 a 1")},
        {pasta.filePath(QStringLiteral("x")), 1, 5, QStringLiteral("relatório de 1 página(s)")},
    };
    // Each case must make Fechar throw an Error whose message holds trecho: a missing directory,
    // an empty name, an inverted range, or a range beyond the single page.
    for (const auto& c : casos) {
        TRDprint rd;
        Geometria(rd);
        rd.Abrir();
        rd.Imp(1, 1, QStringLiteral("x"));
        rd.Opcoes.destino = ui::OpcoesImpressao::Destino::Arquivo;
        rd.Opcoes.arquivo = c.arquivo;
        rd.Opcoes.paginaInicial = c.inicial;
        rd.Opcoes.paginaFinal = c.final_;
        try {
            rd.Fechar();
            ADD_FAILURE() << c.trecho.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().contains(c.trecho)) << e.Message().toStdString();
        }
    }
    // No refused case leaves a file behind, not even a partial one.
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(RdprintTest, ConsolePrintDialogTakesItsSettingsFromTheAnswers)
{
    const struct {
        QString resposta;
        bool aceito;
        ui::OpcoesImpressao::Destino destino;
        QString alvo;
        int inicial, final_, copias;
    } casos[] = {
        {QStringLiteral("ok"), true, ui::OpcoesImpressao::Destino::Visualizar, {}, 1, 0, 1},
        {QStringLiteral("cancelar"), false, ui::OpcoesImpressao::Destino::Visualizar, {}, 1, 0, 1},
        {QStringLiteral("impressora=matricial paginas=2-3 copias=2"), true,
         ui::OpcoesImpressao::Destino::Impressora, QStringLiteral("matricial"), 2, 3, 2},
        {QStringLiteral("arquivo=/tmp/b paginas=2"), true, ui::OpcoesImpressao::Destino::Arquivo,
         QStringLiteral("/tmp/b"), 2, 2, 1},
        // Not understood: said so, and the proposal is kept.
        {QStringLiteral("copias=0"), true, ui::OpcoesImpressao::Destino::Visualizar, {}, 1, 0, 1},
    };
    // Each answer is given to ConsoleInteraction as its scripted reply, with an empty input
    // stream. Key=value words set the destination, pages and copies, and "paginas=2" alone makes
    // the start and end both 2.
    for (const auto& c : casos) {
        QString saida;
        QTextStream out(&saida);
        QString vazio;
        QTextStream in(&vazio);
        ui::ConsoleInteraction console(&out, &in, false, {c.resposta});
        ui::OpcoesImpressao o;
        o.titulo = QStringLiteral("Boletos");
        o.totalPaginas = 3;
        o.avisos = {QStringLiteral("Página 1, linha 3: cortado")};
        EXPECT_EQ(console.ConfiguraImpressao(o), c.aceito) << c.resposta.toStdString();
        EXPECT_EQ(o.destino, c.destino) << c.resposta.toStdString();
        // The target goes to arquivo for a file destination, to fila for a printer, and stays
        // empty for a preview.
        EXPECT_EQ(c.destino == ui::OpcoesImpressao::Destino::Arquivo ? o.arquivo : o.fila, c.alvo);
        EXPECT_EQ(o.paginaInicial, c.inicial);
        EXPECT_EQ(o.paginaFinal, c.final_);
        EXPECT_EQ(o.copias, c.copias);
        // The header and the warnings are printed whatever the answer is.
        EXPECT_TRUE(saida.contains(QStringLiteral("[Impressão] Boletos: 3 página(s)"))) << saida.toStdString();
        EXPECT_TRUE(saida.contains(QStringLiteral("[Aviso] Página 1, linha 3: cortado")));
        if (c.resposta == QStringLiteral("copias=0"))
            EXPECT_TRUE(saida.contains(QStringLiteral("Opção de impressão não reconhecida: \"copias=0\"")));
    }
}

TEST_F(RdprintTest, QtPrintDialogChangesTheOptionsOnlyWhenAccepted)
{
    ui::OpcoesImpressao o;
    o.titulo = QStringLiteral("Boletos Bradesco");
    o.totalPaginas = 4;
    o.fila = QStringLiteral("matricial");
    o.avisos = {QStringLiteral("Página 2, linha 15, coluna 5: \"Comércio\" não coube no formulário")};
    // The callback fills the fields by object name. It then schedules accept or reject with a zero
    // timer, which fires once the dialog's own event loop is running.
    const auto dirige = [](bool aceita) {
        return [aceita](QDialog& dlg) {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Imprimir"));
            EXPECT_TRUE(dlg.findChild<QPlainTextEdit*>(QStringLiteral("avisos"))->toPlainText().contains(QStringLiteral("Comércio")));
            dlg.findChild<QRadioButton*>(QStringLiteral("rArquivo"))->setChecked(true);
            dlg.findChild<QLineEdit*>(QStringLiteral("arquivo"))->setText(QStringLiteral("/tmp/boletos"));
            dlg.findChild<QSpinBox*>(QStringLiteral("paginaInicial"))->setValue(2);
            dlg.findChild<QSpinBox*>(QStringLiteral("paginaFinal"))->setValue(3);
            dlg.findChild<QSpinBox*>(QStringLiteral("copias"))->setValue(2);
            // An optional screenshot, saved when KOVRA_CAPTURA_TELAS names a folder; it has no
            // effect on the result.
            if (qEnvironmentVariableIsSet("KOVRA_CAPTURA_TELAS"))
                dlg.grab().save(qEnvironmentVariable("KOVRA_CAPTURA_TELAS") + QStringLiteral("/imprimir.png"));
            QTimer::singleShot(0, &dlg, aceita ? &QDialog::accept : &QDialog::reject);
        };
    };
    // The rejected run works on a copy. Its destination and copies keep their defaults even though
    // the callback changed the fields.
    ui::OpcoesImpressao cancelado = o;
    EXPECT_EQ(ui::DialogoImpressao(cancelado, nullptr, dirige(false)), QDialog::Rejected);
    EXPECT_EQ(cancelado.destino, ui::OpcoesImpressao::Destino::Visualizar);
    EXPECT_EQ(cancelado.copias, 1);

    EXPECT_EQ(ui::DialogoImpressao(o, nullptr, dirige(true)), QDialog::Accepted);
    EXPECT_EQ(o.destino, ui::OpcoesImpressao::Destino::Arquivo);
    EXPECT_EQ(o.arquivo, QStringLiteral("/tmp/boletos"));
    EXPECT_EQ(o.paginaInicial, 2);
    EXPECT_EQ(o.paginaFinal, 3);
    EXPECT_EQ(o.copias, 2);
    // The printer queue survives even when a file destination is chosen.
    EXPECT_EQ(o.fila, QStringLiteral("matricial"));
}
