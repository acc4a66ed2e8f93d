#pragma once
// Santander's payment file (bank 033): CNAB 240 with Santander's own lot header
// versions and segment contents. One lot per (service type, modality) pair of
// Q_Lote; the lot's modality chooses the layout version of its header and the
// segments of each item: A and B (credits, TED), I (Santander's identified
// credit, 35), J and J-52 (boletos), N and B (taxes without barcode) or O
// (bills and taxes with barcode).

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "layouts/family_cnab240.h"
#include "layouts/layout.h"
#include "remittance/remessa.h"

namespace kovra::remessa {

namespace santander {

using Fontes = familia240::Fontes;

// The segments an item of a lot modality gets.
enum class Detalhe {
    AB,      // 01, 03, 05, 10, 20, 41, 43: credits and TED
    I,       // 35: identified credit
    JJ52,    // 30, 31: boletos
    NB,      // 16, 17, 18, 22-27: taxes without barcode
    O,       // 11: bills and taxes with barcode
    Nenhum,  // no segment in this file
};
Detalhe DetalheDaModalidade(const QString& modalidade);
// Layout version of the lot header: "031" (A), "030" (I, J), "010" (N, O).
QString VersaoDoLote(const QString& modalidade);

// Additions (expenses and interest) and deductions (rebate and discount) of a
// title; both 0 for transfers. `hoje` is the workstation's date.
struct Ajustes {
    double acrescimos = 0;
    double deducoes = 0;
};
Ajustes CalculaAjustes(const layout::Linha& arq, const layout::Linha& pag, const QDate& hoje);
// The title's face value: VALOR_BRUTO - additions + deductions.
double ValorNominal(const Fontes& f);

// DARF Simples: face value / accumulated revenue x 10000, halves to even, on
// whole cents. Raises kovra::Error for a revenue of 0.
qint64 PercentualSimples(qint64 valorCentavos, qint64 receitaCentavos);

// The convênio of segment I (9 digits): the company's code with the bank and
// agency of the 20-digit header convênio left out. Empty when its significant
// digits do not fit in 9.
QString ConvenioSegmentoI(const QString& convenio);

// The item as the file names it: the item key, "T" in front for a transfer.
QString NumeroDoItem(const layout::Linha& arq);

// Santander's own checks of one item, in order (empty when it passes): the
// item's records are made as they would be written, and a value wider than its
// field is named here.
QStringList Validacoes(const layout::Linha& arq, const layout::Linha& par, const layout::Linha& pag,
                       const QDateTime& agora);
// The paying account's fields in the file and lot headers, checked once a run.
QStringList ValidacoesDaConta(const layout::Linha& par, const layout::Linha& pag, const QDateTime& agora);

// Record tables.
layout::Registro HeaderArquivo(const Fontes& f);
layout::Registro HeaderLote(const Fontes& f);
layout::Registro SegmentoA(const Fontes& f);
layout::Registro SegmentoB(const Fontes& f);
layout::Registro SegmentoI(const Fontes& f);
layout::Registro SegmentoJ(const Fontes& f);
layout::Registro SegmentoJ52(const Fontes& f);
layout::Registro SegmentoN(const Fontes& f, const QString& modalidade);  // 16, 17, 18, 22-27
layout::Registro SegmentoO(const Fontes& f);
layout::Registro TrailerLote(const Fontes& f);
layout::Registro TrailerArquivo(const Fontes& f);

// Every record table of the file, by name.
std::vector<std::pair<QString, layout::Registro>> Tabelas(const Fontes& f);
// The tables' names and positions (sources with every field Null).
std::vector<leiautes::DescricaoRegistro> Descricao();

}  // namespace santander

// U_GeraPagamentoEletronicoSantander: plugs Santander's file into the remittance
// run; the family walks the lots and keeps the counters.
class GeradorSantander final : public familia240::Gerador240 {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7863*/"); }
    QString Extensao() const override { return QStringLiteral(".TXT"); }
    // The blank-modality message comes last among Santander's own checks.
    void ValidaModalidade(Contexto&) const override {}
    void Valida(Contexto& ctx) override;
    // The item number of an A, I, J, N or O segment ("T7" for a transfer).
    QString ItemDaLinha(const QString& linha) const override;
    void Escreve(Contexto& ctx) override;

protected:
    QStringList ChaveLote() const override
    {
        return {QStringLiteral("FINALIDADE_DOC"), QStringLiteral("MODALIDADE_PAGAMENTO")};
    }
    layout::Registro HeaderArquivo(const santander::Fontes& f) const override { return santander::HeaderArquivo(f); }
    layout::Registro HeaderLote(const santander::Fontes& f) const override { return santander::HeaderLote(f); }
    layout::Registro TrailerLote(const santander::Fontes& f) const override { return santander::TrailerLote(f); }
    layout::Registro TrailerArquivo(const santander::Fontes& f) const override
    {
        return santander::TrailerArquivo(f);
    }
    void EscreveItem(const santander::Fontes& f, Segmentos& segmentos) const override;

private:
    TGeradorRemessa* gerador_ = nullptr;
    bool contaConferida_ = false;
};

}  // namespace kovra::remessa
