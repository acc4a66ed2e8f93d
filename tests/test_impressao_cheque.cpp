// Printed cheques, their backs and their file copies: the pages of a run against
// their golden pictures (one and two cheques per page, words only), where each
// item of a cheque lands, the backs carried over six rows, and the copies' pages
// of 34 lines in Windows-1252 with CR LF. KOVRA_GRAVA_GOLDEN=1 writes the golden
// files again after a deliberate change.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "cheques/impressao_cheque.h"
#include "kovrabank/bankfile.h"
#include "kovrabank/error.h"
#include "support/qt_printers.h"

using namespace kovra;
using namespace kovra::cheques;

namespace {

// A cheque form of 80 columns and 18 lines; `porPagina` cheques side by side.
LeiauteCheque Leiaute(int porPagina = 1)
{
    LeiauteCheque l;
    l.codigoBanco = 341;
    l.nomeBanco = QStringLiteral("Banco Itaú S.A.");
    l.quantidadeLinhas = 18;
    l.largura = 80;
    l.quantidadeCheques = porPagina;
    l.linhaValor = 2, l.colunaValor = 60;
    l.linhaExtenso1 = 5, l.colunaExtenso1 = 14;
    l.linhaExtenso2 = 7, l.colunaExtenso2 = 3;
    l.linhaNominal = 9, l.colunaNominal = 5;
    l.linhaData = 12, l.colunaData = 34;
    l.linhaAno = 12, l.colunaAno = 70;
    return l;
}

ChequeImpresso Cheque(const char* numero, const char* nominal, double valor, QDate data, bool valorNoExtenso = true)
{
    return ChequeImpresso{1, QString::fromUtf8(numero), QString::fromUtf8(nominal), valor, data, valorNoExtenso};
}

const std::vector<ChequeImpresso> kTres{
    Cheque("000123", "Agropecuária Três Irmãos Ltda.", 1234.56, QDate(2025, 3, 4)),
    Cheque("000124", "José Antônio Simões", 49.99, QDate(2025, 11, 28)),
    Cheque("000125", "Cooperativa dos Cafeicultores da Alta Mogiana", 150000, QDate(2025, 7, 1)),
};

// A report opened on the form's page.
struct Folha {
    explicit Folha(const LeiauteCheque& l)
    {
        ConfiguraFolha(rd, l, true);
        rd.Abrir();
    }
    const matricial::Documento& doc() const { return rd.Documento(); }
    // The text placed at a row and column of a page (0-based), or "<nada>".
    QString Em(int pagina, int linha, int coluna) const
    {
        for (const matricial::Celula& c : doc().paginas.at(pagina).celulas)
            if (c.linha == linha && c.coluna == coluna)
                return c.texto;
        return QStringLiteral("<nada>");
    }
    TRDprint rd;
};

void ConfereGolden(const QString& obtido, const QString& nome)
{
    const QString caminho = QStringLiteral(KOVRA_TEST_DATA "/cheques/impressao/") + nome;
    if (qEnvironmentVariableIntValue("KOVRA_GRAVA_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(caminho).path());
        QFile g(caminho);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate)) << caminho.toStdString();
        g.write(obtido.toUtf8());
        return;
    }
    QFile g(caminho);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly)) << caminho.toStdString();
    EXPECT_EQ(obtido.toStdString(), QString::fromUtf8(g.readAll()).toStdString()) << nome.toStdString();
}

}  // namespace

TEST(ImpressaoCheque, TheSheetFollowsTheForm)
{
    LeiauteCheque l = Leiaute(3);
    l.quantidadeLinhas = 24;
    for (bool oitavos : {false, true}) {
        l.oitavos = oitavos;
        TRDprint rd;
        rd.TamanhoQteLPP = oitavos ? TLPP::Seis : TLPP::Oito;  // the other one
        ConfiguraFolha(rd, l, false);                          // a back keeps the spacing
        EXPECT_EQ(rd.TamanhoQteLPP, oitavos ? TLPP::Seis : TLPP::Oito);
        EXPECT_EQ(rd.TamanhoQteColunas, 240);
        EXPECT_EQ(rd.TamanhoQteLinhas, 24);
        ConfiguraFolha(rd, l, true);
        EXPECT_EQ(rd.TamanhoQteLPP, oitavos ? TLPP::Oito : TLPP::Seis);
    }
}

