#pragma once
// Banco Safra's payment file: 400 positions per record, one header (type 0), one
// transaction record (type 1) per item of the batch and one trailer (type 9).
// The payment kind is a text modality ("CC", "TED", "CHQ", "COB", "CAB"...):
// account credits carry the payee's bank data, cheques zeros, and every other
// modality is a boleto with its barcode, our-number, discount and addition. The
// amounts of an item follow PagFor's rules.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "kovrabank/layouts.h"
#include "layouts/family_400.h"
#include "layouts/layout.h"

namespace kovra::remessa {

namespace safra {

using Fontes = familia_400::Fontes;

enum class Grupo {
    Conta,   // "CC", "TED" (and the withdrawn "DOC"): the payee's bank, agency, account, ISPB
    Cheque,  // "CHQ": zeros where the payee's bank data would go
    Boleto,  // every other modality: barcode, our-number, discount and addition
};
// The group of a modality, compared whole (trimmed, upper case).
Grupo GrupoDe(const QString& modalidade);

// The amounts of one item, in cents: discount D = R + S and addition A = E + M
// as in PagFor; none for a boleto (COB, CAB) title without document value.
struct Valores {
    qint64 descontos = 0;   // D
    qint64 acrescimos = 0;  // A
};
Valores CalculaValores(const layout::Linha& arq, const layout::Linha& pag, const QDate& hoje);

// The bank's own checks of one item, messages in order (empty when it passes).
QStringList Validacoes(const Fontes& f);
// The account's fields as the header and every record write them.
QStringList ValidacoesDaConta(const Fontes& f);

layout::Registro Header(const Fontes& f);
layout::Registro Transacao(const Fontes& f);
layout::Registro Trailer(const Fontes& f);

// The transaction fields the trailer totals, in cents.
QStringList CamposSomados();

// The table names: "header", "transação conta", "transação cheque", "transação
// boleto", "trailer", and the bank's return records by their kind letter,
// "retorno C", "retorno L", "retorno K".
QString NomeTransacao(Grupo g);
// Every table the file and its return can hold.
std::vector<leiautes::DescricaoRegistro> Descricao();
// The return records as the bank writes them (no sources: descriptions only).
layout::Registro RetornoC();
layout::Registro RetornoL();
layout::Registro RetornoK();

}  // namespace safra

// U_GeraPagamentoEletronicoSafra: plugs Safra's file into the remittance run.
class GeradorSafra final : public familia_400::Gerador400 {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7326*/"); }
    void Valida(Contexto& ctx) override;
    bool PropagaErroEscrita() const override { return true; }
    bool IncrementaSomenteContaDoLote() const override { return true; }
    // "D101" of a transaction record.
    QString ItemDaLinha(const QString& linha) const override;
    // The amounts have 13 digits.
    qint64 CentavosMaximos() const override { return 9999999999999; }

protected:
    layout::Registro Header(const safra::Fontes& f) const override { return safra::Header(f); }
    layout::Registro Transacao(const safra::Fontes& f) const override { return safra::Transacao(f); }
    layout::Registro Trailer(const safra::Fontes& f) const override { return safra::Trailer(f); }
    double ValorDoItem(const layout::Linha& arq) const override;
    QStringList CamposSomados() const override { return safra::CamposSomados(); }

private:
    bool contaConferida_ = false;
};

}  // namespace kovra::remessa
