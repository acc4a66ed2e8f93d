// The banded page-report engine: page breaks, repeated bands, page numbers,
// groups, wrapped text, and the PDF and sink output.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "kovrabank/clock.h"
#include "kovrabank/error.h"
#include "kovrabank/report.h"

using namespace kovra;
using namespace kovra::report;

namespace {

// Pages of a PDF file, counted from its page objects.
int PaginasPdf(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString pdf = QString::fromLatin1(f.readAll());
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int n = 0;
    for (auto it = pagina.globalMatch(pdf); it.hasNext(); it.next())
        ++n;
    return n;
}

// A 100 x 100 mm page, margins 10: 80 mm of height. Title 10, column header 6,
// footer 5, details 5: 11 rows on the first page, 13 on the others.
Report Exemplo(int linhas)
{
    Report r;
    r.Title = "Relatório de Teste";
    r.Page.size = QSizeF(100, 100);
    r.TitleBand.height = 10;
    r.TitleBand.Add(Element::MakeText(QRectF(0, 0, 80, 10), "Título do relatório", Font{12, true}));
    r.AddColumn("Número", "NUMERO", 20, Qt::AlignRight);
    r.AddColumn("Nome", "NOME", 60);
    r.PageFooter.height = 5;
    r.PageFooter.Add(Element::MakePageInfo(QRectF(0, 0, 80, 5), "Página %1 de %2"));
    r.Summary.height = 5;
    r.Summary.Add(Element::MakeText(QRectF(0, 0, 80, 5), QString("Total: %1").arg(linhas)));
    std::vector<Row> rows;
    for (int i = 1; i <= linhas; ++i) {
        Row row;
        row.Set("NUMERO", i);
        row.Set("Nome", QString("Linha %1").arg(i));
        rows.push_back(row);
    }
    r.SetRows(rows);
    return r;
}

TEST(Report, QuebraDePaginaRepeteCabecalhosENumeraAsPaginas)
{
    const Document doc = Exemplo(40).Build();
    ASSERT_EQ(doc.PageCount(), 4);  // 11 + 13 + 13 + 3
    const QString p1 = doc.PageText(0);
    const QString p2 = doc.PageText(1);
    const QString p4 = doc.PageText(3);
    EXPECT_TRUE(p1.startsWith("Título do relatório\nNúmero | Nome\n1 | Linha 1\n")) << p1.toStdString();
    EXPECT_TRUE(p1.contains("11 | Linha 11\nPágina 1 de 4")) << p1.toStdString();
    EXPECT_FALSE(p2.contains("Título do relatório"));
    EXPECT_TRUE(p2.startsWith("Número | Nome\n12 | Linha 12\n")) << p2.toStdString();
    EXPECT_TRUE(p2.endsWith("24 | Linha 24\nPágina 2 de 4")) << p2.toStdString();
    EXPECT_TRUE(p4.endsWith("40 | Linha 40\nTotal: 40\nPágina 4 de 4")) << p4.toStdString();
    // Footers sit at the bottom of the page, whatever the page holds.
    for (const Page& p : doc.pages)
        EXPECT_DOUBLE_EQ(p.items.back().rect.y(), 85);

    // Without rows: one page with its headers and the summary.
    const Document vazio = Exemplo(0).Build();
    EXPECT_EQ(vazio.PageCount(), 1);
    EXPECT_EQ(vazio.PageText(0), "Título do relatório\nNúmero | Nome\nTotal: 0\nPágina 1 de 1");
}

TEST(Report, ResumoQueNaoCabeVaiParaNovaPagina)
{
    // 11 rows fill the first page exactly; the summary opens a second one.
    const Document doc = Exemplo(11).Build();
    ASSERT_EQ(doc.PageCount(), 2);
    EXPECT_EQ(doc.PageText(1), "Número | Nome\nTotal: 11\nPágina 2 de 2");
}

TEST(Report, GruposETextoQuebrado)
{
    Report r;
    r.Page.size = QSizeF(100, 200);
    r.AddColumn("Grupo", "GRUPO", 20);
    r.AddColumn("Texto", "TEXTO", 40, Qt::AlignLeft, true);
    Group g;
    g.key = [](const Row& row) { return row.Text("GRUPO"); };
    g.header.height = 5;
    g.header.Add(Element::MakeComputed(QRectF(0, 0, 80, 5), [](const Row& row) { return "Grupo " + row.Text("GRUPO"); }));
    g.footer.height = 5;
    g.footer.Add(Element::MakeComputed(QRectF(0, 0, 80, 5), [](const Row& row) { return "Fim " + row.Text("GRUPO"); }));
    r.Groups.push_back(g);
    const QString longo = "Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" não estão "
                          "preenchidos corretamente no Cadastro do Banco 748";
    std::vector<Row> rows(3);
    rows[0].Set("GRUPO", "A");
    rows[0].Set("TEXTO", "curto");
    rows[1].Set("GRUPO", "A");
    rows[1].Set("TEXTO", longo);
    rows[2].Set("GRUPO", "B");
    rows[2].Set("TEXTO", "fim");
    r.SetRows(rows);
    const Document doc = r.Build();
    ASSERT_EQ(doc.PageCount(), 1);
    EXPECT_EQ(doc.PageText(0), "Grupo | Texto\nGrupo A\nA | curto\nA | " + longo + "\nFim A\nGrupo B\nB | fim\nFim B");

    // The wrapped text makes its row taller, and pushes the next band down.
    const auto& items = doc.pages[0].items;
    auto item = [&](const QString& texto) {
        for (const Item& it : items)
            if (it.text == texto)
                return it;
        return Item{};
    };
    const Item quebrado = item(longo);
    EXPECT_GT(quebrado.rect.height(), 10);
    EXPECT_GE(item("Fim A").rect.y(), quebrado.rect.bottom() - 0.01);
}

TEST(Report, BandaMaiorQueAPaginaNaoTravaOLayout)
{
    Report r;
    r.Page.size = QSizeF(60, 40);  // 20 mm of height
    r.Detail.height = 30;
    r.Detail.Add(Element::MakeField(QRectF(0, 0, 40, 30), "X"));
    std::vector<Row> rows(3);
    for (int i = 0; i < 3; ++i)
        rows[size_t(i)].Set("X", i);
    r.SetRows(rows);
    EXPECT_EQ(r.Build().PageCount(), 3);
}

TEST(Report, PdfComONumeroDePaginas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Document doc = Exemplo(40).Build();
    const QString caminho = dir.filePath("teste.pdf");
    WritePdf(doc, caminho);
    EXPECT_EQ(PaginasPdf(caminho), 4);

    // Through a sink that files every report.
    PdfFolderSink pasta(dir.filePath("relatorios"));
    QStringList avisados;
    pasta.OnFileWritten = [&](const QString& p) { avisados << p; };
    {
        ScopedSink escopo(&pasta);
        Preview(Exemplo(3));
        Preview(Exemplo(3));
    }
    ASSERT_EQ(pasta.Files().size(), 2);
    EXPECT_EQ(avisados, pasta.Files());
    EXPECT_NE(pasta.Files()[0], pasta.Files()[1]);  // same title, same second: not overwritten
    EXPECT_TRUE(QFileInfo(pasta.Files()[0]).fileName().startsWith("Relatorio_de_Teste-"));
    EXPECT_EQ(PaginasPdf(pasta.Files()[1]), 1);

    EXPECT_THROW(WritePdf(doc, "/proc/nao/pode/relatorio.pdf"), Error);
}

TEST(Report, SinkPadraoSemTelaGravaPdfNaPastaConfigurada)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(DefaultSink::Headless());  // tests run offscreen
    const QByteArray antes = qgetenv("KOVRA_RELATORIOS");
    qputenv("KOVRA_RELATORIOS", dir.path().toUtf8());
    QString avisado;
    Default().OnFileWritten = [&](const QString& p) { avisado = p; };
    Print(Exemplo(20));
    Default().OnFileWritten = nullptr;
    if (antes.isEmpty())
        qunsetenv("KOVRA_RELATORIOS");
    else
        qputenv("KOVRA_RELATORIOS", antes);
    EXPECT_EQ(avisado, Default().LastFile());
    EXPECT_EQ(QFileInfo(avisado).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(PaginasPdf(avisado), 2);

    // A recording sink keeps the model and the destination instead.
    RecordingSink gravador;
    ScopedSink escopo(&gravador);
    Preview(Exemplo(1));
    ASSERT_EQ(gravador.documents.size(), 1u);
    EXPECT_EQ(gravador.destinations[0], Destination::Preview);
    EXPECT_EQ(gravador.documents[0].title, "Relatório de Teste");
}

TEST(Report, TextoDosValores)
{
    EXPECT_EQ(TextOf(QDate(2024, 3, 8)), "08/03/2024");
    EXPECT_EQ(TextOf(QDateTime(QDate(2024, 3, 8), QTime(0, 0))), "08/03/2024");
    EXPECT_EQ(TextOf(QDateTime(QDate(2024, 3, 8), QTime(9, 5, 1))), "08/03/2024 09:05:01");
    EXPECT_EQ(TextOf(1.5), "1,5");
    EXPECT_EQ(TextOf(QVariant()), "");
    Row r;
    r.Set("Campo", 7);
    EXPECT_EQ(r.Text("CAMPO"), "7");
    EXPECT_EQ(r.Text("outro"), "");
    EXPECT_TRUE(r.Has("campo"));
}

}  // namespace
