// Oracle -> SQLite / PostgreSQL translation: one table of cases, then a few
// translations executed on a real in-memory SQLite (and on PostgreSQL when one is
// up) to prove the output runs.

#include "test_db_fixture.h"

using kovra::db::Dialect;
using kovra::db::Engine;
using kovra::db::ParseParameters;
using kovra::db::Statement;

namespace {

// Statements of a translation as text; a COMMIT statement reads "<COMMIT>".
QStringList Texts(const std::vector<Statement>& statements)
{
    QStringList out;
    // Flattening to strings lets one EXPECT_EQ compare a whole translation and print a readable
    // list on failure; a commit statement is shown only by the marker, whatever its sql holds, so
    // a COMMIT can't be mistaken for SQL text.
    for (const auto& s : statements) out << (s.commit ? QStringLiteral("<COMMIT>") : s.sql);
    return out;
}

// One Oracle input with the exact statement lists expected from SQLite and PostgreSQL; a list with
// more than one entry means the input splits into several statements, compared in order.
struct Case {
    const char* oracle;
    QStringList sqlite;
    QStringList postgres;
};

// Each entry must hold for all three engines: the SQLite and PostgreSQL lists as written, and
// Oracle as the unchanged input. The cases pin the rules: FROM DUAL is dropped; a sequence becomes
// kovra_nextval('KOVRA_FIN.SEQ_LOG') on SQLite (upper-cased, schema kept) and
// nextval('kovra_fin.seq_log') on PostgreSQL (lower-cased); a three-part routine such as
// KOVRA.PKG_KOVRA.Get_Empresa becomes kovra_pkg_kovra_get_empresa() on SQLite and
// kovra.pkg_kovra_get_empresa() on PostgreSQL; a CREATE SEQUENCE seeds SQLite with START WITH
// minus one (100 gives 99, none gives 0); ROWNUM < 11 becomes LIMIT 10.
const Case kCases[] = {
    // DUAL and SYSDATE
    {"SELECT SYSDATE Data FROM DUAL", {"SELECT sysdate() Data"}, {"SELECT LOCALTIMESTAMP(0) Data"}},
    {"select 1 from dual where 1 = 1", {"select 1 where 1 = 1"}, {"select 1 where 1 = 1"}},
    // NVL
    {"SELECT NVL(VALOR, 0) V FROM T", {"SELECT ifnull(VALOR, 0) V FROM T"}, {"SELECT coalesce(VALOR, 0) V FROM T"}},
    // sequences, with and without schema
    {"SELECT SEQ_LOG.NEXTVAL SEQUENCIAL FROM DUAL",
     {"SELECT kovra_nextval('SEQ_LOG') SEQUENCIAL"},
     {"SELECT nextval('seq_log') SEQUENCIAL"}},
    {"insert into kovra_fin.log (id) values (kovra_fin.seq_log.nextval)",
     {"insert into kovra_fin.log (id) values (kovra_nextval('KOVRA_FIN.SEQ_LOG'))"},
     {"insert into kovra_fin.log (id) values (nextval('kovra_fin.seq_log'))"}},
    // package functions, with and without arguments; a table after FROM stays
    {"select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual",
     {"select kovra_pkg_kovra_get_empresa() EMPRESA"},
     {"select kovra.pkg_kovra_get_empresa() EMPRESA"}},
    {"select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual",
     {"select kovra_pkg_erro_mensagem_erro(:1) mensagem"},
     {"select kovra.pkg_erro_mensagem_erro(:1) mensagem"}},
    {"SELECT LOGOTIPO FROM KOVRA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KOVRA.PKG_KOVRA.GET_EMPRESA",
     {"SELECT LOGOTIPO FROM KOVRA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = kovra_pkg_kovra_get_empresa()"},
     {"SELECT LOGOTIPO FROM KOVRA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = kovra.pkg_kovra_get_empresa()"}},
    {"SELECT KOVRA.VALOR_INDICE(1, SYSDATE) FROM KOVRA.INDICE",
     {"SELECT kovra_valor_indice(1, sysdate()) FROM KOVRA.INDICE"},
     {"SELECT kovra.valor_indice(1, LOCALTIMESTAMP(0)) FROM KOVRA.INDICE"}},
    {"SELECT PKG_KOVRA.GET_EMPRESA FROM DUAL",
     {"SELECT pkg_kovra_get_empresa()"}, {"SELECT pkg_kovra_get_empresa()"}},
    // INSERT INTO schema.table(...) is a table, not a call
    {"INSERT INTO KOVRA_FIN.LOG(A, B) VALUES (:A, :B)",
     {"INSERT INTO KOVRA_FIN.LOG(A, B) VALUES (:A, :B)"},
     {"INSERT INTO KOVRA_FIN.LOG(A, B) VALUES (:A, :B)"}},
    // literals, quoted identifiers and comments are left alone
    {"SELECT 'FROM DUAL :x SYSDATE NVL(' \"SYSDATE\" /* NVL( :y */ -- SYSDATE :z\n FROM DUAL",
     {"SELECT 'FROM DUAL :x SYSDATE NVL(' \"SYSDATE\" /* NVL( :y */ -- SYSDATE :z"},
     {"SELECT 'FROM DUAL :x SYSDATE NVL(' \"SYSDATE\" /* NVL( :y */ -- SYSDATE :z"}},
    {"SELECT /*PRG #7863*/ 'it''s' X FROM DUAL",
     {"SELECT /*PRG #7863*/ 'it''s' X"}, {"SELECT /*PRG #7863*/ 'it''s' X"}},
    // DELETE without FROM
    {"delete kovra.kovra_session where name like '*BDE*%'",
     {"delete FROM kovra.kovra_session where name like '*BDE*%'"},
     {"delete FROM kovra.kovra_session where name like '*BDE*%'"}},
    {"DELETE FROM T WHERE A = 1", {"DELETE FROM T WHERE A = 1"}, {"DELETE FROM T WHERE A = 1"}},
    // anonymous blocks
    {"BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;",
     {"SELECT kovra_fis_pkg_inconsistencia_contabil_grava_inconsistencia()"},
     {"SELECT kovra_fis.pkg_inconsistencia_contabil_grava_inconsistencia()"}},
    {"BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
     "KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
     {"SELECT kovra_fis_pkg_inconsistencia_contabil_zera_inconsistencia()",
      "DELETE FROM KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"},
     {"SELECT kovra_fis.pkg_inconsistencia_contabil_zera_inconsistencia()",
      "DELETE FROM KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"}},
    {"Begin INSERT INTO KOVRA_FIN.LOG_REMESSA_PAGFOR(SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, "
     "OBSERVACAO)  VALUES (:SEQUENCIAL, :CODIGO, :MENSAGEM);  COMMIT; End; ",
     {"INSERT INTO KOVRA_FIN.LOG_REMESSA_PAGFOR(SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, "
      "OBSERVACAO)  VALUES (:SEQUENCIAL, :CODIGO, :MENSAGEM)",
      "<COMMIT>"},
     {"INSERT INTO KOVRA_FIN.LOG_REMESSA_PAGFOR(SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, "
      "OBSERVACAO)  VALUES (:SEQUENCIAL, :CODIGO, :MENSAGEM)",
      "<COMMIT>"}},
    // An alias on the updated table: no qualified target, "AS" for SQLite.
    {"UPDATE kovra_fin.titulo_receber tr\nSET tr.situacao_duplicata = 'I'\nWHERE tr.sequencial_titulo_receber = "
     ":p AND tr.situacao_duplicata = 'G'",
     {"UPDATE kovra_fin.titulo_receber AS tr\nSET situacao_duplicata = 'I'\nWHERE tr.sequencial_titulo_receber = "
      ":p AND tr.situacao_duplicata = 'G'"},
     {"UPDATE kovra_fin.titulo_receber tr\nSET situacao_duplicata = 'I'\nWHERE tr.sequencial_titulo_receber = "
      ":p AND tr.situacao_duplicata = 'G'"}},
    // A statement of its own (the boleto run commits each title this way).
    {"commit", {"<COMMIT>"}, {"<COMMIT>"}},
    {"BEGIN KOVRA.SET_NLS_PARAMETERS; END;",
     {"SELECT kovra_set_nls_parameters()"}, {"SELECT kovra.set_nls_parameters()"}},
    {"BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;",
     {"SELECT kovra_pkg_kovra_set_empresa(:empresa)"}, {"SELECT kovra.pkg_kovra_set_empresa(:empresa)"}},
    {"begin\n  null;\n  update t set d = sysdate where x = nvl(:x, 0);\nend;",
     {"update t set d = sysdate() where x = ifnull(:x, 0)"},
     {"update t set d = LOCALTIMESTAMP(0) where x = coalesce(:x, 0)"}},
    // ROWNUM: limits and the select list
    {"SELECT A FROM T WHERE ROWNUM = 1", {"SELECT A FROM T LIMIT 1"}, {"SELECT A FROM T LIMIT 1"}},
    {"SELECT A FROM T WHERE ROWNUM <= :n AND B = 2 ORDER BY A",
     {"SELECT A FROM T WHERE B = 2 ORDER BY A LIMIT :n"},
     {"SELECT A FROM T WHERE B = 2 ORDER BY A LIMIT :n"}},
    {"SELECT A FROM T WHERE B = 2 AND ROWNUM < 11",
     {"SELECT A FROM T WHERE B = 2 LIMIT 10"}, {"SELECT A FROM T WHERE B = 2 LIMIT 10"}},
    {"SELECT * FROM (SELECT A FROM T ORDER BY A DESC) WHERE ROWNUM = 1 AND A > 0",
     {"SELECT * FROM (SELECT A FROM T ORDER BY A DESC) WHERE A > 0 LIMIT 1"},
     {"SELECT * FROM (SELECT A FROM T ORDER BY A DESC) WHERE A > 0 LIMIT 1"}},
    {"SELECT X FROM (SELECT A X FROM T WHERE ROWNUM <= 5)",
     {"SELECT X FROM (SELECT A X FROM T LIMIT 5)"}, {"SELECT X FROM (SELECT A X FROM T LIMIT 5)"}},
    {"SELECT ROWNUM, A FROM T", {"SELECT ROW_NUMBER() OVER () AS rownum, A FROM T"},
     {"SELECT ROW_NUMBER() OVER () AS rownum, A FROM T"}},
    {"SELECT ROWNUM SEQ FROM T", {"SELECT ROW_NUMBER() OVER () SEQ FROM T"},
     {"SELECT ROW_NUMBER() OVER () SEQ FROM T"}},
    // OR at the same level: not a plain limit, left as written
    {"SELECT A FROM T WHERE A = 1 OR ROWNUM <= 2", {"SELECT A FROM T WHERE A = 1 OR ROWNUM <= 2"},
     {"SELECT A FROM T WHERE A = 1 OR ROWNUM <= 2"}},
    // TO_DATE and TRUNC keep their names
    {"SELECT TRUNC(D) FROM T WHERE D >= TO_DATE(:d, 'DD/MM/YYYY')",
     {"SELECT TRUNC(D) FROM T WHERE D >= TO_DATE(:d, 'DD/MM/YYYY')"},
     {"SELECT TRUNC(D) FROM T WHERE D >= TO_DATE(:d, 'DD/MM/YYYY')"}},
    // DDL
    {"CREATE TABLE KOVRA_FIN.X (ID NUMBER(10) NOT NULL, VALOR NUMBER(15,2), Q NUMBER, "
     "NOME VARCHAR2(60 BYTE), UF CHAR(2), DATA DATE DEFAULT SYSDATE, IMG BLOB, OBS CLOB, "
     "PRIMARY KEY (ID))",
     {"CREATE TABLE KOVRA_FIN.X (ID NUMERIC(10) NOT NULL, VALOR NUMERIC(15,2), Q NUMERIC, "
      "NOME VARCHAR(60), UF CHAR(2), DATA DATE DEFAULT (sysdate()), IMG BLOB, OBS TEXT, "
      "PRIMARY KEY (ID))"},
     {"CREATE TABLE KOVRA_FIN.X (ID NUMERIC(10) NOT NULL, VALOR NUMERIC(15,2), Q NUMERIC, "
      "NOME VARCHAR(60), UF CHAR(2), DATA TIMESTAMP(0) DEFAULT LOCALTIMESTAMP(0), IMG BYTEA, OBS TEXT, "
      "PRIMARY KEY (ID))"}},
    {"CREATE SEQUENCE KOVRA_FIN.SEQ_LOG START WITH 100 INCREMENT BY 1 NOCACHE",
     {"INSERT OR IGNORE INTO main.kovra_sequence(nome, valor) VALUES ('KOVRA_FIN.SEQ_LOG', 99)"},
     {"CREATE SEQUENCE IF NOT EXISTS KOVRA_FIN.SEQ_LOG START WITH 100 INCREMENT BY 1"}},
    {"create sequence seq_x",
     {"INSERT OR IGNORE INTO main.kovra_sequence(nome, valor) VALUES ('SEQ_X', 0)"},
     {"CREATE SEQUENCE IF NOT EXISTS seq_x START WITH 1 INCREMENT BY 1"}},
    {"CREATE UNIQUE INDEX IX_LOG ON KOVRA_FIN.LOG (A, B)",
     {"CREATE UNIQUE INDEX KOVRA_FIN.IX_LOG ON LOG (A, B)"},
     {"CREATE UNIQUE INDEX IX_LOG ON KOVRA_FIN.LOG (A, B)"}},
    // a table whose rows (here: the table too) belong to the session
    {"CREATE GLOBAL TEMPORARY TABLE WORK_X (ID NUMBER(10) NOT NULL) ON COMMIT PRESERVE ROWS",
     {"CREATE  TEMPORARY TABLE WORK_X (ID NUMERIC(10) NOT NULL) "},
     {"CREATE  TEMPORARY TABLE WORK_X (ID NUMERIC(10) NOT NULL) ON COMMIT PRESERVE ROWS"}},
    // a script of several statements runs one by one
    {"CREATE TABLE A (X NUMBER);\nCREATE TABLE B (Y DATE);\n",
     {"CREATE TABLE A (X NUMERIC)", "CREATE TABLE B (Y DATE)"},
     {"CREATE TABLE A (X NUMERIC)", "CREATE TABLE B (Y TIMESTAMP(0))"}},
};

// The cases also fix where ROWNUM limits go: the ROWNUM condition is removed from the WHERE and
// LIMIT is added after ORDER BY, inside a subquery when the ROWNUM is there, and left as written
// when it sits beside an OR at the same level.
TEST(Dialect, TranslatesTheOracleSubset)
{
    // The dialects are built once outside the loop, because Translate is called on const objects
    // and keeps no state between cases.
    const Dialect sqlite(Engine::SQLite), pg(Engine::PostgreSQL), ora(Engine::Oracle);
    for (const Case& c : kCases) {
        const QString in = QString::fromUtf8(c.oracle);
        // The streamed Oracle text names the failing case, because the lists alone don't show
        // which input produced them.
        EXPECT_EQ(Texts(sqlite.Translate(in)), c.sqlite) << "SQLite: " << c.oracle;
        EXPECT_EQ(Texts(pg.Translate(in)), c.postgres) << "PostgreSQL: " << c.oracle;
        // Oracle gets the text exactly as written, blocks included, as one statement.
        EXPECT_EQ(Texts(ora.Translate(in)), QStringList{in}) << c.oracle;
    }
}

// RoutineName gives the same name Translate puts into calls, without the parentheses, so code that
// registers or calls a routine directly agrees with translated SQL.
TEST(Dialect, RoutineNamesAndEngines)
{
    // Three parts on SQLite: every dot becomes an underscore and the result is lower-cased.
    EXPECT_EQ(Dialect(Engine::SQLite).RoutineName("KOVRA.PKG_KOVRA.GET_EMPRESA"), "kovra_pkg_kovra_get_empresa");
    // Three parts on PostgreSQL: the first part stays as a schema, and the other two are joined
    // with an underscore.
    EXPECT_EQ(Dialect(Engine::PostgreSQL).RoutineName("KOVRA.PKG_KOVRA.GET_EMPRESA"), "kovra.pkg_kovra_get_empresa");
    EXPECT_EQ(Dialect(Engine::Oracle).RoutineName("KOVRA.PKG_KOVRA.GET_EMPRESA"), "KOVRA.PKG_KOVRA.GET_EMPRESA");
    // QODBC maps to Oracle just as QOCI does, so an ODBC connection is given Oracle SQL unchanged.
    EXPECT_EQ(Dialect::EngineForDriver("QSQLITE"), Engine::SQLite);
    EXPECT_EQ(Dialect::EngineForDriver("QPSQL"), Engine::PostgreSQL);
    EXPECT_EQ(Dialect::EngineForDriver("QOCI"), Engine::Oracle);
    EXPECT_EQ(Dialect::EngineForDriver("QODBC"), Engine::Oracle);
}

// ParseParameters replaces each :name outside quotes and comments with ? and lists the names in
// order, one entry per occurrence with the case kept, so values bind by position, not by name.
TEST(Parameters, FoundOnlyOutsideLiteralsCommentsAndCasts)
{
    struct P {
        const char* sql;
        const char* parsed;
        QStringList names;
    };
    // '::' (a cast) and ':=' are not parameters; a name may begin with a digit and may hold $ and
    // #, as :1 and :OLD_c$# show.
    const P cases[] = {
        {"select * from t where a = :A and b = :b_2", "select * from t where a = ? and b = ?", {"A", "b_2"}},
        {"select kovra.pkg_erro.mensagem_erro(:1) m from dual", "select kovra.pkg_erro.mensagem_erro(?) m from dual", {"1"}},
        // the same name twice binds twice
        {"where x = :v or y = :V", "where x = ? or y = ?", {"v", "V"}},
        // ':' inside a literal, a quoted identifier and comments
        {"select 'hh:mi :x' \"a:b\" /* :c */ from t -- :d\n where e = :e",
         "select 'hh:mi :x' \"a:b\" /* :c */ from t -- :d\n where e = ?", {"e"}},
        {"select a::text, b := 1, :OLD_c$#", "select a::text, b := 1, ?", {"OLD_c$#"}},
        {"select 'it''s :no' from t where a=:yes", "select 'it''s :no' from t where a=?", {"yes"}},
    };
    for (const P& p : cases) {
        const auto r = ParseParameters(QString::fromUtf8(p.sql));
        EXPECT_EQ(r.sql, QString::fromUtf8(p.parsed)) << p.sql;
        EXPECT_EQ(r.occurrences, p.names) << p.sql;
    }
}

// --- executed for real -------------------------------------------------------

// Runs an Oracle script on the connection; returns the first column of the last
// row of the last statement.
QVariant RunScript(const QSqlDatabase& db, const Dialect& d, const QString& oracle, const QVariantList& binds = {})
{
    // Keeps the first column of the last row fetched; a statement with no rows leaves the previous
    // value, and a script with no rows returns an invalid QVariant.
    QVariant last;
    // Each translated statement runs on its own query; commit markers are skipped, so a block's
    // COMMIT does nothing here.
    for (const auto& st : d.Translate(oracle)) {
        if (st.commit) continue;
        const auto parsed = ParseParameters(st.sql);
        QSqlQuery q(db);
        bool ok = false;
        // Without parameters the SQL runs directly. With them it is prepared and bound by
        // position, binds[i] for the i-th occurrence, so a name used twice needs its value twice
        // in binds.
        if (parsed.occurrences.isEmpty()) {
            ok = q.exec(parsed.sql);
        } else {
            EXPECT_TRUE(q.prepare(parsed.sql)) << parsed.sql.toStdString() << ": " << q.lastError().text().toStdString();
            // QVariantList::value returns a default QVariant past the end, so binds shorter than
            // the occurrences still bind something.
            for (int i = 0; i < parsed.occurrences.size(); ++i) q.addBindValue(binds.value(i));
            ok = q.exec();
        }
        // A failure is recorded but doesn't stop the loop, so later statements still run on
        // whatever state the failed one left.
        EXPECT_TRUE(ok) << parsed.sql.toStdString() << ": " << q.lastError().text().toStdString();
        while (q.next()) last = q.value(0);
    }
    return last;
}

// Parameterised by Engine; conn_ and Raw, used below, belong to dbtest::DbTest.
class DialectRuns : public dbtest::DbTest {};

TEST_P(DialectRuns, TranslatedStatementsRun)
{
    const Dialect d(GetParam());
    // Two statements in one script: the split on ';' lets CREATE TABLE and CREATE SEQUENCE run
    // from one call, and START WITH 10 fixes the IDs the checks below expect.
    RunScript(conn_, d,
              "CREATE TABLE T (ID NUMBER(10), NOME VARCHAR2(20 BYTE), VALOR NUMBER(15,2), "
              "DATA DATE DEFAULT SYSDATE, IMG BLOB, OBS CLOB);\n"
              "CREATE SEQUENCE SEQ_T START WITH 10");
    RunScript(conn_, d, "CREATE INDEX IX_T ON T (NOME)");
    // 'a:b' is a bound value, so its colon never reaches ParseParameters; this row takes ID 10,
    // the sequence's first value.
    RunScript(conn_, d, "INSERT INTO T (ID, NOME) VALUES (SEQ_T.NEXTVAL, :n)", {"a:b"});
    // The null QString makes NVL pick 'x', and this row takes ID 11; the block's COMMIT becomes a
    // marker that RunScript skips.
    RunScript(conn_, d, "BEGIN INSERT INTO T (ID, NOME) VALUES (SEQ_T.NEXTVAL, NVL(:n, 'x')); COMMIT; END;",
              {QVariant(QMetaType(QMetaType::QString))});
    // Both rows got DATA from DEFAULT SYSDATE, so both are at or before the current time: the
    // count is 2.
    EXPECT_EQ(RunScript(conn_, d, "SELECT COUNT(*) FROM T WHERE DATA <= SYSDATE").toInt(), 2);
    EXPECT_EQ(RunScript(conn_, d, "SELECT NOME FROM T WHERE ID = 11").toString(), "x");
    // This becomes WHERE ID > 10 LIMIT 1, and only ID 11 qualifies.
    EXPECT_EQ(RunScript(conn_, d, "SELECT ID FROM T WHERE ROWNUM = 1 AND ID > 10").toInt(), 11);
    // The last row read carries its ROW_NUMBER in the first column: 2 for two rows.
    EXPECT_EQ(RunScript(conn_, d, "SELECT ROWNUM, ID FROM T ORDER BY ID").toInt(), 2);
    // With :n bound to 2, ROWNUM < :n must keep exactly one row, so the outer count is 1.
    EXPECT_EQ(RunScript(conn_, d, "SELECT COUNT(*) FROM (SELECT ID FROM T WHERE ROWNUM < :n) X", {2}).toInt(), 1);
    // The colon and the comment sit inside a literal and a comment, so no parameter is found and
    // no binds are needed; the doubled quote reads back as one.
    EXPECT_EQ(RunScript(conn_, d, "SELECT 'it''s :x' /* :y */ FROM DUAL").toString(), "it's :x");
    // The missing FROM is added; deleting ID 10 leaves only ID 11.
    RunScript(conn_, d, "DELETE T WHERE ID = :id", {10});
    EXPECT_EQ(RunScript(conn_, d, "SELECT COUNT(*) FROM T").toInt(), 1);
    // On SQLite alone, a C function is registered on the raw handle under the translated routine
    // name, so the package call has something to run.
    if (GetParam() == Engine::SQLite) {
        // For the QSQLITE driver, the handle QVariant holds a sqlite3*, read here through a
        // pointer to it.
        auto* h = *static_cast<sqlite3* const*>(conn_.driver()->handle().constData());
        sqlite3_create_function(
            h, "kovra_pkg_kovra_get_empresa", 0, SQLITE_UTF8, nullptr,
            [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, 7); }, nullptr, nullptr);
        // The three-part Oracle call must resolve to kovra_pkg_kovra_get_empresa, which returns 7.
        EXPECT_EQ(RunScript(conn_, d, "SELECT KOVRA.PKG_KOVRA.GET_EMPRESA E FROM DUAL").toInt(), 7);
        // schemas are attached databases: an index names its schema on itself
        Raw("ATTACH ':memory:' AS KOVRA_FIN");
        // SQLite needs the schema on the index name and a bare table name; the translation writes
        // KOVRA_FIN.IX_LOG ON LOG, so the index lands in the attached database.
        RunScript(conn_, d, "CREATE TABLE KOVRA_FIN.LOG (A NUMBER); CREATE INDEX IX_LOG ON KOVRA_FIN.LOG (A)");
        // Reading the attached database's sqlite_master shows where the index was created.
        EXPECT_EQ(RunScript(conn_, d, "SELECT COUNT(*) FROM KOVRA_FIN.sqlite_master WHERE name = 'IX_LOG'").toInt(), 1);
    }
}

KOVRA_DB_ENGINES(DialectRuns);

}  // namespace
