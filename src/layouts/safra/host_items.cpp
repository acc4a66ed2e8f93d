// The columns of the host's items SQL that Safra reads: the payee's CPF/CNPJ as
// registered (the writer keeps its digits), the favoured party only when the
// title names one (null means the supplier), the due and payment dates as
// DDMMYYYY texts, the payment form, ISPB, our-number and barcode of the title's
// modality, and the title's additions and deductions. Written for Oracle, SQLite
// and PostgreSQL alike.
#include "layouts/safra/host_items.h"

namespace kovra::leiautes::safra {

std::vector<ColunaItem> ColunasItens()
{
    const QString nulo = QStringLiteral("NULL");
    const auto de = [&](const char* tabela, const char* c) {
        return ColunaItem{QLatin1String(c), QLatin1String(tabela) + QLatin1Char('.') + QLatin1String(c), nulo};
    };
    const QString dataPagamento = QStringLiteral("TO_CHAR(:DATA_PAGAMENTO, 'DDMMYYYY')");
    std::vector<ColunaItem> c{
        {"TIPO", "'D'", "'T'"},
        {"SEQUENCIAL_ITEM_PAGAMENTO", "I.SEQUENCIAL_ITEM_PAGAMENTO", "X.ID_ITEM_PAGAMENTO_TRANSF"},
        {"SEQUENCIAL_PAGAMENTO", "I.SEQUENCIAL_PAGAMENTO", "X.SEQUENCIAL_PAGAMENTO"},
        {"SEQUENCIAL_TITULO_PAGAR", "I.SEQUENCIAL_TITULO_PAGAR", "0"},
        {"ID_TITULO_PAGAR_MODALIDADE", "I.ID_TITULO_PAGAR_MODALIDADE", nulo},
        {"CODIGO_FORNECEDOR", "T.CODIGO_FORNECEDOR", nulo},
        // The supplier (a transfer's payee is the destination account's holder).
        {"TIPO_PESSOA", "F.TIPO_PESSOA", "X.TIPO_PESSOA_FAVORECIDO"},
        {"CGC_FORNECEDOR", "F.CGC", "X.CNPJ_FAVORECIDO"},
        {"CPF_FORNECEDOR", "F.CGC", "X.CNPJ_FAVORECIDO"},
        {"RAZAO_SOCIAL_FORNECEDOR", "F.RAZAO_SOCIAL", "X.RAZAO_SOCIAL_FAVORECIDO"},
        // Another payee only when the title names one: null means the supplier.
        {"RAZAO_SOCIAL_FAVORECIDO", "M.RAZAO_SOCIAL_FAVORECIDO", "X.RAZAO_SOCIAL_FAVORECIDO"},
        {"TIPO_PESSOA_FAVORECIDO", "M.TIPO_PESSOA_FAVORECIDO", "X.TIPO_PESSOA_FAVORECIDO"},
        {"CNPJ_FAVORECIDO", "M.CNPJ_FAVORECIDO", "X.CNPJ_FAVORECIDO"},
        {"CPF_FAVORECIDO", "NVL(M.CPF_FAVORECIDO, M.CNPJ_FAVORECIDO)", "X.CNPJ_FAVORECIDO"},
        // How it is paid.
        {"MODALIDADE_PAGAMENTO", "M.MODALIDADE_PAGAMENTO", "X.MODALIDADE_PAGAMENTO"},
        {"CODIGO_BANCO_FORNECEDOR", "M.CODIGO_BANCO_FORNECEDOR", "X.CODIGO_BANCO_DESTINO"},
        {"CODIGO_AGENCIA_FORNECEDOR", "M.CODIGO_AGENCIA_FORNECEDOR", "X.CODIGO_AGENCIA_DESTINO"},
        {"DIGITO_AGENCIA_FORNECEDOR", "M.DIGITO_AGENCIA_FORNECEDOR", "X.DIGITO_AGENCIA_DESTINO"},
        {"CONTA_CORRENTE", "M.CONTA_CORRENTE", "X.CONTA_CORRENTE_DESTINO"},
        {"DIGITO_CONTA_CORRENTE", "M.DIGITO_CONTA_CORRENTE", "X.DIGITO_CONTA_DESTINO"},
        {"CODIGO_ISPB", "M.CODIGO_ISPB", "X.CODIGO_ISPB"},
        de("M", "INDICATIVO_FORMA_PAGAMENTO"),
        de("M", "NOSSO_NUMERO"),
        de("M", "CODIGO_BARRA_BOLETO"),
        de("M", "VALOR_DOCUMENTO"),
        // The title.
        de("T", "TIPO_DOCUMENTO"),
        de("T", "NUMERO_TITULO"),
        // A transfer falls due on the payment date.
        {"DATA_VENCIMENTO_SEM_FORMATO", "TO_CHAR(T.DATA_VENCIMENTO, 'DDMMYYYY')", dataPagamento},
        {"DATA_PAGAMENTO_SEM_FORMATO", dataPagamento, dataPagamento},
    };
    // The title's additions and deductions.
    for (const char* coluna : {"DESPESAS", "DIAS_ATRASO", "MULTA", "MORA_DIARIA", "VALOR_MORA", "ABATIMENTO", "DESCONTO",
                               "TIPO_DESCONTO", "DATA_DESCONTO1", "DESCONTO_DIARIO", "DATA_VENCIMENTO_ORIGINAL"})
        c.push_back(de("T", coluna));
    c.push_back({"VALOR_BRUTO", "I.VALOR", "X.VALOR"});
    c.push_back({"RETORNO", "I.RETORNO", "X.RETORNO"});
    return c;
}

}  // namespace kovra::leiautes::safra
