// The remittance block: the bank register, the paying accounts and their
// remittance parameters, the payment batches with their items (supplier titles
// with their payment modality data, and transfers between own accounts), the
// suppliers and the validation log the library writes.
//
// The company data a bank file carries (name, CNPJ, address) is kept on the
// account's parameter row, as the bank registered the account: the batch view can
// only join tables of its own schema on the embedded engine.
#include "kovrabank/error.h"
#include "remessa_tabelas.h"
#include "schema.h"

namespace kovra::hostdb::remessa {

namespace {

using T = Tipo;

Coluna num(const char* n, int tamanho, int escala = 0) { return {n, T::Numero, tamanho, escala}; }
Coluna txt(const char* n, int tamanho) { return {n, T::Texto, tamanho}; }
Coluna dat(const char* n) { return {n, T::Data}; }
Coluna chave(const char* n) { return {n, T::Numero, 10, 0, true, true}; }
Coluna obrig(Coluna c)
{
    c.obrigatoria = true;
    return c;
}
Coluna valor(const char* n) { return num(n, 15, 2); }

std::vector<Tabela> criaTabelas()
{
    return {
        {"KOVRA_FIN.BANCO",
         {{"CODIGO_BANCO", T::Numero, 5, 0, true, true}, txt("NOME_BANCO", 60), txt("LEIAUTE_PAGFOR", 20),
          txt("VERSAO_LEIAUTE_ARQUIVO_PAGFOR", 5), txt("DENSIDADE_GRAVACAO_PAGFOR", 5)}},
        {"KOVRA_FIN.CONTA_CORRENTE",
         {chave("SEQUENCIAL_CONTA_CORRENTE"), num("CODIGO_EMPRESA", 5), num("CODIGO_BANCO", 5),
          txt("CODIGO_AGENCIA", 10), txt("DIGITO_AGENCIA", 2), txt("NUMERO_CONTA", 20), txt("DIGITO_CONTA", 2),
          txt("DESCRICAO", 60)},
         "KOVRA_FIN.SEQ_CONTA_CORRENTE"},
        {"KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO",
         {chave("SEQUENCIAL_CONTA_CORRENTE"), txt("DIRETORIO_ARQUIVO_REMESSA", 255),
          txt("DIRETORIO_ARQUIVO_RETORNO", 255), txt("CODIGO_CONVENIO_PAGAMENTO", 20),
          num("SEQUENCIAL_PAGA_ELETRONICO", 10), txt("RAZAO_SOCIAL_EMPRESA", 100), txt("CNPJ_EMPRESA", 20),
          txt("TIPO_INSCRICAO_EMPRESA", 2), txt("ENDERECO", 100), txt("CIDADE", 60), txt("CEP", 5),
          txt("COMPLEMENTO_CEP", 3), txt("UF", 2), txt("NUMERO_CONTA_HSBC", 20), txt("DIGITO_CONTA_HSBC", 2),
          txt("NUMERO_CONTA_BRASIL", 20), txt("DIGITO_CONTA_BRASIL", 2), txt("CODIGO_CONVENIO_SANTANDER", 20),
          txt("IDENTIFICACAO_EMPRESA", 20), txt("CONTA_COMPLEMENTAR", 20)}},
        {"KOVRA_FIN.PAGAMENTO_ELETRONICO",
         {chave("SEQUENCIAL_PAGAMENTO"), num("CODIGO_EMPRESA", 5), num("NUMERO_PAGAMENTO", 10),
          obrig(dat("DATA_PAGAMENTO")), obrig(num("SEQUENCIAL_CONTA_CORRENTE", 10)), txt("NOME_ARQUIVO", 60),
          txt("SITUACAO", 1), num("REMESSA_PIX", 1), txt("OBSERVACAO", 200)},
         "KOVRA_FIN.SEQ_PAGAMENTO_ELETRONICO"},
        {"KOVRA_MAT.FORNECEDOR",
         {chave("CODIGO_FORNECEDOR"), txt("RAZAO_SOCIAL", 100), txt("NOME_FANTASIA", 60), txt("TIPO_PESSOA", 1),
          txt("CGC", 20), txt("INSCRICAO_ESTADUAL", 20), txt("ENDERECO", 100), txt("BAIRRO", 60),
          txt("CIDADE", 60), txt("UF", 2), txt("CEP", 9), txt("EMAIL", 100), txt("FONE", 20)},
         "KOVRA_MAT.SEQ_FORNECEDOR"},
        {"KOVRA_FIN.TITULO_PAGAR",
         {chave("SEQUENCIAL_TITULO_PAGAR"), num("CODIGO_EMPRESA", 5), num("CODIGO_FORNECEDOR", 10),
          txt("NUMERO_TITULO", 30), txt("NUMERO_TITULO_BANCO", 30), txt("TIPO_DOCUMENTO", 2), dat("DATA_EMISSAO"),
          dat("DATA_VENCIMENTO"), dat("DATA_VENCIMENTO_ORIGINAL"), dat("DATA_BAIXA"), valor("VALOR_TITULO"),
          valor("DESPESAS"), valor("TAXA_BOLETO"), num("DIAS_ATRASO", 5), valor("MULTA"), valor("MORA_DIARIA"),
          valor("VALOR_MORA"), valor("ABATIMENTO"), valor("DESCONTO"), txt("TIPO_DESCONTO", 1),
          dat("DATA_DESCONTO1"), valor("DESCONTO_DIARIO")},
         "KOVRA_FIN.SEQ_TITULO_PAGAR"},
        // How a title is paid: the bank's modality and purpose codes, the payee's
        // bank data, the barcode parts and the tax fields.
        {"KOVRA_FIN.TITULO_PAGAR_MODALIDADE",
         {chave("ID_TITULO_PAGAR_MODALIDADE"), obrig(num("SEQUENCIAL_TITULO_PAGAR", 10)),
          txt("MODALIDADE_PAGAMENTO", 3), txt("DESCRICAO_MODALIDADE", 60), txt("FINALIDADE_DOC", 5),
          txt("COMP_TIPO_SERVICO", 2), txt("CODIGO_COMPENSACAO", 3), txt("TIPO_CONTA", 2),
          txt("TIPO_CONTA_TITULO_PAGAR", 2), txt("CODIGO_BANCO_FORNECEDOR", 5), txt("NOME_BANCO_FORNECEDOR", 60),
          txt("CODIGO_AGENCIA_FORNECEDOR", 10), txt("DIGITO_AGENCIA_FORNECEDOR", 2), txt("CONTA_CORRENTE", 20),
          txt("DIGITO_CONTA_CORRENTE", 2), txt("CODIGO_ISPB", 8), txt("TIPO_CHAVE", 2), txt("CHAVE_PIX", 100),
          txt("PIX_QRCODE", 500), txt("INFORMACAO_PIX", 100), txt("RAZAO_SOCIAL_FAVORECIDO", 100),
          txt("TIPO_PESSOA_FAVORECIDO", 1), txt("CNPJ_FAVORECIDO", 20), txt("CPF_FAVORECIDO", 20),
          txt("CODIGO_BARRA_BOLETO", 60), txt("LINHA_DIGITAVEL_BOLETO", 60), txt("CARTEIRA", 5),
          txt("NOSSO_NUMERO", 30), txt("CAMPO_LIVRE", 30), txt("DIGITO_CODIGO_BARRA", 1),
          txt("FATOR_VENCIMENTO", 4), valor("VALOR_DOCUMENTO"), txt("CODIGO_INDICE", 3), txt("MOEDA", 3),
          dat("DATA_VENCIMENTO_BOLETO"), txt("TIPO_PESSOA_PAGADOR", 1), txt("CNPJ_CPF_PAGADOR", 20),
          txt("RAZAO_SOCIAL_PAGADOR", 100), txt("TIPO_PESSOA_SACADOR", 1), txt("CNPJ_CPF_SACADOR", 20),
          txt("RAZAO_SOCIAL_SACADOR", 100), num("PAGAMENTO_FGTS", 1), txt("ID_FGTS", 20),
          txt("NUMERO_LACRE_CONECT_SOCIAL", 9), txt("DIGITO_LACRE_CONECT_SOCIAL", 2),
          txt("NOME_CONTRIBUINTE", 100), txt("TIPO_CONTRIBUINTE", 2), txt("ID_CONTRIBUINTE", 20),
          txt("CODIGO_RECEITA_TRIBUTO", 6), txt("CODIGO_PARAMETRO_PAG_INSS", 6), txt("EXERCICIO", 8),
          txt("NUMERO_REFERENCIA_TRIBUTO", 20), valor("VALOR_RECEITA_BRUTA_ACUMULADA"),
          valor("VALOR_OUTRAS_ENTIDADES"), valor("VALOR_HONORARIO"), txt("INSCRICAO_ESTADUAL_TRIBUTO", 20),
          txt("CODIGO_DIVIDA_ATIVA", 20), txt("NUMERO_PARCELA_NOTIFICACAO", 20), txt("RENAVAM", 20),
          txt("NOVO_RENAVAM", 20), txt("UNIDADE_FEDERATIVA", 2), txt("CODIGO_MUNICIPIO", 10), txt("PLACA", 10),
          txt("N_IPVA_DPVAT", 20), txt("CODIGO_RASTREAMENTO", 30), txt("RECONHECIMENTO_DIVIDA", 1),
          txt("CODIGO_MOTIVO_ALEGACAO", 3), txt("INSTRUCAO", 40), txt("ORIGEM", 2), txt("HORA_CONSULTA_SALDO", 4),
          txt("INDICATIVO_FORMA_PAGAMENTO", 2), txt("OBSERVACAO_PAGFOR", 40), txt("CODIGO_FILIAL", 10)},
         "KOVRA_FIN.SEQ_TITULO_PAGAR_MODALIDADE"},
        {"KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO",
         {chave("SEQUENCIAL_ITEM_PAGAMENTO"), obrig(num("SEQUENCIAL_PAGAMENTO", 10)),
          num("SEQUENCIAL_TITULO_PAGAR", 10), num("ID_TITULO_PAGAR_MODALIDADE", 10), valor("VALOR"),
          txt("RETORNO", 1), dat("DATA_RETORNO")},
         "KOVRA_FIN.SEQ_ITEM_PAGAMENTO_ELETRONICO"},
        // Transfers to other own accounts: the destination account's data is kept
        // on the item, as the bank receives it.
        {"KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA",
         {chave("ID_ITEM_PAGAMENTO_TRANSF"), obrig(num("SEQUENCIAL_PAGAMENTO", 10)),
          num("SEQUENCIAL_CONTA_CORRENTE_DESTINO", 10), txt("MODALIDADE_PAGAMENTO", 3), txt("FINALIDADE_DOC", 5),
          txt("COMP_TIPO_SERVICO", 2), txt("CODIGO_COMPENSACAO", 3), txt("CODIGO_BANCO_DESTINO", 5),
          txt("CODIGO_AGENCIA_DESTINO", 10), txt("DIGITO_AGENCIA_DESTINO", 2), txt("CONTA_CORRENTE_DESTINO", 20),
          txt("DIGITO_CONTA_DESTINO", 2), txt("TIPO_CONTA_DESTINO", 2), txt("CODIGO_ISPB", 8),
          txt("RAZAO_SOCIAL_FAVORECIDO", 100), txt("TIPO_PESSOA_FAVORECIDO", 1), txt("CNPJ_FAVORECIDO", 20),
          valor("VALOR"), txt("RETORNO", 1), dat("DATA_RETORNO")},
         "KOVRA_FIN.SEQ_ITEM_PAGAMENTO_TRANSF"},
        // Validation messages of the remittance runs (no key: the library only
        // inserts, the host lists and empties).
        {"KOVRA_FIN.LOG_REMESSA_PAGFOR",
         {num("SEQUENCIAL_TITULO_PAGAR", 10), num("CODIGO_FORNECEDOR", 10), txt("OBSERVACAO", 4000)}},
    };
}

QString tipoOracle(const Coluna& c)
{
    switch (c.tipo) {
    case T::Numero:
        return c.escala > 0 ? QStringLiteral("NUMBER(%1,%2)").arg(c.tamanho).arg(c.escala)
                            : QStringLiteral("NUMBER(%1)").arg(c.tamanho);
    case T::Texto:
        return QStringLiteral("VARCHAR2(%1)").arg(c.tamanho);
    case T::Data:
        return QStringLiteral("DATE");
    }
    return {};
}

const char* const kView = R"SQL(
CREATE VIEW KOVRA_FIN.V_PAGAMENTO_ELETRONICO AS
SELECT P.SEQUENCIAL_PAGAMENTO, P.CODIGO_EMPRESA, P.NUMERO_PAGAMENTO, P.DATA_PAGAMENTO,
       P.SEQUENCIAL_CONTA_CORRENTE, P.NOME_ARQUIVO, P.SITUACAO, P.REMESSA_PIX, P.OBSERVACAO,
       C.CODIGO_BANCO, C.CODIGO_AGENCIA, C.DIGITO_AGENCIA, C.NUMERO_CONTA, C.DIGITO_CONTA,
       C.DESCRICAO AS DESCRICAO_CONTA, B.NOME_BANCO, B.LEIAUTE_PAGFOR,
       R.RAZAO_SOCIAL_EMPRESA, R.CNPJ_EMPRESA
  FROM KOVRA_FIN.PAGAMENTO_ELETRONICO P
  LEFT JOIN KOVRA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE
  LEFT JOIN KOVRA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO
  LEFT JOIN KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO R
    ON R.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE
)SQL";

// The bank register: the banks of the layouts the library writes.
const char* const kDemo = R"SQL(
INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR)
VALUES (1, 'Banco do Brasil S.A.', 'CNAB 240', '084', '01600');
INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR)
VALUES (33, 'Banco Santander (Brasil) S.A.', 'CNAB 240', '060', '01600');
INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR)
VALUES (237, 'Banco Bradesco S.A.', 'CNAB 240', '089', '01600');
INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR)
VALUES (341, 'Itaú Unibanco S.A.', 'CNAB 240', '081', '01600');
INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR)
VALUES (356, 'Banco Real S.A.', 'CNAB 240', '030', '01600');
INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR)
VALUES (399, 'HSBC Bank Brasil S.A.', 'CNAB 240', '020', '01600');
INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR)
VALUES (409, 'Unibanco S.A.', 'CNAB 320', NULL, NULL);
INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR)
VALUES (422, 'Banco Safra S.A.', 'CNAB 400', NULL, NULL);
INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR)
VALUES (745, 'Banco Citibank S.A.', 'CNAB 600', NULL, NULL);
INSERT INTO KOVRA_FIN.BANCO (CODIGO_BANCO, NOME_BANCO, LEIAUTE_PAGFOR, VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR)
VALUES (756, 'Banco Cooperativo Sicoob S.A.', 'CNAB 240', '089', '01600')
)SQL";

}  // namespace

