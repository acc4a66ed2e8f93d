#pragma once
// HSBC's return: the remittance's records sent back with the bank's codes on
// segments A and J (B and D are not read). The file header says what the file
// is: position 181 "1" is a consistency report (the items scheduled, "BD", or
// refused), anything else a payment confirmation ("00" paid).

#include <QString>
#include <vector>

#include "kovrabank/host.h"
#include "kovrabank/layouts.h"
#include "layouts/family_cnab240.h"
#include "returns/retorno.h"

namespace kovra::retorno {

// U_ProcessarRetornoHSBC.
class LeitorHSBC final : public familia240::Leitor240 {
public:
    LeitorHSBC();
    // The fields the reader reads, by the writer's record and field names.
    static std::vector<leiautes::CampoLido> Campos();
    QString Marcador() const override { return QStringLiteral("/*PRG# 7328*/"); }
    QString NomeLeiaute() const override { return QStringLiteral("HSBC"); }
    // A file header of bank 399 marked as a return, whose mode (position 181)
    // is a digit.
    void ConfereCabecalho(const QString& header) override;
    void DefineModo(TF_Processar_Retorno& form, const QStringList& linhas) override;
    // Lot headers give the service type; A and J lines are counted, found or not.
    void Observa(const QString& linha) override;
    Registro Le(const QString& linha) const override;
    // Title items by their number; transfers by "T" and their number.
    bool ItemDaTabela(const Registro& r) const override;
    Desfecho Resultado(const Registro& r) const override;
    // A consistency report enables processing only when it refused something.
    bool HabilitaProcessa(const TF_Processar_Retorno& form) const override;

protected:
    bool SegmentoLido(const QString& letra) const override;
    // HSBC writes no J-52: any J line is a segment J.
    bool ComplementoJ52(const QString&) const override { return false; }
    void ConfereDetalhe(const QString& linha) const override;

private:
    TF_Processar_Retorno* form_ = nullptr;
    int modo_ = 0;
    qint64 indice_ = 0;
    QString tipoServico_;
    mutable bool rejeitado_ = false;
};

}  // namespace kovra::retorno
