// The receivables block: the customers, the sales representatives, the
// receivable titles with their observation rows, and the company's collection
// parameters. Boletos and duplicatas are printed from these tables: the host
// selects titles and builds the printing dataset; the library numbers the
// boletos (NUMERO_TITULO_BANCO, SITUACAO) and marks the duplicatas
// (SITUACAO_DUPLICATA).
//
// The customer register sits in KOVRA_FIN, where the duplicata selection joins
// it with the titles; the representatives belong to sales (KOVRA_VEN).
#include "schema.h"

namespace kovra::hostdb::schema {

namespace {

// This DDL creates KOVRA_FIN.CLIENTE, which the cheque block later extends with
// CODIGO_CONTA_CONTABIL, so this text must run before that block's. MORA times VALOR gives
// MORA_DIARIA: in the demo, 4850.00 × 0.00033333 ≈ 1.6166, stored as 1.62. The representative on
// CLIENTE and TITULO_RECEBER is a bare number with no declared foreign key. CEP at nine characters
// fits a formatted '14175-000', and CGC at twenty fits a formatted CNPJ of eighteen. The text ends
// without a semicolon, like the other SQL strings.
const char* const kDdl = R"SQL(
CREATE TABLE KOVRA_VEN.REPRESENTANTE (
  CODIGO_REPRESENTANTE  NUMBER(10) NOT NULL PRIMARY KEY,
  NOME                  VARCHAR2(100) NOT NULL,
  CPF_CNPJ              VARCHAR2(20),
  EMAIL                 VARCHAR2(100),
  FONE                  VARCHAR2(20)
);

-- The payer of a title. CGC holds the CNPJ or the CPF as typed (TIPO_PESSOA 'J'
-- or 'F'); the *_COBRANCA columns are the billing address, when it differs.
CREATE TABLE KOVRA_FIN.CLIENTE (
  CODIGO_CLIENTE        NUMBER(10) NOT NULL PRIMARY KEY,
  RAZAO_SOCIAL          VARCHAR2(100) NOT NULL,
  NOME_FANTASIA         VARCHAR2(60),
  TIPO_PESSOA           VARCHAR2(1),
  CGC                   VARCHAR2(20),
  INSCRICAO_ESTADUAL    VARCHAR2(20),
  ENDERECO              VARCHAR2(100),
  NUMERO                VARCHAR2(10),
  COMPLEMENTO           VARCHAR2(40),
  BAIRRO                VARCHAR2(60),
  CEP                   VARCHAR2(9),
  CIDADE                VARCHAR2(60),
  UF                    VARCHAR2(2),
  ENDERECO_COBRANCA     VARCHAR2(100),
  NUMERO_COBRANCA       VARCHAR2(10),
  BAIRRO_COBRANCA       VARCHAR2(60),
  CEP_COBRANCA          VARCHAR2(9),
  CIDADE_COBRANCA       VARCHAR2(60),
  UF_COBRANCA           VARCHAR2(2),
  CODIGO_REPRESENTANTE  NUMBER(10),
  EMAIL                 VARCHAR2(100),
  FONE                  VARCHAR2(20)
);

CREATE SEQUENCE KOVRA_FIN.SEQ_CLIENTE START WITH 1 INCREMENT BY 1;

-- A receivable title. SITUACAO follows the boleto: 'G' generated, 'I' issued
-- (its boleto printed under the number NUMERO_TITULO_BANCO). SITUACAO_DUPLICATA
-- follows the duplicata the same way; DATA_BAIXA is set once paid. MORA is the
-- interest per day of delay as a fraction of VALOR; MORA_DIARIA that interest
-- as an amount.
CREATE TABLE KOVRA_FIN.TITULO_RECEBER (
  SEQUENCIAL_TITULO_RECEBER  NUMBER(10) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA             NUMBER(5) NOT NULL,
  CODIGO_CLIENTE             NUMBER(10) NOT NULL,
  NUMERO_TITULO              VARCHAR2(30) NOT NULL,
  DATA_EMISSAO               DATE,
  DATA_VENCIMENTO            DATE,
  DATA_VENCIMENTO_ORIGINAL   DATE,
  VALOR                      NUMBER(15,2),
  MORA                       NUMBER(12,8),
  MORA_DIARIA                NUMBER(15,2),
  VALOR_DESCONTO             NUMBER(15,2),
  DATA_DESCONTO              DATE,
  ABATIMENTO                 NUMBER(15,2),
  SITUACAO                   VARCHAR2(1),
  SITUACAO_DUPLICATA         VARCHAR2(1),
  NUMERO_TITULO_BANCO        NUMBER(15),
  CODIGO_REPRESENTANTE       NUMBER(10),
  CODIGO_BANCO               NUMBER(5),
  CODIGO_ESPECIE_COBRANCA    NUMBER(5),
  OBSERVACAO_ESPECIE         VARCHAR2(100),
  DATA_BAIXA                 DATE
);

CREATE SEQUENCE KOVRA_FIN.SEQ_TITULO_RECEBER START WITH 1 INCREMENT BY 1;

-- Observation rows of a title, several per title: the invoices it collects
-- (OBSERVACAO2 holds the invoice number) and the lines a duplicata prints.
CREATE TABLE KOVRA_FIN.TITULO_RECEBER_OBSERVACAO (
  SEQUENCIAL_OBSERVACAO      NUMBER(10) NOT NULL PRIMARY KEY,
  SEQUENCIAL_TITULO_RECEBER  NUMBER(10) NOT NULL,
  OBSERVACAO1                VARCHAR2(20),
  OBSERVACAO2                VARCHAR2(100),
  OBSERVACAO3                VARCHAR2(20),
  OBSERVACAO4                NUMBER(15,2)
);

CREATE SEQUENCE KOVRA_FIN.SEQ_TITULO_RECEBER_OBSERVACAO START WITH 1 INCREMENT BY 1;

-- What the bank charges per boleto, per company: below VALOR_MINIMO_BOLETO the
-- payer pays TAXA_ADICIONAL on top (printed on the Bradesco form).
CREATE TABLE KOVRA_FIN.PARAMETRO_COBRANCA (
  CODIGO_EMPRESA       NUMBER(5) NOT NULL PRIMARY KEY,
  VALOR_MINIMO_BOLETO  NUMBER(15,2),
  TAXA_ADICIONAL       NUMBER(15,2)
)
)SQL";

// The look-ups of the printing runs: a title's observation rows, the titles of
// a company in a state.
const char* const kSqliteIndices = R"SQL(
CREATE INDEX IF NOT EXISTS KOVRA_FIN.IX_TITULO_RECEBER_OBS_TITULO
  ON TITULO_RECEBER_OBSERVACAO (SEQUENCIAL_TITULO_RECEBER);
CREATE INDEX IF NOT EXISTS KOVRA_FIN.IX_TITULO_RECEBER_SITUACAO
  ON TITULO_RECEBER (CODIGO_EMPRESA, SITUACAO)
)SQL";

