// The amount in words on a cheque: where the words break, how each line is
// closed with asterisks, and the two modes (with and without the amount in
// figures at the start of the first line).
#include <gtest/gtest.h>

#include "cheques/extenso_cheque.h"
#include "support/qt_printers.h"

using namespace kovra;

TEST(ExtensoCheque, LinesOfTheAmountInWords)
{
    const QString longo = QStringLiteral("QUATROCENTOS E CINQUENTA E QUATRO REAIS E CINQUENTA E QUATRO CENTAVOS");
    const struct {
        double valor;
        bool valorNaLinha;
        QString linha1, linha2;
    } casos[] = {
        // Words only, 40 characters: closed on the first line, the second all stars.
        {32.16, false, QStringLiteral("(TRINTA E DOIS REAIS E DEZESSEIS CENTAVOS") + QString(13, u'*') + u')',
         u'(' + QString(54, u'*') + u')'},
        // 69 characters: 55 on the first line, the rest (a word split) on the second.
        {454.54, false, u'(' + longo.left(55), longo.mid(55) + QString(39, u'*') + u')'},
        // The amount in figures first: the words have 52 - 8 positions.
        {1000, true, QStringLiteral("(1.000,00)(UM MIL REAIS") + QString(30, u'*') + u')',
         u'(' + QString(57, u'*') + u')'},
        {454.54, true, QStringLiteral("(454,54)(") + longo.left(46),
         longo.mid(46) + QString(107 - 6 - (53 - 6) - (longo.size() - 46) - 1, u'*') + u')'},
    };
    for (const auto& c : casos) {
        const cheques::LinhasExtenso r = cheques::ExtensoDoCheque(c.valor, c.valorNaLinha);
        EXPECT_EQ(r.linha1, c.linha1) << c.valor << " " << c.valorNaLinha;
        EXPECT_EQ(r.linha2, c.linha2) << c.valor << " " << c.valorNaLinha;
    }
    // Words only: the first line never runs past its bracket and 55 characters.
    for (double v : {0.01, 32.16, 454.54, 999999999999.99})
        EXPECT_LE(cheques::ExtensoDoCheque(v, false).linha1.size(), 56) << v;
}