// Whole pages of a run against the pictures checked by hand against the form.
TEST(ImpressaoCheque, RunsPrintTheGoldenPages)
{
    const std::vector<ChequeImpresso> soExtenso{
        Cheque("000200", "Companhia Paulista de Força e Luz - Regional de Ribeirão Preto", 32.16, QDate(2025, 9, 15), false)};
    const struct {
        const char* golden;
        int porPagina;
        std::vector<ChequeImpresso> cheques;
        int paginas;
    } casos[] = {
        {"um-por-pagina.txt", 1, {kTres[0], kTres[1]}, 2},
        {"dois-por-pagina.txt", 2, kTres, 2},
        {"so-extenso.txt", 1, soExtenso, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.golden);
        Folha f(Leiaute(c.porPagina));
        ImprimeCheques(f.rd, Leiaute(c.porPagina), c.cheques, QStringLiteral("Franca"));
        EXPECT_EQ(int(f.doc().paginas.size()), c.paginas);
        EXPECT_TRUE(f.doc().avisos.empty()) << f.doc().avisos[0].texto.toStdString();
        ConfereGolden(matricial::ImagemTextoCompleta(f.doc()), QString::fromLatin1(c.golden));
    }
}

// The cheque in the second position is the first one's items, each 80 columns
// to the right; the third cheque starts page 2 at the left.
TEST(ImpressaoCheque, EveryItemOfASecondChequeMovesByTheWidth)
{
    const LeiauteCheque l = Leiaute(2);
    Folha run(l);
    ImprimeCheques(run.rd, l, kTres, QStringLiteral("Franca"));
    const auto& pagina1 = run.doc().paginas.at(0).celulas;
    ASSERT_EQ(run.doc().paginas.size(), 2u);
    for (int k : {1, 2}) {
        Folha so(l);
        ImprimeCheque(so.rd, l, 0, kTres[k], QStringLiteral("Franca"));
        const auto& sozinho = so.doc().paginas.at(0).celulas;
        const auto& impressos = k == 1 ? std::vector(pagina1.begin() + 6, pagina1.end())
                                       : run.doc().paginas.at(1).celulas;
        ASSERT_EQ(impressos.size(), sozinho.size());
        for (size_t i = 0; i < sozinho.size(); ++i) {
            EXPECT_EQ(impressos[i].texto, sozinho[i].texto);
            EXPECT_EQ(impressos[i].linha, sozinho[i].linha);
            EXPECT_EQ(impressos[i].coluna, sozinho[i].coluna + (k == 1 ? 80 : 0)) << impressos[i].texto.toStdString();
        }
    }
}

TEST(ImpressaoCheque, PayeeDateAndAmount)
{
    const LeiauteCheque l = Leiaute();
    const QString n54(54, u'N'), n55(55, u'N'), n60(60, u'N');
    const struct {
        QString nominal;
        QString impresso;
    } nominais[] = {
        {QStringLiteral("ACME LTDA"), QStringLiteral("ACME LTDA") + QString(46, u'*')},
        {QStringLiteral("  ACME LTDA   "), QStringLiteral("ACME LTDA") + QString(46, u'*')},  // no gap before the stars
        {n54, n54 + u'*'},
        {n55, n55},
        {n60, n60},
    };
    for (const auto& c : nominais) {
        Folha f(l);
        ChequeImpresso ch = kTres[0];
        ch.nominal = c.nominal;
        ImprimeCheque(f.rd, l, 0, ch, QStringLiteral("Franca"));
        EXPECT_EQ(f.Em(0, l.linhaNominal, l.colunaNominal), c.impresso);
    }

    const struct {
        QDate data;
        double valor;
        const char* local;
        const char* ano;
        const char* valorImpresso;
    } datas[] = {
        {QDate(2025, 3, 4), 0.5, "Franca, 04    Março", "2025", "(0,50)"},
        {QDate(2024, 2, 29), 1234567.8, "Franca, 29    Fevereiro", "2024", "(1.234.567,80)"},
        {QDate(2026, 1, 5), 999999999.99, "Franca, 05    Janeiro", "2026", "(999.999.999,99)"},
    };
    for (const auto& c : datas) {
        Folha f(l);
        ChequeImpresso ch = kTres[0];
        ch.data = c.data;
        ch.valor = c.valor;
        ImprimeCheque(f.rd, l, 0, ch, QStringLiteral("Franca"));
        EXPECT_EQ(f.Em(0, l.linhaData, l.colunaData), QString::fromUtf8(c.local));
        EXPECT_EQ(f.Em(0, l.linhaAno, l.colunaAno), QString::fromUtf8(c.ano));
        EXPECT_EQ(f.Em(0, l.linhaValor, l.colunaValor), QString::fromUtf8(c.valorImpresso));
    }

    // A cheque without a date is refused before anything is placed.
    Folha f(l);
    ChequeImpresso semData = kTres[0];
    semData.data = QDate();
    try {
        ImprimeCheque(f.rd, l, 0, semData, QStringLiteral("Franca"));
        ADD_FAILURE() << "sem data";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("000123"))) << e.Message().toStdString();
    }
    EXPECT_TRUE(f.doc().paginas.at(0).celulas.empty());
}

