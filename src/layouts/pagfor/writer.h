#pragma once
// Bradesco's PagFor payment file (payments to suppliers): 500 positions per
// record, one header (type 0), one transaction record (type 1) per item of the
// batch and one trailer (type 9). The eight modalities decide the payee's bank,
// the account block and the 40 positions of complementary information.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "layouts/family_registro_unico.h"
#include "layouts/layout.h"

namespace kovra::remessa {

namespace pagfor {

// What the records read: the current rows and the file's counters (the header
// date and time is also the "today" of the daily discount).
using Fontes = familia_unica::Fontes;

// The eight modalities the file supports.
bool ModalidadeSuportada(const QString& modalidade);

// The amounts of one item (all zero for items other than titles).
struct Valores {
    double despesas = 0;    // E
    double juros = 0;       // M
    double abatimento = 0;  // R
    double desconto = 0;    // S
    double Descontos() const;   // D = R + S
    double Acrescimos() const;  // A = E + M
};
// `hoje` is the workstation's date (the daily discount counts the days from it).
// A boleto (31) without document value reports neither discount nor addition.
Valores CalculaValores(const layout::Linha& arq, const layout::Linha& pag, const QDate& hoje);

// The bank's own checks of one item, messages in order (empty when it passes).
QStringList Validacoes(const layout::Linha& arq);

// Record tables. The transaction record is made for the current item: its
// modality and payee choose the blocks; a modality outside the eight raises
// kovra::Error rather than make a short line.
layout::Registro Header(const Fontes& f);
layout::Registro Transacao(const Fontes& f);
layout::Registro Trailer(const Fontes& f);

// The three record tables for the current rows, by name (the coverage test
// walks them with items of every modality and payee). The transaction record is
// named after its modality, "transação 01"; a modality 30 title of Bradesco's own
// splits its complementary information otherwise: "transação 30 Bradesco".
std::vector<std::pair<QString, layout::Registro>> Tabelas(const Fontes& f);
// Every table the file can hold, as the registry describes them: the header, the
// transaction record of each modality (and of the Bradesco title of 30) and the
// trailer.
std::vector<leiautes::DescricaoRegistro> Descricao();
// The transaction table the return reader and the simulator name their fields
// after: they use only fields every modality writes at the same positions.
inline QString TransacaoComum()
{
    return QStringLiteral("transação 01");
}

}  // namespace pagfor

// U_GeraPagamentoEletronicoBradesco: plugs PagFor into the remittance run.
class GeradorBradesco final : public familia_unica::GeradorRegistroUnico {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7326*/"); }
    // VALOR_TOTAL of the first item. A batch without items has nothing to send:
    // it says so and ends the run, before any file is named or written.
    double ValorTotalPagamento(Contexto& ctx) const override;
    void Valida(Contexto& ctx) override;
    bool PropagaErroEscrita() const override { return true; }
    bool IncrementaSomenteContaDoLote() const override { return true; }
    // "numero_pagamento" of a transaction record.
    QString ItemDaLinha(const QString& linha) const override;
    // The document's value has 10 digits (positions 195-204).
    qint64 CentavosMaximos() const override { return 9999999999; }

protected:
    layout::Registro Header(const pagfor::Fontes& f) const override { return pagfor::Header(f); }
    layout::Registro Transacao(const pagfor::Fontes& f) const override { return pagfor::Transacao(f); }
    layout::Registro Trailer(const pagfor::Fontes& f) const override { return pagfor::Trailer(f); }
    // VALOR_BRUTO, the amount the record pays.
    double ValorDoItem(const layout::Linha& arq) const override;
};

}  // namespace kovra::remessa
