#pragma once
// The FEBRABAN CNAB 240 return of the generic payment file: segments A, J (not
// its J-52 complement), O and N, identified by the own number the generator
// wrote (item type letter + item key).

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
    Registro Le(const QString& linha) const override;
    // Only title items ("D" + key) are looked up: a transfer ("T" + key) numbers
    // its items in a table of its own, and its key would name some other title.
    bool ItemDaTabela(const Registro& r) const override;

protected:
    bool SegmentoLido(const QString& letra) const override;
};

}  // namespace kovra::retorno
