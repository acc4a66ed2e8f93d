#pragma once
// Itaú's SISPAG payment file (bank 341): the FEBRABAN CNAB 240 frame with Itaú's
// own segment contents. One lot per (service type, modality) pair of Q_Lote; the
// lot's modality chooses the segments of each item (A and B; A, B, J and J-52 for
// a PIX QR code; J, J-52 and B for boletos; O; N with the tax form of B) and the
// form of the lot trailer.

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "layouts/family_cnab240.h"
#include "layouts/layout.h"
#include "remittance/remessa.h"

namespace kovra::remessa {

namespace itau {

using Fontes = familia240::Fontes;

// The segments an item of a lot modality gets.
enum class Detalhe {
    AB,       // credits, TED, payment orders, PIX by key (45)
    ABJJ52,   // 47: PIX by QR code
    JJ52B,    // 30, 31: boletos
    O,        // 13, 19, 28: barcode payments
    N,        // 16, 17, 18, 22, 25, 27: taxes without barcode
    Nenhum,   // no segment in this file
};
Detalhe DetalheDaModalidade(const QString& modalidade);

// Additions A (expenses and interest) and deductions D (rebate and discount) of a
// title; both 0 for transfers. `hoje` is the workstation's date.
struct Ajustes {
    double acrescimos = 0;
    double deducoes = 0;
};
Ajustes CalculaAjustes(const layout::Linha& arq, const layout::Linha& pag, const QDate& hoje);

// V, the amount the segments of the item carry and the lot trailer sums:
// VALOR_BRUTO on the A path, VALOR_BRUTO - A + D on J (30, 31), O and N.
double ValorDoItem(const Fontes& f);

// Due-date factor of a barcode as four digits: a count of days past 9999 restarts
// at 1000, as the factor did on 22 February 2025.
QString FatorVencimento(const QString& fator);
// The 44 digits of segment J's barcode for the current item.
QString CodigoBarras(const layout::Linha& arq);
// DARF Simples: V / accumulated revenue x 10000, halves to even, on whole cents.
// Raises kovra::Error for a revenue of 0.
qint64 PercentualSimples(qint64 valorCentavos, qint64 receitaCentavos);

// The item as the file names it: the item key, "T" in front for a transfer.
QString NumeroDoItem(const layout::Linha& arq);

// Itaú's own checks of one item, in order (empty when it passes). `par` and `pag`
// are the batch's rows, `hoje` the workstation's date: the item's records are made
// as they would be written, and a value wider than its field is named here.
QStringList Validacoes(const layout::Linha& arq, const layout::Linha& par, const layout::Linha& pag,
                       const QDateTime& agora);

// The lot sums the trailer writes, in cents.
struct SomasLote {
    qint64 valores = 0;      // Σ V
    qint64 acrescimos = 0;   // Σ A of tax items
    qint64 deducoes = 0;     // Σ D of IPVA items
};

// Record tables.
layout::Registro HeaderArquivo(const Fontes& f);
layout::Registro HeaderLote(const Fontes& f);
layout::Registro SegmentoA(const Fontes& f);
layout::Registro SegmentoB(const Fontes& f);
layout::Registro SegmentoBTributo(const Fontes& f);
layout::Registro SegmentoJ(const Fontes& f);
layout::Registro SegmentoJ52(const Fontes& f);     // payer, payee and drawer (boletos)
layout::Registro SegmentoJ52Pix(const Fontes& f);  // the QR code and the key (47)
layout::Registro SegmentoO(const Fontes& f);
layout::Registro SegmentoN(const Fontes& f, const QString& modalidade);  // 16, 17, 18, 22, 25, 27
// The lot trailer has three forms: A and J lots, O lots, N lots.
enum class FormaTrailer { AJ, O, N };
FormaTrailer FormaDoTrailer(const QString& modalidade);
layout::Registro TrailerLote(const Fontes& f, const SomasLote& somas, FormaTrailer forma);
layout::Registro TrailerArquivo(const Fontes& f);

// Whether a segment J line is the J-52 complement: "52" where segment J's barcode
// has its bank code, and no currency code "9" after it.
bool ComplementoJ52(const QString& linha);

// Every record table of the file, by name.
std::vector<std::pair<QString, layout::Registro>> Tabelas(const Fontes& f);
// The tables' names and positions (sources with every field Null).
std::vector<leiautes::DescricaoRegistro> Descricao();

}  // namespace itau

// U_GeraPagamentoEletronicoItau: plugs SISPAG into the remittance run; the family
// walks the lots and keeps the counters, this layout gives its tables, segments
// and lot sums.
class GeradorItau final : public familia240::Gerador240 {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7990*/"); }
    // The blank-modality message comes last among Itaú's own checks.
    void ValidaModalidade(Contexto&) const override {}
    void Valida(Contexto& ctx) override;
    // Tax segments and their lot trailer carry 14 digits.
    qint64 CentavosMaximos() const override { return 99999999999999; }
    // The item number of an A, J, O or N segment ("T7" for a transfer).
    QString ItemDaLinha(const QString& linha) const override;
    void Escreve(Contexto& ctx) override;

protected:
    QStringList ChaveLote() const override
    {
        return {QStringLiteral("FINALIDADE_DOC"), QStringLiteral("MODALIDADE_PAGAMENTO")};
    }
    layout::Registro HeaderArquivo(const itau::Fontes& f) const override { return itau::HeaderArquivo(f); }
    layout::Registro HeaderLote(const itau::Fontes& f) const override;
    layout::Registro TrailerLote(const itau::Fontes& f) const override;
    layout::Registro TrailerArquivo(const itau::Fontes& f) const override { return itau::TrailerArquivo(f); }
    void EscreveItem(const itau::Fontes& f, Segmentos& segmentos) const override;

private:
    mutable itau::SomasLote somas_;
    TGeradorRemessa* gerador_ = nullptr;
};

}  // namespace kovra::remessa
