#pragma once
// The generic FEBRABAN CNAB 240 payment file, for banks without a layout of
// their own: file header, one lot per (purpose, modality) pair of Q_Lote with the
// detail segments of its items, lot trailers and the file trailer; 240 positions
// per record.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "layouts/family_cnab240.h"
#include "layouts/layout.h"
#include "remittance/remessa.h"

namespace kovra::remessa {

namespace cnab240 {

// The sources and counters of one moment of the writing (the family's).
using Fontes = familia240::Fontes;

// The detail segments written for an item of a modality.
enum class Detalhe {
    AB,      // 01, 03, 05, 41, 43: credit in account, DOC, TED
    JJ52,    // 30, 31: boletos
    OW,      // 11: barcode payments (W when FGTS)
    N,       // 16, 17, 18: DARF, GPS, DARF Simples
    Nenhum,  // no detail layout in this file
};
Detalhe DetalheDaModalidade(const QString& modalidade);

// Additions and deductions of a title (both 0 for transfers), `hoje` without time.
struct Ajustes {
    double acrescimos = 0;
    double deducoes = 0;
};
Ajustes CalculaAjustes(const layout::Linha& arq, const layout::Linha& pag, const QDate& hoje);

// Due-date factor of a barcode: days since 7 Oct 1997, restarting at 1000 after
// 9999 (22 Feb 2025 onwards), 0 without a date.
int FatorVencimento(const QDate& vencimento);
// The 44-character barcode of segment J for the current item.
QString CodigoBarras(const layout::Linha& arq);
// DARF Simples: VALOR_BRUTO / receita bruta acumulada x 10000, halves to even.
qint64 PercentualSimples(const layout::Linha& arq);

// The bank's own checks of one item, messages in order (empty when it passes).
QStringList Validacoes(const layout::Linha& arq, const layout::Linha& par);

// Record tables.
layout::Registro HeaderArquivo(const Fontes& f);
layout::Registro HeaderLote(const Fontes& f);
layout::Registro SegmentoA(const Fontes& f);
layout::Registro SegmentoB(const Fontes& f);
layout::Registro SegmentoJ(const Fontes& f);
layout::Registro SegmentoJ52(const Fontes& f);
layout::Registro SegmentoO(const Fontes& f);
layout::Registro SegmentoW(const Fontes& f);
layout::Registro SegmentoN(const Fontes& f, const QString& modalidade);  // 16, 17 or 18
layout::Registro TrailerLote(const Fontes& f);
layout::Registro TrailerArquivo(const Fontes& f);

// Every record table of the file, by name (the coverage test walks them all).
std::vector<std::pair<QString, layout::Registro>> Tabelas(const Fontes& f);
// Sources with no rows (every field Null), for the tables' names and positions.
const Fontes& FontesVazias();

}  // namespace cnab240

// U_GeraPagamentoEletronicoCNAB240: plugs the layout into the remittance run;
// the family walks the lots, this layout gives its tables and segments.
class GeradorCNAB240 final : public familia240::Gerador240 {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7863*/"); }
    double ValorTotalPagamento(Contexto&) const override { return 0; }
    bool ValidaCnpjCpf() const override { return false; }
    void Valida(Contexto& ctx) override;
    // The own number ("seu_numero") of an item's first segment.
    QString ItemDaLinha(const QString& linha) const override;

protected:
    layout::Registro HeaderArquivo(const cnab240::Fontes& f) const override { return cnab240::HeaderArquivo(f); }
    layout::Registro HeaderLote(const cnab240::Fontes& f) const override { return cnab240::HeaderLote(f); }
    layout::Registro TrailerLote(const cnab240::Fontes& f) const override { return cnab240::TrailerLote(f); }
    layout::Registro TrailerArquivo(const cnab240::Fontes& f) const override { return cnab240::TrailerArquivo(f); }
    // A and B, J and J-52, O (and W for FGTS) or N, by the lot's modality.
    void EscreveItem(const cnab240::Fontes& f, Segmentos& segmentos) const override;
};

}  // namespace kovra::remessa
