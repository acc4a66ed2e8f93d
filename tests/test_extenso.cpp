// The amount in words: every joiner between the groups, the currency names, the
// cents, and the amounts that give no words.
#include <gtest/gtest.h>

#include "kovrabank/extenso.h"
#include "support/qt_printers.h"

using namespace kovra;

// Every row is checked through both ways of getting the words: GetExtenso on the amount, and
// SetValue followed by Text. Both must give the same text, the empty text included.
TEST(Extenso, WordsOfAmounts)
{
    // One case: the amount, and the exact UTF-8 wording expected for it, which is empty when the
    // amount gives no words.
    const struct {
        double valor;
        const char* texto;
    } casos[] = {
        {0.01, "um centavo"},
        {0.50, "cinquenta centavos"},
        {1.00, "um real"},
        {1.01, "um real e um centavo"},
        {1.99, "um real e noventa e nove centavos"},
        {2.00, "dois reais"},
        {10.00, "dez reais"},
        {15.00, "quinze reais"},
        {100.00, "cem reais"},
        {101.00, "cento e um reais"},
        {110.00, "cento e dez reais"},
        {119.00, "cento e dezenove reais"},
        {999.00, "novecentos e noventa e nove reais"},
        {1000.00, "um mil reais"},
        {1001.00, "um mil e um reais"},
        {1100.00, "um mil e cem reais"},
        {1234.56, "um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {100000.00, "cem mil reais"},
        {101000.00, "cento e um mil reais"},
        {150000.00, "cento e cinquenta mil reais"},
        {1000000.00, "um milhão de reais"},
        {1000001.00, "um milhão e um reais"},
        {1001000.00, "um milhão e um mil reais"},
        {1150000.00, "um milhão, cento e cinquenta mil reais"},
        {1001001.00, "um milhão, um mil e um reais"},
        {2500000.00, "dois milhões e quinhentos mil reais"},
        {3000500.00, "três milhões e quinhentos reais"},
        {3000250.00, "três milhões, duzentos e cinquenta reais"},
        {1000000.25, "um milhão de reais e vinte e cinco centavos"},
        {1000000000.00, "um bilhão de reais"},
        {1100000000.00, "um bilhão e cem milhões de reais"},
        {1150000000.00, "um bilhão, cento e cinquenta milhões de reais"},
        {2000001000.00, "dois bilhões e um mil reais"},
        {2001000000.00, "dois bilhões e um milhão de reais"},
        {2001000001.00, "dois bilhões, um milhão e um reais"},
        {999999999999.99,
         "novecentos e noventa e nove bilhões, novecentos e noventa e nove milhões, novecentos e noventa e nove "
         "mil, novecentos e noventa e nove reais e noventa e nove centavos"},
        // Taken to the nearest cent exactly, from the amount's decimal form.
        {1.005, "um real e um centavo"},
        {0.1 + 0.2, "trinta centavos"},
        {1.995, "dois reais"},
        // No words: nothing to pay, or past what the forms hold.
        {0, ""},
        {0.004, ""},
        {-5, ""},
        {1e12, ""},
        {999999999999.995, ""},
    };
    // One object is reused for every row. Each SetValue must replace the stored words entirely, or
    // the text of the previous row would show up in the next check.
    TExtenso e;
    for (const auto& c : casos) {
        // The amount is streamed after each failure so that the message names the row that failed.
        EXPECT_EQ(e.GetExtenso(c.valor), QString::fromUtf8(c.texto)) << c.valor;
        e.SetValue(c.valor);
        EXPECT_EQ(e.Text(), QString::fromUtf8(c.texto)) << c.valor;
    }
}

// GetExtenso works only from its argument. After asking for 3, the stored amount and its words
// still belong to the 2 given to SetValue.
TEST(Extenso, GetExtensoLeavesTheStoredAmountAlone)
{
    TExtenso e;
    e.SetValue(2);
    EXPECT_EQ(e.GetExtenso(3), QStringLiteral("três reais"));
    EXPECT_EQ(e.Value(), 2);
    EXPECT_EQ(e.Text(), QStringLiteral("dois reais"));
}

// Only the letters a to z are raised. The accented ê, õ and ç stay lower case, so the result is
// not a full Unicode upper-casing.
TEST(Extenso, UpperCaseOfAToZOnly)
{
    EXPECT_EQ(MaiusculasAZ(QStringLiteral("três milhões e março")), QStringLiteral("TRêS MILHõES E MARçO"));
}
