#pragma once
// The payment/trailer family: no header, one "PAY" record per item of the batch
// and one "TRL" trailer that carries how many "PAY" records the file holds and
// the sum of the amounts they pay (Citibank's 600/100-position file). The family
// walks the file and keeps its figures; a layout gives its two record tables and
// the amount each item pays.

#include <QString>

#include "layouts/layout.h"
#include "remittance/remessa.h"

namespace kovra::familia_paytrl {

// What the records read at one moment of the writing: the run's current rows
// and the file's counters, kept by the walk.
struct Fontes {
    const layout::Linha& par;  // Q_Parametro: the paying account
    const layout::Linha& pag;  // Q_Pagamento: the batch
    const layout::Linha& arq;  // Q_Arquivo: the current item
    int contador = 1;          // record counter: grows by 1 before each "PAY" record
    int pagamentos = 0;        // "PAY" records written
    qint64 totalCentavos = 0;  // sum of the amounts the "PAY" records carry, in cents
};

// The remittance of a layout of the family. Escreve writes one "PAY" record per
// item of Q_Arquivo and the "TRL" trailer. Every "PAY" record adds one to
// QuantidadeTitulos and QuantidadeRegistrosArquivo and its item's VALOR_BRUTO to
// ValorTotalGerado; the trailer adds one to QuantidadeRegistrosControle.
class GeradorPayTrl : public remessa::GeradorBanco {
public:
    void Escreve(remessa::Contexto& ctx) final;

protected:
    // The "PAY" record of the current item, `contador` already its own number.
    virtual layout::Registro Pagamento(const Fontes& f) const = 0;
    // The "TRL" record, with every "PAY" record counted.
    virtual layout::Registro Trailer(const Fontes& f) const = 0;
    // The amount, in cents, the "PAY" record of the current item carries: what
    // the trailer adds up.
    virtual qint64 CentavosDoPagamento(const Fontes& f) const = 0;
};

}  // namespace kovra::familia_paytrl
