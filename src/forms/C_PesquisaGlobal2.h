#pragma once
// The second search dialog: the caller hands over a SELECT; the user picks a
// column, an operator and a letter case and the dialog filters the listing
// with a WHERE line of its own, the typed value always bound.
//
//   const QVariant codigo = forms::F_PesquisaGlobal2().Open(
//       "SELECT CODIGO_BANCO, NOME_BANCO FROM KOVRA_FIN.BANCO", 1,
//       forms::EstiloPesquisa::WordSearch, "Contendo", "NOME_BANCO");

#include "forms/pesquisa_comum.h"

namespace kovra::forms {

class TF_PesquisaGlobal2 : public TF_PesquisaCampo {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    // The operators offered, in this order.
    static const QStringList kOperadores;

    // Shows `sql` wrapped and opened, the column `defaultField` and the operator
    // `defaultOperator` selected (the first ones when not found; names ignore
    // case); the search panel only with the word-search style. OK: the value of
    // column `resultField` (1-based) of the chosen row, Results the whole row;
    // otherwise Null. The query is closed in both cases.
    QVariant Open(const QString& sql, int resultField, EstiloPesquisa style,
                  const QString& defaultOperator = QString(), const QString& defaultField = QString());
};

}  // namespace kovra::forms
