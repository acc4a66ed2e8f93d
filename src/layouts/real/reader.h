#pragma once
// Banco Real's return: the remittance's records sent back with up to five
// occurrence codes on each segment. Segments A, J (not a J-52 complement), N and
// O name the item they answer; the first code decides the outcome ("00" paid,
// "BD" scheduled, anything else rejected).

#include <QString>
#include <vector>

#include "kovrabank/host.h"
#include "kovrabank/layouts.h"
#include "layouts/family_cnab240.h"
#include "returns/retorno.h"

namespace kovra::retorno {

// U_ProcessarRetornoReal.
class LeitorReal final : public familia240::Leitor240 {
public:
    LeitorReal();
    // The fields the reader reads, by the writer's record and field names.
    static std::vector<leiautes::CampoLido> Campos();
    QString Marcador() const override { return QStringLiteral("/*PRG #7967*/"); }
    QString NomeLeiaute() const override { return QStringLiteral("Banco Real"); }
    // A file header of bank 356 marked as a return.
    void ConfereCabecalho(const QString& header) override;
    // A scheduling confirmation when some segment is scheduled ("BD") and none
    // paid ("00"); a payment confirmation otherwise.
    void DefineModo(TF_Processar_Retorno& form, const QStringList& linhas) override;
    // Counts the segments that name an item: the rows are numbered by that count.
    void Observa(const QString& linha) override;
    Registro Le(const QString& linha) const override;
    // Title items by their number; transfers by "T" and their number.
    bool ItemDaTabela(const Registro& r) const override;

protected:
    bool SegmentoLido(const QString& letra) const override;
    void ConfereDetalhe(const QString& linha) const override;

private:
    TF_Processar_Retorno* form_ = nullptr;
    qint64 indice_ = 0;
};

}  // namespace kovra::retorno