// PostgreSQL takes the schema on the table only: the index name stays bare and the index is
// created in the table's own schema, kovra_fin. This block gives PostgreSQL only indexes and no
// functions. IF NOT EXISTS skips an index that is already there.
const char* const kPostgresIndices = R"SQL(
CREATE INDEX IF NOT EXISTS ix_titulo_receber_obs_titulo
  ON kovra_fin.titulo_receber_observacao (sequencial_titulo_receber);
CREATE INDEX IF NOT EXISTS ix_titulo_receber_situacao
  ON kovra_fin.titulo_receber (codigo_empresa, situacao)
)SQL";

// Demo: five customers of the demo company and six titles waiting for their
// boletos. Titles 2 and 3 sit on each side of the minimum boleto value (one cent
// below it, and equal to it); title 4 collects three invoices, title 5 so many
// that its invoice note runs past what a form prints.
const char* const kDemo = R"SQL(
INSERT INTO KOVRA_VEN.REPRESENTANTE (CODIGO_REPRESENTANTE, NOME, EMAIL, FONE)
VALUES (10, 'Márcio Luís Peçanha', 'marcio.pecanha@maquinassaojoao.com.br', '(16) 99714-2281');
INSERT INTO KOVRA_VEN.REPRESENTANTE (CODIGO_REPRESENTANTE, NOME, EMAIL, FONE)
VALUES (20, 'Conceição Aparecida Ramos', 'conceicao.ramos@maquinassaojoao.com.br', '(34) 99820-5530');