const std::vector<Tabela>& Tabelas()
{
    static const std::vector<Tabela> tabelas = criaTabelas();
    return tabelas;
}

const Tabela& TabelaPorNome(const QString& nome)
{
    for (const Tabela& t : Tabelas())
        if (nome.compare(QLatin1String(t.nome), Qt::CaseInsensitive) == 0)
            return t;
    throw Error(QStringLiteral("Tabela desconhecida: ") + nome);
}

QString DdlRemessa()
{
    QStringList out;
    for (const Tabela& t : Tabelas()) {
        QStringList cols;
        QStringList chaves;
        for (const Coluna& c : t.colunas) {
            QString linha = QStringLiteral("  %1 %2").arg(QLatin1String(c.nome), tipoOracle(c));
            if (c.obrigatoria)
                linha += QStringLiteral(" NOT NULL");
            cols << linha;
            if (c.chave)
                chaves << QLatin1String(c.nome);
        }
        // Unnamed: PostgreSQL names constraint indexes per schema.
        if (!chaves.isEmpty())
            cols << QStringLiteral("  PRIMARY KEY (%1)").arg(chaves.join(QStringLiteral(", ")));
        out << QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(QLatin1String(t.nome), cols.join(QStringLiteral(",\n")));
        if (t.sequencia)
            out << QStringLiteral("CREATE SEQUENCE %1 START WITH 1 INCREMENT BY 1").arg(QLatin1String(t.sequencia));
    }
    out << QString::fromUtf8(kView).trimmed();
    return out.join(QStringLiteral(";\n\n"));
}

}  // namespace kovra::hostdb::remessa

