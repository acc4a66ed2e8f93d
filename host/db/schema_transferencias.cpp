// The transfer block: transfers between the company's own checking accounts.
//
// A transfer is one row of KOVRA_FIN.TRANSFERENCIA_BANCARIA; the database keeps
// its two bank movements (KOVRA_FIN.MOVIMENTO_BANCARIO) in step with it:
//  - insert: the origin movement (kind CODIGO_ESPECIE_ORIGEM, 'TRF' when null)
//    on the origin account and the destination movement (CODIGO_ESPECIE_DESTINO,
//    'TRC' when null) on the destination account, each in its account's company;
//    their keys are written back into MOVIMENTO_BANCARIO_ORIGEM / _DESTINO;
//  - update: both movements follow the row; a reconciled movement
//    (DATA_CONCILIACAO set) never changes, so the statement fails instead;
//  - delete: both movements go, unless one of them is reconciled.
//
// Amounts. VALOR is what leaves the origin account, in the origin account's
// currency. VALOR_CAMBIO is what the screen writes when the two accounts are kept
// in different indexes: the quotation, in national currency, of the origin's
// index when that one is foreign, else of the destination's. So the destination
// gets VALOR x rate from a foreign account (divided by the destination index's
// quotation of the day when that one is foreign too) and VALOR / rate from a
// national one, rounded to cents half away from zero. Without a rate (or with 0)
// both movements carry VALOR. The national currency is
// KOVRA.CONFIG_KOVRA.MOEDA_NACIONAL; an account without index is kept in it. One
// function per engine holds the rule (kovra_fin.transferencia_valor_destino on
// PostgreSQL, the connection function kovra_fin_transferencia_valor_destino on
// SQLite: a trigger of KOVRA_FIN's file cannot name KOVRA's tables).
//
// Document. A movement's DOCUMENTO is the transfer's, or '-' (a 'CHE' origin is
// then a cheque waiting for printing). Printing writes the cheque number into
// the movement; an update of the transfer that leaves its DOCUMENTO alone keeps
// that number.
//
// On PostgreSQL the rules are plpgsql trigger functions; on the embedded engine
// SQLite triggers (kovra_nextval hands out the movement keys, kovra_erro fails
// the statement with the message). The same results on both.
#include "schema.h"