INSERT INTO KOVRA_FIN.CLIENTE
  (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTASIA, TIPO_PESSOA, CGC, INSCRICAO_ESTADUAL, ENDERECO, NUMERO,
   BAIRRO, CEP, CIDADE, UF, CODIGO_REPRESENTANTE, EMAIL, FONE)
VALUES
  (1, 'Agropecuária Três Irmãos Ltda.', 'Três Irmãos', 'J', '08.532.417/0001-07', '626.118.594.110',
   'Rodovia Armando de Salles Oliveira', 'Km 312', 'Zona Rural', '14175-000', 'Sertãozinho', 'SP', 10,
   'compras@tresirmaos.agr.br', '(16) 3945-1270');
INSERT INTO KOVRA_FIN.CLIENTE
  (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTASIA, TIPO_PESSOA, CGC, INSCRICAO_ESTADUAL, ENDERECO, NUMERO,
   BAIRRO, CEP, CIDADE, UF, ENDERECO_COBRANCA, NUMERO_COBRANCA, BAIRRO_COBRANCA, CEP_COBRANCA,
   CIDADE_COBRANCA, UF_COBRANCA, CODIGO_REPRESENTANTE, EMAIL, FONE)
VALUES
  (2, 'Cooperativa dos Cafeicultores da Alta Mogiana', 'Coocafé Mogiana', 'J', '21.974.603/0001-64',
   '310.482.771.118', 'Avenida Doutor Ismael Alonso y Alonso', '2550', 'Jardim Petráglia', '14403-430',
   'Franca', 'SP', 'Rua Voluntários da Franca', '1877', 'Centro', '14400-490', 'Franca', 'SP', 10,
   'financeiro@coocafemogiana.coop.br', '(16) 3711-8800');
INSERT INTO KOVRA_FIN.CLIENTE
  (CODIGO_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, CGC, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF,
   CODIGO_REPRESENTANTE, FONE)
VALUES
  (3, 'José Antônio Simões', 'F', '318.642.905-60', 'Rua Padre Anchieta', '87', 'Centro', '37900-106',
   'Passos', 'MG', 20, '(35) 98841-3097');
INSERT INTO KOVRA_FIN.CLIENTE
  (CODIGO_CLIENTE, RAZAO_SOCIAL, NOME_FANTASIA, TIPO_PESSOA, CGC, INSCRICAO_ESTADUAL, ENDERECO, NUMERO,
   BAIRRO, CEP, CIDADE, UF, CODIGO_REPRESENTANTE, EMAIL)
VALUES
  (4, 'Comércio de Peças Agrícolas Goiânia Ltda.', 'Peças Goiânia', 'J', '65.120.833/0001-31',
   '10.483.226-7', 'Avenida Anhanguera', '5410', 'Setor Campinas', '74535-010', 'Goiânia', 'GO', 20,
   'pecas@pecasgoiania.com.br');
INSERT INTO KOVRA_FIN.CLIENTE
  (CODIGO_CLIENTE, RAZAO_SOCIAL, TIPO_PESSOA, CGC, INSCRICAO_ESTADUAL, ENDERECO, NUMERO, BAIRRO, CEP,
   CIDADE, UF, CODIGO_REPRESENTANTE)
VALUES
  (5, 'Usina Açucareira Guaíra S.A.', 'J', '43.719.052/0001-25', '336.017.482.119',
   'Fazenda São Sebastião', 's/n', 'Zona Rural', '14790-000', 'Guaíra', 'SP', 20);

INSERT INTO KOVRA_FIN.PARAMETRO_COBRANCA (CODIGO_EMPRESA, VALOR_MINIMO_BOLETO, TAXA_ADICIONAL)
VALUES (1, 50.00, 2.90);

UPDATE KOVRA.CONFIG_KOVRA SET CODIGO_COOPERATIVA = 3041;

