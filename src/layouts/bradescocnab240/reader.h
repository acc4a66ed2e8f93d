#pragma once
// Bradesco's CNAB 240 return: read as FEBRABAN's generic return (segments A, J,
// O and N, the own number the writer wrote), with the J-52 complement known by
// its "52" alone and a PIX item read once, from its segment A.

#include <QString>
#include <vector>

#include "kovrabank/layouts.h"
#include "layouts/cnab240/reader.h"

namespace kovra::retorno {

class LeitorBradescoCNAB240 final : public LeitorCNAB240 {
public:
    static std::vector<leiautes::CampoLido> Campos();
    // A return file header of bank 237 only: another bank's file is refused.
    void ConfereCabecalho(const QString& header) override;
    // The J and J-52 of a PIX lot (45, 47) belong to the item of the segment A
    // before them: the item is listed and marked once, from its A.
    bool Detalhe(const QString& linha) const override;

protected:
    // Positions 18-19 "52", whatever position 15 holds.
    bool ComplementoJ52(const QString& linha) const override;
};

}  // namespace kovra::retorno
