#pragma once
// The bank simulator's answer to Bradesco's PagFor remittance (500 positions).
// The return keeps every record; the bank marks the header as a return of one of
// two kinds and writes its codes on each item. Which kind follows from the codes
// asked for: BD or HA (scheduled) make a scheduling confirmation, anything else a
// payment confirmation. "00", the simulator's "paid" of every layout, is written
// as PagFor's own BW.

#include <QString>
#include <QStringList>
#include <functional>

namespace kovra::hostdb {

// Whether the records are PagFor's: every line 500 positions, the first a header
// (type "0").
bool EhPagFor(const QStringList& linhas);

// The codes the bank gives the item of an own number ("D123", or a tracking code).
using CodigosDoItem = std::function<QString(const QString& nossoNumero)>;

// The return records for a PagFor remittance. Raises kovra::Error with a
// Portuguese message for a file that already is a return, or when the codes ask
// for both kinds of confirmation at once.
QStringList RespondePagFor(const QStringList& remessa, const CodigosDoItem& codigos);

}  // namespace kovra::hostdb
