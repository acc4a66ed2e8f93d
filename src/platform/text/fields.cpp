// Text routines that build the fields of fixed-width bank records.
#include <algorithm>
#include "kovrabank/bankfile.h"
#include "kovrabank/text.h"

#include <array>

namespace kovra {

namespace {

bool EhDigito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool EhLetraAscii(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

QString PreencheZerosEsquerda(const QString& texto, int tamanho)
{
    const qsizetype falta = tamanho - texto.size();
    if (falta <= 0)
        return texto;
    QString r;
    r.reserve(tamanho);
    r.fill(u'0', falta);
    r += texto;
    return r;
}

QString PreencheEspacosDireita(const QString& texto, int tamanho)
{
    const qsizetype falta = tamanho - texto.size();
    if (falta <= 0)
        return texto;
    QString r;
    r.reserve(tamanho);
    r += texto;
    r.append(QString(falta, u' '));
    return r;
}

QString Espacos(int quantidade)
{
    return Replica(u' ', quantidade);
}

QString Replica(QChar caractere, int quantidade)
{
    return quantidade > 0 ? QString(quantidade, caractere) : QString();
}

bool SoDigitos(const QString& texto)
{
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), EhDigito);
}

QString SomenteNumeros(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (EhDigito(c))
            r += c;
    return r;
}

QString SomenteAlfanumericos(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (EhDigito(c) || EhLetraAscii(c))
            r += c;
    return r;
}

double ValorSomenteNumeros(const QString& texto)
{
    const QString digitos = SomenteNumeros(texto);
    if (digitos.isEmpty())
        return 0;
    // Digits only, so the C conversion cannot fail; long texts lose precision
    // as any double does.
    return digitos.toDouble();
}

namespace {

// The digits read as a whole number and printed again: leading zeros go, the
// value itself is kept digit for digit however long it is.
QString FormataNumero(const QString& texto, int minimo)
{
    QString digitos = SomenteNumeros(texto);
    qsizetype inicio = 0;
    while (inicio < digitos.size() && digitos[inicio] == u'0')
        ++inicio;
    digitos.remove(0, inicio);
    return PreencheZerosEsquerda(digitos, minimo);
}

}  // namespace

QString FormataNumero15(const QString& texto)
{
    return FormataNumero(texto, 15);
}

QString FormataNumero8(const QString& texto)
{
    return FormataNumero(texto, 8);
}

QString TrimEsquerda(const QString& texto)
{
    qsizetype i = 0;
    while (i < texto.size() && texto[i] == u' ')
        ++i;
    return texto.mid(i);
}

QString TrimDireita(const QString& texto)
{
    qsizetype n = texto.size();
    while (n > 0 && texto[n - 1] == u' ')
        --n;
    return texto.left(n);
}

QString AlinhaDireita(const QString& texto, int tamanho)
{
    // The blanks are counted on the untrimmed text, as the original did.
    return Espacos(tamanho - int(texto.size())) + TrimEsquerda(TrimDireita(texto));
}

QString TrocaCaractere(const QString& texto, QChar a, QChar b)
{
    QString r = texto;
    for (QChar& c : r)
        if (c == a)
            c = b;
    return r;
}

QString SubstituiTodos(const QString& texto, const QString& busca, const QString& troca)
{
    if (busca.isEmpty())
        return texto;
    QString r;
    r.reserve(texto.size());
    qsizetype de = 0;
    for (;;) {
        const qsizetype achou = texto.indexOf(busca, de);
        if (achou < 0)
            break;
        r += QStringView(texto).mid(de, achou - de);
        r += troca;
        de = achou + busca.size();
    }
    r += QStringView(texto).mid(de);
    return r;
}

namespace {

// Replacement of every Latin-1 character (0 = unchanged).
constexpr std::array<char16_t, 256> TabelaLatin1()
{
    std::array<char16_t, 256> t{};
    auto marca = [&t](const char16_t* de, char16_t para) {
        for (; *de; ++de)
            t[*de] = para;
    };
    marca(u"\"'\u00A3\u00A4\u00A9\u00AC\u00B1\u00B6\u00BC\u00BD\u00BE\u00BF\u00DE\u00F7\u00FE", u' ');
    marca(u"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6", u'A');
    marca(u"\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6\u00AA\u00A6", u'a');
    marca(u"\u00C7", u'C');
    marca(u"\u00E7\u00A2", u'c');
    marca(u"\u00C8\u00C9\u00CA\u00CB", u'E');
    marca(u"\u00E8\u00E9\u00EA\u00EB", u'e');
    marca(u"\u00CC\u00CD\u00CE\u00CF\u00A1", u'I');
    marca(u"\u00EC\u00ED\u00EE\u00EF", u'i');
    marca(u"\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8", u'O');
    marca(u"\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8\u00BA\u00B0\u00A7", u'o');
    marca(u"\u00D9\u00DA\u00DB", u'U');
    marca(u"\u00F9\u00FA\u00FB\u00B5", u'u');
    marca(u"\u00DD", u'Y');
    marca(u"\u00FD\u00FF\u00A5", u'y');
    marca(u"\u00D1", u'N');
    marca(u"\u00F1", u'n');
    marca(u"\u00D0", u'D');
    marca(u"\u00DF", u'b');
    marca(u"\u00B2", u'2');
    marca(u"\u00B3", u'3');
    return t;
}

constexpr std::array<char16_t, 256> kLatin1 = TabelaLatin1();

// The few characters of the table beyond Latin-1 (the Windows-1252 extras).
char16_t ForaDoLatin1(char16_t c)
{
    switch (c) {
    case 0x201D:  // right double quotation mark
    case 0x2020:  // dagger
    case 0x2021:  // double dagger
        return u' ';
    case 0x0178: return u'Y';  // Ÿ
    case 0x0152: return u'R';  // Œ
    case 0x0153: return u'S';  // œ
    case 0x0160: return u'S';  // Š
    case 0x017D: return u'Z';  // Ž
    case 0x017E: return u'z';  // ž
    case 0x0192: return u'f';  // ƒ
    default: return 0;
    }
}

}  // namespace

QString CaixaAlta(const QString& texto)
{
    QString out = texto;
    for (QChar& c : out) {
        const QChar upper = c.toUpper();
        if (upper != c && ParaCp1252(QString(upper)) != QByteArray("?"))
            c = upper;
    }
    return out;
}

QString RemoveAcentos(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        const char16_t troca = u < 256 ? kLatin1[u] : ForaDoLatin1(u);
        if (troca)
            c = QChar(troca);
    }
    return r;
}

QString NormalizaTexto(const QString& texto)
{
    QString t = texto.normalized(QString::NormalizationForm_C);
    for (QChar& c : t) {
        switch (c.unicode()) {
        case 0x2018: case 0x2019: case 0x201A: case 0x2032:  // ‘ ’ ‚ ′
            c = u'\'';
            break;
        case 0x201C: case 0x201D: case 0x201E: case 0x2033:  // “ ” „ ″
            c = u'"';
            break;
        case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212:  // dashes, minus
            c = u'-';
            break;
        case 0x00A0: case 0x2007: case 0x202F: case 0x2009: case 0x200A:  // special blanks
            c = u' ';
            break;
        default:
            break;
        }
    }
    t.replace(QChar(0x2026), QStringLiteral("..."));
    return t;
}

}  // namespace kovra
