// Check digits: the boleto barcode (modulo 11) and the Receita Federal rules for
// CPF and CNPJ.
#include "kovrabank/text.h"

#include <vector>

namespace kovra {

namespace {

int Digito(QChar c)
{
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
}

// The digits of a document text, or nothing when it holds a character other than
// digits and the punctuation allowed.
bool DigitosDoDocumento(const QString& texto, QStringView permitidos, std::vector<int>& digitos)
{
    for (QChar c : texto) {
        if (c >= u'0' && c <= u'9')
            digitos.push_back(c.unicode() - u'0');
        else if (!permitidos.contains(c))
            return false;
    }
    return true;
}

}  // namespace

int DigitoCodigoBarras(const QString& codigoBarras)
{
    constexpr int kTamanho = 44;
    constexpr int kPosicaoDigito = 5;
    const QString codigo = Copy(Trim(codigoBarras), 1, kTamanho).leftJustified(kTamanho, u'0');
    int soma = 0;
    int peso = 2;
    for (int posicao = kTamanho; posicao >= 1; --posicao) {
        if (posicao == kPosicaoDigito)
            continue;
        soma += Digito(codigo[posicao - 1]) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return (resto == 0 || resto == 1 || resto == 10) ? 1 : 11 - resto;
}

bool ValidaCPF(const QString& texto)
{
    std::vector<int> d;
    if (!DigitosDoDocumento(texto, u" -.", d))
        return false;
    if (d.empty())
        return true;
    if (d.size() != 11)
        return false;
    int soma = 0;
    for (int i = 1; i <= 9; ++i)
        soma += i * d[i - 1];
    const int d10 = soma % 11 % 10;
    soma = 9 * d10;
    for (int i = 1; i <= 8; ++i)
        soma += i * d[i];
    const int d11 = soma % 11 % 10;
    return d[9] == d10 && d[10] == d11;
}

bool ValidaCNPJ(const QString& texto)
{
    static constexpr int w[12] = {6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    static constexpr int v[13] = {5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<int> d;
    if (!DigitosDoDocumento(texto, u" -./", d))
        return false;
    if (d.empty())
        return true;
    if (d.size() != 14)
        return false;
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += d[i] * w[i];
    const int d13 = soma % 11 % 10;
    soma = 0;
    for (int i = 0; i < 13; ++i)
        soma += d[i] * v[i];
    const int d14 = soma % 11 % 10;
    return d[12] == d13 && d[13] == d14;
}

bool ValidadorDocumento::Valida(const QString& texto)
{
    if (temTexto_ && texto == texto_)
        return valido_;
    texto_ = texto;
    temTexto_ = true;
    valido_ = regra_(texto);
    ++calculos_;
    return valido_;
}

}  // namespace kovra
