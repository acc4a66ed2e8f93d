// The cheque block: what the cheque printing screen reads and writes.
//
// Payables records each cheque as a bank movement of kind 'CHE' whose DOCUMENTO
// is '-' until the cheque is printed; printing writes the cheque number there
// and the payee in NOMINAL. The titles a cheque paid are its PAGAMENTO_TITULO
// rows (with the additions and deductions of each payment and the ledger
// accounts they were posted to); a cheque that paid no title may carry the
// public-budget commitment (KOVRA_GER.EMPENHO) it settles.
//
// Where each item goes on a bank's cheque form is kept on the bank's row: lines
// per page, width of one cheque in columns, cheques side by side, line spacing,
// and the row and column of the amount, the two lines of the amount in words,
// the payee, the place and date and the year. The register of agencies and the
// account's agency and name are what the screen's look-ups walk (bank, agency,
// account); NOME on the bank row is the name those look-ups show (NOME_BANCO,
// which the remittance files use, is copied into it for the banks already
// registered).
//
// KOVRA_FIN.DESCRICAO_TITULO and KOVRA_FIN.F_TITULOS_PAGOS_CHEQUE, which the
// receipts call, are the database's: PostgreSQL functions here, C++ functions
// on the embedded engine (sqlite_functions.cpp), the same results on both.
#include "schema.h"

