#pragma once
// The host's items SQL for Bradesco's PagFor file (export suffix "bradesco"). It
// reads other columns than the CNAB 240 layouts, in other forms: dates as
// year-month-day texts, the CPF in the layout's 15 positions, and the favoured
// party only when the title names one (the supplier otherwise).

#include <QString>

namespace kovra::hostdb {

// sSQLArquivo for PagFor: SELECT * FROM ( titles UNION ALL transfers ) V, with the
// parameters :SEQUENCIAL_PAGAMENTO and :DATA_PAGAMENTO, titles first, each kind
// by its item key.
QString SqlArquivoBradesco();

// The Oracle expression of the 15-position CPF of the layout made from the text
// `coluna` (the CPF as typed): its last eleven digits as nine of the number,
// "0000" and the two check digits.
QString ExpressaoCpf15(const QString& coluna);

}  // namespace kovra::hostdb