INSERT INTO KOVRA_FIN.TITULO_RECEBER
  (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, DATA_EMISSAO,
   DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, MORA, MORA_DIARIA, VALOR_DESCONTO, DATA_DESCONTO,
   SITUACAO, SITUACAO_DUPLICATA, CODIGO_REPRESENTANTE, OBSERVACAO_ESPECIE)
VALUES
  (1, 1, 1, '004512/1', TO_DATE('03/03/2025', 'DD/MM/YYYY'), TO_DATE('09/04/2025', 'DD/MM/YYYY'),
   TO_DATE('09/04/2025', 'DD/MM/YYYY'), 4850.00, 0.00033333, 1.62, 97.00, TO_DATE('02/04/2025', 'DD/MM/YYYY'),
   'G', 'G', 10, 'Duplicata mercantil - venda a prazo');
INSERT INTO KOVRA_FIN.TITULO_RECEBER
  (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, DATA_EMISSAO,
   DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, MORA, MORA_DIARIA, VALOR_DESCONTO, DATA_DESCONTO,
   SITUACAO, SITUACAO_DUPLICATA, CODIGO_REPRESENTANTE, OBSERVACAO_ESPECIE)
VALUES
  (2, 1, 2, '004513/1', TO_DATE('04/03/2025', 'DD/MM/YYYY'), TO_DATE('02/04/2025', 'DD/MM/YYYY'),
   TO_DATE('02/04/2025', 'DD/MM/YYYY'), 49.99, 0.00033333, 0.02, 0, NULL,
   'G', 'G', 10, 'Duplicata de serviço');
INSERT INTO KOVRA_FIN.TITULO_RECEBER
  (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, DATA_EMISSAO,
   DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, MORA, MORA_DIARIA, VALOR_DESCONTO, DATA_DESCONTO,
   SITUACAO, SITUACAO_DUPLICATA, CODIGO_REPRESENTANTE, OBSERVACAO_ESPECIE)
VALUES
  (3, 1, 3, '004511/1', TO_DATE('03/03/2025', 'DD/MM/YYYY'), TO_DATE('02/04/2025', 'DD/MM/YYYY'),
   TO_DATE('02/04/2025', 'DD/MM/YYYY'), 50.00, 0.00033333, 0.02, 0, NULL,
   'G', 'G', 20, 'Duplicata mercantil - venda a prazo');
INSERT INTO KOVRA_FIN.TITULO_RECEBER
  (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, DATA_EMISSAO,
   DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, MORA, MORA_DIARIA, VALOR_DESCONTO, DATA_DESCONTO,
   SITUACAO, SITUACAO_DUPLICATA, CODIGO_REPRESENTANTE, OBSERVACAO_ESPECIE)
VALUES
  (4, 1, 2, '004520/1', TO_DATE('07/03/2025', 'DD/MM/YYYY'), TO_DATE('07/04/2025', 'DD/MM/YYYY'),
   TO_DATE('07/04/2025', 'DD/MM/YYYY'), 1234.56, 0.00033333, 0.41, 24.69, TO_DATE('31/03/2025', 'DD/MM/YYYY'),
   'G', 'G', 10, 'Duplicata mercantil - notas agrupadas');
INSERT INTO KOVRA_FIN.TITULO_RECEBER
  (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, DATA_EMISSAO,
   DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, MORA, MORA_DIARIA, VALOR_DESCONTO, DATA_DESCONTO,
   SITUACAO, SITUACAO_DUPLICATA, CODIGO_REPRESENTANTE, OBSERVACAO_ESPECIE)
VALUES
  (5, 1, 4, '004530/1', TO_DATE('10/03/2025', 'DD/MM/YYYY'), TO_DATE('14/04/2025', 'DD/MM/YYYY'),
   TO_DATE('14/04/2025', 'DD/MM/YYYY'), 18760.40, 0.00033333, 6.25, 0, NULL,
   'G', 'G', 20, 'Duplicata mercantil - notas agrupadas');
