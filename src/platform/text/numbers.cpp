// Delphi conversions and number formatting on the process locale, and money in
// cents. Every rounding works on the value's decimal text (15 significant digits,
// as Delphi prints a Double), never on a scaled double, so 1.005 stays 1.005.
#include "kovrabank/error.h"
#include "kovrabank/text.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace kovra {

namespace {

constexpr int kDigitosSignificativos = 15;

// |valor| = 0.digitos x 10^expoente, digitos without trailing zeros ("" for zero).
struct Decimal {
    bool negativo = false;
    QByteArray digitos;
    int expoente = 0;
};

Decimal ParaDecimal(double valor)
{
    Decimal d;
    d.negativo = std::signbit(valor);
    if (valor == 0 || !std::isfinite(valor))
        return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", kDigitosSignificativos - 1, std::fabs(valor));
    // buf = "d.dddddddddddddde[+-]xx"
    QByteArray texto(buf);
    const qsizetype e = texto.indexOf('e');
    d.digitos = texto.left(1) + texto.mid(2, e - 2);
    d.expoente = texto.mid(e + 1).toInt() + 1;
    while (d.digitos.endsWith('0'))
        d.digitos.chop(1);
    return d;
}

// Adds one to a text of decimal digits.
void Incrementa(QByteArray& digitos)
{
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        if (digitos[i] != '9') {
            ++digitos[i];
            return;
        }
        digitos[i] = '0';
    }
    digitos.prepend('1');
}

// round(|valor| x 10^casas), half away from zero, as a text of digits without
// leading zeros ("0" for zero).
QByteArray InteiroArredondado(const Decimal& d, int casas)
{
    if (d.digitos.isEmpty())
        return "0";
    const qsizetype inteiros = qsizetype(d.expoente) + casas;  // digits before the point
    QByteArray r;
    if (inteiros <= 0) {
        r = (inteiros == 0 && d.digitos[0] >= '5') ? "1" : "0";
        return r;
    }
    if (inteiros >= d.digitos.size()) {
        r = d.digitos;
        r.append(QByteArray(inteiros - d.digitos.size(), '0'));
        return r;
    }
    r = d.digitos.left(inteiros);
    if (d.digitos[inteiros] >= '5')
        Incrementa(r);
    return r;
}

QString DecimalPoint()
{
    return QLocale().decimalPoint();
}

QString GroupSeparator()
{
    return QLocale().groupSeparator();
}

bool SoDigitos(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}  // namespace

// --- Delphi helpers -----------------------------------------------------------

QString Copy(const QString& s, int index, int count)
{
    // Delphi: an index below 1 starts at the first character, keeping the count.
    const qsizetype inicio = index < 1 ? 0 : qsizetype(index) - 1;
    if (count <= 0 || inicio >= s.size())
        return {};
    return s.mid(inicio, count);
}

QString Trim(const QString& s)
{
    return TrimRight(TrimLeft(s));
}

QString TrimLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] <= u' ')
        ++i;
    return s.mid(i);
}

QString TrimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] <= u' ')
        --n;
    return s.left(n);
}

qint64 StrToInt(const QString& s)
{
    bool ok = false;
    const qint64 v = StrToIntDef(s, 0, &ok);
    if (!ok)
        throw ConversionError(u"'"_qs + s + u"' não é um valor inteiro válido"_qs);
    return v;
}

qint64 StrToIntDef(const QString& s, qint64 padrao, bool* ok)
{
    if (ok)
        *ok = false;
    QStringView t = QStringView(s).trimmed();
    bool negativo = false;
    if (!t.isEmpty() && (t[0] == u'+' || t[0] == u'-')) {
        negativo = t[0] == u'-';
        t = t.mid(1);
    }
    if (!SoDigitos(t))
        return padrao;
    // Accumulate as a negative number so that the minimum qint64 still fits.
    qint64 v = 0;
    constexpr qint64 minimo = std::numeric_limits<qint64>::min();
    for (QChar c : t) {
        const int d = c.unicode() - u'0';
        if (v < (minimo + d) / 10)
            return padrao;
        v = v * 10 - d;
    }
    if (!negativo) {
        if (v == minimo)
            return padrao;
        v = -v;
    }
    if (ok)
        *ok = true;
    return v;
}

double StrToFloat(const QString& s)
{
    bool ok = false;
    const double v = StrToFloatDef(s, 0, &ok);
    if (!ok)
        throw ConversionError(u"'"_qs + s + u"' não é um valor de ponto flutuante válido"_qs);
    return v;
}

