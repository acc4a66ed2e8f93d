// The columns of the host's items SQL that Santander reads: the payment and due
// dates as DDMMYYYY texts (data_pagamento_sem_formato, data_vencimento_sem_formato),
// the payee as the title names it (else the supplier), the clearing house, own
// number and notice of the credits, the barcode and tax fields of the title's
// modality. Written for Oracle, SQLite and PostgreSQL alike.
#include "layouts/santander/host_items.h"

namespace kovra::leiautes::santander {

std::vector<ColunaItem> ColunasItens()
{
    const QString nulo = QStringLiteral("NULL");
    // A column of the modality (M) or of the title (T) by its own name; null on a transfer.
    const auto de = [&](const char* tabela, const char* c) {
        return ColunaItem{QLatin1String(c), QLatin1String(tabela) + QLatin1Char('.') + QLatin1String(c), nulo};
    };
    const auto m = [&](const char* c) { return de("M", c); };
    const auto t = [&](const char* c) { return de("T", c); };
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
        {"RAZAO_SOCIAL_FORNECEDOR", "F.RAZAO_SOCIAL", "X.RAZAO_SOCIAL_FAVORECIDO"},
        {"ENDERECO_FORNECEDOR", "F.ENDERECO", nulo},
        {"BAIRRO_FORNECEDOR", "F.BAIRRO", nulo},
        {"CIDADE_FORNECEDOR", "F.CIDADE", nulo},
        {"UF_FORNECEDOR", "F.UF", nulo},
        {"CEP_FORNECEDOR", "F.CEP", nulo},
        {"EMAIL_FORNECEDOR", "F.EMAIL", nulo},
        {"FONE_FORNECEDOR", "F.FONE", nulo},
        // The payee is the supplier unless the title names another one.
        {"RAZAO_SOCIAL_FAVORECIDO", "NVL(M.RAZAO_SOCIAL_FAVORECIDO, F.RAZAO_SOCIAL)", "X.RAZAO_SOCIAL_FAVORECIDO"},
        {"TIPO_PESSOA_FAVORECIDO", "NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA)", "X.TIPO_PESSOA_FAVORECIDO"},
        {"CNPJ_FAVORECIDO", "NVL(M.CNPJ_FAVORECIDO, F.CGC)", "X.CNPJ_FAVORECIDO"},
        // How it is paid.
        {"MODALIDADE_PAGAMENTO", "M.MODALIDADE_PAGAMENTO", "X.MODALIDADE_PAGAMENTO"},
        {"FINALIDADE_DOC", "M.FINALIDADE_DOC", "X.FINALIDADE_DOC"},
        {"CODIGO_BANCO_FORNECEDOR", "M.CODIGO_BANCO_FORNECEDOR", "X.CODIGO_BANCO_DESTINO"},
        {"CODIGO_AGENCIA_FORNECEDOR", "M.CODIGO_AGENCIA_FORNECEDOR", "X.CODIGO_AGENCIA_DESTINO"},
        {"DIGITO_AGENCIA_FORNECEDOR", "M.DIGITO_AGENCIA_FORNECEDOR", "X.DIGITO_AGENCIA_DESTINO"},
        {"CONTA_CORRENTE", "M.CONTA_CORRENTE", "X.CONTA_CORRENTE_DESTINO"},
        {"DIGITO_CONTA_CORRENTE", "M.DIGITO_CONTA_CORRENTE", "X.DIGITO_CONTA_DESTINO"},
        {"CODIGO_ISPB", "M.CODIGO_ISPB", "X.CODIGO_ISPB"},
        {"CODIGO_COMPENSACAO", "M.CODIGO_COMPENSACAO", "X.CODIGO_COMPENSACAO"},
        // The dates the segments write.
        {"DATA_PAGAMENTO_SEM_FORMATO", dataPagamento, dataPagamento},
        {"DATA_VENCIMENTO_SEM_FORMATO", "TO_CHAR(T.DATA_VENCIMENTO, 'DDMMYYYY')", dataPagamento},
    };
    for (const char* coluna :
         {"TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE", "LINHA_DIGITAVEL_BOLETO", "DIGITO_CODIGO_BARRA", "FATOR_VENCIMENTO",
          "VALOR_DOCUMENTO", "CAMPO_LIVRE", "TIPO_PESSOA_PAGADOR", "CNPJ_CPF_PAGADOR", "RAZAO_SOCIAL_PAGADOR",
          "TIPO_PESSOA_SACADOR", "CNPJ_CPF_SACADOR", "RAZAO_SOCIAL_SACADOR", "NOME_CONTRIBUINTE", "TIPO_CONTRIBUINTE",
          "ID_CONTRIBUINTE", "CODIGO_RECEITA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "EXERCICIO",
          "NUMERO_REFERENCIA_TRIBUTO", "VALOR_RECEITA_BRUTA_ACUMULADA", "INSCRICAO_ESTADUAL_TRIBUTO",
          "CODIGO_DIVIDA_ATIVA", "NUMERO_PARCELA_NOTIFICACAO", "RENAVAM", "UNIDADE_FEDERATIVA", "CODIGO_MUNICIPIO",
          "PLACA", "VALOR_HONORARIO", "NOVO_RENAVAM", "CODIGO_BARRA_BOLETO", "NOSSO_NUMERO",
          "OBSERVACAO_PAGFOR"})
        c.push_back(m(coluna));
    // The title's additions and deductions.
    for (const char* coluna : {"DESPESAS", "DIAS_ATRASO", "MULTA", "MORA_DIARIA", "VALOR_MORA", "ABATIMENTO", "DESCONTO",
                               "TIPO_DESCONTO", "DATA_DESCONTO1", "DESCONTO_DIARIO", "DATA_VENCIMENTO_ORIGINAL"})
        c.push_back(t(coluna));
    c.push_back({"VALOR_BRUTO", "I.VALOR", "X.VALOR"});
    c.push_back({"RETORNO", "I.RETORNO", "X.RETORNO"});
    return c;
}

}  // namespace kovra::leiautes::santander