namespace kovra::hostdb::schema {

namespace {

const char* const kDdl = R"SQL(
-- Kinds of bank movement: 'D' takes money out of the account, 'C' puts it in.
CREATE TABLE KOVRA_FIN.ESPECIE_MOVIMENTO (
  CODIGO_ESPECIE_MOVIMENTO  VARCHAR2(3) NOT NULL PRIMARY KEY,
  DESCRICAO                 VARCHAR2(60) NOT NULL,
  TIPO                      VARCHAR2(1) NOT NULL
);

-- Standard histories of bank movements. TRANSFERENCIA 1: offered for manual
-- transfers; PERMITE_ALTERAR_ESPECIE '1': the transfer may use another kind
-- than the history's.
CREATE TABLE KOVRA_FIN.HISTORICO_BANCARIO (
  CODIGO_HISTORICO          NUMBER(5) NOT NULL PRIMARY KEY,
  DESCRICAO                 VARCHAR2(60) NOT NULL,
  CODIGO_ESPECIE_MOVIMENTO  VARCHAR2(3),
  TRANSFERENCIA             NUMBER(1),
  PERMITE_ALTERAR_ESPECIE   VARCHAR2(1)
);

-- ATIVA 'S': the account is in use. CODIGO_INDICE: the currency or index the
-- account is kept in (null: the national currency).
ALTER TABLE KOVRA_FIN.CONTA_CORRENTE ADD ATIVA VARCHAR2(1);
ALTER TABLE KOVRA_FIN.CONTA_CORRENTE ADD CODIGO_INDICE NUMBER(5);
UPDATE KOVRA_FIN.CONTA_CORRENTE SET ATIVA = 'S';

ALTER TABLE KOVRA_FIN.MOVIMENTO_BANCARIO ADD CODIGO_HISTORICO NUMBER(5);
ALTER TABLE KOVRA_FIN.MOVIMENTO_BANCARIO ADD SEQUENCIAL_TRANSFERENCIA NUMBER(10);

CREATE TABLE KOVRA_FIN.TRANSFERENCIA_BANCARIA (
  SEQUENCIAL_TRANSFERENCIA    NUMBER(10) NOT NULL PRIMARY KEY,
  DATA                        DATE NOT NULL,
  SEQUENCIAL_CONTA_ORIGEM     NUMBER(10) NOT NULL,
  SEQUENCIAL_CONTA_DESTINO    NUMBER(10) NOT NULL,
  CODIGO_ESPECIE_ORIGEM       VARCHAR2(3),
  CODIGO_ESPECIE_DESTINO      VARCHAR2(3),
  CODIGO_HISTORICO_ORIGEM     NUMBER(5),
  CODIGO_HISTORICO_DESTINO    NUMBER(5),
  VALOR                       NUMBER(15,2) NOT NULL,
  DOCUMENTO                   VARCHAR2(10),
  HISTORICO                   VARCHAR2(100),
  NOMINAL                     VARCHAR2(40),
  VALOR_CAMBIO                NUMBER(18,8),
  MOVIMENTO_BANCARIO_ORIGEM   NUMBER(10),
  MOVIMENTO_BANCARIO_DESTINO  NUMBER(10)
);
CREATE SEQUENCE KOVRA_FIN.SQ_TRANSFERENCIA_BANCARIA START WITH 1 INCREMENT BY 1
)SQL";

// The triggers live in KOVRA_FIN's file, so their statements name the tables of
// that file unqualified. The update trigger watches the transfer's own columns
// only: writing the movement keys back (the insert trigger does) fires nothing.
// A reconciled movement refuses only a change that would reach it.
const char* const kSqlite = R"SQL(
CREATE INDEX IF NOT EXISTS KOVRA_FIN.IX_MOVIMENTO_TRANSFERENCIA ON MOVIMENTO_BANCARIO (SEQUENCIAL_TRANSFERENCIA);

CREATE TRIGGER IF NOT EXISTS KOVRA_FIN.TG_TRANSFERENCIA_BANCARIA_AI AFTER INSERT ON TRANSFERENCIA_BANCARIA
BEGIN
  SELECT kovra_erro('A conta origem da transferência não está cadastrada.')
   WHERE NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = NEW.SEQUENCIAL_CONTA_ORIGEM);
  SELECT kovra_erro('A conta destino da transferência não está cadastrada.')
   WHERE NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = NEW.SEQUENCIAL_CONTA_DESTINO);
  UPDATE TRANSFERENCIA_BANCARIA SET MOVIMENTO_BANCARIO_ORIGEM = kovra_nextval('KOVRA_FIN.SEQ_MOVIMENTO_BANCARIO')
   WHERE SEQUENCIAL_TRANSFERENCIA = NEW.SEQUENCIAL_TRANSFERENCIA;
  UPDATE TRANSFERENCIA_BANCARIA SET MOVIMENTO_BANCARIO_DESTINO = kovra_nextval('KOVRA_FIN.SEQ_MOVIMENTO_BANCARIO')
   WHERE SEQUENCIAL_TRANSFERENCIA = NEW.SEQUENCIAL_TRANSFERENCIA;
  INSERT INTO MOVIMENTO_BANCARIO
    (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO,
     DOCUMENTO, NOMINAL, VALOR, CODIGO_HISTORICO, COMPLEMENTO, SEQUENCIAL_TRANSFERENCIA)
  SELECT t.MOVIMENTO_BANCARIO_ORIGEM, c.SEQUENCIAL_CONTA_CORRENTE, c.CODIGO_EMPRESA, t.DATA,
         COALESCE(t.CODIGO_ESPECIE_ORIGEM, 'TRF'), COALESCE(t.DOCUMENTO, '-'), t.NOMINAL, t.VALOR,
         t.CODIGO_HISTORICO_ORIGEM, t.HISTORICO, t.SEQUENCIAL_TRANSFERENCIA
    FROM TRANSFERENCIA_BANCARIA t
    JOIN CONTA_CORRENTE c ON c.SEQUENCIAL_CONTA_CORRENTE = t.SEQUENCIAL_CONTA_ORIGEM
   WHERE t.SEQUENCIAL_TRANSFERENCIA = NEW.SEQUENCIAL_TRANSFERENCIA;
  INSERT INTO MOVIMENTO_BANCARIO
    (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, DATA, CODIGO_ESPECIE_MOVIMENTO,
     DOCUMENTO, NOMINAL, VALOR, CODIGO_HISTORICO, COMPLEMENTO, SEQUENCIAL_TRANSFERENCIA)
  SELECT t.MOVIMENTO_BANCARIO_DESTINO, c.SEQUENCIAL_CONTA_CORRENTE, c.CODIGO_EMPRESA, t.DATA,
         COALESCE(t.CODIGO_ESPECIE_DESTINO, 'TRC'), COALESCE(t.DOCUMENTO, '-'), t.NOMINAL,
         kovra_fin_transferencia_valor_destino(t.VALOR, t.VALOR_CAMBIO, t.SEQUENCIAL_CONTA_ORIGEM,
                                               t.SEQUENCIAL_CONTA_DESTINO, t.DATA),
         t.CODIGO_HISTORICO_DESTINO, t.HISTORICO, t.SEQUENCIAL_TRANSFERENCIA
    FROM TRANSFERENCIA_BANCARIA t
    JOIN CONTA_CORRENTE c ON c.SEQUENCIAL_CONTA_CORRENTE = t.SEQUENCIAL_CONTA_DESTINO
   WHERE t.SEQUENCIAL_TRANSFERENCIA = NEW.SEQUENCIAL_TRANSFERENCIA;
