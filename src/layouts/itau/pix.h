#pragma once
// What the PIX directory and the bank accept: a key in the form the DICT keeps it
// and a BR Code payload whose CRC holds. A key the file writes in another form
// (upper case, with the separators people type) is not found by the bank.

#include <QString>
#include <optional>

namespace kovra::remessa::itau {

// The key as the DICT keeps it: CPF or CNPJ digits only (check digits valid), a
// phone "+" and digits (E.164), an e-mail in lower case, a random key (EVP) as a
// lower-case UUID with hyphens. Nothing when the text is none of these.
std::optional<QString> ChavePixDict(const QString& chave);

// Whether a copy-and-paste BR Code ends with its CRC16 ("6304" + four hex digits)
// and the CRC matches what comes before it.
bool BrCodeValido(const QString& payload);

}  // namespace kovra::remessa::itau
