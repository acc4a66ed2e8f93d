#pragma once
// The CNAB 240 family: what every FEBRABAN 240-position layout shares, for a
// bank layout to extend with its own records and rules.

#include <QString>

#include "returns/retorno.h"

namespace kovra::familia240 {

// The row the CNAB 240 readers give: "00" paid, "BD" scheduled, anything else
// rejected; a record without a date of payment (blank, zeros or not a date) says
// nothing about the outcome.
retorno::Desfecho DesfechoCnab240(const QString& ir1, const QString& dataPagamento);

}  // namespace kovra::familia240
