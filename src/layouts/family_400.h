#pragma once
// The 400-position files of the single-record family: one header, one
// transaction record per item and one trailer, every record numbered in its last
// six positions (Safra). Beside the family's walk this one keeps, for the
// trailer, the sum of every amount field the transaction records wrote: a
// trailer total is then the sum of its column by construction, whatever the
// rules that make each record's amounts. Dates are DDMMYY; the return's are read
// back with the century 20.

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include "layouts/family_registro_unico.h"
#include "layouts/layout.h"
#include "remittance/remessa.h"

namespace kovra::familia_400 {

inline constexpr int kTamanho = 400;

// What the records read: the family's rows and counters, and the sums of the
// amount fields written so far, by field name, in cents.
struct Fontes : familia_unica::Fontes {
    QMap<QString, qint64> somas;
    qint64 Soma(const QString& campo) const { return somas.value(campo); }
};

// A date as DDMMYY: a date value, or a text DDMMYYYY / DDMMYY (separators
// ignored). Empty when it is neither.
QString DiaMesAno2(const layout::Linha& linha, const QString& campo);

// DDMMYY of a return as the DDMMYYYY the return run converts, century 20;
// "000000" and blanks give "".
QString DataComSeculo(const QString& ddmmaa);

// The remittance of a 400-position layout. Escreve writes the header, one
// transaction record per item of Q_Arquivo and the trailer, counts every item
// written into QuantidadeTitulos and ValorTotalGerado, and adds the text of each
// field named by CamposSomados() to Fontes::somas once its record is written.
class Gerador400 : public remessa::GeradorBanco {
public:
    // VALOR_TOTAL of the first item. A batch without items has nothing to send:
    // it says so and ends the run, before any file is named or written (a file
    // of a header and a trailer would pass every check and be marked sent).
    double ValorTotalPagamento(remessa::Contexto& ctx) const override;
    void Escreve(remessa::Contexto& ctx) final;

protected:
    virtual layout::Registro Header(const Fontes& f) const = 0;
    virtual layout::Registro Transacao(const Fontes& f) const = 0;
    virtual layout::Registro Trailer(const Fontes& f) const = 0;
    // The amount the current item adds to the run's total.
    virtual double ValorDoItem(const layout::Linha& arq) const = 0;
    // The transaction fields (amounts in cents) the trailer totals.
    virtual QStringList CamposSomados() const = 0;
};

// Adds to `somas` the whole numbers written in the fields `campos` of `registro`
// (a field the record lacks adds nothing).
void Soma(const layout::Registro& registro, const QStringList& campos, QMap<QString, qint64>& somas);

}  // namespace kovra::familia_400
