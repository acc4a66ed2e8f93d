#pragma once
// The amount in words, in Portuguese, as duplicatas, cheques and receipts print
// it: "um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos".

#include <QString>
#include <QtGlobal>

namespace kovra {

class TExtenso {
public:
    // The stored amount; the words are recomputed only when it changes.
    double Value() const { return value_; }
    void SetValue(double valor);
    // The words of the stored amount.
    QString Text() const { return text_; }
    // The words of any amount; the stored amount and its words are not touched.
    QString GetExtenso(double valor) const;

    // The words of an amount in whole centavos: empty for 0 and below, and from
    // 10^12 reais up.
    static QString Extenso(qint64 centavos);

private:
    double value_ = 0;
    QString text_;
};

// Upper case of the letters a-z only: accented letters stay as they are
// ("três" -> "TRêS"), as the pre-printed forms have always received them.
QString MaiusculasAZ(const QString& texto);

}  // namespace kovra
