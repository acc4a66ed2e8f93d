#pragma once
// The FEBRABAN CNAB 240 return of the generic payment file: segments A, J (not
// its J-52 complement), O and N, identified by the own number the generator
// wrote (item type letter + item key).

#include <QString>

#include "kovrabank/host.h"
#include "kovrabank/layouts.h"
#include "returns/retorno.h"

namespace kovra::retorno {

class LeitorCNAB240 : public LeitorRetorno {
public:
    // The fields the reader reads, by the writer's record and field names.
    static std::vector<leiautes::CampoLido> Campos();
    QString Marcador() const override { return QStringLiteral("/*PRG #8027*/"); }
    void Observa(const QString& linha) override;
    bool Detalhe(const QString& linha) const override;
    Registro Le(const QString& linha) const override;
    // Only title items ("D" + key) are looked up: a transfer ("T" + key) numbers
    // its items in a table of its own, and its key would name some other title.
    bool ItemDaTabela(const Registro& r) const override;
    // "00" paid, "BD" scheduled, anything else rejected.
    Desfecho Resultado(const Registro& r) const override;

protected:
    // Whether a J line is the J-52 complement (blank position 15 and "52" in
    // 18-19). Layouts that mark it otherwise override this.
    virtual bool ComplementoJ52(const QString& linha) const;

private:
    QString formaPagamento_;  // of the current lot (lot header 12-13)
};


}  // namespace kovra::retorno
