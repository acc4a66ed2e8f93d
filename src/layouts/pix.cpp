// PIX keys and BR Code payloads as the PIX directory and the banks read them: keys
// in the DICT's form, and payloads read field by field as the EMV merchant-presented
// QR code defines them (two-digit ID, two-digit length, value).
#include "layouts/pix.h"

#include <QRegularExpression>
#include <vector>

#include "kovrabank/text.h"

namespace kovra::remessa::pix {

namespace {

// The separators people type in a CPF, a CNPJ or a phone number.
bool SoDigitosESeparadores(const QString& t)
{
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
        crc ^= quint16(quint8(byte)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

struct Tlv {
    QString id;
    QString valor;
};

bool Digitos(const QString& t)
{
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return !t.isEmpty();
}

// The fields of `texto`, in order; nothing when a length runs past the end.
std::optional<std::vector<Tlv>> Campos(const QString& texto)
{
    std::vector<Tlv> r;
    qsizetype i = 0;
    while (i < texto.size()) {
        if (i + 4 > texto.size())
            return std::nullopt;
        const QString id = texto.mid(i, 2);
        const QString tamanho = texto.mid(i + 2, 2);
        if (!Digitos(id) || !Digitos(tamanho))
            return std::nullopt;
        const int n = tamanho.toInt();
        if (n == 0 || i + 4 + n > texto.size())
            return std::nullopt;
        r.push_back({id, texto.mid(i + 4, n)});
        i += 4 + n;
    }
    return r;
}

const Tlv* Campo(const std::vector<Tlv>& campos, const char* id)
{
    for (const Tlv& c : campos)
        if (c.id == QLatin1String(id))
            return &c;
    return nullptr;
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
    if (t.contains(u'@')) {
        const QString minusculas = t.toLower();
        if (minusculas.size() <= 77 && email.match(minusculas).hasMatch())
            return minusculas;
        return std::nullopt;
    }
    if (evp.match(t.toLower()).hasMatch())
        return t.toLower();
    if (t.startsWith(u'+')) {
        const QString numero = u'+' + SomenteNumeros(t.mid(1));
        if (SoDigitosESeparadores(t.mid(1)) && telefone.match(numero).hasMatch())
            return numero;
        return std::nullopt;
    }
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
    return ok && informado == Crc16(t.left(t.size() - 4).toUtf8());
}

std::optional<BrCode> LeBrCode(const QString& payload, QString* erro)
{
    const auto falha = [erro](const QString& motivo) -> std::optional<BrCode> {
        if (erro)
            *erro = motivo;
        return std::nullopt;
    };
    const QString t = Trim(payload);
    if (!BrCodeValido(t))
        return falha(QStringLiteral("o CRC do código (campo 63) não confere ou está ausente"));
    const auto campos = Campos(t);
    if (!campos)
        return falha(QStringLiteral("a estrutura do código (ID, tamanho, valor) está corrompida"));
    if (campos->empty() || campos->front().id != QLatin1String("00") || campos->back().id != QLatin1String("63"))
        return falha(QStringLiteral("o código não começa pelo campo 00 ou não termina pelo CRC (63)"));

    for (const Tlv& c : *campos) {
        const int id = c.id.toInt();
        if (id < 26 || id > 51)
            continue;
        const auto conta = Campos(c.valor);
        if (!conta)
            return falha(QStringLiteral("a estrutura do campo %1 está corrompida").arg(c.id));
        const Tlv* gui = Campo(*conta, "00");
        if (!gui || gui->valor.compare(QLatin1String("br.gov.bcb.pix"), Qt::CaseInsensitive) != 0)
            continue;
        BrCode r;
        if (const Tlv* chave = Campo(*conta, "01")) {
            r.chaveOuUrl = chave->valor;
        } else if (const Tlv* url = Campo(*conta, "25")) {
            r.chaveOuUrl = url->valor;
            r.dinamico = true;
        } else {
            return falha(QStringLiteral("o campo %1 não traz a chave (01) nem a URL (25)").arg(c.id));
        }
        if (const Tlv* adicionais = Campo(*campos, "62")) {
            const auto dados = Campos(adicionais->valor);
            if (!dados)
                return falha(QStringLiteral("a estrutura do campo 62 está corrompida"));
            if (const Tlv* txid = Campo(*dados, "05"))
                r.txid = txid->valor;
        }
        return r;
    }
    return falha(QStringLiteral("não é um código PIX (falta o identificador br.gov.bcb.pix)"));
}

}  // namespace kovra::remessa::pix
