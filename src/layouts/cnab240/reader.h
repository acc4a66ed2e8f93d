#pragma once
// The FEBRABAN CNAB 240 return of the generic payment file: segments A, J (not
// its J-52 complement), O and N, identified by the own number the generator
// wrote (item type letter + item key): "D" title items, "T" transfers.

#include <QString>
#include <vector>

#include "kovrabank/host.h"
#include "kovrabank/layouts.h"
#include "layouts/family_cnab240.h"
#include "returns/retorno.h"

namespace kovra::retorno {

// U_ProcessarRetornoCNAB240: the family recognises the lines; this layout says
// where each column of the grid comes from in each segment.
class LeitorCNAB240 : public familia240::Leitor240 {
public:
    LeitorCNAB240();
    // The fields the reader reads, by the writer's record and field names.
    static std::vector<leiautes::CampoLido> Campos();
    QString Marcador() const override { return QStringLiteral("/*PRG #8027*/"); }
    QString NomeLeiaute() const override { return QStringLiteral("CNAB 240"); }
    // A "T" record is a transfer, looked up among the transfers.
    Registro Le(const QString& linha) const override;
    // Title items ("D" + key, or the key alone) and transfers ("T" + key); any
    // other letter names no item this library sent.
    bool ItemDaTabela(const Registro& r) const override;

protected:
    bool SegmentoLido(const QString& letra) const override;
    void ConfereDetalhe(const QString& linha) const override;
};

}  // namespace kovra::retorno