END;

CREATE TRIGGER IF NOT EXISTS KOVRA_FIN.TG_TRANSFERENCIA_BANCARIA_AU
AFTER UPDATE OF DATA, SEQUENCIAL_CONTA_ORIGEM, SEQUENCIAL_CONTA_DESTINO, CODIGO_ESPECIE_ORIGEM,
  CODIGO_ESPECIE_DESTINO, CODIGO_HISTORICO_ORIGEM, CODIGO_HISTORICO_DESTINO, VALOR, DOCUMENTO, HISTORICO,
  NOMINAL, VALOR_CAMBIO, SEQUENCIAL_TRANSFERENCIA ON TRANSFERENCIA_BANCARIA
BEGIN
  SELECT kovra_erro('A conta origem da transferência não está cadastrada.')
   WHERE NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = NEW.SEQUENCIAL_CONTA_ORIGEM);
  SELECT kovra_erro('A conta destino da transferência não está cadastrada.')
   WHERE NOT EXISTS (SELECT 1 FROM CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = NEW.SEQUENCIAL_CONTA_DESTINO);
  -- The movements as the row wants them, each beside the movement as it is.
  SELECT kovra_erro('O movimento bancário da conta ' || a.lado || ' foi conciliado em '
                    || strftime('%d/%m/%Y', m.DATA_CONCILIACAO)
                    || ': cancele a conciliação antes de alterar a transferência.')
    FROM (SELECT 'origem' AS lado, NEW.MOVIMENTO_BANCARIO_ORIGEM AS mov, NEW.SEQUENCIAL_CONTA_ORIGEM AS conta,
                 COALESCE(NEW.CODIGO_ESPECIE_ORIGEM, 'TRF') AS especie, NEW.CODIGO_HISTORICO_ORIGEM AS hist,
                 NEW.VALOR AS valor
          UNION ALL
          SELECT 'destino', NEW.MOVIMENTO_BANCARIO_DESTINO, NEW.SEQUENCIAL_CONTA_DESTINO,
                 COALESCE(NEW.CODIGO_ESPECIE_DESTINO, 'TRC'), NEW.CODIGO_HISTORICO_DESTINO,
                 kovra_fin_transferencia_valor_destino(NEW.VALOR, NEW.VALOR_CAMBIO, NEW.SEQUENCIAL_CONTA_ORIGEM,
                                                       NEW.SEQUENCIAL_CONTA_DESTINO, NEW.DATA)) a
    JOIN MOVIMENTO_BANCARIO m ON m.SEQUENCIAL_MOVIMENTO_BANCARIO = a.mov
    JOIN CONTA_CORRENTE c ON c.SEQUENCIAL_CONTA_CORRENTE = a.conta
   WHERE m.DATA_CONCILIACAO IS NOT NULL
     AND (m.SEQUENCIAL_CONTA_CORRENTE IS NOT a.conta OR m.CODIGO_EMPRESA IS NOT c.CODIGO_EMPRESA
          OR m.DATA IS NOT NEW.DATA OR m.CODIGO_ESPECIE_MOVIMENTO IS NOT a.especie
          OR m.CODIGO_HISTORICO IS NOT a.hist OR m.NOMINAL IS NOT NEW.NOMINAL OR m.VALOR IS NOT a.valor
          OR m.COMPLEMENTO IS NOT NEW.HISTORICO OR m.SEQUENCIAL_TRANSFERENCIA IS NOT NEW.SEQUENCIAL_TRANSFERENCIA
          OR (NEW.DOCUMENTO IS NOT OLD.DOCUMENTO AND m.DOCUMENTO IS NOT COALESCE(NEW.DOCUMENTO, '-')))
   ORDER BY a.lado = 'destino'
   LIMIT 1;
  UPDATE MOVIMENTO_BANCARIO
     SET SEQUENCIAL_CONTA_CORRENTE = NEW.SEQUENCIAL_CONTA_ORIGEM,
         CODIGO_EMPRESA = (SELECT CODIGO_EMPRESA FROM CONTA_CORRENTE
                            WHERE SEQUENCIAL_CONTA_CORRENTE = NEW.SEQUENCIAL_CONTA_ORIGEM),
         DATA = NEW.DATA,
         CODIGO_ESPECIE_MOVIMENTO = COALESCE(NEW.CODIGO_ESPECIE_ORIGEM, 'TRF'),
         CODIGO_HISTORICO = NEW.CODIGO_HISTORICO_ORIGEM,
         DOCUMENTO = CASE WHEN NEW.DOCUMENTO IS OLD.DOCUMENTO THEN DOCUMENTO ELSE COALESCE(NEW.DOCUMENTO, '-') END,
         NOMINAL = NEW.NOMINAL,
         VALOR = NEW.VALOR,
         COMPLEMENTO = NEW.HISTORICO,
         SEQUENCIAL_TRANSFERENCIA = NEW.SEQUENCIAL_TRANSFERENCIA
   WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = NEW.MOVIMENTO_BANCARIO_ORIGEM AND DATA_CONCILIACAO IS NULL;
  UPDATE MOVIMENTO_BANCARIO
     SET SEQUENCIAL_CONTA_CORRENTE = NEW.SEQUENCIAL_CONTA_DESTINO,
         CODIGO_EMPRESA = (SELECT CODIGO_EMPRESA FROM CONTA_CORRENTE
                            WHERE SEQUENCIAL_CONTA_CORRENTE = NEW.SEQUENCIAL_CONTA_DESTINO),
         DATA = NEW.DATA,
         CODIGO_ESPECIE_MOVIMENTO = COALESCE(NEW.CODIGO_ESPECIE_DESTINO, 'TRC'),
         CODIGO_HISTORICO = NEW.CODIGO_HISTORICO_DESTINO,
         DOCUMENTO = CASE WHEN NEW.DOCUMENTO IS OLD.DOCUMENTO THEN DOCUMENTO ELSE COALESCE(NEW.DOCUMENTO, '-') END,
         NOMINAL = NEW.NOMINAL,
         VALOR = kovra_fin_transferencia_valor_destino(NEW.VALOR, NEW.VALOR_CAMBIO, NEW.SEQUENCIAL_CONTA_ORIGEM,
                                                       NEW.SEQUENCIAL_CONTA_DESTINO, NEW.DATA),
         COMPLEMENTO = NEW.HISTORICO,
         SEQUENCIAL_TRANSFERENCIA = NEW.SEQUENCIAL_TRANSFERENCIA
   WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = NEW.MOVIMENTO_BANCARIO_DESTINO AND DATA_CONCILIACAO IS NULL;
