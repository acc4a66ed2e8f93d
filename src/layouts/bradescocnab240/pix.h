#pragma once
// The parts of a PIX BR Code ("copia e cola") payload that the payment file
// carries: the key or the URL of the payment's location, and the transaction id.

#include <QString>
#include <optional>

namespace kovra::remessa::bradescocnab240 {

struct BrCode {
    bool dinamico = false;  // a URL (subfield 25) rather than a key (01)
    QString chaveOuUrl;     // the key, or the URL of a dynamic code
    QString txid;           // additional data (62), subfield 05; may be empty
};

// Reads an EMV payload: top-level TLV fields to the CRC (63, last, CRC16/CCITT
// matching), the PIX merchant account (GUI "br.gov.bcb.pix") with a key or a
// URL. On failure nothing, and `erro` says why (Portuguese).
std::optional<BrCode> LeBrCode(const QString& payload, QString* erro);

}  // namespace kovra::remessa::bradescocnab240
