// The base block: what the library reads from its first call on (session table,
// configuration, company, error messages, accounting inconsistencies, index
// quotations) and the ERP packages it calls.
#include <QBuffer>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>

#include "kovrabank/error.h"
#include "schema.h"

namespace kovra::hostdb::schema {

namespace {

const char* const kDdl = R"SQL(
-- Connection parameters the ERP leaves for the library before DBSync.
CREATE TABLE KOVRA.KOVRA_SESSION (
  NAME     VARCHAR2(100),
  C_VALUE  VARCHAR2(4000),
  N_VALUE  NUMBER
);

-- One row; each configuration value is a column.
CREATE TABLE KOVRA.CONFIG_KOVRA (
  VALIDAR_CNPJ_CPF         NUMBER(1),
  OBRIGATORIO_BANCO_PAGAR  NUMBER(1),
  MOEDA_NACIONAL           NUMBER(5),
  CODIGO_COOPERATIVA       NUMBER(10)
);

-- Friendly texts for raw database errors (kovra.pkg_erro.mensagem_erro): the first
-- row, by ORDEM, whose TRECHO occurs in the raw text (ignoring case) wins.
CREATE TABLE KOVRA.MENSAGEM_ERRO (
  ORDEM     NUMBER(5),
  TRECHO    VARCHAR2(200) NOT NULL,
  MENSAGEM  VARCHAR2(4000) NOT NULL
);

-- Rights withdrawn per user (PKG_KOVRA.GET_NO_INSERT ...): the row of the session
-- user, else the row of user '*'; 0 when there is none.
CREATE TABLE KOVRA.PERMISSAO_USUARIO (
  USUARIO    VARCHAR2(30) NOT NULL PRIMARY KEY,
  NO_INSERT  NUMBER(1),
  NO_UPDATE  NUMBER(1),
  NO_DELETE  NUMBER(1)
);

CREATE TABLE KOVRA_FIS.EMPRESA (
  CODIGO_EMPRESA      NUMBER(5) NOT NULL PRIMARY KEY,
  RAZAO_SOCIAL        VARCHAR2(100) NOT NULL,
  NOME_FANTASIA       VARCHAR2(60),
  CNPJ                VARCHAR2(18),
  INSCRICAO_ESTADUAL  VARCHAR2(20),
  ENDERECO            VARCHAR2(100),
  NUMERO              VARCHAR2(10),
  COMPLEMENTO         VARCHAR2(40),
  BAIRRO              VARCHAR2(60),
  CIDADE              VARCHAR2(60),
  UF                  VARCHAR2(2),
  CEP                 VARCHAR2(9),
  TELEFONE            VARCHAR2(20),
  EMAIL               VARCHAR2(100),
  LOGOTIPO            BLOB
);

-- Inconsistencies of the online accounting posting. The posting writes them into
-- the pending table; PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA moves them
-- into INCONSISTENCIA_CONTABILIZACAO, which the library lists and then clears.
CREATE TABLE KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO (
  DATA            DATE,
  ESPECIE         VARCHAR2(20),
  DOCUMENTO       VARCHAR2(60),
  DESCRICAO_ERRO  VARCHAR2(4000),
  USUARIO         VARCHAR2(30),
  CODIGO_EMPRESA  NUMBER(5)
);

CREATE TABLE KOVRA_FIS.INCONSISTENCIA_PENDENTE (
  DATA            DATE,
  ESPECIE         VARCHAR2(20),
  DOCUMENTO       VARCHAR2(60),
  DESCRICAO_ERRO  VARCHAR2(4000),
  USUARIO         VARCHAR2(30),
  CODIGO_EMPRESA  NUMBER(5)
);

-- Currencies and indexes, and their quotations (KOVRA_FIN.VALOR_INDICE).
CREATE TABLE KOVRA_FIN.INDICE (
  CODIGO_INDICE  NUMBER(5) NOT NULL PRIMARY KEY,
  DESCRICAO      VARCHAR2(60) NOT NULL,
  SIGLA          VARCHAR2(10)
);

CREATE TABLE KOVRA_FIN.INDICE_VALOR (
  CODIGO_INDICE  NUMBER(5) NOT NULL,
  DATA           DATE NOT NULL,
  VALOR          NUMBER(18,8) NOT NULL,
  PRIMARY KEY (CODIGO_INDICE, DATA)
);
)SQL";

// The packages on PostgreSQL. Names follow the dialect: KOVRA.PKG_KOVRA.GET_EMPRESA
// is kovra.pkg_kovra_get_empresa; procedures are functions returning void. The
// current company and user are session settings (kovra.empresa, kovra.usuario).
const char* const kPostgres = R"SQL(
CREATE OR REPLACE FUNCTION public.trunc(p_data timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', p_data) $$;

CREATE OR REPLACE FUNCTION public.trunc(p_data timestamp, p_formato text) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  CASE upper(p_formato)
    WHEN 'DD', 'DDD', 'J' THEN RETURN date_trunc('day', p_data);
    WHEN 'MM', 'MON', 'MONTH', 'RM' THEN RETURN date_trunc('month', p_data);
    WHEN 'YYYY', 'YYY', 'YY', 'Y', 'YEAR', 'SYYYY', 'SYEAR', 'RRRR' THEN RETURN date_trunc('year', p_data);
    WHEN 'HH', 'HH12', 'HH24' THEN RETURN date_trunc('hour', p_data);
    WHEN 'MI' THEN RETURN date_trunc('minute', p_data);
    ELSE RAISE EXCEPTION 'ORA-01821: date format not recognized';
  END CASE;
END $$;

CREATE OR REPLACE FUNCTION kovra.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$ BEGIN NULL; END $$;

CREATE OR REPLACE FUNCTION kovra.pkg_kovra_get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('kovra.empresa', true), ''), '1')::numeric
$$;

