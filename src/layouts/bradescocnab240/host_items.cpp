// The columns of the host's items SQL that Bradesco CNAB 240 reads: the generic
// file's columns, and INFORMACAO_PIX made from the payee's CPF/CNPJ (14 digits),
// the ISPB of the payee's institution and the account type. Written for Oracle,
// SQLite and PostgreSQL alike (no LPAD, no regular expressions).
#include "layouts/bradescocnab240/host_items.h"

namespace kovra::leiautes::bradescocnab240 {

namespace {

// The CPF or CNPJ digits, zero-filled on the left to 14.
QString Inscricao14(const QString& coluna)
{
    const QString digitos =
        QStringLiteral("REPLACE(REPLACE(REPLACE(REPLACE(NVL(%1, ''), '.', ''), '-', ''), '/', ''), ' ', '')").arg(coluna);
    const QString preenchido = QStringLiteral("('00000000000000' || %1)").arg(digitos);
    return QStringLiteral("SUBSTR(%1, LENGTH(%1) - 13, 14)").arg(preenchido);
}

QString InformacaoPix(const QString& inscricao, const QString& ispb, const QString& tipoConta)
{
    return Inscricao14(inscricao) + QStringLiteral(" || NVL(%1, '') || NVL(%2, '')").arg(ispb, tipoConta);
}

}  // namespace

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
        {"CGC_FORNECEDOR", "F.CGC", "X.CNPJ_FAVORECIDO"},
        {"TIPO_PESSOA", "F.TIPO_PESSOA", "X.TIPO_PESSOA_FAVORECIDO"},
        {"RAZAO_SOCIAL_FORNECEDOR", "F.RAZAO_SOCIAL", "X.RAZAO_SOCIAL_FAVORECIDO"},
        {"ENDERECO_FORNECEDOR", "F.ENDERECO", nulo},
        {"BAIRRO_FORNECEDOR", "F.BAIRRO", nulo},
        {"CIDADE_FORNECEDOR", "F.CIDADE", nulo},
        {"UF_FORNECEDOR", "F.UF", nulo},
        {"CEP_FORNECEDOR", "F.CEP", nulo},
        {"EMAIL_FORNECEDOR", "F.EMAIL", nulo},
        {"FONE_FORNECEDOR", "F.FONE", nulo},
        // How it is paid.
        {"MODALIDADE_PAGAMENTO", "M.MODALIDADE_PAGAMENTO", "X.MODALIDADE_PAGAMENTO"},
        {"FINALIDADE_DOC", "M.FINALIDADE_DOC", "X.FINALIDADE_DOC"},
        {"COMP_TIPO_SERVICO", "M.COMP_TIPO_SERVICO", "X.COMP_TIPO_SERVICO"},
        {"CODIGO_COMPENSACAO", "M.CODIGO_COMPENSACAO", "X.CODIGO_COMPENSACAO"},
        {"TIPO_CONTA", "M.TIPO_CONTA", "X.TIPO_CONTA_DESTINO"},
        {"TIPO_CONTA_TITULO_PAGAR", "M.TIPO_CONTA_TITULO_PAGAR", "X.TIPO_CONTA_DESTINO"},
        {"CODIGO_BANCO_FORNECEDOR", "M.CODIGO_BANCO_FORNECEDOR", "X.CODIGO_BANCO_DESTINO"},
        {"CODIGO_AGENCIA_FORNECEDOR", "M.CODIGO_AGENCIA_FORNECEDOR", "X.CODIGO_AGENCIA_DESTINO"},
        {"DIGITO_AGENCIA_FORNECEDOR", "M.DIGITO_AGENCIA_FORNECEDOR", "X.DIGITO_AGENCIA_DESTINO"},
        {"CONTA_CORRENTE", "M.CONTA_CORRENTE", "X.CONTA_CORRENTE_DESTINO"},
        {"DIGITO_CONTA_CORRENTE", "M.DIGITO_CONTA_CORRENTE", "X.DIGITO_CONTA_DESTINO"},
        {"CODIGO_ISPB", "M.CODIGO_ISPB", "X.CODIGO_ISPB"},
        // The payee is the supplier unless the title names another one.
        {"RAZAO_SOCIAL_FAVORECIDO", "NVL(M.RAZAO_SOCIAL_FAVORECIDO, F.RAZAO_SOCIAL)", "X.RAZAO_SOCIAL_FAVORECIDO"},
        {"TIPO_PESSOA_FAVORECIDO", "NVL(M.TIPO_PESSOA_FAVORECIDO, F.TIPO_PESSOA)", "X.TIPO_PESSOA_FAVORECIDO"},
        {"CNPJ_FAVORECIDO", "NVL(M.CNPJ_FAVORECIDO, F.CGC)", "X.CNPJ_FAVORECIDO"},
        // The payee's CPF/CNPJ, institution (ISPB) and account type, for the bank's PIX.
        {"INFORMACAO_PIX",
         InformacaoPix(QStringLiteral("NVL(M.CNPJ_FAVORECIDO, NVL(M.CPF_FAVORECIDO, F.CGC))"),
                       QStringLiteral("M.CODIGO_ISPB"), QStringLiteral("M.TIPO_CONTA")),
         InformacaoPix(QStringLiteral("X.CNPJ_FAVORECIDO"), QStringLiteral("X.CODIGO_ISPB"),
                       QStringLiteral("X.TIPO_CONTA_DESTINO"))},
        {"VALOR_BRUTO", "I.VALOR", "X.VALOR"},
        {"RETORNO", "I.RETORNO", "X.RETORNO"},
        // Dates the segments write as text.
        {"DATA_VENCIMENTO_SEM_FORMATO", "TO_CHAR(T.DATA_VENCIMENTO, 'DDMMYYYY')", dataPagamento},
        {"DATA_VENCIMENTO_BOLETO", "TO_CHAR(M.DATA_VENCIMENTO_BOLETO, 'DDMMYYYY')", nulo},
        {"DATA_PAGAMENTO_BOLETO", dataPagamento, dataPagamento},
    };
    // The modality's barcode, PIX and tax fields by their own names.
    for (const char* coluna :
         {"TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE", "CODIGO_BARRA_BOLETO", "LINHA_DIGITAVEL_BOLETO", "CARTEIRA",
          "NOSSO_NUMERO", "CAMPO_LIVRE", "DIGITO_CODIGO_BARRA", "FATOR_VENCIMENTO", "VALOR_DOCUMENTO", "CODIGO_INDICE",
          "MOEDA", "TIPO_PESSOA_PAGADOR", "CNPJ_CPF_PAGADOR", "RAZAO_SOCIAL_PAGADOR", "TIPO_PESSOA_SACADOR",
          "CNPJ_CPF_SACADOR", "RAZAO_SOCIAL_SACADOR", "PAGAMENTO_FGTS", "ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL",
          "DIGITO_LACRE_CONECT_SOCIAL", "NOME_CONTRIBUINTE", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE",
          "CODIGO_RECEITA_TRIBUTO", "EXERCICIO", "NUMERO_REFERENCIA_TRIBUTO", "VALOR_RECEITA_BRUTA_ACUMULADA",
          "VALOR_OUTRAS_ENTIDADES", "INSCRICAO_ESTADUAL_TRIBUTO", "CODIGO_DIVIDA_ATIVA", "NUMERO_PARCELA_NOTIFICACAO",
          "CODIGO_RASTREAMENTO"})
        c.push_back(de("M", coluna));
    // The title.
    for (const char* coluna : {"NUMERO_TITULO", "TIPO_DOCUMENTO", "DESPESAS", "TAXA_BOLETO", "DIAS_ATRASO", "MULTA",
                               "MORA_DIARIA", "VALOR_MORA", "ABATIMENTO", "DESCONTO", "TIPO_DESCONTO",
                               "DATA_DESCONTO1", "DESCONTO_DIARIO", "DATA_VENCIMENTO_ORIGINAL"})
        c.push_back(de("T", coluna));
    return c;
}

}  // namespace kovra::leiautes::bradescocnab240