INSERT INTO KOVRA_FIN.TITULO_RECEBER
  (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, DATA_EMISSAO,
   DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, VALOR, MORA, MORA_DIARIA, VALOR_DESCONTO, DATA_DESCONTO,
   SITUACAO, SITUACAO_DUPLICATA, CODIGO_REPRESENTANTE, OBSERVACAO_ESPECIE)
VALUES
  (6, 1, 5, '004541/1', TO_DATE('12/03/2025', 'DD/MM/YYYY'), TO_DATE('12/05/2025', 'DD/MM/YYYY'),
   TO_DATE('12/05/2025', 'DD/MM/YYYY'), 123456.78, 0.00033333, 41.15, 0, NULL,
   'G', 'G', 20, 'Duplicata mercantil - venda a prazo');

INSERT INTO KOVRA_FIN.TITULO_RECEBER_OBSERVACAO
  (SEQUENCIAL_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER, OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4)
VALUES (1, 4, 'NF', '004518', '1', 402.10);
INSERT INTO KOVRA_FIN.TITULO_RECEBER_OBSERVACAO
  (SEQUENCIAL_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER, OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4)
VALUES (2, 4, 'NF', '004519', '1', 311.96);
INSERT INTO KOVRA_FIN.TITULO_RECEBER_OBSERVACAO
  (SEQUENCIAL_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER, OBSERVACAO1, OBSERVACAO2, OBSERVACAO3, OBSERVACAO4)
VALUES (3, 4, 'NF', '004520', '1', 520.50)
)SQL";

// Title 5 collects 24 invoices (004531 to 004554): its note is longer than the
// two note lines of a form.
QString demoNotasAgrupadas()
{
    // One INSERT per invoice, all attached to title 5.
    QStringList linhas;
    // Twenty-four rows, i from 0 to 19 and on to 23. The key is 4 + i, so 4 to 27, continuing
    // after kDemo's observation keys 1 to 3. The invoice number is 4531 + i padded to six digits,
    // '004531' to '004554'. The first amount is 781.76 and the rest are 781.68, so 781.76 + 23 ×
    // 781.68 = 18760.40, title 5's VALOR.
    for (int i = 0; i < 24; ++i)
        linhas << QStringLiteral("INSERT INTO KOVRA_FIN.TITULO_RECEBER_OBSERVACAO\n"
                                 "  (SEQUENCIAL_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER, OBSERVACAO1, OBSERVACAO2,"
                                 " OBSERVACAO3, OBSERVACAO4)\n"
                                 "VALUES (%1, 5, 'NF', '%2', '1', %3)")
                      .arg(4 + i)
                      .arg(4531 + i, 6, 10, QLatin1Char('0'))
                      .arg(i == 0 ? QStringLiteral("781.76") : QStringLiteral("781.68"));
    // Statements are separated by ";\n" with none after the last, matching the convention the
    // block's demo concatenation relies on.
    return linhas.join(QStringLiteral(";\n"));
}

}  // namespace

// Assembles the receivables block from this file's SQL texts and generated demo rows. No statement
// is executed here.
Block ReceberBlock()
{
    // Default Block; the fields this block uses are set below.
    Block b;
    // The block's name, "receber".
    b.name = QStringLiteral("receber");
    // Table DDL, which must precede the cheque block's changes to KOVRA_FIN.CLIENTE.
    b.ddl = QString::fromUtf8(kDdl);
    // Two indexes on the observation rows and on the titles by company and state.
    b.sqlite = QString::fromUtf8(kSqliteIndices);
    // Only the two indexes, the same as the SQLite ones.
    b.postgres = QString::fromUtf8(kPostgresIndices);
    // The ";\n" separates kDemo's last INSERT from the first generated one, since neither text
    // ends with a semicolon. In kDemo, title 4's three invoices add up to its VALOR: 402.10 +
    // 311.96 + 520.50 = 1234.56. Against the minimum of 50.00, title 2's 49.99 falls below it and
    // title 3's 50.00 does not.
    b.demo = QString::fromUtf8(kDemo) + QStringLiteral(";\n") + demoNotasAgrupadas();
    // Returned by value with all five fields set.
    return b;
}

}  // namespace kovra::hostdb::schema
