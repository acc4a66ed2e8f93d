#pragma once
// The shape every layout's items SQL (sSQLArquivo) shares: the batch's titles,
// then its transfers, one row each with the columns the layout reads. A layout
// gives only its column list.

#include <QString>
#include <vector>

#include "kovrabank/layouts.h"

namespace kovra::hostdb {

// One column of the items: its expression for a title row and for a transfer row.
using ColunaItem = leiautes::ColunaItem;

// The batch's totals, the same on every row.
ColunaItem ColunaValorTotal();     // VALOR_TOTAL: titles and transfers summed
ColunaItem ColunaQtdPagamentos();  // QTD_PAGAMENTOS: titles and transfers counted

// SELECT * FROM ( titles UNION ALL transfers ) V with `colunas` in their order
// (the batch's totals added at the end when the list lacks them):
// titles (I) with their title (T), modality (M) and supplier (F), transfers (X),
// both of batch :SEQUENCIAL_PAGAMENTO, titles first, each kind by its item key.
QString SqlItens(std::vector<ColunaItem> colunas);

}  // namespace kovra::hostdb