END;

CREATE TRIGGER IF NOT EXISTS KOVRA_FIN.TG_TRANSFERENCIA_BANCARIA_BD BEFORE DELETE ON TRANSFERENCIA_BANCARIA
BEGIN
  SELECT kovra_erro('O movimento bancário da conta ' || a.lado || ' foi conciliado em '
                    || strftime('%d/%m/%Y', m.DATA_CONCILIACAO)
                    || ': cancele a conciliação antes de excluir a transferência.')
    FROM (SELECT 'origem' AS lado, OLD.MOVIMENTO_BANCARIO_ORIGEM AS mov
          UNION ALL
          SELECT 'destino', OLD.MOVIMENTO_BANCARIO_DESTINO) a
    JOIN MOVIMENTO_BANCARIO m ON m.SEQUENCIAL_MOVIMENTO_BANCARIO = a.mov
   WHERE m.DATA_CONCILIACAO IS NOT NULL
   ORDER BY a.lado = 'destino'
   LIMIT 1;
  DELETE FROM MOVIMENTO_BANCARIO
   WHERE SEQUENCIAL_MOVIMENTO_BANCARIO IN (OLD.MOVIMENTO_BANCARIO_ORIGEM, OLD.MOVIMENTO_BANCARIO_DESTINO);
END
)SQL";

const char* const kPostgres = R"SQL(
CREATE INDEX IF NOT EXISTS ix_movimento_transferencia ON kovra_fin.movimento_bancario (sequencial_transferencia);

-- Brings one movement of a transfer in line with it (p_documento null: the
-- movement keeps its document). A reconciled movement refuses a change.
CREATE OR REPLACE FUNCTION kovra_fin.transferencia_acerta_movimento(
  p_movimento numeric, p_lado varchar, p_conta numeric, p_data timestamp, p_especie varchar,
  p_historico numeric, p_documento varchar, p_nominal varchar, p_valor numeric, p_complemento varchar,
  p_transferencia numeric) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  m kovra_fin.movimento_bancario%ROWTYPE;
  v_empresa numeric;
BEGIN
  SELECT codigo_empresa INTO v_empresa FROM kovra_fin.conta_corrente WHERE sequencial_conta_corrente = p_conta;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'A conta % da transferência não está cadastrada.', p_lado;
  END IF;
  SELECT * INTO m FROM kovra_fin.movimento_bancario WHERE sequencial_movimento_bancario = p_movimento;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  IF (m.sequencial_conta_corrente, m.codigo_empresa, m.data, m.codigo_especie_movimento, m.codigo_historico,
      m.documento, m.nominal, m.valor, m.complemento, m.sequencial_transferencia)
     IS NOT DISTINCT FROM
     (p_conta, v_empresa, p_data, p_especie, p_historico, COALESCE(p_documento, m.documento), p_nominal,
      p_valor, p_complemento, p_transferencia) THEN
    RETURN;
  END IF;
  IF m.data_conciliacao IS NOT NULL THEN
    RAISE EXCEPTION 'O movimento bancário da conta % foi conciliado em %: cancele a conciliação antes de alterar a transferência.',
      p_lado, to_char(m.data_conciliacao, 'DD/MM/YYYY');
  END IF;
  UPDATE kovra_fin.movimento_bancario
     SET sequencial_conta_corrente = p_conta, codigo_empresa = v_empresa, data = p_data,
         codigo_especie_movimento = p_especie, codigo_historico = p_historico,
         documento = COALESCE(p_documento, documento), nominal = p_nominal, valor = p_valor,
         complemento = p_complemento, sequencial_transferencia = p_transferencia
   WHERE sequencial_movimento_bancario = p_movimento;