namespace kovra::hostdb::schema {

Block RemessaBlock()
{
    Block b;
    b.name = QStringLiteral("remessa");
    b.ddl = remessa::DdlRemessa();
    b.demo = QString::fromUtf8(remessa::kDemo);
    return b;
}

Block VisaoRemessaNoArquivoBlock()
{
    // The embedded database keeps KOVRA_FIN in a file of its own, and a view saved
    // there naming "KOVRA_FIN.<table>" works only while the file is attached under
    // that name: opened alone (sqlite3 kovra_fin.db) it fails. SQLite resolves a
    // view's unqualified names in the view's own file, so the same view without
    // the qualifier works both ways. Server engines keep the view as created.
    QString visao = QString::fromUtf8(remessa::kView).trimmed();
    const int corpo = int(visao.indexOf(QLatin1String(" AS\n")));
    visao = visao.left(corpo) + visao.mid(corpo).replace(QStringLiteral("KOVRA_FIN."), QString());
    Block b;
    b.name = QStringLiteral("visao-remessa-no-arquivo");
    b.sqlite = QStringLiteral("DROP VIEW IF EXISTS KOVRA_FIN.V_PAGAMENTO_ELETRONICO;\n") + visao;
    return b;
}

}  // namespace kovra::hostdb::schema
