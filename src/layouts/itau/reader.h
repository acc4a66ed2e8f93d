#pragma once
// Itaú's SISPAG return: the remittance's records sent back with up to five
// occurrence codes on each segment. Segments A, J, O and N are examined (a J-52
// complement counts among them but names no item); the codes decide per segment
// whether it confirms a payment ("00"), a scheduling ("BD") or a rejection, and
// any "00" makes the file a payment confirmation.

#include <QString>
#include <vector>

#include "kovrabank/host.h"
#include "kovrabank/layouts.h"
#include "layouts/family_cnab240.h"
#include "returns/retorno.h"

namespace kovra::retorno {

// U_ProcessarRetornoItau.
class LeitorItau final : public familia240::Leitor240 {
public:
    LeitorItau();
    // The fields the reader reads, by the writer's record and field names.
    static std::vector<leiautes::CampoLido> Campos();
    QString Marcador() const override { return QStringLiteral("/*PRG #7990*/"); }
    QString NomeLeiaute() const override { return QStringLiteral("Itaú SISPAG"); }
    // The mode from the whole file: any "00" confirms payments, otherwise the file
    // confirms schedulings.
    void DefineModo(TF_Processar_Retorno& form, const QStringList& linhas) override;
    // Counts every A, J, O and N segment, J-52 complements included: the rows
    // are numbered by that count.
    void Observa(const QString& linha) override;
    Registro Le(const QString& linha) const override;
    // Title items by their number; transfers by "T" and their number.
    bool ItemDaTabela(const Registro& r) const override;
    Desfecho Resultado(const Registro& r) const override;
    // A payment confirmation, or schedulings with a rejection among them.
    bool HabilitaProcessa(const TF_Processar_Retorno& form) const override;

protected:
    bool SegmentoLido(const QString& letra) const override;
    // Itaú writes "000" before the J-52 mark; in a PIX QR code lot (47) the J
    // and J-52 complete the payment of the segment A before them.
    bool ComplementoJ52(const QString& linha) const override;
    void ConfereDetalhe(const QString& linha) const override;

private:
    TF_Processar_Retorno* form_ = nullptr;
    qint64 indice_ = 0;
    bool pagamentos_ = false;
    mutable bool agendamentoRejeitado_ = false;
};

}  // namespace kovra::retorno