namespace kovra::hostdb::schema {

namespace {

// Most statements here extend tables this block does not create: BANCO, CONTA_CORRENTE,
// FORNECEDOR, CLIENTE and TITULO_PAGAR. Those tables must already exist when the text runs.
// KOVRA_FIN.CLIENTE is created by the receivables block, so that block's DDL has to be applied
// before this one. Each UPDATE that copies a name comes after the ADD of its column. It fills only
// the rows present at that moment; a bank registered later keeps NOME null until something sets
// it, which is why the demo repeats the copy for rows where NOME is still null.
const char* const kDdl = R"SQL(
ALTER TABLE KOVRA_FIN.BANCO ADD NOME VARCHAR2(60);
ALTER TABLE KOVRA_FIN.BANCO ADD SEQUENCIAL_CONTA_CORRENTE NUMBER(10);
ALTER TABLE KOVRA_FIN.BANCO ADD QUANTIDADE_LINHAS NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD LARGURA NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD QUANTIDADE_CHEQUES NUMBER(2);
ALTER TABLE KOVRA_FIN.BANCO ADD IMPRESSAO_OITAVOS NUMBER(1);
ALTER TABLE KOVRA_FIN.BANCO ADD LINHA_VALOR NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD COLUNA_VALOR NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD COLUNA_VALOR_CHEQUE2 NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD COLUNA_VALOR_CHEQUE3 NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD LINHA_EXTENSO1 NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD COLUNA_EXTENSO1 NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD LINHA_EXTENSO2 NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD COLUNA_EXTENSO2 NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD LINHA_NOMINAL NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD COLUNA_NOMINAL NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD LINHA_DATA NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD COLUNA_DATA NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD LINHA_ANO NUMBER(3);
ALTER TABLE KOVRA_FIN.BANCO ADD COLUNA_ANO NUMBER(3);
UPDATE KOVRA_FIN.BANCO SET NOME = NOME_BANCO;

CREATE TABLE KOVRA_FIN.AGENCIA (
  SEQUENCIAL_AGENCIA  NUMBER(10) NOT NULL PRIMARY KEY,
  CODIGO_BANCO        NUMBER(5) NOT NULL,
  CODIGO_AGENCIA      VARCHAR2(10) NOT NULL,
  DIGITO_AGENCIA      VARCHAR2(2),
  NOME                VARCHAR2(60) NOT NULL
);
CREATE SEQUENCE KOVRA_FIN.SEQ_AGENCIA START WITH 1 INCREMENT BY 1;

ALTER TABLE KOVRA_FIN.CONTA_CORRENTE ADD SEQUENCIAL_AGENCIA NUMBER(10);
ALTER TABLE KOVRA_FIN.CONTA_CORRENTE ADD NOME VARCHAR2(60);
UPDATE KOVRA_FIN.CONTA_CORRENTE SET NOME = DESCRICAO;

-- Ledger accounts (additions and deductions of a payment; customers' and
-- suppliers' accounts).
CREATE TABLE KOVRA_FIS.CONTA_CONTABIL (
  CODIGO_CONTA_CONTABIL  NUMBER(10) NOT NULL PRIMARY KEY,
  DESCRICAO              VARCHAR2(100) NOT NULL
);

ALTER TABLE KOVRA_MAT.FORNECEDOR ADD NUMERO VARCHAR2(10);
ALTER TABLE KOVRA_MAT.FORNECEDOR ADD CODIGO_CONTA_CONTABIL NUMBER(10);
ALTER TABLE KOVRA_FIN.CLIENTE ADD CODIGO_CONTA_CONTABIL NUMBER(10);

-- CODIGO_ESPECIE: the title's kind ('DUP', 'NF', 'REC' ...); ORIGEM 'F' marks a
-- receipt ('REC') raised by payables itself. CODIGO_CLIENTE: a title paid to a
-- customer (a refund) has no supplier. CODIGO_BANCO: the bank it is paid through.
ALTER TABLE KOVRA_FIN.TITULO_PAGAR ADD CODIGO_ESPECIE VARCHAR2(5);
ALTER TABLE KOVRA_FIN.TITULO_PAGAR ADD ORIGEM VARCHAR2(1);
ALTER TABLE KOVRA_FIN.TITULO_PAGAR ADD CODIGO_BANCO NUMBER(5);
ALTER TABLE KOVRA_FIN.TITULO_PAGAR ADD CODIGO_CLIENTE NUMBER(10);

-- Per company: 1 prints the amount in figures at the start of the cheque's
-- amount-in-words line.
CREATE TABLE KOVRA_FIN.PARAMETROS (
  CODIGO_EMPRESA          NUMBER(5) NOT NULL PRIMARY KEY,
  IMPRIMIR_VALOR_EXTENSO  NUMBER(1)
);

-- Public-budget commitments a payment settles.
CREATE TABLE KOVRA_GER.EMPENHO (
  SEQUENCIAL_EMPENHO  NUMBER(10) NOT NULL PRIMARY KEY,
  CODIGO_EMPRESA      NUMBER(5) NOT NULL,
  NUMERO_EMPENHO      VARCHAR2(20) NOT NULL,
  DESCRICAO           VARCHAR2(100) NOT NULL
);

-- A movement of a checking account. A cheque ('CHE') waits for printing with
-- DOCUMENTO '-'; IMPRIME_RECIBO 1 asks for a receipt. DATA_CONCILIACAO is set
-- once the movement is matched with the bank statement.
CREATE TABLE KOVRA_FIN.MOVIMENTO_BANCARIO (
  SEQUENCIAL_MOVIMENTO_BANCARIO  NUMBER(10) NOT NULL PRIMARY KEY,
  SEQUENCIAL_CONTA_CORRENTE      NUMBER(10) NOT NULL,
  CODIGO_EMPRESA                 NUMBER(5) NOT NULL,
  DATA                           DATE NOT NULL,
  CODIGO_ESPECIE_MOVIMENTO       VARCHAR2(3) NOT NULL,
  DOCUMENTO                      VARCHAR2(10) NOT NULL,
  NOMINAL                        VARCHAR2(40),
  VALOR                          NUMBER(15,2) NOT NULL,
  IMPRIME_RECIBO                 NUMBER(1),
  SEQUENCIAL_EMPENHO             NUMBER(10),
  COMPLEMENTO                    VARCHAR2(100),
  DATA_CONCILIACAO               DATE
);
CREATE SEQUENCE KOVRA_FIN.SEQ_MOVIMENTO_BANCARIO START WITH 1 INCREMENT BY 1;

-- A title paid by a movement: gross amount, two additions and two deductions
-- (each with the ledger account it was posted to) and the net amount.
CREATE TABLE KOVRA_FIN.PAGAMENTO_TITULO (
  SEQUENCIAL_PAGAMENTO_TITULO    NUMBER(10) NOT NULL PRIMARY KEY,
  SEQUENCIAL_MOVIMENTO_BANCARIO  NUMBER(10) NOT NULL,
  SEQUENCIAL_TITULO_PAGAR        NUMBER(10),
  VALOR_BRUTO                    NUMBER(15,2),
  ACRESCIMO1                     NUMBER(15,2),
  ACRESCIMO2                     NUMBER(15,2),
  DESCONTO1                      NUMBER(15,2),
  DESCONTO2                      NUMBER(15,2),
  VALOR_LIQUIDO                  NUMBER(15,2),
  CONTA_ACRESCIMO1               NUMBER(10),
  CONTA_ACRESCIMO2               NUMBER(10),
  CONTA_DESCONTO1                NUMBER(10),
  CONTA_DESCONTO2                NUMBER(10)
);
CREATE SEQUENCE KOVRA_FIN.SEQ_PAGAMENTO_TITULO START WITH 1 INCREMENT BY 1
)SQL";

// The first index covers the three columns a pending-cheque look-up compares by equality: the
// account, kind 'CHE' and DOCUMENTO '-'. The second finds the PAGAMENTO_TITULO rows of one
// movement, which the receipt's list of paid titles reads. In SQLite the schema goes on the index
// name and the table is named bare, because an index must live in the same database as its table.
// IF NOT EXISTS makes re-running this text a no-op for indexes already present.
const char* const kSqliteIndices = R"SQL(
CREATE INDEX IF NOT EXISTS KOVRA_FIN.IX_MOVIMENTO_CONTA_ESPECIE
  ON MOVIMENTO_BANCARIO (SEQUENCIAL_CONTA_CORRENTE, CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO);
CREATE INDEX IF NOT EXISTS KOVRA_FIN.IX_PAGAMENTO_TITULO_MOVIMENTO
  ON PAGAMENTO_TITULO (SEQUENCIAL_MOVIMENTO_BANCARIO)
)SQL";

// The two functions of the receipts, and the indexes.
const char* const kPostgres = R"SQL(
CREATE INDEX IF NOT EXISTS ix_movimento_conta_especie
  ON kovra_fin.movimento_bancario (sequencial_conta_corrente, codigo_especie_movimento, documento);
CREATE INDEX IF NOT EXISTS ix_pagamento_titulo_movimento
  ON kovra_fin.pagamento_titulo (sequencial_movimento_bancario);

-- Who a payable title is owed to: the supplier's name, or the customer's for a
-- title without a supplier, else the title's number.
CREATE OR REPLACE FUNCTION kovra_fin.descricao_titulo(p_titulo numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(f.razao_social, c.razao_social, t.numero_titulo)
    FROM kovra_fin.titulo_pagar t
    LEFT JOIN kovra_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor
    LEFT JOIN kovra_fin.cliente c ON c.codigo_cliente = t.codigo_cliente
   WHERE t.sequencial_titulo_pagar = p_titulo
$$;

-- What a cheque paid, as a receipt names it: "DUP 004512/1, NF 88120" (kind and
-- number of each title, in the order of the numbers); for a cheque that paid no
-- title, its commitment ("Empenho 2025/0042 - description"), else its
-- complement.
CREATE OR REPLACE FUNCTION kovra_fin.f_titulos_pagos_cheque(p_movimento numeric) RETURNS varchar
LANGUAGE sql STABLE AS $$
  SELECT COALESCE(
    (SELECT string_agg(trim(COALESCE(t.codigo_especie || ' ', '') || t.numero_titulo), ', '
                       ORDER BY t.numero_titulo, t.sequencial_titulo_pagar)
       FROM kovra_fin.pagamento_titulo p
       JOIN kovra_fin.titulo_pagar t ON t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
      WHERE p.sequencial_movimento_bancario = p_movimento),
    (SELECT 'Empenho ' || e.numero_empenho || ' - ' || e.descricao
       FROM kovra_fin.movimento_bancario m
       JOIN kovra_ger.empenho e ON e.sequencial_empenho = m.sequencial_empenho
      WHERE m.sequencial_movimento_bancario = p_movimento),
    (SELECT m.complemento FROM kovra_fin.movimento_bancario m
      WHERE m.sequencial_movimento_bancario = p_movimento),
    '')
$$
)SQL";

// Demo: cheque forms for Bradesco (one cheque per page, 6 lines per inch) and
// Banco do Brasil (two side by side, 8 lines per inch), an account in each with
// its agency, and cheques waiting to be printed: one that paid three titles with
// additions and deductions, one that paid twenty (its file copy runs over two
// pages), one for a commitment, one paying nothing recorded, one already printed
// (the next number follows it), and three on the Banco do Brasil account.
const char* const kDemo = R"SQL(
UPDATE KOVRA_FIN.BANCO SET NOME = NOME_BANCO WHERE NOME IS NULL;
UPDATE KOVRA_FIN.BANCO
   SET SEQUENCIAL_CONTA_CORRENTE = 9101, QUANTIDADE_LINHAS = 22, LARGURA = 80, QUANTIDADE_CHEQUES = 1,
       IMPRESSAO_OITAVOS = 0, LINHA_VALOR = 2, COLUNA_VALOR = 58, LINHA_EXTENSO1 = 5, COLUNA_EXTENSO1 = 12,
       LINHA_EXTENSO2 = 7, COLUNA_EXTENSO2 = 2, LINHA_NOMINAL = 9, COLUNA_NOMINAL = 6, LINHA_DATA = 11,
       COLUNA_DATA = 30, LINHA_ANO = 11, COLUNA_ANO = 66
 WHERE CODIGO_BANCO = 237;
UPDATE KOVRA_FIN.BANCO
   SET SEQUENCIAL_CONTA_CORRENTE = 9102, QUANTIDADE_LINHAS = 24, LARGURA = 80, QUANTIDADE_CHEQUES = 2,
       IMPRESSAO_OITAVOS = 1, LINHA_VALOR = 3, COLUNA_VALOR = 58, LINHA_EXTENSO1 = 7, COLUNA_EXTENSO1 = 12,
       LINHA_EXTENSO2 = 9, COLUNA_EXTENSO2 = 2, LINHA_NOMINAL = 12, COLUNA_NOMINAL = 6, LINHA_DATA = 15,
       COLUNA_DATA = 30, LINHA_ANO = 15, COLUNA_ANO = 66
 WHERE CODIGO_BANCO = 1;

INSERT INTO KOVRA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NOME)
VALUES (9101, 237, '2286', '3', 'Ribeirão Preto - Centro');
INSERT INTO KOVRA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NOME)
VALUES (9102, 1, '3031', '7', 'Ribeirão Preto - Av. Independência');
INSERT INTO KOVRA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NOME)
VALUES (9103, 237, '0471', '0', 'Sertãozinho');