CREATE OR REPLACE FUNCTION kovra.pkg_kovra_set_empresa(p_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('kovra.empresa', coalesce(p_empresa::text, ''), false);
END $$;

CREATE OR REPLACE FUNCTION kovra.pkg_kovra_get_usuario() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT coalesce(nullif(current_setting('kovra.usuario', true), ''), upper(session_user::text))
$$;

CREATE OR REPLACE FUNCTION kovra.pkg_kovra_set_usuario(p_usuario text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('kovra.usuario', coalesce(upper(p_usuario), ''), false);
END $$;

CREATE OR REPLACE FUNCTION kovra.pkg_kovra_get_no_insert() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT p.no_insert FROM kovra.permissao_usuario p
                    WHERE upper(p.usuario) IN (kovra.pkg_kovra_get_usuario(), '*')
                    ORDER BY (p.usuario = '*') LIMIT 1), 0)
$$;

CREATE OR REPLACE FUNCTION kovra.pkg_kovra_get_no_update() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT p.no_update FROM kovra.permissao_usuario p
                    WHERE upper(p.usuario) IN (kovra.pkg_kovra_get_usuario(), '*')
                    ORDER BY (p.usuario = '*') LIMIT 1), 0)
$$;

CREATE OR REPLACE FUNCTION kovra.pkg_kovra_get_no_delete() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce((SELECT p.no_delete FROM kovra.permissao_usuario p
                    WHERE upper(p.usuario) IN (kovra.pkg_kovra_get_usuario(), '*')
                    ORDER BY (p.usuario = '*') LIMIT 1), 0)
$$;

-- Same rules as CleanDatabaseMessage (text_routines.cpp); keep the two in step.
CREATE OR REPLACE FUNCTION kovra.pkg_erro_mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_mapeada text;
  v_linha text;
  v_saida text := '';
