#pragma once
// The third search dialog: the second one with an initial ordering, the
// operators starting with "Iniciado", any ROWID column hidden and not offered,
// and a search that finds a single row choosing it at once.
//
//   const QVariant codigo = forms::F_PesquisaGlobal5().Open(
//       "SELECT ROWID, CODIGO_BANCO, NOME_BANCO FROM KOVRA_FIN.BANCO", 2, "NOME_BANCO",
//       forms::EstiloPesquisa::WordSearch, "Iniciado", "NOME_BANCO");

#include "forms/pesquisa_comum.h"

namespace kovra::forms {

class TF_PesquisaGlobal5 : public TF_PesquisaCampo {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    // The operators offered, in this order.
    static const QStringList kOperadores;

    // As TF_PesquisaGlobal2::Open, the listing ordered by `orderField` when one
    // is given (its name ignores case).
    QVariant Open(const QString& sql, int resultField, const QString& orderField, EstiloPesquisa style,
                  const QString& defaultOperator = QString(), const QString& defaultField = QString());
};

}  // namespace kovra::forms