INSERT INTO KOVRA_FIN.CONTA_CORRENTE
  (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NUMERO_CONTA,
   DIGITO_CONTA, DESCRICAO, SEQUENCIAL_AGENCIA, NOME)
VALUES (9101, 1, 237, '2286', '3', '45678', '9', 'Bradesco - movimento', 9101, 'Bradesco - movimento');
INSERT INTO KOVRA_FIN.CONTA_CORRENTE
  (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NUMERO_CONTA,
   DIGITO_CONTA, DESCRICAO, SEQUENCIAL_AGENCIA, NOME)
VALUES (9102, 1, 1, '3031', '7', '12345', '6', 'Banco do Brasil - pagamentos', 9102, 'Banco do Brasil - pagamentos');

INSERT INTO KOVRA_FIN.PARAMETROS (CODIGO_EMPRESA, IMPRIMIR_VALOR_EXTENSO) VALUES (1, 1);

INSERT INTO KOVRA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, DESCRICAO) VALUES (21101, 'Fornecedores nacionais');
INSERT INTO KOVRA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, DESCRICAO) VALUES (21102, 'Fretes a pagar');
INSERT INTO KOVRA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, DESCRICAO) VALUES (11210, 'Clientes');
INSERT INTO KOVRA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, DESCRICAO) VALUES (31501, 'Juros passivos');
INSERT INTO KOVRA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, DESCRICAO) VALUES (31502, 'Multas por atraso');
INSERT INTO KOVRA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, DESCRICAO) VALUES (41201, 'Descontos obtidos');
INSERT INTO KOVRA_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, DESCRICAO) VALUES (41202, 'Abatimentos obtidos');

