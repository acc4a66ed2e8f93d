#pragma once
// Bradesco's CNAB 240 payment file (bank 237, with PIX): FEBRABAN's generic file
// with Bradesco's constants, its compensation codes, the PIX variants of
// segments A, B, J and J-52 (modalities 45 and 47), the DARJ and GARE tax forms
// of segment N (21-24) and its own FGTS segment W. The generic tables are taken
// and the fields that differ are replaced.

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "layouts/family_cnab240.h"
#include "layouts/layout.h"
#include "remittance/remessa.h"

namespace kovra::remessa {

namespace bradescocnab240 {

using Fontes = familia240::Fontes;

// The segments an item of a lot modality gets.
enum class Detalhe {
    AB,      // 01, 02, 05, 41, 43, 44: credits and TED
    Pix,     // 45, 47: A, B, J, J-52 in their PIX form
    JJ52,    // 30, 31: boletos
    OW,      // 11: barcode payments (W when FGTS)
    N,       // 16, 17, 18: DARF, GPS, DARF Simples
    NTributo,  // 21, 22, 23, 24: DARJ, GARE-SP
    Nenhum,  // no segment in this file (DOC 03 included: it was withdrawn)
};
Detalhe DetalheDaModalidade(const QString& modalidade);
// Layout version of the lot header ("045", "040", "012"); empty when none.
QString VersaoDoLote(const QString& modalidade, bool fgts);
// Compensation code of segment A.
QString CodigoCompensacao(const QString& modalidade, const QString& bancoFavorecido);

// The PIX key as the file writes it: the key of CHAVE_PIX (45) in the form the
// PIX directory keeps it, or the key or URL of the QR code (47). Empty when
// there is none the bank could use (the validation names why).
QString ChaveOuUrl(const layout::Linha& arq);
// The transaction id of a QR code payment (47); empty otherwise.
QString Txid(const layout::Linha& arq);

// Bradesco's checks of one item, messages in order (empty when it passes).
QStringList Validacoes(const layout::Linha& arq, const layout::Linha& par);

// Record tables.
layout::Registro HeaderArquivo(const Fontes& f);
layout::Registro HeaderLote(const Fontes& f);
layout::Registro SegmentoA(const Fontes& f);
layout::Registro SegmentoB(const Fontes& f);
layout::Registro SegmentoBPix(const Fontes& f);
layout::Registro SegmentoJ(const Fontes& f);
layout::Registro SegmentoJPix(const Fontes& f);
layout::Registro SegmentoJ52(const Fontes& f);
layout::Registro SegmentoJ52Pix(const Fontes& f);
layout::Registro SegmentoO(const Fontes& f);
layout::Registro SegmentoW(const Fontes& f);
layout::Registro SegmentoN(const Fontes& f, const QString& modalidade);  // 16-18, 21-24
layout::Registro TrailerLote(const Fontes& f);
layout::Registro TrailerArquivo(const Fontes& f);

// Every record table of the file, by name.
std::vector<std::pair<QString, layout::Registro>> Tabelas(const Fontes& f);
std::vector<leiautes::DescricaoRegistro> Descricao();

}  // namespace bradescocnab240

// U_GeraPagamentoEletronicoBradescoCNAB240: plugs Bradesco's file into the
// remittance run; the family walks the lots and keeps the counters.
class GeradorBradescoCNAB240 final : public familia240::Gerador240 {
public:
    QString Marcador() const override { return QStringLiteral("/*PRG #7863*/"); }
    double ValorTotalPagamento(Contexto&) const override { return 0; }
    bool ValidaCnpjCpf() const override { return false; }
    void Valida(Contexto& ctx) override;
    // The own number ("seu_numero") of an item's first segment.
    QString ItemDaLinha(const QString& linha) const override;

protected:
    layout::Registro HeaderArquivo(const bradescocnab240::Fontes& f) const override
    {
        return bradescocnab240::HeaderArquivo(f);
    }
    layout::Registro HeaderLote(const bradescocnab240::Fontes& f) const override
    {
        return bradescocnab240::HeaderLote(f);
    }
    layout::Registro TrailerLote(const bradescocnab240::Fontes& f) const override
    {
        return bradescocnab240::TrailerLote(f);
    }
    layout::Registro TrailerArquivo(const bradescocnab240::Fontes& f) const override
    {
        return bradescocnab240::TrailerArquivo(f);
    }
    void EscreveItem(const bradescocnab240::Fontes& f, Segmentos& segmentos) const override;
};

}  // namespace kovra::remessa
