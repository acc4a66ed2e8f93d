// The columns of the host's items SQL that PagFor reads in a form of its own:
// dates as YYYYMMDD texts, the 15-position CPF, the payee only when the title
// names one. Written for Oracle, SQLite and PostgreSQL alike.
#include "layouts/pagfor/host_items.h"

namespace kovra::leiautes::pagfor {

namespace {

// The CPF in the 15-position form PagFor writes: nine digits, "0000", two.
QString ExpressaoCpf15(const QString& coluna)
{
    // Only the separators people type are dropped; written for Oracle, SQLite and
    // PostgreSQL alike (no LPAD, no regular expressions, no negative SUBSTR).
    const QString digitos =
        QStringLiteral("REPLACE(REPLACE(REPLACE(REPLACE(NVL(%1, ''), '.', ''), '-', ''), '/', ''), ' ', '')").arg(coluna);
    const QString preenchido = QStringLiteral("('00000000000' || %1)").arg(digitos);
    const QString onze = QStringLiteral("SUBSTR(%1, LENGTH(%1) - 10, 11)").arg(preenchido);
    return QStringLiteral("SUBSTR(%1, 1, 9) || '0000' || SUBSTR(%1, 10, 2)").arg(onze);
}

QString AnoMesDia(const QString& data)
{
    return QStringLiteral("TO_CHAR(%1, 'YYYYMMDD')").arg(data);
}

}  // namespace

std::vector<ColunaItem> ColunasItens()
{
    const QString nulo = QStringLiteral("NULL");
    // A column of the modality (M) or of the title (T) by its own name; null on a transfer.
    const auto de = [&](const char* tabela, const char* c) {
        return ColunaItem{QLatin1String(c), QLatin1String(tabela) + QLatin1Char('.') + QLatin1String(c), nulo};
    };
    const auto m = [&](const char* c) { return de("M", c); };
    const auto t = [&](const char* c) { return de("T", c); };
    return {
        {"TIPO", "'D'", "'T'"},
        {"SEQUENCIAL_ITEM_PAGAMENTO", "I.SEQUENCIAL_ITEM_PAGAMENTO", "X.ID_ITEM_PAGAMENTO_TRANSF"},
        {"SEQUENCIAL_PAGAMENTO", "I.SEQUENCIAL_PAGAMENTO", "X.SEQUENCIAL_PAGAMENTO"},
        {"SEQUENCIAL_TITULO_PAGAR", "I.SEQUENCIAL_TITULO_PAGAR", "0"},
        {"ID_TITULO_PAGAR_MODALIDADE", "I.ID_TITULO_PAGAR_MODALIDADE", nulo},
        {"CODIGO_FORNECEDOR", "T.CODIGO_FORNECEDOR", nulo},
        // The supplier (a transfer's payee is the destination account's holder).
        {"TIPO_PESSOA", "F.TIPO_PESSOA", "X.TIPO_PESSOA_FAVORECIDO"},
        {"CGC_FORNECEDOR", "F.CGC", "X.CNPJ_FAVORECIDO"},
        {"CPF_FORNECEDOR", ExpressaoCpf15(QStringLiteral("F.CGC")), ExpressaoCpf15(QStringLiteral("X.CNPJ_FAVORECIDO"))},
        {"RAZAO_SOCIAL_FORNECEDOR", "F.RAZAO_SOCIAL", "X.RAZAO_SOCIAL_FAVORECIDO"},
        {"ENDERECO_FORNECEDOR", "F.ENDERECO", nulo},
        {"CEP_FORNECEDOR", "F.CEP", nulo},
        // Another payee only when the title names one: null means the supplier.
        {"RAZAO_SOCIAL_FAVORECIDO", "M.RAZAO_SOCIAL_FAVORECIDO", "X.RAZAO_SOCIAL_FAVORECIDO"},
        {"TIPO_PESSOA_FAVORECIDO", "M.TIPO_PESSOA_FAVORECIDO", "X.TIPO_PESSOA_FAVORECIDO"},
        {"CNPJ_FAVORECIDO", "M.CNPJ_FAVORECIDO", "X.CNPJ_FAVORECIDO"},
        {"CPF_FAVORECIDO", ExpressaoCpf15(QStringLiteral("NVL(M.CPF_FAVORECIDO, M.CNPJ_FAVORECIDO)")),
         ExpressaoCpf15(QStringLiteral("X.CNPJ_FAVORECIDO"))},
        // How it is paid.
        {"MODALIDADE_PAGAMENTO", "M.MODALIDADE_PAGAMENTO", "X.MODALIDADE_PAGAMENTO"},
        {"FINALIDADE_DOC", "M.FINALIDADE_DOC", "X.FINALIDADE_DOC"},
        {"TIPO_CONTA", "M.TIPO_CONTA", "X.TIPO_CONTA_DESTINO"},
        {"TIPO_CONTA_TITULO_PAGAR", "M.TIPO_CONTA_TITULO_PAGAR", "X.TIPO_CONTA_DESTINO"},
        {"CODIGO_BANCO_FORNECEDOR", "M.CODIGO_BANCO_FORNECEDOR", "X.CODIGO_BANCO_DESTINO"},
        {"CODIGO_AGENCIA_FORNECEDOR", "M.CODIGO_AGENCIA_FORNECEDOR", "X.CODIGO_AGENCIA_DESTINO"},
        {"DIGITO_AGENCIA_FORNECEDOR", "M.DIGITO_AGENCIA_FORNECEDOR", "X.DIGITO_AGENCIA_DESTINO"},
        {"CONTA_CORRENTE", "M.CONTA_CORRENTE", "X.CONTA_CORRENTE_DESTINO"},
        {"DIGITO_CONTA_CORRENTE", "M.DIGITO_CONTA_CORRENTE", "X.DIGITO_CONTA_DESTINO"},
        m("CARTEIRA"),
        m("NOSSO_NUMERO"),
        m("FATOR_VENCIMENTO"),
        m("CAMPO_LIVRE"),
        m("DIGITO_CODIGO_BARRA"),
        m("CODIGO_INDICE"),
        m("CODIGO_RASTREAMENTO"),
        m("MOEDA"),
        m("RECONHECIMENTO_DIVIDA"),
        m("CODIGO_MOTIVO_ALEGACAO"),
        m("INSTRUCAO"),
        m("ORIGEM"),
        m("HORA_CONSULTA_SALDO"),
        m("VALOR_DOCUMENTO"),
        // The title.
        t("TIPO_DOCUMENTO"),
        t("NUMERO_TITULO"),
        // A transfer falls due on the payment date.
        {"DATA_VENCIMENTO", AnoMesDia(QStringLiteral("T.DATA_VENCIMENTO")), AnoMesDia(QStringLiteral(":DATA_PAGAMENTO"))},
        {"DATA_EMISSAO", AnoMesDia(QStringLiteral("T.DATA_EMISSAO")), nulo},
        {"DATA_DESCONTO", AnoMesDia(QStringLiteral("T.DATA_DESCONTO1")), nulo},
        t("DATA_DESCONTO1"),
        t("DATA_VENCIMENTO_ORIGINAL"),
        t("DESPESAS"),
        t("DIAS_ATRASO"),
        t("MULTA"),
        t("MORA_DIARIA"),
        t("VALOR_MORA"),
        t("ABATIMENTO"),
        t("DESCONTO"),
        t("TIPO_DESCONTO"),
        t("DESCONTO_DIARIO"),
        // The amounts.
        {"VALOR_BRUTO", "I.VALOR", "X.VALOR"},
        {"RETORNO", "I.RETORNO", "X.RETORNO"},
    };
}

}  // namespace kovra::leiautes::pagfor