INSERT INTO KOVRA_MAT.FORNECEDOR
  (CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA, TIPO_PESSOA, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP,
   CODIGO_CONTA_CONTABIL)
VALUES (9101, 'Ferragens Paulista Comércio de Ferramentas Ltda.', 'Ferragens Paulista', 'J', '12.345.678/0001-95',
        'Rua Marechal Deodoro', '1840', 'Centro', 'Ribeirão Preto', 'SP', '14010-190', 21101);
INSERT INTO KOVRA_MAT.FORNECEDOR
  (CODIGO_FORNECEDOR, RAZAO_SOCIAL, NOME_FANTASIA, TIPO_PESSOA, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP,
   CODIGO_CONTA_CONTABIL)
VALUES (9102, 'Transportadora Rio Pardo Ltda.', 'Rio Pardo', 'J', '23.456.789/0001-04',
        'Rodovia Anhanguera', 'Km 318', 'Distrito Industrial', 'Ribeirão Preto', 'SP', '14079-000', 21102);
INSERT INTO KOVRA_MAT.FORNECEDOR
  (CODIGO_FORNECEDOR, RAZAO_SOCIAL, TIPO_PESSOA, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP,
   CODIGO_CONTA_CONTABIL)
VALUES (9103, 'Auto Elétrica São Benedito Ltda.', 'J', '34.567.890/0001-12', 'Avenida Dom Pedro I', '455',
        'Ipiranga', 'Ribeirão Preto', 'SP', '14055-630', 21101);

