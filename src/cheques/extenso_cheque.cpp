#include "cheques/extenso_cheque.h"

#include "kovrabank/extenso.h"
#include "kovrabank/text.h"

namespace kovra::cheques {

namespace {

// Fills one line from position p (1-based) of the words up to position A; when
// the words end on this line the line is closed: asterisks up to position T and
// ")". Returns whether the words closed here; p is left where the line stopped.
bool Preenche(const QString& w, int& p, int a, int t, QString& linha)
{
    bool fechou = false;
    int lacuna = 0;
    while (p <= a && lacuna <= 1) {
        QString c = p <= w.size() ? QString(w[p - 1]) : QString();
        if (!c.isEmpty()) {
            lacuna = 0;
            linha += c;
        } else {
            if (lacuna == 1) {
                c = QStringLiteral(")");
                if (p + 1 <= t) {
                    linha += QString(t - p, QLatin1Char('*'));
                    p = t + 1;
                }
                fechou = true;
            }
            ++lacuna;
            linha += c;
        }
        ++p;
    }
    return fechou;
}

}  // namespace

LinhasExtenso ExtensoDoCheque(double valor, bool valorNaLinha)
{
    const QString w = MaiusculasAZ(TExtenso().GetExtenso(valor));
    const QString valorTexto = FormatFloat(QStringLiteral("###,###,##0.00"), valor);
    const int l = valorTexto.size();
    LinhasExtenso r;
    int p = 1;
    bool fechou = false;
    if (valorNaLinha) {
        r.linha1 = QLatin1Char('(') + valorTexto + QStringLiteral(")(");
        fechou = Preenche(w, p, 52 - l, 52 - l, r.linha1);
        if (fechou) {
            r.linha2 = QLatin1Char('(') + QString(std::max(0, 110 - l - p + 1), QLatin1Char('*')) + QLatin1Char(')');
        } else {
            p = 53 - l;
            Preenche(w, p, 110, 107 - l, r.linha2);
        }
    } else {
        r.linha1 = QStringLiteral("(");
        fechou = Preenche(w, p, 55, 55, r.linha1);
        if (fechou) {
            r.linha2 = QLatin1Char('(') + QString(std::max(0, 110 - p + 1), QLatin1Char('*')) + QLatin1Char(')');
        } else {
            p = 56;
            Preenche(w, p, 110, 110, r.linha2);
        }
    }
    return r;
}

}  // namespace kovra::cheques