BEGIN
  IF p_mensagem IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT m.mensagem INTO v_mapeada
    FROM kovra.mensagem_erro m
   WHERE coalesce(m.trecho, '') <> ''
     AND strpos(upper(p_mensagem), upper(m.trecho)) > 0
   ORDER BY m.ordem NULLS LAST, m.trecho
   LIMIT 1;
  IF v_mapeada IS NOT NULL THEN
    RETURN v_mapeada;
  END IF;
  FOREACH v_linha IN ARRAY regexp_split_to_array(p_mensagem, '\r?\n') LOOP
    CONTINUE WHEN v_linha ~ '^\s*ORA-(06512|04088):'
               OR v_linha ~ '^\s*(CONTEXT|HINT|QUERY|DETAIL|WHERE|STATEMENT):'
               OR v_linha ~ '^\s*PL/pgSQL function'
               OR v_linha ~ '^\s*\([0-9A-Z]{5}\)\s*$';
    v_linha := regexp_replace(v_linha, '^\s*(\[[^]]*\]\s*)+', '');
    v_linha := regexp_replace(v_linha, '^\s*(ERROR|ERRO|FATAL):\s*', '');
    v_linha := regexp_replace(v_linha, '^\s*(ORA-[0-9]{5}:\s*)+', '');
    v_linha := regexp_replace(v_linha, '\s*(Q[A-Za-z0-9]+:\s*)?Unable to [A-Za-z ]+$', '');
    v_linha := regexp_replace(v_linha, '\s*\([0-9A-Z]{5}\)$', '');
    v_linha := regexp_replace(v_linha, '^\s+|\s+$', '', 'g');
    CONTINUE WHEN v_linha = '';
    v_saida := CASE WHEN v_saida = '' THEN v_linha ELSE v_saida || E'\n' || v_linha END;
  END LOOP;
  IF v_saida = '' THEN
    RETURN regexp_replace(p_mensagem, '^\s+|\s+$', '', 'g');
  END IF;
  RETURN v_saida;
END $$;

CREATE OR REPLACE FUNCTION kovra_fis.pkg_inconsistencia_contabil_grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO kovra_fis.inconsistencia_contabilizacao
         (data, especie, documento, descricao_erro, usuario, codigo_empresa)
  SELECT data, especie, documento, descricao_erro, usuario, codigo_empresa
    FROM kovra_fis.inconsistencia_pendente;
  DELETE FROM kovra_fis.inconsistencia_pendente;
END $$;

CREATE OR REPLACE FUNCTION kovra_fis.pkg_inconsistencia_contabil_zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM kovra_fis.inconsistencia_pendente;
END $$;

-- The quotation in force on the day: the latest one on or before it.
CREATE OR REPLACE FUNCTION kovra_fin.valor_indice(p_indice numeric, p_data timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT v.valor FROM kovra_fin.indice_valor v
   WHERE v.codigo_indice = p_indice
     AND v.data < date_trunc('day', p_data) + interval '1 day'
   ORDER BY v.data DESC
   LIMIT 1
$$;
)SQL";

const char* const kDemo = R"SQL(
INSERT INTO KOVRA_FIS.EMPRESA
  (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, INSCRICAO_ESTADUAL, ENDERECO, NUMERO,
   BAIRRO, CIDADE, UF, CEP, TELEFONE, EMAIL)
VALUES
  (1, 'Indústria de Máquinas Agrícolas São João Ltda.', 'Máquinas São João', '47.381.926/0001-38',
   '582.113.647.110', 'Avenida Coronel Antônio Prado', '1250', 'Jardim Paulistano',
   'Ribeirão Preto', 'SP', '14090-170', '(16) 3622-4100', 'financeiro@maquinassaojoao.com.br');

INSERT INTO KOVRA.CONFIG_KOVRA
  (VALIDAR_CNPJ_CPF, OBRIGATORIO_BANCO_PAGAR, MOEDA_NACIONAL, CODIGO_COOPERATIVA)
VALUES (1, 0, 1, NULL);