double StrToFloatDef(const QString& s, double padrao, bool* ok)
{
    if (ok)
        *ok = false;
    const QStringView t = QStringView(s).trimmed();
    // [sign] digits [sep digits] [e [sign] digits], with a digit somewhere in the mantissa.
    QByteArray c;
    c.reserve(t.size());
    qsizetype i = 0;
    auto digitos = [&]() {
        qsizetype n = 0;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') {
            c += char(t[i].unicode());
            ++i;
            ++n;
        }
        return n;
    };
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        c += char(t[i++].unicode());
    qsizetype mantissa = digitos();
    if (i < t.size() && (t[i] == u',' || t[i] == u'.')) {
        c += '.';
        ++i;
        mantissa += digitos();
    }
    if (mantissa == 0)
        return padrao;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        c += 'e';
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            c += char(t[i++].unicode());
        if (digitos() == 0)
            return padrao;
    }
    if (i != t.size())
        return padrao;
    bool convertido = false;
    const double v = c.toDouble(&convertido);
    if (!convertido || !std::isfinite(v))
        return padrao;
    if (ok)
        *ok = true;
    return v;
}

QString FloatToStr(double valor)
{
    if (std::isnan(valor))
        return u"NAN"_qs;
    if (std::isinf(valor))
        return valor < 0 ? u"-INF"_qs : u"INF"_qs;
    const Decimal d = ParaDecimal(valor);
    if (d.digitos.isEmpty())
        return u"0"_qs;
    const QString ponto = DecimalPoint();
    const QString digitos = QString::fromLatin1(d.digitos);
    QString r = d.negativo ? u"-"_qs : QString();
    if (d.expoente > kDigitosSignificativos || d.expoente < -3) {
        // Delphi's general format: "1,5E20", "1E-5".
        r += digitos.left(1);
        if (digitos.size() > 1)
            r += ponto + digitos.mid(1);
        r += u'E' + QString::number(d.expoente - 1);
        return r;
    }
    if (d.expoente <= 0) {
        r += u'0' + ponto + QString(-d.expoente, u'0') + digitos;
        return r;
    }
    if (digitos.size() <= d.expoente)
        return r + digitos + QString(d.expoente - digitos.size(), u'0');
    return r + digitos.left(d.expoente) + ponto + digitos.mid(d.expoente);
}

// --- FormatFloat --------------------------------------------------------------

namespace {

struct Secao {
    enum class Tipo { Zero, Cerquilha, Ponto, Literal };
    struct Item {
        Tipo tipo;
        QString literal;
    };
    std::vector<Item> itens;
    bool agrupa = false;
    int inteiros = 0;    // digit placeholders before the point
    int minInteiros = 0; // from the first '0' before the point
    int decimais = 0;    // digit placeholders after the point
    int minDecimais = 0; // up to the last '0' after the point
};

QStringList Secoes(const QString& pattern)
{
    QStringList r;
    QString atual;
    QChar aspas;
    for (QChar c : pattern) {
        if (!aspas.isNull()) {
            if (c == aspas)
                aspas = QChar();
        } else if (c == u'"' || c == u'\'') {
            aspas = c;
        } else if (c == u';') {
            r << atual;
            atual.clear();
            continue;
        }
        atual += c;
    }
    r << atual;
    return r;
}

Secao Analisa(const QString& texto)
{
    Secao s;
    bool depoisDoPonto = false;
    int primeiroZero = -1;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype fim = texto.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? texto.size() : fim;
            s.itens.push_back({Secao::Tipo::Literal, texto.mid(i + 1, ate - i - 1)});
            i = ate;
        } else if (c == u'0' || c == u'#') {
            const bool zero = c == u'0';
            s.itens.push_back({zero ? Secao::Tipo::Zero : Secao::Tipo::Cerquilha, {}});
            if (depoisDoPonto) {
                ++s.decimais;
                if (zero)
                    s.minDecimais = s.decimais;
            } else {
                if (zero && primeiroZero < 0)
                    primeiroZero = s.inteiros;
                ++s.inteiros;
            }
        } else if (c == u'.') {
            if (!depoisDoPonto) {
                depoisDoPonto = true;
                s.itens.push_back({Secao::Tipo::Ponto, {}});
            }
        } else if (c == u',') {
            s.agrupa = true;
        } else {
            s.itens.push_back({Secao::Tipo::Literal, QString(c)});
        }
    }
    s.minInteiros = primeiroZero < 0 ? 0 : s.inteiros - primeiroZero;
    return s;
}