INSERT INTO KOVRA_GER.EMPENHO (SEQUENCIAL_EMPENHO, CODIGO_EMPRESA, NUMERO_EMPENHO, DESCRICAO)
VALUES (9101, 1, '2025/0042', 'Taxa de licença de funcionamento 2025');

INSERT INTO KOVRA_FIN.TITULO_PAGAR
  (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, NUMERO_TITULO_BANCO,
   DATA_EMISSAO, DATA_VENCIMENTO, VALOR_TITULO, CODIGO_ESPECIE, ORIGEM, CODIGO_BANCO)
VALUES (9101, 1, 9101, '88120', '-', TO_DATE('10/02/2025', 'DD/MM/YYYY'), TO_DATE('12/03/2025', 'DD/MM/YYYY'),
        600.00, 'NF', 'N', 237);
INSERT INTO KOVRA_FIN.TITULO_PAGAR
  (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, NUMERO_TITULO_BANCO,
   DATA_EMISSAO, DATA_VENCIMENTO, VALOR_TITULO, CODIGO_ESPECIE, ORIGEM, CODIGO_BANCO)
VALUES (9102, 1, 9101, '88121', '00012345', TO_DATE('10/02/2025', 'DD/MM/YYYY'),
        TO_DATE('14/03/2025', 'DD/MM/YYYY'), 450.00, 'DUP', 'N', 237);
INSERT INTO KOVRA_FIN.TITULO_PAGAR
  (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, NUMERO_TITULO_BANCO,
   DATA_EMISSAO, DATA_VENCIMENTO, VALOR_TITULO, CODIGO_ESPECIE, ORIGEM, CODIGO_BANCO)
VALUES (9103, 1, 9101, '88155', '.', TO_DATE('17/02/2025', 'DD/MM/YYYY'), TO_DATE('14/03/2025', 'DD/MM/YYYY'),
        190.00, 'DUP', 'N', NULL);

INSERT INTO KOVRA_FIN.PAGAMENTO_TITULO
  (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_PAGAR, VALOR_BRUTO, ACRESCIMO1,
   ACRESCIMO2, DESCONTO1, DESCONTO2, VALOR_LIQUIDO, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1,
   CONTA_DESCONTO2)
VALUES (9101, 9101, 9101, 600.00, 6.00, 12.00, 0, 0, 618.00, 31501, 31502, 41201, 41202);
INSERT INTO KOVRA_FIN.PAGAMENTO_TITULO
  (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_PAGAR, VALOR_BRUTO, ACRESCIMO1,
   ACRESCIMO2, DESCONTO1, DESCONTO2, VALOR_LIQUIDO, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1,
   CONTA_DESCONTO2)