INSERT INTO KOVRA.MENSAGEM_ERRO (ORDEM, TRECHO, MENSAGEM)
VALUES (10, 'ORA-00001', 'Registro já cadastrado. Verifique os dados informados.');
INSERT INTO KOVRA.MENSAGEM_ERRO (ORDEM, TRECHO, MENSAGEM)
VALUES (11, 'UNIQUE constraint failed', 'Registro já cadastrado. Verifique os dados informados.');
INSERT INTO KOVRA.MENSAGEM_ERRO (ORDEM, TRECHO, MENSAGEM)
VALUES (12, 'duplicate key value', 'Registro já cadastrado. Verifique os dados informados.');
INSERT INTO KOVRA.MENSAGEM_ERRO (ORDEM, TRECHO, MENSAGEM)
VALUES (20, 'ORA-02292', 'Este registro não pode ser excluído, pois há outros registros que dependem dele.');
INSERT INTO KOVRA.MENSAGEM_ERRO (ORDEM, TRECHO, MENSAGEM)
VALUES (21, 'FOREIGN KEY constraint failed', 'Operação não permitida: o registro está relacionado a outros registros.');
INSERT INTO KOVRA.MENSAGEM_ERRO (ORDEM, TRECHO, MENSAGEM)
VALUES (30, 'ORA-01400', 'Há campos obrigatórios não preenchidos.');
INSERT INTO KOVRA.MENSAGEM_ERRO (ORDEM, TRECHO, MENSAGEM)
VALUES (31, 'NOT NULL constraint failed', 'Há campos obrigatórios não preenchidos.');
INSERT INTO KOVRA.MENSAGEM_ERRO (ORDEM, TRECHO, MENSAGEM)
VALUES (32, 'violates not-null constraint', 'Há campos obrigatórios não preenchidos.');
INSERT INTO KOVRA.MENSAGEM_ERRO (ORDEM, TRECHO, MENSAGEM)
VALUES (40, 'database is locked', 'O banco de dados está em uso por outro processo. Tente novamente em instantes.');

INSERT INTO KOVRA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, SIGLA) VALUES (1, 'Real', 'R$');
INSERT INTO KOVRA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, SIGLA) VALUES (2, 'Dólar americano', 'US$');
INSERT INTO KOVRA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, SIGLA) VALUES (3, 'Euro', '€');

INSERT INTO KOVRA_FIN.INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('02/01/2024', 'DD/MM/YYYY'), 4.8916);
INSERT INTO KOVRA_FIN.INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('03/01/2024', 'DD/MM/YYYY'), 4.9212);
INSERT INTO KOVRA_FIN.INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES (2, TO_DATE('04/01/2024', 'DD/MM/YYYY'), 4.9246);
INSERT INTO KOVRA_FIN.INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) VALUES (3, TO_DATE('02/01/2024', 'DD/MM/YYYY'), 5.3958);
)SQL";

// A small logo for company 1 (a PNG drawn pixel by pixel: no fonts, no QGuiApplication).
QByteArray demoLogo()
{
    QImage image(96, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int dx = x - 24, dy = y - 24;
            QRgb c = qRgb(255, 255, 255);
            if (dx * dx + dy * dy <= 18 * 18)
                c = qRgb(0, 104, 71);  // green disc
            else if (x >= 48 && x < 92 && ((y >= 10 && y < 16) || (y >= 21 && y < 27) || (y >= 32 && y < 38)))
                c = qRgb(196, 154, 0);  // gold bars
            image.setPixel(x, y, c);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void demoCode(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE kovra_fis.empresa SET logotipo = ? WHERE codigo_empresa = 1"));
    q.addBindValue(demoLogo());
    if (!q.exec())
        throw Error(QStringLiteral("Não foi possível gravar o logotipo da empresa de demonstração."),
                    q.lastError().text());
}

}  // namespace

Block BaseBlock()
{
    Block b;
    b.name = QStringLiteral("base");
    b.ddl = QString::fromUtf8(kDdl);
    b.postgres = QString::fromUtf8(kPostgres);
    b.demo = QString::fromUtf8(kDemo);
    b.demoCode = demoCode;
    return b;
}

}  // namespace kovra::hostdb::schema
