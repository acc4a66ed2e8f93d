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

#include "layouts/layout.h"
#include "remittance/remessa.h"

namespace kovra::remessa {

namespace cnab240 {

// What the records read at one moment of the writing: the current rows and the
// lot and file counters.
struct Fontes {
    const layout::Linha& par;   // Q_Parametro: the paying account
    const layout::Linha& pag;   // Q_Pagamento: the batch
    const layout::Linha& lote;  // Q_Lote: the current lot
    const layout::Linha& arq;   // Q_Arquivo: the current item
    QDateTime agora;            // header date and time; "today" of the adjustments
    int sequenciaLote = 0;      // number of the current detail segment in the lot
    int registrosLote = 1;      // records of the lot, its header and trailer included
    qint64 totalLote = 0;       // sum of the lot's VALOR_BRUTO, in cents
    double registrosArquivo = 0;  // QuantidadeRegistrosArquivo so far
};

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

// U_GeraPagamentoEletronicoCNAB240: plugs the layout into the remittance run.
class GeradorCNAB240 final : public GeradorBanco {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7863*/"); }
    double ValorTotalPagamento(Contexto&) const override { return 0; }
    bool ValidaCnpjCpf() const override { return false; }
    void Valida(Contexto& ctx) override;
    void ZeraFiguras(TGeradorRemessa& gerador) const override { gerador.QuantidadeRegistrosArquivo = 0; }
    void Escreve(Contexto& ctx) override;
};

}  // namespace kovra::remessa
