#pragma once
// Santander's CNAB 240 return: the remittance's records sent back with up to
// five occurrence codes on each segment. Segments A, I, J, N and O are read (the
// J-52 complement is not); any "00" among a segment's codes pays its item, a
// "BD" without one confirms its scheduling, anything else rejects it; any "00"
// in the file makes it a payment confirmation.

#include <QString>
#include <vector>

#include "kovrabank/host.h"
#include "kovrabank/layouts.h"
#include "layouts/family_cnab240.h"
#include "returns/retorno.h"

namespace kovra::retorno {

// U_ProcessarRetornoSantander.
class LeitorSantander final : public familia240::Leitor240 {
public:
    LeitorSantander();
    // The fields the reader reads, by the writer's record and field names.
    static std::vector<leiautes::CampoLido> Campos();
    QString Marcador() const override { return QStringLiteral("/*PRG #7863*/"); }
    QString NomeLeiaute() const override { return QStringLiteral("Santander"); }
    // The family's header checks, and bank 033: another bank's items would be
    // looked up among that bank's batches and read at Santander's positions.
    void ConfereCabecalho(const QString& header) override;
    // The mode from the whole file: any "00" confirms payments, otherwise the file
    // confirms schedulings.
    void DefineModo(TF_Processar_Retorno& form, const QStringList& linhas) override;
    // Counts the segments read: the rows are numbered by that count.
    void Observa(const QString& linha) override;
    Registro Le(const QString& linha) const override;
    // Title items by their number; transfers by "T" and their number.
    bool ItemDaTabela(const Registro& r) const override;
    Desfecho Resultado(const Registro& r) const override;
    // A payment confirmation, or schedulings with a rejection among them.
    bool HabilitaProcessa(const TF_Processar_Retorno& form) const override;

protected:
    bool SegmentoLido(const QString& letra) const override;
    void ConfereDetalhe(const QString& linha) const override;

private:
    TF_Processar_Retorno* form_ = nullptr;
    qint64 indice_ = 0;
    bool pagamentos_ = false;
    mutable bool rejeitado_ = false;
};

}  // namespace kovra::retorno