END
$$;

-- The destination movement's amount (see the top of the file): VALOR / rate from
-- an account in the national currency, VALOR x rate from a foreign one (over the
-- destination index's quotation of the day when that one is foreign too); VALOR
-- without a rate.
CREATE OR REPLACE FUNCTION kovra_fin.transferencia_valor_destino(
  p_valor numeric, p_cambio numeric, p_conta_origem numeric, p_conta_destino numeric, p_data timestamp)
  RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_nacional numeric;
  v_origem numeric;
  v_destino numeric;
  v_cotacao numeric;
  v_valor numeric;
BEGIN
  IF p_cambio IS NULL OR p_cambio = 0 THEN
    RETURN p_valor;
  END IF;
  SELECT moeda_nacional INTO v_nacional FROM kovra.config_kovra LIMIT 1;
  SELECT COALESCE(codigo_indice, v_nacional) INTO v_origem
    FROM kovra_fin.conta_corrente WHERE sequencial_conta_corrente = p_conta_origem;
  IF NOT FOUND THEN
    v_origem := v_nacional;
  END IF;
  IF v_origem IS NOT DISTINCT FROM v_nacional THEN
    RETURN round(p_valor / p_cambio, 2);
  END IF;
  v_valor := p_valor * p_cambio;
  SELECT COALESCE(codigo_indice, v_nacional) INTO v_destino
    FROM kovra_fin.conta_corrente WHERE sequencial_conta_corrente = p_conta_destino;
  IF FOUND AND v_destino IS DISTINCT FROM v_nacional THEN
    v_cotacao := kovra_fin.valor_indice(v_destino, p_data);
    IF v_cotacao <> 0 THEN
      v_valor := v_valor / v_cotacao;
    END IF;
  END IF;
  RETURN round(v_valor, 2);
END
$$;

CREATE OR REPLACE FUNCTION kovra_fin.transferencia_bancaria_ai() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_origem numeric := nextval('kovra_fin.seq_movimento_bancario');
  v_destino numeric := nextval('kovra_fin.seq_movimento_bancario');
BEGIN
  INSERT INTO kovra_fin.movimento_bancario
    (sequencial_movimento_bancario, sequencial_conta_corrente, codigo_empresa, data, codigo_especie_movimento,
     documento, nominal, valor, codigo_historico, complemento, sequencial_transferencia)
  SELECT v_origem, c.sequencial_conta_corrente, c.codigo_empresa, NEW.data,
         COALESCE(NEW.codigo_especie_origem, 'TRF'), COALESCE(NEW.documento, '-'), NEW.nominal, NEW.valor,
         NEW.codigo_historico_origem, NEW.historico, NEW.sequencial_transferencia
    FROM kovra_fin.conta_corrente c WHERE c.sequencial_conta_corrente = NEW.sequencial_conta_origem;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'A conta origem da transferência não está cadastrada.';
  END IF;
  INSERT INTO kovra_fin.movimento_bancario
    (sequencial_movimento_bancario, sequencial_conta_corrente, codigo_empresa, data, codigo_especie_movimento,
     documento, nominal, valor, codigo_historico, complemento, sequencial_transferencia)
  SELECT v_destino, c.sequencial_conta_corrente, c.codigo_empresa, NEW.data,
         COALESCE(NEW.codigo_especie_destino, 'TRC'), COALESCE(NEW.documento, '-'), NEW.nominal,
         kovra_fin.transferencia_valor_destino(NEW.valor, NEW.valor_cambio, NEW.sequencial_conta_origem,
                                               NEW.sequencial_conta_destino, NEW.data),
         NEW.codigo_historico_destino, NEW.historico, NEW.sequencial_transferencia
    FROM kovra_fin.conta_corrente c WHERE c.sequencial_conta_corrente = NEW.sequencial_conta_destino;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'A conta destino da transferência não está cadastrada.';
  END IF;
  UPDATE kovra_fin.transferencia_bancaria
     SET movimento_bancario_origem = v_origem, movimento_bancario_destino = v_destino
   WHERE sequencial_transferencia = NEW.sequencial_transferencia;
  RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION kovra_fin.transferencia_bancaria_au() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_documento varchar := CASE WHEN NEW.documento IS DISTINCT FROM OLD.documento
                              THEN COALESCE(NEW.documento, '-') END;
BEGIN
  PERFORM kovra_fin.transferencia_acerta_movimento(
    NEW.movimento_bancario_origem, 'origem', NEW.sequencial_conta_origem, NEW.data,
    COALESCE(NEW.codigo_especie_origem, 'TRF'), NEW.codigo_historico_origem, v_documento, NEW.nominal,
    NEW.valor, NEW.historico, NEW.sequencial_transferencia);
  PERFORM kovra_fin.transferencia_acerta_movimento(
    NEW.movimento_bancario_destino, 'destino', NEW.sequencial_conta_destino, NEW.data,
    COALESCE(NEW.codigo_especie_destino, 'TRC'), NEW.codigo_historico_destino, v_documento, NEW.nominal,
    kovra_fin.transferencia_valor_destino(NEW.valor, NEW.valor_cambio, NEW.sequencial_conta_origem,
                                          NEW.sequencial_conta_destino, NEW.data),
    NEW.historico, NEW.sequencial_transferencia);
  RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION kovra_fin.transferencia_bancaria_bd() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  v_lado varchar;
  v_data timestamp;
BEGIN
  SELECT CASE WHEN m.sequencial_movimento_bancario = OLD.movimento_bancario_origem THEN 'origem' ELSE 'destino' END,
         m.data_conciliacao
    INTO v_lado, v_data
    FROM kovra_fin.movimento_bancario m
   WHERE m.sequencial_movimento_bancario IN (OLD.movimento_bancario_origem, OLD.movimento_bancario_destino)
     AND m.data_conciliacao IS NOT NULL
   ORDER BY m.sequencial_movimento_bancario <> OLD.movimento_bancario_origem
   LIMIT 1;
  IF FOUND THEN
    RAISE EXCEPTION 'O movimento bancário da conta % foi conciliado em %: cancele a conciliação antes de excluir a transferência.',
      v_lado, to_char(v_data, 'DD/MM/YYYY');
  END IF;
  DELETE FROM kovra_fin.movimento_bancario
   WHERE sequencial_movimento_bancario IN (OLD.movimento_bancario_origem, OLD.movimento_bancario_destino);
  RETURN OLD;
END
$$;

-- The update trigger watches the transfer's own columns: writing the movement
-- keys back fires nothing.
CREATE TRIGGER tg_transferencia_bancaria_ai AFTER INSERT ON kovra_fin.transferencia_bancaria
  FOR EACH ROW EXECUTE FUNCTION kovra_fin.transferencia_bancaria_ai();
CREATE TRIGGER tg_transferencia_bancaria_au
  AFTER UPDATE OF data, sequencial_conta_origem, sequencial_conta_destino, codigo_especie_origem,
    codigo_especie_destino, codigo_historico_origem, codigo_historico_destino, valor, documento, historico,
    nominal, valor_cambio, sequencial_transferencia ON kovra_fin.transferencia_bancaria
  FOR EACH ROW EXECUTE FUNCTION kovra_fin.transferencia_bancaria_au();
CREATE TRIGGER tg_transferencia_bancaria_bd BEFORE DELETE ON kovra_fin.transferencia_bancaria
  FOR EACH ROW EXECUTE FUNCTION kovra_fin.transferencia_bancaria_bd()
)SQL";