VALUES (9102, 9101, 9102, 450.00, 0, 0, 9.00, 5.44, 435.56, 31501, 31502, 41201, 41202);
INSERT INTO KOVRA_FIN.PAGAMENTO_TITULO
  (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_TITULO_PAGAR, VALOR_BRUTO, ACRESCIMO1,
   ACRESCIMO2, DESCONTO1, DESCONTO2, VALOR_LIQUIDO, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1,
   CONTA_DESCONTO2)
VALUES (9103, 9101, 9103, 190.00, 0, 0, 9.00, 0, 181.00, 31501, 31502, 41201, 41202);

INSERT INTO KOVRA_FIN.MOVIMENTO_BANCARIO
  (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO,
   DOCUMENTO, NOMINAL, VALOR, IMPRIME_RECIBO)
VALUES (9101, 9101, 1, TO_DATE('14/03/2025', 'DD/MM/YYYY'), 'CHE', '-', 'Ferragens Paulista Com. Ferramentas',
        1234.56, 1);
INSERT INTO KOVRA_FIN.MOVIMENTO_BANCARIO
  (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO,
   DOCUMENTO, NOMINAL, VALOR, IMPRIME_RECIBO)
VALUES (9102, 9101, 1, TO_DATE('14/03/2025', 'DD/MM/YYYY'), 'CHE', '-', 'Transportadora Rio Pardo Ltda.',
        8537.40, 1);
INSERT INTO KOVRA_FIN.MOVIMENTO_BANCARIO
  (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO,
   DOCUMENTO, NOMINAL, VALOR, IMPRIME_RECIBO, SEQUENCIAL_EMPENHO)
VALUES (9103, 9101, 1, TO_DATE('17/03/2025', 'DD/MM/YYYY'), 'CHE', '-', 'Prefeitura Municipal de Ribeirão Preto',
        850.00, 1, 9101);
INSERT INTO KOVRA_FIN.MOVIMENTO_BANCARIO
  (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO,
   DOCUMENTO, NOMINAL, VALOR, IMPRIME_RECIBO, COMPLEMENTO)
VALUES (9104, 9101, 1, TO_DATE('18/03/2025', 'DD/MM/YYYY'), 'CHE', '-', 'José Carlos de Almeida', 300.00, 0,
        'Adiantamento de viagem');
INSERT INTO KOVRA_FIN.MOVIMENTO_BANCARIO
  (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO,
   DOCUMENTO, NOMINAL, VALOR, IMPRIME_RECIBO)
VALUES (9105, 9101, 1, TO_DATE('28/02/2025', 'DD/MM/YYYY'), 'CHE', '457', 'Auto Elétrica São Benedito Ltda.',
        412.30, 0);
INSERT INTO KOVRA_FIN.MOVIMENTO_BANCARIO
  (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO,
   DOCUMENTO, NOMINAL, VALOR, IMPRIME_RECIBO)
VALUES (9106, 9102, 1, TO_DATE('20/03/2025', 'DD/MM/YYYY'), 'CHE', '-', 'Auto Elétrica São Benedito Ltda.',
        75.90, 0);
INSERT INTO KOVRA_FIN.MOVIMENTO_BANCARIO
  (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO,
   DOCUMENTO, NOMINAL, VALOR, IMPRIME_RECIBO)
VALUES (9107, 9102, 1, TO_DATE('20/03/2025', 'DD/MM/YYYY'), 'CHE', '-', 'Maria Aparecida Fonseca', 1500.00, 0);
INSERT INTO KOVRA_FIN.MOVIMENTO_BANCARIO
  (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO,
   DOCUMENTO, NOMINAL, VALOR, IMPRIME_RECIBO)
VALUES (9108, 9102, 1, TO_DATE('21/03/2025', 'DD/MM/YYYY'), 'CHE', '-',
        'Cooperativa dos Cafeicultores Alta Mog.', 23999.99, 0)
)SQL";

