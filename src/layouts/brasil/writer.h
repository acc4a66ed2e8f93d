#pragma once
// Banco do Brasil's payment file (bank 001): the CNAB 240 frame with the bank's
// own contents. One lot per (modality, service type) pair of Q_Lote; the lot's
// modality chooses the segments of each item: A and B for credits and payment
// orders, J and J-52 for boletos, O (and W for FGTS) for barcode bills, N for
// taxes without barcode.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "layouts/family_cnab240.h"
#include "layouts/layout.h"
#include "remittance/remessa.h"

namespace kovra::remessa {

namespace brasil {

using Fontes = familia240::Fontes;

// The segments an item of a lot modality gets.
enum class Detalhe {
    AB,      // 01 02 03 04 05 10: credits, cheque, TED, salary card, savings, payment order
    JJ52,    // 30 31: boletos
    OW,      // 11: bills and taxes with barcode (W after O for FGTS)
    N,       // 16 17 18 21 22 23 24: taxes without barcode
    Nenhum,  // no segment in this layout
};
Detalhe DetalheDaModalidade(const QString& modalidade);

// Additions (expenses, boleto fee, interest, fine) and deductions (rebate,
// discount, daily discount) of a title; both 0 for transfers. `hoje` is the
// workstation's date.
struct Ajustes {
    double acrescimos = 0;
    double deducoes = 0;
};
Ajustes CalculaAjustes(const layout::Linha& arq, const layout::Linha& pag, const QDate& hoje);

// Clearing code of segment A (positions 18-20).
QString Camara(const layout::Linha& arq, const QString& modalidade);

// Due-date factor: days since 07/10/1997; past 9999 it restarts at 1000 (since
// 22/02/2025). "0000" without a date.
QString FatorDaData(const QDate& vencimento);
// A factor as typed, four digits, restarted at 1000 when the count passed 9999.
QString FatorVencimento(const QString& fator);
// The 44 digits of segment J's barcode for the current item.
QString CodigoBarras(const layout::Linha& arq);
// DARF Simples: amount / accumulated revenue x 10000, halves to even, on whole
// cents. Raises kovra::Error for a revenue of 0.
qint64 PercentualSimples(qint64 valorCentavos, qint64 receitaCentavos);

// The item as the file names it: the item key, "T" in front for a transfer.
QString NumeroDoItem(const layout::Linha& arq);

// The bank's own checks of one item, in order (empty when it passes).
QStringList Validacoes(const layout::Linha& arq, const layout::Linha& par, const layout::Linha& pag,
                       const QDateTime& agora);

// Record tables.
layout::Registro HeaderArquivo(const Fontes& f);
layout::Registro HeaderLote(const Fontes& f);
layout::Registro SegmentoA(const Fontes& f);
layout::Registro SegmentoB(const Fontes& f);
layout::Registro SegmentoJ(const Fontes& f);
layout::Registro SegmentoJ52(const Fontes& f);
layout::Registro SegmentoN(const Fontes& f, const QString& modalidade);  // 16 17 18 21 22 23 24
layout::Registro SegmentoO(const Fontes& f);
layout::Registro SegmentoW(const Fontes& f);
layout::Registro TrailerLote(const Fontes& f);
layout::Registro TrailerArquivo(const Fontes& f);

// Every record table of the file, by name.
std::vector<std::pair<QString, layout::Registro>> Tabelas(const Fontes& f);
// The tables' names and positions (sources with every field Null).
std::vector<leiautes::DescricaoRegistro> Descricao();

}  // namespace brasil

// U_GeraPagamentoEletronicoBrasil: the family walks the lots and keeps the
// counters; this layout gives its checks, tables and segments.
class GeradorBrasil final : public familia240::Gerador240 {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7863*/"); }
    bool ValidaCnpjCpf() const override { return false; }
    // The blank-modality message comes after the bank's own checks.
    void ValidaModalidade(Contexto&) const override {}
    void Valida(Contexto& ctx) override;
    // The item number of an A, J, O or N segment ("T7" for a transfer).
    QString ItemDaLinha(const QString& linha) const override;
    void Escreve(Contexto& ctx) override;

protected:
    layout::Registro HeaderArquivo(const brasil::Fontes& f) const override { return brasil::HeaderArquivo(f); }
    layout::Registro HeaderLote(const brasil::Fontes& f) const override { return brasil::HeaderLote(f); }
    layout::Registro TrailerLote(const brasil::Fontes& f) const override { return brasil::TrailerLote(f); }
    layout::Registro TrailerArquivo(const brasil::Fontes& f) const override { return brasil::TrailerArquivo(f); }
    void EscreveItem(const brasil::Fontes& f, Segmentos& segmentos) const override;

private:
    TGeradorRemessa* gerador_ = nullptr;
};

}  // namespace kovra::remessa