TEST(ImpressaoCheque, TitlesOfTheBack)
{
    const auto t = [](const char* especie, const char* numero, const char* banco) {
        return TituloPago{QString::fromUtf8(especie), QString::fromUtf8(numero), QString::fromUtf8(banco), {}, 0};
    };
    EXPECT_EQ(ListaTitulosVerso({}), QString());
    EXPECT_EQ(ListaTitulosVerso({t("DM", "004512/1", "98765"), t("NP", "77", "."), t("DM ", " 12/3 ", " - "),
                                 t("BL", "5", ""), t("BL", "6", "   "), t("", "8", "")}),
              QStringLiteral("DM-98765, NP-77, DM-12/3, BL-5, BL-6, -8"));
}

// Two backs a page; the cheque without titles keeps its place with a blank back,
// so every later back stays on the reverse of its own cheque. A list over 320
// characters ends with "...".
TEST(ImpressaoCheque, BacksOverSixRows)
{
    const LeiauteCheque l = Leiaute(2);
    std::vector<TituloPago> muitos, demais;
    for (int i = 0; i < 24; ++i)
        muitos.push_back(TituloPago{QStringLiteral("DM"), QStringLiteral("%1/1").arg(4500 + i, 6, 10, QLatin1Char('0')), {}, {}, 0});
    for (int i = 0; i < 40; ++i)
        demais.push_back(TituloPago{QStringLiteral("NP"), QString::number(81000 + i), {}, {}, 0});
    const QString longa = ListaTitulosVerso(muitos), excessiva = ListaTitulosVerso(demais);
    ASSERT_GT(longa.size(), 260);
    ASSERT_LE(longa.size(), 320);
    ASSERT_GT(excessiva.size(), 320);
    const QString curta = QStringLiteral("DM-004512/1");

    Folha f(l);
    ImprimeVersos(f.rd, l, {longa, QString(), curta, excessiva});
    ASSERT_EQ(f.doc().paginas.size(), 2u);
    EXPECT_TRUE(f.doc().avisos.empty());
    ConfereGolden(matricial::ImagemTextoCompleta(f.doc()), QStringLiteral("versos.txt"));

    // What the rows hold, put back together, is the list (cut and marked when too long).
    const auto junta = [&](int pagina, int c) {
        QString s = f.Em(pagina, 5, c + 41);
        for (int linha = 6; linha <= 10; ++linha)
            if (f.Em(pagina, linha, c) != QLatin1String("<nada>"))
                s += f.Em(pagina, linha, c);
        return s;
    };
    EXPECT_EQ(f.Em(0, 5, 5), QStringLiteral("Este cheque destina-se ao pagamento de: "));
    EXPECT_EQ(junta(0, 5), longa);
    EXPECT_EQ(f.doc().paginas[0].celulas.size(), 2u + 5u);  // the second cheque's back is blank
    EXPECT_EQ(f.Em(1, 5, 5 + 41), curta);
    EXPECT_EQ(f.doc().paginas[1].celulas.size(), 2u + 2u + 5u);  // a short list fills no more rows
    EXPECT_EQ(junta(1, 85), excessiva.left(317) + QStringLiteral("..."));

    // A form too narrow for the list: the printer's cut is reported, not hidden.
    LeiauteCheque estreito = Leiaute();
    estreito.largura = 60;
    Folha g(estreito);
    ImprimeVerso(g.rd, estreito, 0, curta + QStringLiteral(", DM-004513/1"));
    ASSERT_EQ(g.doc().avisos.size(), 1u);
    EXPECT_EQ(g.doc().avisos[0].cortado, QStringLiteral("-0045"));
}

namespace {

std::vector<TituloPago> Titulos(int n, double base = 100)
{
    static const char* const kQuem[] = {"Transportadora Rápida Ltda.", "Posto São Cristóvão", "Açúcar União S.A.",
                                        "Gráfica Três Pontas", "Energia\r\nElétrica"};
    std::vector<TituloPago> r;
    for (int i = 0; i < n; ++i)
        r.push_back(TituloPago{QStringLiteral("DM"), QStringLiteral("%1/1").arg(4500 + i, 6, 10, QLatin1Char('0')), {},
                               QString::fromUtf8(kQuem[i % 5]), base + i * 37.5});
    return r;
}

CopiaCheque Copia(const ChequeImpresso& c, std::vector<TituloPago> linhas)
{
    return CopiaCheque{QStringLiteral("Banco Itaú S.A."), QStringLiteral("0912-3"), c, std::move(linhas)};
}

QStringList Linhas(const QByteArray& bytes)
{
    QStringList l = DeCp1252(bytes).split(QStringLiteral("\r\n"));
    EXPECT_EQ(l.takeLast(), QString());  // every line ends with CR LF
    return l;
}

}  // namespace

