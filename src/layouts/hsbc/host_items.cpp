// The columns of the host's items SQL that HSBC reads: Santander's (the dates as
// DDMMYYYY texts, the payee, the barcode and tax fields), plus HSBC's own forms:
// the title's due date as a DDMMYYYY text (DATA_VENCIMENTO), the boleto's
// wallet, and the supplier's account in HSBC's form, where a digit of more than
// one character gives all but its last character to the account
// (CONTA_CORRENTE_HSBC, DIGITO_CONTA_CORRENTE_HSBC). Written for Oracle, SQLite
// and PostgreSQL alike.
#include "layouts/hsbc/host_items.h"

#include "layouts/santander/host_items.h"

namespace kovra::leiautes::hsbc {

namespace {

QString Aparado(const QString& coluna)
{
    return QStringLiteral("TRIM(%1)").arg(coluna);
}

// The account with the digit's leading characters after it.
QString ContaHSBC(const QString& conta, const QString& digito)
{
    const QString d = Aparado(digito);
    return QStringLiteral("CASE WHEN LENGTH(%1) > 1 THEN %2 || SUBSTR(%1, 1, LENGTH(%1) - 1) ELSE %2 END")
        .arg(d, Aparado(conta));
}

// The digit's last character.
QString DigitoHSBC(const QString& digito)
{
    const QString d = Aparado(digito);
    return QStringLiteral("CASE WHEN LENGTH(%1) > 1 THEN SUBSTR(%1, LENGTH(%1), 1) ELSE %1 END").arg(d);
}

}  // namespace

std::vector<ColunaItem> ColunasItens()
{
    std::vector<ColunaItem> c = santander::ColunasItens();
    const QString dataPagamento = QStringLiteral("TO_CHAR(:DATA_PAGAMENTO, 'DDMMYYYY')");
    c.push_back({QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("TO_CHAR(T.DATA_VENCIMENTO, 'DDMMYYYY')"),
                 dataPagamento});
    c.push_back({QStringLiteral("CARTEIRA"), QStringLiteral("M.CARTEIRA"), QStringLiteral("NULL")});
    c.push_back({QStringLiteral("CONTA_CORRENTE_HSBC"),
                 ContaHSBC(QStringLiteral("M.CONTA_CORRENTE"), QStringLiteral("M.DIGITO_CONTA_CORRENTE")),
                 ContaHSBC(QStringLiteral("X.CONTA_CORRENTE_DESTINO"), QStringLiteral("X.DIGITO_CONTA_DESTINO"))});
    c.push_back({QStringLiteral("DIGITO_CONTA_CORRENTE_HSBC"), DigitoHSBC(QStringLiteral("M.DIGITO_CONTA_CORRENTE")),
                 DigitoHSBC(QStringLiteral("X.DIGITO_CONTA_DESTINO"))});
    return c;
}

}  // namespace kovra::leiautes::hsbc
