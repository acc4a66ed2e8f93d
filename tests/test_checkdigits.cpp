// Barcode check digit, CPF and CNPJ rules and the caching validators.
#include "kovrabank/text.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kovra;

TEST(DigitoCodigoBarras, BoletoBarcodes)
{
    // A Banco do Brasil boleto (check digit 3 at position 5).
    const QString boleto = u"00193373700000001000500940144816060680935031"_qs;
    EXPECT_EQ(DigitoCodigoBarras(boleto), 3);
    // The digit's own place does not count.
    QString outro = boleto;
    outro[4] = u'9';
    EXPECT_EQ(DigitoCodigoBarras(outro), 3);
    // Blanks around are trimmed and what passes 44 characters is cut.
    EXPECT_EQ(DigitoCodigoBarras(u"  "_qs + boleto + u"  "_qs), 3);
    EXPECT_EQ(DigitoCodigoBarras(boleto + u"999"_qs), 3);
}

TEST(DigitoCodigoBarras, ShortAndOddCodes)
{
    // "0019" filled with zeros: 1*2 + 9*9 = 83, 83 mod 11 = 6, digit 11 - 6 = 5.
    EXPECT_EQ(DigitoCodigoBarras(u"0019"_qs), 5);
    EXPECT_EQ(DigitoCodigoBarras(u"0019"_qs + QString(40, u'0')), 5);
    // A non-digit counts as 0.
    EXPECT_EQ(DigitoCodigoBarras(u"A0X19"_qs), DigitoCodigoBarras(u"00019"_qs));
    // Remainders 0, 1 and 10 give 1: all zeros sum to 0; position 44 alone
    // weighs 2, so "...05" sums 10.
    EXPECT_EQ(DigitoCodigoBarras(QString()), 1);
    EXPECT_EQ(DigitoCodigoBarras(QString(43, u'0') + u"5"_qs), 1);
    // Position 44 = 1 weighs 2: remainder 2, digit 9.
    EXPECT_EQ(DigitoCodigoBarras(QString(43, u'0') + u"1"_qs), 9);
}

TEST(ValidaCPF, Rules)
{
    const std::vector<std::pair<QString, bool>> casos = {
        {u""_qs, true},
        {u" .-"_qs, true},  // no digit at all
        {u"1234567890"_qs, false},
        {u"111.444.777-35"_qs, true},
        {u"11144477735"_qs, true},
        {u" 111 444 777 35 "_qs, true},
        {u"111.444.777-36"_qs, false},
        {u"111.444.777-45"_qs, false},
        {u"111.444.777-3a"_qs, false},
        {u"abc"_qs, false},
        {u"111/444/777-35"_qs, false},  // '/' is not CPF punctuation
        {u"111.444.777-350"_qs, false},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(ValidaCPF(texto), esperado) << texto.toStdString();
}

TEST(ValidaCNPJ, Rules)
{
    const std::vector<std::pair<QString, bool>> casos = {
        {u""_qs, true},
        {u"./- "_qs, true},
        {u"11.444.777/0001-61"_qs, true},
        {u"11444777000161"_qs, true},
        {u"11.444.777/0001-6A"_qs, false},
        {u"11.444.777/0001-62"_qs, false},
        {u"11.444.777/0001-71"_qs, false},
        {u"11.444.777/0001-6"_qs, false},
        {u"11.444.777_0001-61"_qs, false},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(ValidaCNPJ(texto), esperado) << texto.toStdString();
}

TEST(Validadores, KeepTheLastTextAndItsResult)
{
    ValidadorCPF cpf;
    EXPECT_TRUE(cpf.Valido());  // nothing checked yet: valid, like an empty text
    EXPECT_EQ(cpf.Calculos(), 0);

    EXPECT_TRUE(cpf.Valida(u"111.444.777-35"_qs));
    EXPECT_TRUE(cpf.Valida(u"111.444.777-35"_qs));
    EXPECT_EQ(cpf.Calculos(), 1);

    cpf.SetTexto(u"111.444.777-36"_qs);
    EXPECT_FALSE(cpf.Valido());
    EXPECT_EQ(cpf.Texto(), u"111.444.777-36"_qs);
    EXPECT_EQ(cpf.Calculos(), 2);

    EXPECT_TRUE(cpf.Valida(QString()));
    EXPECT_TRUE(cpf.Valida(u"111.444.777-35"_qs));
    EXPECT_EQ(cpf.Calculos(), 4);

    ValidadorCNPJ cnpj;
    EXPECT_TRUE(cnpj.Valida(u"11.444.777/0001-61"_qs));
    EXPECT_FALSE(cnpj.Valida(u"111.444.777-35"_qs));  // a CPF is no CNPJ
    EXPECT_FALSE(cnpj.Valida(u"111.444.777-35"_qs));
    EXPECT_EQ(cnpj.Calculos(), 2);
}
