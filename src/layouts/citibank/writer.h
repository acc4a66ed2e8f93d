#pragma once
// Citibank's payment file: one 600-position "PAY" record per item of the batch
// and one 100-position "TRL" trailer, no header. The payee's bank decides the
// account blocks: a payee at Citibank (745) is paid into its account there, any
// other through the bank, agency and account it names.

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "layouts/family_paytrl.h"
#include "layouts/layout.h"

namespace kovra::remessa {

namespace citibank {

using Fontes = familia_paytrl::Fontes;

// The amounts of one item, in cents: D = R + S and A = E + M as PagFor's (no
// special case for a title without document value); all zero for a transfer.
struct Valores {
    qint64 descontos = 0;   // D
    qint64 acrescimos = 0;  // A
};
Valores CalculaValores(const layout::Linha& arq, const layout::Linha& pag, const QDate& hoje);
// The amount a "PAY" record carries: VALOR_BRUTO - A + D, in cents.
qint64 CentavosDoPagamento(const layout::Linha& arq, const layout::Linha& pag, const QDate& hoje);

// Whether the payee's account is at Citibank (its bank read as a number, 745).
bool PagaNoCitibank(const layout::Linha& arq);

// The bank's own checks of one item, messages in order (empty when it passes).
QStringList Validacoes(const Fontes& f, const QDate& hoje);
// The paying account as every record writes it, checked once per run.
QStringList ValidacoesDaConta(const Fontes& f);

// Record tables. The "PAY" record is made for the current item with the
// amount it carries (`centavos`).
layout::Registro Pagamento(const Fontes& f, qint64 centavos);
layout::Registro Trailer(const Fontes& f);

// Every table the file can hold: "PAY" (the payee's bank decides only values,
// never positions) and "TRL".
std::vector<leiautes::DescricaoRegistro> Descricao();

}  // namespace citibank

// U_GeraPagamentoEletronicoCitibank: plugs Citibank's file into the remittance run.
class GeradorCitibank final : public familia_paytrl::GeradorPayTrl {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7977*/"); }
    // VALOR_TOTAL of the first item. A batch without items has nothing to send:
    // it says so and ends the run, before any file is named or written.
    double ValorTotalPagamento(Contexto& ctx) const override;
    void Valida(Contexto& ctx) override;
    void ZeraFiguras(TGeradorRemessa& gerador) const override;
    bool PropagaErroEscrita() const override { return true; }
    // The item number of a "PAY" record, as the file writes it (without zeros).
    QString ItemDaLinha(const QString& linha) const override;

protected:
    layout::Registro Pagamento(const citibank::Fontes& f) const override;
    layout::Registro Trailer(const citibank::Fontes& f) const override { return citibank::Trailer(f); }
    qint64 CentavosDoPagamento(const citibank::Fontes& f) const override;

private:
    bool contaConferida_ = false;
};

}  // namespace kovra::remessa
