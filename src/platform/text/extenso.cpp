// The amount in words. An amount is split into groups of three digits (billions,
// millions, thousands, units) and the cents; each group is written in words with
// its name, and the groups are joined by ", ", " e " or " de" after what has been
// written so far, as the forms expect.
#include "kovrabank/extenso.h"

#include "kovrabank/text.h"

namespace kovra {

namespace {

const char* const kUnidades[] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove"};
const char* const kDez[] = {"dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const char* const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};

// A group of three digits in words, without its name ("" for 0).
QString Grupo(int v)
{
    if (v == 0)
        return {};
    if (v == 100)
        return QStringLiteral("cem");
    QStringList palavras;
    const int c = v / 100, d = (v % 100) / 10, u = v % 10;
    if (c > 0)
        palavras << QString::fromUtf8(kCentenas[c]);
    if (d == 1) {
        palavras << QString::fromUtf8(kDez[u]);
    } else {
        if (d > 1)
            palavras << QString::fromUtf8(kDezenas[d]);
        if (u > 0)
            palavras << QString::fromUtf8(kUnidades[u]);
    }
    return palavras.join(QStringLiteral(" e "));
}

QString ComNome(int v, const char* singular, const char* plural)
{
    if (v == 0)
        return {};
    return Grupo(v) + QLatin1Char(' ') + QString::fromUtf8(v == 1 ? singular : plural);
}

bool CentenaQuebrada(int v) { return v >= 100 && v % 100 != 0; }

}  // namespace

QString TExtenso::Extenso(qint64 centavos)
{
    if (centavos <= 0 || centavos >= 100'000'000'000'000LL)
        return {};
    const qint64 reais = centavos / 100;
    const int cents = static_cast<int>(centavos % 100);
    const int bilhoes = static_cast<int>(reais / 1'000'000'000);
    const int milhoes = static_cast<int>(reais / 1'000'000 % 1000);
    const int milhares = static_cast<int>(reais / 1000 % 1000);
    const int unidades = static_cast<int>(reais % 1000);

    const QString wMilhoes = ComNome(milhoes, "milhão", "milhões");
    const QString wMilhares = milhares == 0 ? QString() : Grupo(milhares) + QStringLiteral(" mil");
    const QString wUnidades = Grupo(unidades);

    QString texto = ComNome(bilhoes, "bilhão", "bilhões");
    if (!texto.isEmpty() && !wMilhoes.isEmpty()) {
        if (CentenaQuebrada(milhoes) || !wMilhares.isEmpty() || !wUnidades.isEmpty())
            texto += QStringLiteral(", ");
        else
            texto += QStringLiteral(" e ");
    }
    texto += wMilhoes;
    if (!texto.isEmpty()) {
        if (wMilhares.isEmpty() && wUnidades.isEmpty())
            texto += QStringLiteral(" de");
        else if (milhares != 0 && unidades != 0)
            texto += QStringLiteral(", ");
        else if (!wMilhares.isEmpty())
            texto += CentenaQuebrada(milhares) ? QStringLiteral(", ") : QStringLiteral(" e ");
    }
    texto += wMilhares;
    if (!texto.isEmpty() && !wUnidades.isEmpty())
        texto += CentenaQuebrada(unidades) ? QStringLiteral(", ") : QStringLiteral(" e ");
    texto += wUnidades;

    if (centavos >= 200)
        texto += QStringLiteral(" reais");
    else if (centavos >= 100)
        texto += QStringLiteral(" real");
    if (cents > 0) {
        const QString wCentavos = Grupo(cents) + (cents == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
        if (!texto.isEmpty())
            texto += QStringLiteral(" e ");
        texto += wCentavos;
    }
    return texto;
}

void TExtenso::SetValue(double valor)
{
    if (valor == value_)
        return;
    value_ = valor;
    text_ = Extenso(Centavos(valor));
}

QString TExtenso::GetExtenso(double valor) const { return Extenso(Centavos(valor)); }

QString MaiusculasAZ(const QString& texto)
{
    QString out = texto;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

}  // namespace kovra
