#pragma once
// The 320-position family: one header, one detail record per item (of a kind the
// layout picks per item) and one trailer, every record numbered in its last six
// positions (Unibanco). The walk keeps the run's figures the way the final check
// reads them for this family: the detail records in QuantidadeRegistrosArquivo,
// header and trailer in QuantidadeRegistrosControle, every line in
// QuantidadeTitulos. Amounts are kept in whole cents, so the trailer's total is
// exactly the sum of the amounts the detail records carry.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "layouts/family_registro_unico.h"
#include "layouts/layout.h"
#include "remittance/remessa.h"

namespace kovra::familia_320 {

inline constexpr int kTamanho = 320;

// The rows and counters the records read (the same as the single-record family's).
using Fontes = familia_unica::Fontes;

class GeradorRegistro320 : public remessa::GeradorBanco {
public:
    // The amount the file must total is summed from the items as they are
    // written (the amount each detail record carries), not read from the batch.
    double ValorTotalPagamento(remessa::Contexto& ctx) const override { return 0; }
    void Escreve(remessa::Contexto& ctx) final;

protected:
    virtual layout::Registro Header(const Fontes& f) const = 0;
    // The detail record of the current item; `sequencia` is already its number.
    virtual layout::Registro Detalhe(const Fontes& f) const = 0;
    // Made once every detail is written: `transacoes` and `totalCentavos` are the
    // file's own count and sum.
    virtual layout::Registro Trailer(const Fontes& f) const = 0;
    // The amount, in cents, the current item's detail record carries.
    virtual qint64 CentavosDoItem(const Fontes& f) const = 0;
};

// Simulator: whether `linhas` is a file of the family (every line 320 long, a
// header "0" first).
bool Reconhece(const QStringList& linhas);

}  // namespace kovra::familia_320
