// Text routines of the bank records, Delphi conversions, FormatFloat and cents.
#include "kovrabank/error.h"
#include "kovrabank/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace kovra;

namespace {

struct Caso {
    QString entrada;
    int tamanho;
    QString esperado;
};

}  // namespace

TEST(CamposFixos, PreencheZerosEsquerdaNeverCuts)
{
    const std::vector<Caso> casos = {
        {u"12345"_qs, 3, u"12345"_qs},  {u""_qs, 4, u"0000"_qs},   {u"7"_qs, 5, u"00007"_qs},
        {u"123"_qs, 3, u"123"_qs},      {u"12"_qs, 0, u"12"_qs},   {u"12"_qs, -3, u"12"_qs},
        {u"AB"_qs, 4, u"00AB"_qs},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(PreencheZerosEsquerda(c.entrada, c.tamanho), c.esperado) << c.entrada.toStdString();
}

TEST(CamposFixos, PreencheEspacosDireitaNeverCuts)
{
    const QString cinquenta(50, u'X');
    const std::vector<Caso> casos = {
        {u"ABC"_qs, 5, u"ABC  "_qs}, {cinquenta, 30, cinquenta}, {u""_qs, 3, u"   "_qs},
        {u"ABC"_qs, 3, u"ABC"_qs},   {u"ABC"_qs, -1, u"ABC"_qs},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(PreencheEspacosDireita(c.entrada, c.tamanho), c.esperado) << c.entrada.toStdString();
}

TEST(CamposFixos, RepeatedCharacters)
{
    EXPECT_EQ(Espacos(3), u"   "_qs);
    EXPECT_EQ(Espacos(0), QString());
    EXPECT_EQ(Espacos(-2), QString());
    EXPECT_EQ(Replica(u'*', 4), u"****"_qs);
    EXPECT_EQ(Replica(u'*', -1), QString());
}

TEST(CamposFixos, DigitsAndAlphanumerics)
{
    EXPECT_EQ(SomenteNumeros(u"12.345-6/ab ٣"_qs), u"123456"_qs);  // ASCII digits only
    EXPECT_EQ(SomenteNumeros(u"abc"_qs), QString());
    EXPECT_EQ(SomenteAlfanumericos(u"Ação 12-b_Z"_qs), u"Ao12bZ"_qs);
    EXPECT_EQ(ValorSomenteNumeros(u"R$ 1.234,56"_qs), 123456.0);
    EXPECT_EQ(ValorSomenteNumeros(u"sem digitos"_qs), 0.0);
}

TEST(CamposFixos, FormataNumeroReadsTheDigitsAsANumber)
{
    const std::vector<std::pair<QString, QString>> casos15 = {
        {u"12.345-6"_qs, u"000000000123456"_qs},
        {u""_qs, u"000000000000000"_qs},
        {u"sem digitos"_qs, u"000000000000000"_qs},
        {u"0000"_qs, u"000000000000000"_qs},
        // Longer numbers keep every digit (no trip through a double); leading
        // zeros go, as reading a number drops them.
        {u"12345678901234567890"_qs, u"12345678901234567890"_qs},
        {u"0001234567890123456789"_qs, u"1234567890123456789"_qs},
    };
    for (const auto& [entrada, esperado] : casos15)
        EXPECT_EQ(FormataNumero15(entrada), esperado) << entrada.toStdString();
    EXPECT_EQ(FormataNumero8(u"1/2"_qs), u"00000012"_qs);
    EXPECT_EQ(FormataNumero8(u""_qs), u"00000000"_qs);
    EXPECT_EQ(FormataNumero8(u"123456789"_qs), u"123456789"_qs);
}

TEST(CamposFixos, TrimAndAlign)
{
    EXPECT_EQ(TrimEsquerda(u"  a b  "_qs), u"a b  "_qs);
    EXPECT_EQ(TrimDireita(u"  a b  "_qs), u"  a b"_qs);
    EXPECT_EQ(TrimDireita(u"a\t"_qs), u"a\t"_qs);  // blanks only
    // The blanks are counted on the untrimmed text.
    EXPECT_EQ(AlinhaDireita(u"  ab "_qs, 8), u"   ab"_qs);
    EXPECT_EQ(AlinhaDireita(u"ab"_qs, 5), u"   ab"_qs);
    EXPECT_EQ(AlinhaDireita(u"abcdef"_qs, 3), u"abcdef"_qs);
}

TEST(CamposFixos, ReplaceRoutines)
{
    EXPECT_EQ(TrocaCaractere(u"1.234.567"_qs, u'.', u','), u"1,234,567"_qs);
    const std::vector<std::tuple<QString, QString, QString, QString>> casos = {
        {u"aaa"_qs, u"a"_qs, u"aa"_qs, u"aaaaaa"_qs},  // replaced text is not scanned again
        {u"aaaa"_qs, u"aa"_qs, u"b"_qs, u"bb"_qs},
        {u"a-b-c"_qs, u"-"_qs, u""_qs, u"abc"_qs},
        {u"abc"_qs, u""_qs, u"x"_qs, u"abc"_qs},       // empty search: unchanged
        {u"abc"_qs, u"z"_qs, u"x"_qs, u"abc"_qs},
        {u""_qs, u"a"_qs, u"x"_qs, u""_qs},
    };
    for (const auto& [texto, busca, troca, esperado] : casos)
        EXPECT_EQ(SubstituiTodos(texto, busca, troca), esperado) << texto.toStdString();
}

// --- RemoveAcentos ------------------------------------------------------------

TEST(RemoveAcentos, Examples)
{
    EXPECT_EQ(RemoveAcentos(u"Ação São João"_qs), u"Acao Sao Joao"_qs);
    EXPECT_EQ(RemoveAcentos(u"D'Ávila"_qs), u"D Avila"_qs);
    EXPECT_EQ(RemoveAcentos(u"Müller"_qs), u"Müller"_qs);
    EXPECT_EQ(RemoveAcentos(QString()), QString());
}

TEST(RemoveAcentos, WholeTable)
{
    // Written with the characters themselves, row by row as the table reads.
    const std::vector<std::pair<QChar, QString>> tabela = {
        {u' ', u"\"'£¤©¬±¶¼½¾¿Þ÷þ”†‡"_qs},
        {u'A', u"ÀÁÂÃÄÅÆ"_qs},
        {u'a', u"àáâãäåæª¦"_qs},
        {u'C', u"Ç"_qs},
        {u'c', u"ç¢"_qs},
        {u'E', u"ÈÉÊË"_qs},
        {u'e', u"èéêë"_qs},
        {u'I', u"ÌÍÎÏ¡"_qs},
        {u'i', u"ìíîï"_qs},
        {u'O', u"ÒÓÔÕÖØ"_qs},
        {u'o', u"òóôõöøº°§"_qs},
        {u'U', u"ÙÚÛ"_qs},
        {u'u', u"ùúûµ"_qs},
        {u'Y', u"ÝŸ"_qs},
        {u'y', u"ýÿ¥"_qs},
        {u'N', u"Ñ"_qs},
        {u'n', u"ñ"_qs},
        {u'D', u"Ð"_qs},
        {u'b', u"ß"_qs},
        {u'2', u"²"_qs},
        {u'3', u"³"_qs},
        {u'R', u"Œ"_qs},
        {u'S', u"œŠ"_qs},
        {u'Z', u"Ž"_qs},
        {u'z', u"ž"_qs},
        {u'f', u"ƒ"_qs},
    };
    QString mapeados;
    for (const auto& [troca, caracteres] : tabela) {
        EXPECT_EQ(RemoveAcentos(caracteres), QString(caracteres.size(), troca))
            << caracteres.toStdString();
        mapeados += caracteres;
    }

    // Everything else passes unchanged: the listed exceptions, ASCII, and every
    // other Latin-1 or Windows-1252 character.
    EXPECT_EQ(RemoveAcentos(u"Üü×ð«»®´š€“•"_qs), u"Üü×ð«»®´š€“•"_qs);
    for (char16_t u = 0x20; u < 0x300; ++u) {
        const QChar c(u);
        if (mapeados.contains(c))
            continue;
        EXPECT_EQ(RemoveAcentos(QString(c)), QString(c)) << "U+" << std::hex << int(u);
    }
}

// --- Delphi helpers -----------------------------------------------------------

// Upper case keeps one character for one inside Windows-1252, so a name keeps its
// width in a fixed-width field.
TEST(CaixaAlta, OneCharacterForOneInsideTheCodePage)
{
    EXPECT_EQ(CaixaAlta(QStringLiteral("São joão ação")), QStringLiteral("SÃO JOÃO AÇÃO"));
    EXPECT_EQ(CaixaAlta(QStringLiteral("Straße")), QStringLiteral("STRAßE"));  // not "STRASSE"
    EXPECT_EQ(CaixaAlta(QStringLiteral("5µm ÿ")), QStringLiteral("5µM Ÿ"));    // µ has no capital in the code page
    EXPECT_EQ(CaixaAlta(QString()), QString());
    EXPECT_EQ(RemoveAcentos(CaixaAlta(QStringLiteral("Straße"))).size(), 6);
}

TEST(Delphi, CopyNeverThrows)
{
    const QString s = u"ABCDEF"_qs;
    const std::vector<std::tuple<int, int, QString>> casos = {
        {1, 3, u"ABC"_qs}, {4, 10, u"DEF"_qs}, {0, 2, u"AB"_qs}, {-5, 2, u"AB"_qs},
        {6, 1, u"F"_qs},   {7, 1, u""_qs},     {100, 5, u""_qs}, {3, 0, u""_qs},
        {3, -1, u""_qs},
    };
    for (const auto& [indice, quantidade, esperado] : casos)
        EXPECT_EQ(Copy(s, indice, quantidade), esperado) << indice << "," << quantidade;
}

TEST(Delphi, TrimDropsEverythingUpToBlank)
{
    EXPECT_EQ(Trim(u"\t a b \r\n"_qs), u"a b"_qs);
    EXPECT_EQ(TrimLeft(u"\x01 a "_qs), u"a "_qs);
    EXPECT_EQ(TrimRight(u" a \x1A"_qs), u" a"_qs);
    EXPECT_EQ(Trim(u" \t "_qs), QString());
}

TEST(Delphi, StrToInt)
{
    EXPECT_EQ(StrToInt(u"123"_qs), 123);
    EXPECT_EQ(StrToInt(u" -45 "_qs), -45);
    EXPECT_EQ(StrToInt(u"+7"_qs), 7);
    EXPECT_EQ(StrToInt(u"007"_qs), 7);
    EXPECT_EQ(StrToInt(u"9223372036854775807"_qs), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt(u"-9223372036854775808"_qs), std::numeric_limits<qint64>::min());

    for (const QString& ruim : {u"12a"_qs, u""_qs, u"1.0"_qs, u"-"_qs, u"1 2"_qs,
                                u"9223372036854775808"_qs}) {
        try {
            StrToInt(ruim);
            ADD_FAILURE() << "no error for " << ruim.toStdString();
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.Message(), u"'"_qs + ruim + u"' não é um valor inteiro válido"_qs);
        }
    }
    bool ok = true;
    EXPECT_EQ(StrToIntDef(u"x"_qs, 9, &ok), 9);
    EXPECT_FALSE(ok);
}

TEST(Delphi, StrToFloat)
{
    EXPECT_DOUBLE_EQ(StrToFloat(u"1,5"_qs), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat(u"1.5"_qs), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat(u" -0,25 "_qs), -0.25);
    EXPECT_DOUBLE_EQ(StrToFloat(u"1e3"_qs), 1000.0);
    EXPECT_DOUBLE_EQ(StrToFloat(u",5"_qs), 0.5);
    for (const QString& ruim : {u"abc"_qs, u""_qs, u","_qs, u"1.234,56"_qs, u"1e"_qs, u"R$ 5"_qs}) {
        try {
            StrToFloat(ruim);
            ADD_FAILURE() << "no error for " << ruim.toStdString();
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.Message(), u"'"_qs + ruim + u"' não é um valor de ponto flutuante válido"_qs);
        }
    }
}