// Movement 9102 paid twenty freight bills of 426,87 each (the last 426,87 too:
// 20 x 426,87 = 8.537,40).
QString demoVinteTitulos()
{
    // Collects two statements per title, each title's INSERT ahead of its payment row, giving
    // forty statements for the twenty titles.
    QStringList linhas;
    // Twenty iterations, i from 0 to 19. The count and the 426.87 per title must stay in step with
    // movement 9102's VALOR of 8537.40 in kDemo, or the cheque would no longer equal the sum of
    // what it paid.
    for (int i = 0; i < 20; ++i) {
        // The same number, 9111 to 9130, is used both as the title key and as the payment key. The
        // range stays clear of the 9101 to 9103 keys kDemo gives its own titles and payment rows.
        const int titulo = 9111 + i;
        // The chained arg calls fill %1, %2 and %3 in order. For i = 0 that gives key 9111, number
        // 'CT5101' and day '01'; for i = 19 it gives 9130, 'CT5120' and '20', since the day is
        // padded to two digits with '0'. Because every number has four digits, ordering by
        // NUMERO_TITULO as text matches numeric order, so the receipt lists 'CTE CT5101, CTE
        // CT5102, …'. All titles belong to supplier 9102 and bank 237.
        linhas << QStringLiteral("INSERT INTO KOVRA_FIN.TITULO_PAGAR\n"
                                 "  (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
                                 " NUMERO_TITULO_BANCO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR_TITULO, CODIGO_ESPECIE,"
                                 " ORIGEM, CODIGO_BANCO)\n"
                                 "VALUES (%1, 1, 9102, 'CT%2', '-', TO_DATE('%3/02/2025', 'DD/MM/YYYY'),"
                                 " TO_DATE('14/03/2025', 'DD/MM/YYYY'), 426.87, 'CTE', 'N', 237)")
                      .arg(titulo)
                      .arg(5101 + i)
                      .arg(1 + i, 2, 10, QLatin1Char('0'));
        // arg replaces every occurrence of the lowest-numbered marker, so both %1 receive the
        // title number: payment key and title key are equal. The movement is fixed at 9102. No
        // additions or deductions are recorded, so VALOR_LIQUIDO equals VALOR_BRUTO. The four
        // ledger-account columns are left out and stay null.
        linhas << QStringLiteral("INSERT INTO KOVRA_FIN.PAGAMENTO_TITULO\n"
                                 "  (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO,"
                                 " SEQUENCIAL_TITULO_PAGAR, VALOR_BRUTO, ACRESCIMO1, ACRESCIMO2, DESCONTO1,"
                                 " DESCONTO2, VALOR_LIQUIDO)\n"
                                 "VALUES (%1, 9102, %1, 426.87, 0, 0, 0, 0, 426.87)")
                      .arg(titulo);
    }
    // The separator goes only between statements, so the last INSERT has no semicolon. This
    // matches the other SQL strings here, which also end without one.
    return linhas.join(QStringLiteral(";\n"));
}

}  // namespace

// Builds the block from the four SQL texts of this file and the generated demo rows. Each field is
// filled once, and nothing here runs any SQL; the Block is just returned to the caller.
Block ChequesBlock()
{
    // Starts from a default Block; every field used by this block is set below.
    Block b;
    // The block's name, "cheques".
    b.name = QStringLiteral("cheques");
    // The DDL text goes in unchanged, with its dependence on the tables of other blocks noted on
    // kDdl.
    b.ddl = QString::fromUtf8(kDdl);
    // Only the two indexes go here. The receipt functions are not part of this field's SQL.
    b.sqlite = QString::fromUtf8(kSqliteIndices);
    // Holds the PostgreSQL indexes plus the two receipt functions. CREATE OR REPLACE FUNCTION
    // overwrites an earlier definition and IF NOT EXISTS skips existing indexes, so this text can
    // be applied again without failing on objects already there.
    b.postgres = QString::fromUtf8(kPostgres);
    // kDemo ends without a semicolon, so ";\n" is needed to keep its last INSERT apart from the
    // first generated one. Without it the two statements would run together. Movement 9101's VALOR
    // of 1234.56 is the sum of its three payments' net amounts: 600 + 6 + 12 = 618.00, 450 − 9 −
    // 5.44 = 435.56 and 190 − 9 = 181.00. The generated rows point at movement 9102, which only
    // kDemo inserts.
    b.demo = QString::fromUtf8(kDemo) + QStringLiteral(";\n") + demoVinteTitulos();
    // Returned by value with all five fields set.
    return b;
}

}  // namespace kovra::hostdb::schema
