#pragma once
// HSBC's payment file (bank 399): CNAB 240 with HSBC's own account form (a
// twelve-digit account and a one-character digit, numero_conta_HSBC) and dates
// as DDMMYYYY texts. Two families of items: boletos (lots of modality 30 or 31)
// get segment J alone; everything else gets A and B, and an INSS payment (34)
// a D after them. The segments of one item share its number in the lot.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "layouts/family_cnab240.h"
#include "layouts/layout.h"
#include "remittance/remessa.h"

namespace kovra::remessa {

namespace hsbc {

using Fontes = familia240::Fontes;

// The segments an item of a lot modality gets.
enum class Detalhe {
    J,    // 30, 31: boletos
    AB,   // any other: credits, TED, payment orders
    ABD,  // 34: INSS, D after A and B
};
Detalhe DetalheDaModalidade(const QString& modalidade);

// A title's additions (expenses and interest) and deductions (rebate and
// discount); both 0 for a transfer.
struct Ajustes {
    double acrescimos = 0;
    double deducoes = 0;
};
Ajustes CalculaAjustes(const Fontes& f);
// VALOR_BRUTO - additions: the amount of segment A (and D).
double ValorLiquido(const Fontes& f);
// VALOR_BRUTO - additions + deductions: the amount of segment J.
double ValorNominal(const Fontes& f);
// The amount the item's A or J carries, in cents: what the lot trailer totals.
qint64 CentavosDoItem(const Fontes& f);

// The item as the file names it: its key, "T" in front for a transfer.
QString NumeroDoItem(const layout::Linha& arq);
// The date segment A asks the bank to pay on: the title's due date (a schedule
// when it is ahead), the batch's payment date once the due date has passed.
QString DataDoCredito(const Fontes& f);

// HSBC's checks of one item, in order (empty when it passes): the supplier's bank
// data, DOC refused, the boleto's barcode, then every field of the item's records
// as they would be written.
QStringList Validacoes(const layout::Linha& arq, const layout::Linha& par, const layout::Linha& pag,
                       const QDateTime& agora);
// The paying account's fields in the file and lot headers, checked once a run.
QStringList ValidacoesDaConta(const layout::Linha& par, const layout::Linha& pag, const QDateTime& agora);

// Record tables. `registroItem` is the item's number in the lot (shared by its
// segments); the lot trailer totals `totalLote` (cents).
layout::Registro HeaderArquivo(const Fontes& f);
layout::Registro HeaderLote(const Fontes& f);
layout::Registro SegmentoA(const Fontes& f, const int& registroItem);
layout::Registro SegmentoB(const Fontes& f, const int& registroItem);
layout::Registro SegmentoD(const Fontes& f, const int& registroItem);
layout::Registro SegmentoJ(const Fontes& f, const int& registroItem);
layout::Registro TrailerLote(const Fontes& f, const qint64& totalLote);
layout::Registro TrailerArquivo(const Fontes& f);

std::vector<std::pair<QString, layout::Registro>> Tabelas(const Fontes& f);
std::vector<leiautes::DescricaoRegistro> Descricao();

}  // namespace hsbc

// U_GeraPagamentoEletronicoHSBC: the family walks the lots and keeps the file's
// counters; this layout numbers the segments by item and totals each lot by the
// amounts its records carry.
class GeradorHSBC final : public familia240::Gerador240 {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7325*/"); }
    void ZeraFiguras(TGeradorRemessa& gerador) const override;
    // An error while writing ends the run there and reaches the host: no final
    // check and no update follow.
    bool PropagaErroEscrita() const override { return true; }
    void Valida(Contexto& ctx) override;
    // The item number of an A or J segment ("T7" for a transfer).
    QString ItemDaLinha(const QString& linha) const override;
    void Escreve(Contexto& ctx) override;

protected:
    QStringList ChaveLote() const override
    {
        return {QStringLiteral("FINALIDADE_DOC"), QStringLiteral("MODALIDADE_PAGAMENTO")};
    }
    layout::Registro HeaderArquivo(const hsbc::Fontes& f) const override { return hsbc::HeaderArquivo(f); }
    layout::Registro HeaderLote(const hsbc::Fontes& f) const override;
    layout::Registro TrailerLote(const hsbc::Fontes& f) const override { return hsbc::TrailerLote(f, totalLote_); }
    layout::Registro TrailerArquivo(const hsbc::Fontes& f) const override { return hsbc::TrailerArquivo(f); }
    void EscreveItem(const hsbc::Fontes& f, Segmentos& segmentos) const override;

private:
    TGeradorRemessa* gerador_ = nullptr;
    bool contaConferida_ = false;
    mutable int registroItem_ = 0;
    mutable qint64 totalLote_ = 0;
};

}  // namespace kovra::remessa