TEST(Delphi, FloatToStrOnTheRegionalSettings)
{
    const std::vector<std::pair<double, QString>> casos = {
        {1.5, u"1,5"_qs},
        {12345, u"12345"_qs},
        {-0.25, u"-0,25"_qs},
        {0, u"0"_qs},
        {0.1 + 0.2, u"0,3"_qs},
        {1.0 / 3, u"0,333333333333333"_qs},
        {123456789012345.0, u"123456789012345"_qs},
        {0.0001, u"0,0001"_qs},
        {1e15, u"1E15"_qs},
        {1.5e20, u"1,5E20"_qs},
        {1e-5, u"1E-5"_qs},
    };
    for (const auto& [valor, esperado] : casos)
        EXPECT_EQ(FloatToStr(valor), esperado) << valor;
}

// --- FormatFloat and cents ----------------------------------------------------

TEST(FormatFloat, DelphiPatterns)
{
    struct F {
        const char16_t* padrao;
        double valor;
        const char16_t* esperado;
    };
    const std::vector<F> casos = {
        {u"0", 12.5, u"13"},
        {u"0", -12.5, u"-13"},
        {u"0", -0.4, u"0"},  // rounds to zero: no sign
        {u"0.00", 1.005, u"1,01"},
        {u"0.00", 2.675, u"2,68"},
        {u"0.00", 0.1 + 0.2, u"0,30"},
        {u"0.00", 1234.5, u"1234,50"},
        {u"0.00", -0.001, u"0,00"},
        {u",0.00", 1234567.891, u"1.234.567,89"},
        {u",0.00", 999.999, u"1.000,00"},
        {u"#,##0.00", 0, u"0,00"},
        {u"#,##0.00", -1234.565, u"-1.234,57"},
        {u"#,##0.00", 12.3, u"12,30"},
        {u"###,###,##0.00", 1234567.5, u"1.234.567,50"},
        {u"###,###,##0.00", 1234567890123.45, u"1.234.567.890.123,45"},
        {u"000000", 42, u"000042"},
        {u"000000", 1234567, u"1234567"},
        {u"000000000000000", 123456, u"000000000123456"},
        {u"000000000000000", 12345.67 * 100, u"000000001234567"},
        {u"0.##", 1.5, u"1,5"},
        {u"0.##", 2, u"2"},
        {u"\"R$ \"#,##0.00", 1234.5, u"R$ 1.234,50"},
        {u"0.00;(0.00);zero", -5, u"(5,00)"},
        {u"0.00;(0.00);zero", 0.001, u"zero"},
        {u"000\".\"000\".\"000\"-\"00", 11144477735, u"111.444.777-35"},
    };
    for (const F& c : casos)
        EXPECT_EQ(FormatFloat(QString::fromUtf16(c.padrao), c.valor), QString::fromUtf16(c.esperado))
            << QString::fromUtf16(c.padrao).toStdString() << " " << c.valor;
    EXPECT_EQ(FormatFloat(QString(), 1.5), u"1,5"_qs);
}

TEST(Centavos, ExactFromTheDecimalText)
{
    const std::vector<std::pair<double, qint64>> casos = {
        {1.005, 101},
        {0.1 + 0.2, 30},
        {19.99, 1999},
        {2.675, 268},
        {0.005, 1},
        {-1.005, -101},
        {0, 0},
        {1e-10, 0},
        {1234567.895, 123456790},
        {9999999999999.99, 999999999999999},
        {1e13, 1000000000000000},
    };
    for (const auto& [valor, esperado] : casos)
        EXPECT_EQ(Centavos(valor), esperado) << valor;
    EXPECT_EQ(Escala(1.23456, 4), 12346);
    EXPECT_EQ(Escala(1234.5, 0), 1235);
    EXPECT_EQ(Centavos(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(Centavos(1e300), std::numeric_limits<qint64>::max());
}
