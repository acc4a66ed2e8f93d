#pragma once
// What the PIX directory and the banks accept: a key in the form the DICT keeps it,
// and a BR Code ("copia e cola") payload whose CRC holds, read into the parts a
// payment file carries (the key or the URL of the payment's location, and the
// transaction id). A key written in another form (upper case, with the separators
// people type) is not found by the bank; a payload cut to a field's width pays nobody.

#include <QString>
#include <optional>

namespace kovra::remessa::pix {


// The key as the DICT keeps it: CPF or CNPJ digits only (check digits valid), a
// phone "+" and digits (E.164), an e-mail in lower case, a random key (EVP) as a
// lower-case UUID with hyphens. Nothing when the text is none of these.
std::optional<QString> ChavePixDict(const QString& chave);

// Whether a copy-and-paste BR Code ends with its CRC16 ("6304" + four hex digits)
// and the CRC matches what comes before it.
bool BrCodeValido(const QString& payload);


struct BrCode {
    bool dinamico = false;  // a URL (subfield 25) rather than a key (01)
    QString chaveOuUrl;     // the key, or the URL of a dynamic code
    QString txid;           // additional data (62), subfield 05; may be empty
};

// Reads an EMV payload: top-level TLV fields to the CRC (63, last, CRC16/CCITT
// matching), the PIX merchant account (GUI "br.gov.bcb.pix") with a key or a
// URL. On failure nothing, and `erro` says why (Portuguese).
std::optional<BrCode> LeBrCode(const QString& payload, QString* erro);

}  // namespace kovra::remessa::pix
