// PIX keys and BR Code payloads as the PIX directory and the bank read them.
#include "layouts/itau/pix.h"

#include <QRegularExpression>

#include "kovrabank/text.h"

namespace kovra::remessa::itau {

namespace {

// The separators people type in a CPF, a CNPJ or a phone number.
bool SoDigitosESeparadores(const QString& t)
{
    // Refuses any character that is not a digit or one of . - / space ( ). An empty text passes.
    for (QChar c : t)
        if (!c.isDigit() && !QStringLiteral(".-/ ()").contains(c))
            return false;
    return true;
}

// CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF), as the BR Code uses it.
quint16 Crc16(const QByteArray& dados)
{
    quint16 crc = 0xFFFF;
    for (char byte : dados) {
        // Each byte enters the high half of the register and is shifted out most significant bit
        // first. The cast through quint8 keeps a negative char from sign-extending.
        crc ^= quint16(quint8(byte)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

}  // namespace

std::optional<QString> ChavePixDict(const QString& chave)
{
    static const QRegularExpression email(
        QStringLiteral(R"(^[a-z0-9.!#$&'*+/=?^_`{|}~-]+@[a-z0-9-]+(\.[a-z0-9-]+)*$)"));
    static const QRegularExpression evp(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    static const QRegularExpression telefone(QStringLiteral(R"(^\+[1-9][0-9]{1,14}$)"));

    const QString t = Trim(chave);
    if (t.isEmpty())
        return std::nullopt;
    // An '@' settles the kind. The e-mail is kept only in lower case and only within 77
    // characters.
    if (t.contains(u'@')) {
        const QString minusculas = t.toLower();
        if (minusculas.size() <= 77 && email.match(minusculas).hasMatch())
            return minusculas;
        return std::nullopt;
    }
    // An upper-case UUID is accepted and returned in lower case.
    if (evp.match(t.toLower()).hasMatch())
        return t.toLower();
    if (t.startsWith(u'+')) {
        // Separators after '+' are dropped, so "+55 (11) 91234-5678" gives "+5511912345678". E.164
        // then allows one to fifteen digits with no leading zero.
        const QString numero = u'+' + SomenteNumeros(t.mid(1));
        if (SoDigitosESeparadores(t.mid(1)) && telefone.match(numero).hasMatch())
            return numero;
        return std::nullopt;
    }
    // Without '+', only 11 digits with valid CPF check digits or 14 with valid CNPJ ones make a
    // key.
    if (SoDigitosESeparadores(t)) {
        const QString digitos = SomenteNumeros(t);
        if ((digitos.size() == 11 && ValidaCPF(digitos)) || (digitos.size() == 14 && ValidaCNPJ(digitos)))
            return digitos;
    }
    return std::nullopt;
}

bool BrCodeValido(const QString& payload)
{
    const QString t = Trim(payload);
    if (t.size() < 8 || t.mid(t.size() - 8, 4) != QLatin1String("6304"))
        return false;
    bool ok = false;
    const uint informado = t.right(4).toUInt(&ok, 16);
    // The CRC covers everything up to and including "6304". Only the last four characters are left
    // out of it.
    return ok && informado == Crc16(t.left(t.size() - 4).toUtf8());
}

}  // namespace kovra::remessa::itau