// Demo: the kinds of movement and the bank histories; a group company with its
// Itaú agency, three accounts (one in dollars) and a closed one; an Itaú account
// of company 1 for the group's money; the dollar's quotations of March 2025; three
// transfers between the group company's accounts (an investment, a purchase of
// dollars, and a sale of dollars whose credit in reais is already reconciled) and
// one from the group company to company 1.
const char* const kDemo = R"SQL(
INSERT INTO KOVRA_FIN.ESPECIE_MOVIMENTO (CODIGO_ESPECIE_MOVIMENTO, DESCRICAO, TIPO) VALUES ('CHE', 'Cheque', 'D');
INSERT INTO KOVRA_FIN.ESPECIE_MOVIMENTO (CODIGO_ESPECIE_MOVIMENTO, DESCRICAO, TIPO)
VALUES ('TRF', 'Transferência enviada', 'D');
INSERT INTO KOVRA_FIN.ESPECIE_MOVIMENTO (CODIGO_ESPECIE_MOVIMENTO, DESCRICAO, TIPO) VALUES ('DEB', 'Débito', 'D');
INSERT INTO KOVRA_FIN.ESPECIE_MOVIMENTO (CODIGO_ESPECIE_MOVIMENTO, DESCRICAO, TIPO)
VALUES ('TRC', 'Transferência recebida', 'C');
INSERT INTO KOVRA_FIN.ESPECIE_MOVIMENTO (CODIGO_ESPECIE_MOVIMENTO, DESCRICAO, TIPO) VALUES ('DEP', 'Depósito', 'C');
INSERT INTO KOVRA_FIN.ESPECIE_MOVIMENTO (CODIGO_ESPECIE_MOVIMENTO, DESCRICAO, TIPO) VALUES ('CRE', 'Crédito', 'C');

