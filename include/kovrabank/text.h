#pragma once
// Text routines for fixed-width bank records, number formatting with Delphi-style
// patterns, money in cents, and the check-digit routines (barcode, CPF, CNPJ).
// None of the text routines raises, except StrToInt/StrToFloat, which raise
// kovra::ConversionError as the original conversions did.

#include <QString>
#include <QVariant>

namespace kovra {

// --- fixed-width fields -------------------------------------------------------
QString PreencheZerosEsquerda(const QString& texto, int tamanho);   // never cuts
QString PreencheEspacosDireita(const QString& texto, int tamanho);  // never cuts
QString Espacos(int quantidade);
QString Replica(QChar caractere, int quantidade);
QString SomenteNumeros(const QString& texto);
bool SoDigitos(const QString& texto);  // not empty, and only the digits 0-9
QString SomenteAlfanumericos(const QString& texto);
double ValorSomenteNumeros(const QString& texto);
QString FormataNumero15(const QString& texto);
QString FormataNumero8(const QString& texto);
QString TrimEsquerda(const QString& texto);
QString TrimDireita(const QString& texto);
QString AlinhaDireita(const QString& texto, int tamanho);
QString TrocaCaractere(const QString& texto, QChar a, QChar b);
QString SubstituiTodos(const QString& texto, const QString& busca, const QString& troca);
QString RemoveAcentos(const QString& texto);
// Full upper case, one character for one, as the Windows-1252 files know it: a
// character whose upper case is several characters (ß -> SS) or lies outside the
// code page (µ -> Greek capital mu) stays as it is, so fields keep their width and
// their bytes.
QString CaixaAlta(const QString& texto);
// Text as the bank files take it: composed (NFC, so "a" + combining acute is one
// "á"), typographic quotes, dashes, ellipsis and special blanks in their plain
// form. Anything else is kept.
QString NormalizaTexto(const QString& texto);

// --- Delphi semantics ---------------------------------------------------------
// Copy(s, index, count) with 1-based index; never throws (out of range gives the
// rest or an empty text).
QString Copy(const QString& s, int index, int count);
// Trim/TrimLeft/TrimRight drop every character <= blank.
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);
// StrToInt: optional blanks around an optional sign and digits; anything else raises
// ConversionError("'<texto>' não é um valor inteiro válido").
qint64 StrToInt(const QString& s);
// As StrToInt, but returns `padrao` instead of raising; *ok tells which happened.
qint64 StrToIntDef(const QString& s, qint64 padrao, bool* ok = nullptr);
// Decimal text with ',' or '.' as separator and an optional exponent; raises
// ConversionError("'<texto>' não é um valor de ponto flutuante válido") otherwise.
double StrToFloat(const QString& s);
double StrToFloatDef(const QString& s, double padrao, bool* ok = nullptr);
// Regional text of a number as Delphi's FloatToStr prints it: 15 significant
// digits, "1,5", "12345", "-0,25"; exponent form ("1E20", "1,5E-7") only for
// magnitudes of 10^15 and above or below 10^-4.
QString FloatToStr(double valor);

// Delphi FormatFloat patterns on the process locale: "0", "0.00", ",0.00",
// "###,###,##0.00", "000000", "#,##0.00". '.' in the pattern is the decimal point,
// ',' asks for thousands grouping; '0' is a digit always shown, '#' a digit shown
// when significant; quoted texts and other characters are copied; up to three
// sections "positive;negative;zero". Digits round half away from zero on the
// value's 15-significant-digit decimal form (so 1.005 gives "1,01"); a negative
// value gets '-' unless it rounds to zero. No exponent ("E+") patterns. An empty
// pattern gives FloatToStr.
QString FormatFloat(const QString& pattern, double valor);

// Money: amounts arrive as floating point; they are turned into whole centavos
// once, exactly, from their 15-significant-digit decimal form (1.005 -> 101,
// 0.1 + 0.2 -> 30), rounding half away from zero. Exact for amounts below 10^13.
// NaN and infinities give 0; values beyond qint64 saturate.
qint64 Centavos(double valor);
// Any value scaled by 10^casas and rounded the same way (Centavos = casas 2).
qint64 Escala(double valor, int casas);

// --- check digits -------------------------------------------------------------
int DigitoCodigoBarras(const QString& codigoBarras);
bool ValidaCPF(const QString& texto);
bool ValidaCNPJ(const QString& texto);

// Validators used by the remittance runs: they keep the last text checked and
// its result, and only recompute when a different text is given.
class ValidadorDocumento {
public:
    using Regra = bool (*)(const QString&);
    explicit ValidadorDocumento(Regra regra) : regra_(regra) {}
    bool Valida(const QString& texto);  // sets the text and returns Valido()
    void SetTexto(const QString& texto) { Valida(texto); }
    bool Valido() const { return valido_; }
    const QString& Texto() const { return texto_; }
    int Calculos() const { return calculos_; }  // how many times the rule ran

private:
    Regra regra_;
    QString texto_;
    bool valido_ = true;  // the empty text is valid for both rules
    bool temTexto_ = false;
    int calculos_ = 0;
};

class ValidadorCPF : public ValidadorDocumento {
public:
    ValidadorCPF() : ValidadorDocumento(&ValidaCPF) {}
};

class ValidadorCNPJ : public ValidadorDocumento {
public:
    ValidadorCNPJ() : ValidadorDocumento(&ValidaCNPJ) {}
};

}  // namespace kovra
