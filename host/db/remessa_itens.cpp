// The items SQL shared by the layouts.
#include "remessa_itens.h"

#include <algorithm>

#include <QStringList>

namespace kovra::hostdb {

namespace {

QString selecao(const std::vector<ColunaItem>& colunas, bool titulo)
{
    QStringList partes;
    for (const ColunaItem& c : colunas)
        partes << QStringLiteral("       %1 AS %2").arg(titulo ? c.titulo : c.transferencia, c.alias);
    return partes.join(QStringLiteral(",\n"));
}

}  // namespace

ColunaItem ColunaValorTotal()
{
    const QString soma = QStringLiteral(
        "(SELECT NVL(SUM(I2.VALOR), 0) FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO I2 "
        "WHERE I2.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO) + "
        "(SELECT NVL(SUM(X2.VALOR), 0) FROM KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA X2 "
        "WHERE X2.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO)");
    return {QStringLiteral("VALOR_TOTAL"), soma, soma};
}

ColunaItem ColunaQtdPagamentos()
{
    const QString contagem = QStringLiteral(
        "(SELECT COUNT(*) FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO I3 "
        "WHERE I3.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO) + "
        "(SELECT COUNT(*) FROM KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA X3 "
        "WHERE X3.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO)");
    return {QStringLiteral("QTD_PAGAMENTOS"), contagem, contagem};
}

QString SqlItens(std::vector<ColunaItem> colunas)
{
    for (const ColunaItem& total : {ColunaValorTotal(), ColunaQtdPagamentos()}) {
        const bool tem = std::any_of(colunas.begin(), colunas.end(),
                                     [&](const ColunaItem& c) { return c.alias == total.alias; });
        if (!tem)
            colunas.push_back(total);
    }
    QStringList s;
    s << QStringLiteral("SELECT * FROM (");
    s << QStringLiteral("SELECT") << selecao(colunas, true);
    s << QStringLiteral("  FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO I");
    s << QStringLiteral("  LEFT JOIN KOVRA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_PAGAR");
    s << QStringLiteral("  LEFT JOIN KOVRA_FIN.TITULO_PAGAR_MODALIDADE M ON M.ID_TITULO_PAGAR_MODALIDADE = I.ID_TITULO_PAGAR_MODALIDADE");
    s << QStringLiteral("  LEFT JOIN KOVRA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR");
    s << QStringLiteral(" WHERE I.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO");
    s << QStringLiteral("UNION ALL");
    s << QStringLiteral("SELECT") << selecao(colunas, false);
    s << QStringLiteral("  FROM KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA X");
    s << QStringLiteral(" WHERE X.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO");
    s << QStringLiteral(" ORDER BY TIPO, SEQUENCIAL_ITEM_PAGAMENTO");
    s << QStringLiteral(") V ");
    return s.join(QLatin1Char('\n'));
}

}  // namespace kovra::hostdb
