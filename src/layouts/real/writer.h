#pragma once
// Banco Real's payment file (bank 356): the CNAB 240 frame of Banco do Brasil's
// file, a lot header for every lot, with Real's account code ("PG"), its layout
// versions and the title's face value in the amount fields. The lot's modality
// chooses the segments of each item: J for boletos (no J-52), O (and W for FGTS)
// for barcode bills, N for taxes without barcode, A and B for everything else.
// A title's additions and deductions are worked out as Santander's.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "layouts/family_cnab240.h"
#include "layouts/layout.h"
#include "remittance/remessa.h"

namespace kovra::remessa {

namespace real {

using Fontes = familia240::Fontes;

// The segments an item of a lot modality gets.
enum class Detalhe {
    J,   // 30, 31: boletos
    OW,  // 11: bills and taxes with barcode (W after O for FGTS)
    N,   // 16, 17, 18, 19, 22-27: taxes without barcode (19 has no tax block: refused)
    AB,  // any other: credits, TED, payment orders
};
Detalhe DetalheDaModalidade(const QString& modalidade);
// Layout version of the lot header: "010" for 11, 16 to 20 and 22 to 27, "030" otherwise.
QString VersaoDoLote(const QString& modalidade);

// The title's face value: VALOR_BRUTO - additions + deductions (Santander's
// rules); the amount itself for a transfer.
double ValorNominal(const Fontes& f);
// What segment J writes as the amount paid: the boleto's own value, or the face
// value when the boleto's data are not known (its barcode is then built from
// the title).
double ValorDoBoleto(const Fontes& f);
// The amount field of the item's first segment as written, in cents: what the
// lot trailer totals.
qint64 CentavosDoItem(const Fontes& f);

// Real's checks of one item, in order (empty when it passes).
QStringList Validacoes(const layout::Linha& arq, const layout::Linha& par, const layout::Linha& pag,
                       const QDateTime& agora);

// Record tables. The lot trailer totals `totalLote` (cents).
layout::Registro HeaderArquivo(const Fontes& f);
layout::Registro HeaderLote(const Fontes& f);
layout::Registro SegmentoA(const Fontes& f);
layout::Registro SegmentoB(const Fontes& f);
layout::Registro SegmentoJ(const Fontes& f);
layout::Registro SegmentoN(const Fontes& f, const QString& modalidade);  // 16, 17, 18, 22-27
layout::Registro SegmentoO(const Fontes& f);
layout::Registro SegmentoW(const Fontes& f);
layout::Registro TrailerLote(const Fontes& f, const qint64& totalLote);
layout::Registro TrailerArquivo(const Fontes& f);

// Every record table, by name (the J-52 complement is not written, but a return
// may carry it: the reader recognises it by this table).
std::vector<std::pair<QString, layout::Registro>> Tabelas(const Fontes& f);
std::vector<leiautes::DescricaoRegistro> Descricao();

}  // namespace real

// U_GeraPagamentoEletronicoReal: the family walks the lots and keeps the
// counters; this layout gives its checks, tables and segments, and totals each
// lot by the amounts its records carry.
class GeradorReal final : public familia240::Gerador240 {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7863*/"); }
    bool LimpaLogAntes() const override { return true; }
    void ZeraFiguras(TGeradorRemessa& gerador) const override;
    void ValidaModalidade(Contexto& ctx) const override;
    void Valida(Contexto& ctx) override;
    // The item number of an A, J, N or O segment ("T7" for a transfer).
    QString ItemDaLinha(const QString& linha) const override;
    void Escreve(Contexto& ctx) override;

protected:
    QStringList ChaveLote() const override
    {
        return {QStringLiteral("FINALIDADE_DOC"), QStringLiteral("MODALIDADE_PAGAMENTO")};
    }
    layout::Registro HeaderArquivo(const real::Fontes& f) const override { return real::HeaderArquivo(f); }
    layout::Registro HeaderLote(const real::Fontes& f) const override;
    layout::Registro TrailerLote(const real::Fontes& f) const override { return real::TrailerLote(f, totalLote_); }
    layout::Registro TrailerArquivo(const real::Fontes& f) const override { return real::TrailerArquivo(f); }
    void EscreveItem(const real::Fontes& f, Segmentos& segmentos) const override;

private:
    TGeradorRemessa* gerador_ = nullptr;
    // The lot's amount fields as written, in cents; a lot starts at its header.
    mutable qint64 totalLote_ = 0;
};

}  // namespace kovra::remessa