struct Partes {
    QString inteiros;  // without leading zeros beyond the minimum
    QString decimais;  // without trailing zeros beyond the minimum
    bool zero = true;
};

Partes Divide(const Decimal& d, const Secao& s)
{
    QByteArray escalado = InteiroArredondado(d, s.decimais);
    Partes p;
    p.zero = escalado == "0";
    if (escalado.size() <= s.decimais)
        escalado.prepend(QByteArray(s.decimais - escalado.size() + 1, '0'));
    QByteArray inteiros = escalado.left(escalado.size() - s.decimais);
    QByteArray decimais = escalado.right(s.decimais);
    qsizetype zeros = 0;
    while (zeros < inteiros.size() && inteiros[zeros] == '0')
        ++zeros;
    inteiros.remove(0, zeros);
    if (inteiros.size() < s.minInteiros)
        inteiros.prepend(QByteArray(s.minInteiros - inteiros.size(), '0'));
    while (decimais.size() > s.minDecimais && decimais.endsWith('0'))
        decimais.chop(1);
    p.inteiros = QString::fromLatin1(inteiros);
    p.decimais = QString::fromLatin1(decimais);
    return p;
}

QString Monta(const Secao& s, const Partes& p)
{
    const QString grupo = GroupSeparator();
    const qsizetype n = p.inteiros.size();
    QString r;
    auto digitoInteiro = [&](qsizetype i) {
        r += p.inteiros[i];
        const qsizetype restantes = n - 1 - i;
        if (s.agrupa && restantes > 0 && restantes % 3 == 0)
            r += grupo;
    };
    int marcador = 0;     // integer placeholders seen
    int decimal = 0;      // fraction placeholders seen
    bool depoisDoPonto = false;
    bool inteirosFeitos = s.inteiros > 0;  // placeholders place the integer digits
    for (const Secao::Item& item : s.itens) {
        switch (item.tipo) {
        case Secao::Tipo::Literal:
            r += item.literal;
            break;
        case Secao::Tipo::Zero:
        case Secao::Tipo::Cerquilha:
            if (!depoisDoPonto) {
                // Placeholder k stands for digit k - (placeholders - digits); the
                // first one also takes every digit the pattern has no room for.
                const qsizetype j = marcador - (s.inteiros - n);
                if (marcador == 0) {
                    for (qsizetype i = 0; i <= j; ++i)
                        digitoInteiro(i);
                } else if (j >= 0) {
                    digitoInteiro(j);
                }
                ++marcador;
            } else {
                if (decimal < p.decimais.size())
                    r += p.decimais[decimal];
                ++decimal;
            }
            break;
        case Secao::Tipo::Ponto:
            depoisDoPonto = true;
            if (!inteirosFeitos) {
                // No integer placeholder: the integer digits still show.
                for (qsizetype i = 0; i < n; ++i)
                    digitoInteiro(i);
                inteirosFeitos = true;
            }
            if (!p.decimais.isEmpty())
                r += DecimalPoint();
            break;
        }
    }
    return r;
}

}  // namespace

QString FormatFloat(const QString& pattern, double valor)
{
    if (pattern.isEmpty() || !std::isfinite(valor))
        return FloatToStr(valor);
    const QStringList secoes = Secoes(pattern);
    Decimal d = ParaDecimal(valor);
    const Secao positiva = Analisa(secoes[0]);
    Partes p = Divide(d, positiva);
    if (p.zero && secoes.size() >= 3 && !secoes[2].isEmpty()) {
        const Secao zero = Analisa(secoes[2]);
        return Monta(zero, Divide(Decimal{}, zero));
    }
    if (d.negativo && !p.zero && secoes.size() >= 2 && !secoes[1].isEmpty()) {
        const Secao negativa = Analisa(secoes[1]);
        d.negativo = false;
        return Monta(negativa, Divide(d, negativa));
    }
    const QString r = Monta(positiva, p);
    // A value that rounds to zero shows no sign.
    return d.negativo && !p.zero ? u'-' + r : r;
}

// --- money --------------------------------------------------------------------

qint64 Escala(double valor, int casas)
{
    if (!std::isfinite(valor))
        return 0;
    const Decimal d = ParaDecimal(valor);
    const QByteArray inteiro = InteiroArredondado(d, casas);
    bool ok = false;
    const qint64 v = inteiro.toLongLong(&ok);
    if (!ok)  // beyond qint64: saturate rather than wrap
        return d.negativo ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return d.negativo ? -v : v;
}

qint64 Centavos(double valor)
{
    return Escala(valor, 2);
}

}  // namespace kovra