INSERT INTO KOVRA_FIN.HISTORICO_BANCARIO
  (CODIGO_HISTORICO, DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, TRANSFERENCIA, PERMITE_ALTERAR_ESPECIE)
VALUES (101, 'Transferência entre contas', 'TRF', 1, '1');
INSERT INTO KOVRA_FIN.HISTORICO_BANCARIO
  (CODIGO_HISTORICO, DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, TRANSFERENCIA, PERMITE_ALTERAR_ESPECIE)
VALUES (102, 'Transferência recebida entre contas', 'TRC', 1, '1');
INSERT INTO KOVRA_FIN.HISTORICO_BANCARIO
  (CODIGO_HISTORICO, DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, TRANSFERENCIA, PERMITE_ALTERAR_ESPECIE)
VALUES (103, 'Aplicação financeira', 'TRF', 1, '0');
INSERT INTO KOVRA_FIN.HISTORICO_BANCARIO
  (CODIGO_HISTORICO, DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, TRANSFERENCIA, PERMITE_ALTERAR_ESPECIE)
VALUES (104, 'Resgate de aplicação financeira', 'TRC', 1, '0');
INSERT INTO KOVRA_FIN.HISTORICO_BANCARIO
  (CODIGO_HISTORICO, DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, TRANSFERENCIA, PERMITE_ALTERAR_ESPECIE)
VALUES (105, 'Câmbio - compra e venda de moeda estrangeira', 'TRF', 1, '1');
INSERT INTO KOVRA_FIN.HISTORICO_BANCARIO
  (CODIGO_HISTORICO, DESCRICAO, CODIGO_ESPECIE_MOVIMENTO, TRANSFERENCIA, PERMITE_ALTERAR_ESPECIE)
VALUES (106, 'Tarifa bancária', 'DEB', 0, '0');

INSERT INTO KOVRA_FIS.EMPRESA
  (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, INSCRICAO_ESTADUAL, ENDERECO, NUMERO,
   BAIRRO, CIDADE, UF, CEP, TELEFONE, EMAIL)
VALUES
  (2, 'São João Implementos e Peças Agrícolas Ltda.', 'São João Peças', '58.391.744/0001-64',
   '664.207.385.118', 'Rodovia Armando de Salles Oliveira', 'Km 4,5', 'Distrito Industrial',
   'Sertãozinho', 'SP', '14175-300', '(16) 3945-2200', 'financeiro@saojoaopecas.com.br');

INSERT INTO KOVRA_FIN.INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('10/03/2025', 'DD/MM/YYYY'), 5.8013);
INSERT INTO KOVRA_FIN.INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('14/03/2025', 'DD/MM/YYYY'), 5.7432);
INSERT INTO KOVRA_FIN.INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('17/03/2025', 'DD/MM/YYYY'), 5.6980);
INSERT INTO KOVRA_FIN.INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('20/03/2025', 'DD/MM/YYYY'), 5.7012);
INSERT INTO KOVRA_FIN.INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('21/03/2025', 'DD/MM/YYYY'), 5.7144);

UPDATE KOVRA_FIN.CONTA_CORRENTE SET ATIVA = 'S' WHERE ATIVA IS NULL;

INSERT INTO KOVRA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NOME)
VALUES (9201, 341, '0912', NULL, 'Sertãozinho - Centro');

INSERT INTO KOVRA_FIN.CONTA_CORRENTE
  (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NUMERO_CONTA,
   DIGITO_CONTA, DESCRICAO, SEQUENCIAL_AGENCIA, NOME, ATIVA, CODIGO_INDICE)
VALUES (9201, 2, 341, '0912', NULL, '27415', '3', 'Itaú - movimento', 9201, 'Itaú - movimento', 'S', 1);
INSERT INTO KOVRA_FIN.CONTA_CORRENTE
  (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NUMERO_CONTA,
   DIGITO_CONTA, DESCRICAO, SEQUENCIAL_AGENCIA, NOME, ATIVA, CODIGO_INDICE)
VALUES (9202, 2, 341, '0912', NULL, '27416', '1', 'Itaú - aplicação automática', 9201,
        'Itaú - aplicação automática', 'S', 1);
INSERT INTO KOVRA_FIN.CONTA_CORRENTE
  (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NUMERO_CONTA,
   DIGITO_CONTA, DESCRICAO, SEQUENCIAL_AGENCIA, NOME, ATIVA, CODIGO_INDICE)
VALUES (9203, 2, 341, '0912', NULL, '88021', '7', 'Itaú - conta em dólar', 9201, 'Itaú - conta em dólar', 'S', 2);
INSERT INTO KOVRA_FIN.CONTA_CORRENTE
  (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NUMERO_CONTA,
   DIGITO_CONTA, DESCRICAO, SEQUENCIAL_AGENCIA, NOME, ATIVA, CODIGO_INDICE)