TEST(ImpressaoCheque, CopiesFileIsTheGoldenOne)
{
    std::vector<TituloPago> tres = Titulos(3);
    tres[1].especie = QStringLiteral("NP");
    tres[1].numeroTitulo = QStringLiteral("1234567890/12");  // longer than its 8 columns
    tres[2].valorLiquido = 12345678.9;                       // longer than its 12 columns
    ChequeImpresso longo = kTres[0];
    longo.numero = QStringLiteral("0000012345678");
    ChequeImpresso usina = kTres[2];
    usina.nominal = QStringLiteral("Usina AÇÚCAR Guaíra");
    const std::vector<CopiaCheque> copias{Copia(longo, tres), Copia(kTres[1], {}), Copia(usina, Titulos(20))};

    const QByteArray bytes = CopiasCheque(copias, 7);
    ConfereGolden(DeCp1252(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), QStringLiteral("copias.txt"));

    // Windows-1252 with CR LF, nothing else ending a line.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\r'));
    EXPECT_TRUE(bytes.contains(QByteArray(29, ' ') + "Usina A\xC7\xDA" "CAR Gua\xEDra\r\n"));

    const QStringList l = Linhas(bytes);
    ASSERT_EQ(l.size(), 34 * 3);
    // The cheque without rows uses no copy number.
    EXPECT_EQ(l[0], QString(46, u' ') + QStringLiteral("Copia: 7/1"));
    EXPECT_EQ(l[34], QString(46, u' ') + QStringLiteral("Copia: 8/1"));
    EXPECT_EQ(l[68], QStringLiteral("       CONTINUACAO DA COPIA ANTERIOR         Copia: 8/2"));
    // Numbers are never cut.
    EXPECT_EQ(l[5], QStringLiteral("        0000012345678") + QString(30, u' ') + QStringLiteral("1.234,56"));
    EXPECT_TRUE(l[13].contains(QStringLiteral("   NP 1234567890/12 "))) << l[13].toStdString();
    EXPECT_TRUE(l[14].endsWith(QStringLiteral(" 12.345.678,90"))) << l[14].toStdString();
    // Each page of the second copy carries its own cheque's amount and words.
    for (int inicio : {34, 68}) {
        EXPECT_TRUE(l[inicio + 5].endsWith(QStringLiteral("150.000,00"))) << inicio;
        EXPECT_EQ(l[inicio + 7], QStringLiteral("       CENTO E CINQUENTA MIL REAIS")) << inicio;
    }
}

// Every page of a copy is 34 lines, whatever the number of titles: the titles
// all come out, in order, and a page that goes on ends with the notice on line 31.
TEST(ImpressaoCheque, CopyPagesKeepTheirLength)
{
    const struct {
        int titulos;
        int paginas;
    } casos[] = {{1, 1}, {3, 1}, {14, 1}, {15, 2}, {20, 2}, {27, 2}, {28, 3}, {29, 3}, {41, 4}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulos);
        const std::vector<TituloPago> titulos = Titulos(c.titulos);
        const QStringList l = Linhas(CopiasCheque({Copia(kTres[0], titulos)}, 1));
        ASSERT_EQ(l.size(), 34 * c.paginas);
        int proximo = 0;
        for (int p = 0; p < c.paginas; ++p) {
            const QStringList pagina = l.mid(34 * p, 34);
            EXPECT_TRUE(pagina[0].endsWith(QStringLiteral("Copia: 1/%1").arg(p + 1))) << pagina[0].toStdString();
            EXPECT_EQ(pagina[30] == QLatin1String("       CONTINUA NA PROXIMA COPIA"), p + 1 < c.paginas) << p;
            for (const QString& linha : pagina) {
                if (linha.startsWith(QStringLiteral("      DM "))) {
                    EXPECT_EQ(linha.mid(9, 8), titulos.at(proximo++).numeroTitulo);
                }
            }
        }
        EXPECT_EQ(proximo, c.titulos);
    }
    EXPECT_TRUE(CopiasCheque({Copia(kTres[0], {})}, 1).isEmpty());
}

TEST(ImpressaoCheque, CopiesFileIsReplacedOrTheFailureNamesIt)
{
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("Cheque.txt"));
    GravaCopias(caminho, QByteArray(500, 'x'));
    GravaCopias(caminho, "curto\r\n");
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("curto\r\n"));

    const QString semPasta = pasta.filePath(QStringLiteral("nao-existe/Cheque.txt"));
    try {
        GravaCopias(semPasta, "x");
        ADD_FAILURE() << "gravou";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().contains(semPasta)) << e.Message().toStdString();
    }
}