VALUES (9204, 2, 341, '0912', NULL, '19833', '0', 'Itaú - conta encerrada', 9201, 'Itaú - conta encerrada', 'N',
        1);
INSERT INTO KOVRA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NOME)
VALUES (9205, 341, '1582', NULL, 'Ribeirão Preto - Jardim Paulistano');
INSERT INTO KOVRA_FIN.CONTA_CORRENTE
  (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NUMERO_CONTA,
   DIGITO_CONTA, DESCRICAO, SEQUENCIAL_AGENCIA, NOME, ATIVA, CODIGO_INDICE)
VALUES (9205, 1, 341, '1582', NULL, '30417', '2', 'Itaú - recursos do grupo', 9205, 'Itaú - recursos do grupo',
        'S', 1);

INSERT INTO KOVRA_FIN.TRANSFERENCIA_BANCARIA
  (SEQUENCIAL_TRANSFERENCIA, DATA, SEQUENCIAL_CONTA_ORIGEM, SEQUENCIAL_CONTA_DESTINO, CODIGO_ESPECIE_ORIGEM,
   CODIGO_ESPECIE_DESTINO, CODIGO_HISTORICO_ORIGEM, CODIGO_HISTORICO_DESTINO, VALOR, DOCUMENTO, HISTORICO, NOMINAL)
VALUES (9201, TO_DATE('10/03/2025', 'DD/MM/YYYY'), 9201, 9202, 'TRF', 'TRC', 103, 104, 15000.00, NULL,
        'Aplicação automática', NULL);
INSERT INTO KOVRA_FIN.TRANSFERENCIA_BANCARIA
  (SEQUENCIAL_TRANSFERENCIA, DATA, SEQUENCIAL_CONTA_ORIGEM, SEQUENCIAL_CONTA_DESTINO, CODIGO_ESPECIE_ORIGEM,
   CODIGO_ESPECIE_DESTINO, CODIGO_HISTORICO_ORIGEM, CODIGO_HISTORICO_DESTINO, VALOR, DOCUMENTO, HISTORICO,
   VALOR_CAMBIO)
VALUES (9202, TO_DATE('14/03/2025', 'DD/MM/YYYY'), 9201, 9203, 'TRF', 'TRC', 105, 105, 5743.20, 'CB-0314',
        'Compra de US$ 1.000,00 a R$ 5,7432', 5.7432);
INSERT INTO KOVRA_FIN.TRANSFERENCIA_BANCARIA
  (SEQUENCIAL_TRANSFERENCIA, DATA, SEQUENCIAL_CONTA_ORIGEM, SEQUENCIAL_CONTA_DESTINO, CODIGO_ESPECIE_ORIGEM,
   CODIGO_ESPECIE_DESTINO, CODIGO_HISTORICO_ORIGEM, CODIGO_HISTORICO_DESTINO, VALOR, DOCUMENTO, HISTORICO,
   VALOR_CAMBIO)
VALUES (9203, TO_DATE('20/03/2025', 'DD/MM/YYYY'), 9203, 9201, 'TRF', 'TRC', 105, 105, 500.00, 'CB-0320',
        'Venda de US$ 500,00 a R$ 5,7012', 5.7012);
INSERT INTO KOVRA_FIN.TRANSFERENCIA_BANCARIA
  (SEQUENCIAL_TRANSFERENCIA, DATA, SEQUENCIAL_CONTA_ORIGEM, SEQUENCIAL_CONTA_DESTINO, CODIGO_ESPECIE_ORIGEM,
   CODIGO_ESPECIE_DESTINO, CODIGO_HISTORICO_ORIGEM, CODIGO_HISTORICO_DESTINO, VALOR, DOCUMENTO, HISTORICO, NOMINAL)
VALUES (9204, TO_DATE('19/03/2025', 'DD/MM/YYYY'), 9201, 9205, 'TRF', 'TRC', 101, 102, 12000.00, 'TED-0319',
        'Repasse para a matriz', 'Máquinas São João');
UPDATE KOVRA_FIN.MOVIMENTO_BANCARIO SET DATA_CONCILIACAO = TO_DATE('21/03/2025', 'DD/MM/YYYY')
 WHERE SEQUENCIAL_MOVIMENTO_BANCARIO =
       (SELECT MOVIMENTO_BANCARIO_DESTINO FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA WHERE SEQUENCIAL_TRANSFERENCIA = 9203)
)SQL";

}  // namespace

Block TransferenciasBlock()
{
    Block b;
    b.name = QStringLiteral("transferencias");
    b.ddl = QString::fromUtf8(kDdl);
    b.sqlite = QString::fromUtf8(kSqlite);
    b.postgres = QString::fromUtf8(kPostgres);
    b.demo = QString::fromUtf8(kDemo);
    return b;
}

}  // namespace kovra::hostdb::schema
