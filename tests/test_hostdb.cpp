// The reference host's database: schema files, idempotent creation, the functions
// that stand for the ERP database's packages, on SQLite and (when a server is up)
// on PostgreSQL.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "db/hostdb.h"
#include "kovrabank/clock.h"
#include "kovrabank/db.h"
#include "kovrabank/error.h"
#include "support/testdb.h"

using namespace kovra;
using test::Exec;
using test::ExecOracle;
using test::Scalar;
using test::ScalarOracle;

namespace {

// Error text of a statement that must fail ("" when it succeeds).
QString failureOf(const QSqlDatabase& db, const QString& sql, const QVariantList& binds = {})
{
    // Binds are added positionally, in the order given, so each bind must match the position of
    // its placeholder in the statement.
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    // A statement counts as failed when exec fails, or when it is a SELECT that gives no first row
    // and the fetch leaves an error. An error that only shows up while fetching the first row is
    // therefore still reported.
    if (q.exec() && (!q.isSelect() || q.next() || !q.lastError().isValid()))
        return {};
    // The driver's error text comes back whole; callers only check whether it contains an error
    // code or prefix.
    return q.lastError().text();
}

// Raw database errors and the text mensagem_erro gives for them (with the demo map).
struct MessageCase {
    // Text as the engine would report it, fed to mensagem_erro unchanged.
    const char* raw;
    // Exact text mensagem_erro must return for the raw text.
    const char* shown;
};
// The same cases run on SQLite and on PostgreSQL, so both engines' mensagem_erro must give
// identical text. They cover unique-key texts from both engines in any letter case, an error chain
// where only the first line's message survives, a prefixed driver text, a RAISE with context
// lines, padded text that is trimmed, and text passed through as it is.
const MessageCase kMessageCases[] = {
    {"UNIQUE constraint failed: EMPRESA.CODIGO_EMPRESA Unable to execute statement",
     "Registro já cadastrado. Verifique os dados informados."},
    {"ORA-00001: unique constraint (KOVRA_FIN.PK_BANCO) violated",
     "Registro já cadastrado. Verifique os dados informados."},
    {"unique CONSTRAINT FAILED: x", "Registro já cadastrado. Verifique os dados informados."},
    {"ORA-20001: Saldo insuficiente na conta.\nORA-06512: at \"KOVRA_FIN.PKG_CONTA\", line 12\n"
     "ORA-04088: error during execution of trigger 'KOVRA_FIN.TRG_CONTA'",
     "Saldo insuficiente na conta."},
    {"[Oracle][ODBC][Ora]ORA-20010: Título já baixado.", "Título já baixado."},
    {"ERROR:  Lote já enviado ao banco\nCONTEXT:  PL/pgSQL function kovra_fin.f() line 3 at RAISE\n"
     "(P0001) QPSQL: Unable to create query",
     "Lote já enviado ao banco"},
    {"no such table: kovra_fin.x Unable to execute statement", "no such table: kovra_fin.x"},
    {"  Unable to execute statement  ", "Unable to execute statement"},
    {"Mensagem já amigável", "Mensagem já amigável"},
};

// The function name is a parameter because SQLite registers a flat name while PostgreSQL uses a
// schema-qualified one.
void expectMessageCases(const QSqlDatabase& db, const QString& function)
{
    for (const auto& c : kMessageCases) {
        // The raw text is streamed on failure so the failing case can be identified in the loop.
        EXPECT_EQ(Scalar(db, QStringLiteral("SELECT %1(?)").arg(function), {QString::fromUtf8(c.raw)}).toString(),
                  QString::fromUtf8(c.shown))
            << c.raw;
    }
}

QStringList fileNames(const QString& dir)
{
    // Only plain files, sorted by name, so the comparison with a literal list does not depend on
    // the order the directory lists them in, and subfolders are ignored.
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

}  // namespace

// --- schema -----------------------------------------------------------------------

TEST(HostDbSchema, OneFilePerSchemaAttachedUnderItsName)
{
    test::TempEmbeddedDb edb(false);
    // main.db plus one file per schema, eight in all.
    EXPECT_EQ(fileNames(edb.dir()), (QStringList{"kovra.db", "kovra_coop.db", "kovra_fin.db", "kovra_fis.db", "kovra_ger.db",
                                                 "kovra_mat.db", "kovra_ven.db", "main.db"}));
    // Each table lives in its schema's file and answers to the schema-qualified name.
    const struct {
        // Name of the schema whose file must hold the table.
        const char* schema;
        // Table name, upper-case, compared against upper(name) below.
        const char* table;
    } tables[] = {{"kovra", "KOVRA_SESSION"},
                  {"kovra", "CONFIG_KOVRA"},
                  {"kovra", "MENSAGEM_ERRO"},
                  {"kovra", "PERMISSAO_USUARIO"},
                  {"kovra_fis", "EMPRESA"},
                  {"kovra_fis", "INCONSISTENCIA_CONTABILIZACAO"},
                  {"kovra_fis", "INCONSISTENCIA_PENDENTE"},
                  {"kovra_fin", "INDICE"},
                  {"kovra_fin", "INDICE_VALOR"}};
    // Each table must appear exactly once in its own schema file's sqlite_master; upper() makes
    // the check independent of the case used when the table was created.
    for (const auto& t : tables) {
        EXPECT_EQ(edb.scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' "
                                            "AND upper(name) = '%2'")
                                 .arg(t.schema, t.table))
                      .toInt(),
                  1)
            << t.schema << "." << t.table;
    }
    // No copy of EMPRESA may sit in main, so a schema-qualified name always reaches the schema
    // file.
    EXPECT_EQ(edb.scalar("SELECT count(*) FROM main.sqlite_master WHERE name = 'EMPRESA'").toInt(), 0);
    // Date columns keep their declared type (the query layer reads dates by it).
    EXPECT_EQ(edb.scalar("SELECT type FROM pragma_table_info('INDICE_VALOR', 'kovra_fin') WHERE name = 'DATA'"),
              "DATE");
}

TEST(HostDbSchema, CreationAndDemoDataAreIdempotent)
{
    test::TempEmbeddedDb edb(true);
    // Number of schema blocks recorded after the first creation; the reruns below must not add to
    // it.
    const int blocks = edb.scalar("SELECT count(*) FROM main.kovra_esquema").toInt();
    // The base block and the demo block are each recorded exactly once.
    EXPECT_EQ(edb.scalar("SELECT count(*) FROM main.kovra_esquema WHERE bloco IN ('base', 'demo:base')").toInt(), 2);
    // Creation and demo load run again on the same connection, then once more after reopening the
    // files.
    hostdb::CreateSchema(edb.db());
    hostdb::LoadDemoData(edb.db());
    edb.reopen();
    hostdb::LoadDemoData(edb.db());
    // An unchanged block count means no block was applied twice.
    EXPECT_EQ(edb.scalar("SELECT count(*) FROM main.kovra_esquema").toInt(), blocks);
    // Two rows rather than four shows the demo load did not insert its rows again.
    EXPECT_EQ(edb.scalar("SELECT count(*) FROM KOVRA_FIS.EMPRESA").toInt(), 2);  // the company and a group company
    EXPECT_EQ(edb.scalar("SELECT count(*) FROM KOVRA.CONFIG_KOVRA").toInt(), 1);
}

TEST(HostDbSchema, OpenRefusesABusyNameAndAnUnusableFolder)
{
    test::TempEmbeddedDb edb(false);
    // A connection name that is already registered is refused with Error instead of being
    // replaced.
    EXPECT_THROW(hostdb::OpenEmbedded(edb.dir(), edb.connectionName()), Error);
    // The refusal must leave the fixture's own connection open and usable.
    EXPECT_TRUE(edb.db().isOpen());  // the existing connection is untouched

    // A plain file called arquivo makes any folder path beneath it impossible to create.
    QFile blocker(edb.dir() + "/arquivo");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A fresh name, so the failure below cannot come from the busy-name check.
    const QString name = test::UniqueConnectionName("kovra-test-bad");
    try {
        hostdb::OpenEmbedded(edb.dir() + "/arquivo/banco", name);
        // Reaching this line means OpenEmbedded did not throw.
        FAIL() << "a folder under a file opened";
    } catch (const Error& e) {
        // The message must start with the folder-creation refusal, not some later open error.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Não foi possível criar a pasta"))) << e.Message().toStdString();
    }
    // A failed open must not leave the connection name registered.
    EXPECT_FALSE(QSqlDatabase::contains(name));
}

TEST(HostDbSchema, DemoCompanyAndConfiguration)
{
    test::TempEmbeddedDb edb(true);
    EXPECT_EQ(edb.scalar("SELECT razao_social FROM kovra_fis.empresa WHERE codigo_empresa = 1").toString(),
              QStringLiteral("Indústria de Máquinas Agrícolas São João Ltda."));
    EXPECT_EQ(edb.scalar("SELECT cnpj FROM kovra_fis.empresa WHERE codigo_empresa = 1").toString(), "47.381.926/0001-38");
    EXPECT_EQ(edb.scalar("SELECT validar_cnpj_cpf FROM kovra.config_kovra").toInt(), 1);
    EXPECT_EQ(edb.scalar("SELECT moeda_nacional FROM kovra.config_kovra").toInt(), 1);
    // The stored logo bytes must decode as an image; a null QImage means the blob is empty or
    // unreadable.
    const QImage logo =
        QImage::fromData(edb.scalar("SELECT logotipo FROM kovra_fis.empresa WHERE codigo_empresa = 1").toByteArray());
    EXPECT_FALSE(logo.isNull());
}

// --- functions --------------------------------------------------------------------

class HostDbFunctions : public test::EmbeddedDbTest {
protected:
    void TearDown() override
    {
        // Clock and server offset are set through static calls, so they outlive the test and must
        // be reset before the next one.
        Clock::Reset();
        hostdb::SetServerClockOffset(0);
        // The base fixture is torn down last, after the process-wide state is restored.
        test::EmbeddedDbTest::TearDown();
    }
};

TEST_F(HostDbFunctions, SysdateIsTheWorkstationClockPlusTheServerOffset)
{
    // Workstation clock fixed at 10:30:00 on 2024-03-15; with offset 0, sysdate returns it
    // unchanged.
    Clock::Set(QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)));
    EXPECT_EQ(scalar("SELECT sysdate()"), "2024-03-15 10:30:00");
    // Offset in seconds: 3 h 1 min, so 10:30 becomes 13:31 on the same day.
    hostdb::SetServerClockOffset(3 * 3600 + 60);
    EXPECT_EQ(ScalarOracle(db(), "SELECT SYSDATE Data FROM DUAL"), "2024-03-15 13:31:00");
    // Minus 11 h crosses midnight: 10:30 on the 15th becomes 23:30 on the 14th.
    hostdb::SetServerClockOffset(-11 * 3600);
    EXPECT_EQ(scalar("SELECT sysdate()"), "2024-03-14 23:30:00");
    // trunc keeps the shifted day, 2024-03-14, not the workstation's day.
    EXPECT_EQ(scalar("SELECT trunc(sysdate())"), "2024-03-14");
}

TEST_F(HostDbFunctions, SequencesIncrementAndPersistAcrossReopen)
{
    ExecOracle(db(), "CREATE SEQUENCE KOVRA_FIN.SEQ_LOTE START WITH 5");
    // The first NEXTVAL returns the START WITH value, 5.
    EXPECT_EQ(ScalarOracle(db(), "SELECT KOVRA_FIN.SEQ_LOTE.NEXTVAL SEQUENCIAL FROM DUAL").toLongLong(), 5);
    EXPECT_EQ(ScalarOracle(db(), "SELECT kovra_fin.seq_lote.nextval FROM DUAL").toLongLong(), 6);
    // After reopening, the counter continues at 7, so sequence state is kept in the files, not in
    // the connection.
    edb().reopen();
    // kovra_nextval is the function the translated NEXTVAL uses; it takes the sequence name as
    // text in any case.
    EXPECT_EQ(scalar("SELECT kovra_nextval('KOVRA_FIN.SEQ_LOTE')").toLongLong(), 7);
    // Unqualified: the only sequence of that name, as through a public synonym.
    EXPECT_EQ(scalar("SELECT kovra_nextval('seq_lote')").toLongLong(), 8);
    // Re-running the DDL does not restart it.
    ExecOracle(db(), "CREATE SEQUENCE KOVRA_FIN.SEQ_LOTE START WITH 5");
    // 9 follows 8: the repeated CREATE left the counter as it was.
    EXPECT_EQ(scalar("SELECT kovra_nextval('KOVRA_FIN.SEQ_LOTE')").toLongLong(), 9);

    // A missing sequence fails with the error code, not with a NULL value.
    EXPECT_TRUE(failureOf(db(), "SELECT kovra_nextval('KOVRA_FIN.SEQ_NENHUMA')").contains("ORA-02289"));
    // Two schemas with the same name: an unqualified name is ambiguous.
    ExecOracle(db(), "CREATE SEQUENCE KOVRA.SEQ_LOTE");
    // Once a second schema has SEQ_LOTE, the unqualified name no longer resolves and fails with
    // the same code as a missing sequence.
    EXPECT_TRUE(failureOf(db(), "SELECT kovra_nextval('SEQ_LOTE')").contains("ORA-02289"));
}

TEST_F(HostDbFunctions, ToDateReadsTheOracleFormats)
{
    // Each case is parsed with to_date and compared either with the stored text or with an
    // expected error code.
    const struct {
        const char* text;
        const char* format;
        // A date without a time, or with a midnight time, is stored as date-only text, as in the
        // 00:00:00 case below.
        const char* stored;  // or the Oracle error code
    } cases[] = {
        {"05/01/2024", "DD/MM/YYYY", "2024-01-05"},
        {"5/1/2024", "DD/MM/YYYY", "2024-01-05"},
        {"20240105", "YYYYMMDD", "2024-01-05"},
        {"2024-01-05", "YYYY-MM-DD", "2024-01-05"},
        {"05/01/2024 13:45:10", "DD/MM/YYYY HH24:MI:SS", "2024-01-05 13:45:10"},
        {"05/01/2024 00:00:00", "DD/MM/YYYY HH24:MI:SS", "2024-01-05"},
        {"05/01/2024", "DD/MM/YYYY HH24:MI:SS", "2024-01-05"},
        {"29/02/2024", "dd/mm/yyyy", "2024-02-29"},
        {"31/02/2024", "DD/MM/YYYY", "ORA-01839"},
        {"05/13/2024", "DD/MM/YYYY", "ORA-01843"},
        {"32/01/2024", "DD/MM/YYYY", "ORA-01847"},
        {"ab/01/2024", "DD/MM/YYYY", "ORA-01858"},
        {"05/01/2024 10", "DD/MM/YYYY", "ORA-01830"},
        {"05/01", "DD/MM/YYYY", "ORA-01840"},
        {"05/01/2024 24:00:00", "DD/MM/YYYY HH24:MI:SS", "ORA-01850"},
        {"05/01/2024", "DD/MON/YYYY", "ORA-01821"},
    };
    // Cases expecting an error are told apart from results by the ORA- prefix of the expected
    // text.
    for (const auto& c : cases) {
        const QString expected = QString::fromLatin1(c.stored);
        if (expected.startsWith("ORA-")) {
            // Text and format are bound as parameters, so the driver sees the exact strings.
            EXPECT_TRUE(failureOf(db(), "SELECT to_date(?, ?)", {c.text, c.format}).contains(expected))
                << c.text << " " << c.format;
        } else {
            // Single-digit day and month, a lower-case format and 29/02 in a leap year must all
            // parse.
            EXPECT_EQ(scalar("SELECT to_date(?, ?)", {c.text, c.format}).toString(), expected)
                << c.text << " " << c.format;
        }
    }
    // Oracle: an empty text is Null.
    EXPECT_TRUE(scalar("SELECT to_date('', 'DD/MM/YYYY')").isNull());
    // NULL input also returns NULL instead of raising an error.
    EXPECT_TRUE(scalar("SELECT to_date(NULL, 'DD/MM/YYYY')").isNull());
    // The query layer compares the result with stored dates.
    exec("INSERT INTO kovra_fis.inconsistencia_pendente (data, especie) VALUES ('2024-01-05', 'NF')");
    // Equality with a stored date works only because to_date returns the same date-only text the
    // column holds.
    EXPECT_EQ(scalar("SELECT count(*) FROM kovra_fis.inconsistencia_pendente "
                     "WHERE data = to_date('05/01/2024', 'DD/MM/YYYY')")
                  .toInt(),
              1);
}

TEST_F(HostDbFunctions, TruncCutsDatesToTheDayAndNumbersToTheirIntegerPart)
{
    const struct {
        const char* sql;
        // The QVariant's type chooses the comparison in the loop: null, approximate double, or
        // text.
        QVariant expected;
    } cases[] = {
        {"SELECT trunc('2024-01-05 13:45:10')", "2024-01-05"},
        {"SELECT trunc('2024-01-05')", "2024-01-05"},
        {"SELECT trunc('2024-01-05T13:45:10.000')", "2024-01-05"},
        {"SELECT trunc('2024-03-17 08:00:00', 'MM')", "2024-03-01"},
        {"SELECT trunc('2024-03-17', 'YYYY')", "2024-01-01"},
        {"SELECT trunc(5.7)", 5},
        {"SELECT trunc(-5.7)", -5},
        {"SELECT trunc(42)", 42},
        {"SELECT trunc('5.7')", 5},
        {"SELECT trunc(1.15, 2)", 1.15},
        {"SELECT trunc(1234.5, -2)", 1200},
        {"SELECT trunc(NULL)", QVariant()},
    };
    // trunc(-5.7) gives -5 because it truncates toward zero; trunc(1234.5, -2) cuts to hundreds,
    // giving 1200; 'MM' gives the first day of the month.
    for (const auto& c : cases) {
        const QVariant got = scalar(c.sql);
        // A null expectation needs isNull, since an empty string would also convert to "".
        if (c.expected.isNull())
            EXPECT_TRUE(got.isNull()) << c.sql;
        else if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(got.toDouble(), c.expected.toDouble()) << c.sql;
        else
            EXPECT_EQ(got.toString(), c.expected.toString()) << c.sql;
    }
    // A whole-number result is an SQLite integer, not the real 5.0.
    EXPECT_EQ(scalar("SELECT typeof(trunc(5.7))"), "integer");
    // Text that is neither a date nor a number fails with an error code instead of returning NULL.
    EXPECT_TRUE(failureOf(db(), "SELECT trunc('abc')").contains("ORA-01722"));
}

TEST_F(HostDbFunctions, CurrentCompanyIsPerConnection)
{
    // A new session's company is 1, read through the Oracle package syntax after translation.
    EXPECT_EQ(ScalarOracle(db(), "select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual").toInt(), 1);
    // The PL/SQL block is translated into a call that sets the company for this connection only.
    ExecOracle(db(), "BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(3); END;");
    EXPECT_EQ(scalar("SELECT kovra_pkg_kovra_get_empresa()").toInt(), 3);
    // Only required to run without error.
    ExecOracle(db(), "BEGIN KOVRA.SET_NLS_PARAMETERS; END;");

    // Another session on the same files starts at the default company.
    const QString other = test::UniqueConnectionName("kovra-test-other");
    {
        // A second connection on the same files, with its own session state.
        QSqlDatabase second = hostdb::OpenEmbedded(edb().dir(), other);
        EXPECT_EQ(Scalar(second, "SELECT kovra_pkg_kovra_get_empresa()").toInt(), 1);
        // Registering the functions again on a live connection must not reset the session's
        // company: 7 survives the second registration.
        hostdb::RegisterFunctions(second);  // again: keeps the session's state
        Exec(second, "SELECT kovra_pkg_kovra_set_empresa(7)");
        hostdb::RegisterFunctions(second);
        EXPECT_EQ(Scalar(second, "SELECT kovra_pkg_kovra_get_empresa()").toInt(), 7);
    }
    // removeDatabase runs after the scope closes, once the local QSqlDatabase handle is gone.
    QSqlDatabase::removeDatabase(other);
    // The first connection still sees 3: company state is not shared through the files.
    EXPECT_EQ(scalar("SELECT kovra_pkg_kovra_get_empresa()").toInt(), 3);

    // NULL brings the company back to the default 1.
    exec("SELECT kovra_pkg_kovra_set_empresa(NULL)");
    EXPECT_EQ(scalar("SELECT kovra_pkg_kovra_get_empresa()").toInt(), 1);
    // Non-numeric input is refused with an error.
    EXPECT_FALSE(failureOf(db(), "SELECT kovra_pkg_kovra_set_empresa('x')").isEmpty());
}

TEST_F(HostDbFunctions, RightsComeFromTheUsersRowOrTheDefaultRow)
{
    const QString rights = "SELECT NVL(kovra.pkg_kovra.get_NO_INSERT,0) NO_INSERT, "
                           "NVL(kovra.pkg_kovra.get_NO_UPDATE,0) NO_UPDATE, "
                           "NVL(kovra.pkg_kovra.get_NO_DELETE,0) NO_DELETE from DUAL";
    // Translates the Oracle statement through the SQLite dialect, runs the first resulting
    // statement and packs the three rights as one digit each, insert-update-delete.
    auto read = [&] {
        const auto statements = db::Dialect(db::Engine::SQLite).Translate(rights);
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(statements.at(0).sql)) << q.lastError().text().toStdString();
        EXPECT_TRUE(q.next());
        return QStringLiteral("%1%2%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
    };
    // With no permission rows, NVL turns every right into 0.
    EXPECT_EQ(read(), "000");
    exec("INSERT INTO kovra.permissao_usuario VALUES ('*', 1, 0, 1)");
    // The '*' row applies to any user without a row of their own: 1,0,1.
    EXPECT_EQ(read(), "101");
    exec("INSERT INTO kovra.permissao_usuario VALUES ('KOVRA', 0, 1, NULL)");
    // The current user's row replaces the '*' row entirely. Its NULL delete becomes 0 through NVL
    // and does not fall back to the '*' row's 1.
    EXPECT_EQ(read(), "010");
    exec("SELECT kovra_pkg_kovra_set_usuario('joana')");
    // The user name is stored upper-cased.
    EXPECT_EQ(scalar("SELECT kovra_pkg_kovra_get_usuario()"), "JOANA");
    // JOANA has no row, so the '*' row applies again.
    EXPECT_EQ(read(), "101");
}

TEST_F(HostDbFunctions, MensagemErroMapsKnownTextsAndCleansTheRest)
{
    // Every raw text in the table must map to its shown text on SQLite.
    expectMessageCases(db(), "kovra_pkg_erro_mensagem_erro");
    // NULL in gives NULL out, not an empty message.
    EXPECT_TRUE(scalar("SELECT kovra_pkg_erro_mensagem_erro(NULL)").isNull());

    // The library's own statement, translated.
    EXPECT_EQ(ScalarOracle(db(), "select kovra.pkg_erro.mensagem_erro('ORA-20001: Conta inativa') mensagem from dual"),
              "Conta inativa");

    // The first row by ORDEM wins; the match ignores case, accents included.
    exec("INSERT INTO kovra.mensagem_erro (ordem, trecho, mensagem) VALUES (2, 'insuficiente', 'B')");
    // ORDER 1 is inserted after ORDER 2, so the first match is chosen by ORDEM, not by insertion
    // order.
    exec("INSERT INTO kovra.mensagem_erro (ordem, trecho, mensagem) VALUES (1, 'SALDO', 'A')");
    exec("INSERT INTO kovra.mensagem_erro (ordem, trecho, mensagem) VALUES (3, 'ção', 'C')");
    // Both 'SALDO' and 'insuficiente' match; the lower ORDEM wins, giving A.
    EXPECT_EQ(scalar("SELECT kovra_pkg_erro_mensagem_erro('ORA-20001: Saldo insuficiente')"), "A");
    // The lower-case accented excerpt 'ção' matches the upper-case 'ÇÃO', so case folding covers
    // accented letters.
    EXPECT_EQ(scalar("SELECT kovra_pkg_erro_mensagem_erro('FALHA DE INTEGRAÇÃO')"), "C");
}

TEST_F(HostDbFunctions, GravaMovesPendingInconsistenciesAndZeraDropsThem)
{
    // Row counts of the pending table and of the recorded table, read fresh on every call.
    auto pending = [&] { return scalar("SELECT count(*) FROM kovra_fis.inconsistencia_pendente").toInt(); };
    auto recorded = [&] { return scalar("SELECT count(*) FROM kovra_fis.inconsistencia_contabilizacao").toInt(); };
    const QString insertPending =
        "INSERT INTO kovra_fis.inconsistencia_pendente (data, especie, documento, descricao_erro, usuario, "
        "codigo_empresa) VALUES ('2024-01-05', ?, ?, 'Conta contábil não informada', 'KOVRA', 1)";
    // Two pending rows with different especie values, so each can be found after the move.
    exec(insertPending, {"NF", "123"});
    exec(insertPending, {"DUP", "456/1"});

    // As the library writes it: "BEGIN" + "  ...grava_inconsistencia;" + "END;".
    ExecOracle(db(), "BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    // grava_inconsistencia empties the pending table and copies every row across.
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(recorded(), 2);
    // Columns travel with the row: the document number is kept as it was.
    EXPECT_EQ(scalar("SELECT documento FROM kovra_fis.inconsistencia_contabilizacao WHERE especie = 'DUP'"),
              "456/1");

    exec(insertPending, {"NF", "789"});
    // One block with two statements: zera drops the pending row and the DELETE clears the recorded
    // ones, so the translation must run both.
    ExecOracle(db(), "BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                     "  DELETE KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(recorded(), 0);

    // Inside the caller's transaction: a rollback undoes the move.
    exec(insertPending, {"NF", "790"});
    // The move runs inside a transaction opened by the caller.
    ASSERT_TRUE(db().transaction());
    exec("SELECT kovra_fis_pkg_inconsistencia_contabil_grava_inconsistencia()");
    ASSERT_TRUE(db().rollback());
    // After the rollback the pending row is back and nothing was recorded, so the function does
    // not commit on its own.
    EXPECT_EQ(pending(), 1);
    EXPECT_EQ(recorded(), 0);
}

TEST_F(HostDbFunctions, ValorIndiceGivesTheQuotationInForceOnTheDay)
{
    const struct {
        // Index code; NULL and an unknown code both give NULL.
        QVariant indice;
        const char* data;
        // Expected quotation, or a null QVariant when none is in force.
        QVariant valor;
    } cases[] = {
        {2, "2024-01-03", 4.9212},
        {2, "2024-01-03 15:20:00", 4.9212},
        {2, "2024-01-03T15:20:00.000", 4.9212},
        {2, "2024-01-06", 4.9246},  // a Saturday: Thursday's quotation
        {2, "2024-01-01", QVariant()},
        {9, "2024-01-03", QVariant()},
        {QVariant(), "2024-01-03", QVariant()},
    };
    for (const auto& c : cases) {
        // A time or ISO 'T' part in the date does not change the day looked up.
        const QVariant got = scalar("SELECT kovra_fin_valor_indice(?, ?)", {c.indice, c.data});
        // 2024-01-01 lies before the first quotation of index 2, so NULL is returned instead of a
        // later value.
        if (c.valor.isNull())
            EXPECT_TRUE(got.isNull()) << c.data << " " << c.indice.toString().toStdString();
        else
            EXPECT_DOUBLE_EQ(got.toDouble(), c.valor.toDouble()) << c.data;
    }
    // On 04/01 the day's own quotation, 4.9246, is returned, the same value the Saturday case
    // falls back to; NVL's 1 is used only when nothing is found.
    EXPECT_DOUBLE_EQ(ScalarOracle(db(), "SELECT NVL(KOVRA_FIN.VALOR_INDICE(2, TO_DATE('04/01/2024','DD/MM/YYYY')),1) "
                                        "COTACAO FROM DUAL")
                         .toDouble(),
                     4.9246);
}

TEST_F(HostDbFunctions, SessionParamsAreWrittenInOrderAndReplaceEarlierOnes)
{
    // A parameter row without the prefix, with n_value 0, which must survive both writes.
    exec("INSERT INTO kovra.kovra_session (name, c_value, n_value) VALUES ('OUTRO', 'x', 0)");
    // This value is written first and must be gone after the second call.
    hostdb::WriteSessionParams(db(), {{"SERVER NAME", "antigo"}});
    // Parameters are written in the order given, numbered 1, 2, 3 in n_value.
    hostdb::WriteSessionParams(db(), {{"SERVER NAME", "/dados"}, {"LANGUAGE", "2"}, {"DEFAULT COMPANY", "1"}});
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("SELECT name, c_value, n_value FROM kovra.kovra_session ORDER BY n_value"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1=%2@%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    // Names carry the *BDE* prefix; OUTRO sorts first with n_value 0, and only the latest set of
    // prefixed rows remains.
    EXPECT_EQ(rows, (QStringList{"OUTRO=x@0", "*BDE*SERVER NAME=/dados@1", "*BDE*LANGUAGE=2@2",
                                 "*BDE*DEFAULT COMPANY=1@3"}));
}

TEST(HostDbText, CleanDatabaseMessageAndStoredDates)
{
    // A repeated error-code prefix is stripped every time it appears, not only once.
    EXPECT_EQ(hostdb::CleanDatabaseMessage("ORA-20001: ORA-20001: Duplo"), "Duplo");
    // Midnight gives date-only text; one second past midnight gives full date and time.
    EXPECT_EQ(hostdb::StoredDateText(QDateTime(QDate(2024, 1, 5), QTime(0, 0))), "2024-01-05");
    EXPECT_EQ(hostdb::StoredDateText(QDateTime(QDate(2024, 1, 5), QTime(0, 0, 1))), "2024-01-05 00:00:01");
    // An impossible day is refused, not rolled over into March.
    EXPECT_FALSE(hostdb::ParseStoredDate("2024-02-30").has_value());
    // Only the stored ISO form is accepted; day/month/year text is refused.
    EXPECT_FALSE(hostdb::ParseStoredDate("05/01/2024").has_value());
    // With an empty format, day/month/year text with a time is still read, down to the seconds.
    EXPECT_EQ(hostdb::ParseOracleDate("05/01/2024 08:09:10", "")->toString("yyyy-MM-dd HH:mm:ss"),
              "2024-01-05 08:09:10");
}

// --- PostgreSQL -------------------------------------------------------------------

class HostDbPostgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test is skipped, not failed, when no PostgreSQL server is configured.
        if (!test::PgAvailable())
            GTEST_SKIP() << "PostgreSQL de teste indisponível (KOVRA_PG_HOST)";
        // Each test gets its own temporary database, released in TearDown.
        pg_ = std::make_unique<test::TempPgDb>(true);
    }
    void TearDown() override { pg_.reset(); }
    QSqlDatabase db() const { return pg_->db(); }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const { return pg_->scalar(sql, binds); }

    std::unique_ptr<test::TempPgDb> pg_;
};

TEST_F(HostDbPostgres, SchemaTablesAndDemoRowsExistAndCreationIsIdempotent)
{
    // Creation and demo load run again on a database that already has them, and must neither fail
    // nor duplicate rows.
    hostdb::CreateSchema(db());
    hostdb::LoadDemoData(db());
    // All nine tables must exist under their lower-case schema and table names.
    EXPECT_EQ(scalar("SELECT count(*) FROM information_schema.tables WHERE "
                     "(table_schema, table_name) IN (('kovra','kovra_session'), ('kovra','config_kovra'), "
                     "('kovra','mensagem_erro'), ('kovra','permissao_usuario'), ('kovra_fis','empresa'), "
                     "('kovra_fis','inconsistencia_contabilizacao'), ('kovra_fis','inconsistencia_pendente'), "
                     "('kovra_fin','indice'), ('kovra_fin','indice_valor'))")
                  .toInt(),
              9);
    // The six listed schemas must all exist.
    EXPECT_EQ(scalar("SELECT count(*) FROM information_schema.schemata WHERE schema_name IN "
                     "('kovra','kovra_fin','kovra_mat','kovra_ven','kovra_fis','kovra_coop')")
                  .toInt(),
              6);
    // Still two companies after the second demo load.
    EXPECT_EQ(scalar("SELECT count(*) FROM kovra_fis.empresa").toInt(), 2);
    EXPECT_EQ(scalar("SELECT razao_social FROM kovra_fis.empresa WHERE codigo_empresa = 1").toString(),
              QStringLiteral("Indústria de Máquinas Agrícolas São João Ltda."));
    EXPECT_FALSE(
        QImage::fromData(scalar("SELECT logotipo FROM kovra_fis.empresa WHERE codigo_empresa = 1").toByteArray()).isNull());
}

TEST_F(HostDbPostgres, FunctionsAnswerAsOnSQLite)
{
    // The translated Oracle calls must work on PostgreSQL as they do on SQLite.
    EXPECT_EQ(ScalarOracle(db(), "select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual").toInt(), 1);
    ExecOracle(db(), "BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(3); END;");
    ExecOracle(db(), "BEGIN KOVRA.SET_NLS_PARAMETERS; END;");
    // The PostgreSQL function is schema-qualified, unlike the flat SQLite name.
    EXPECT_EQ(scalar("SELECT kovra.pkg_kovra_get_empresa()").toInt(), 3);

    expectMessageCases(db(), "kovra.pkg_erro_mensagem_erro");

    Exec(db(), "INSERT INTO kovra.permissao_usuario VALUES ('*', 1, 0, 1)");
    // Only the '*' row exists, so the insert right reads 1 and the update right reads 0.
    EXPECT_EQ(ScalarOracle(db(), "SELECT NVL(kovra.pkg_kovra.get_NO_INSERT,0) NO_INSERT from DUAL").toInt(), 1);
    EXPECT_EQ(ScalarOracle(db(), "SELECT NVL(kovra.pkg_kovra.get_NO_UPDATE,0) NO_UPDATE from DUAL").toInt(), 0);

    // On PostgreSQL, trunc takes a timestamp and returns one at midnight, where SQLite returns
    // text.
    EXPECT_EQ(scalar("SELECT trunc(timestamp '2024-01-05 13:45:10')").toDateTime(),
              QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
    EXPECT_EQ(scalar("SELECT trunc(timestamp '2024-03-17 08:00:00', 'MM')").toDateTime(),
              QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(scalar("SELECT trunc(5.7)").toDouble(), 5);

    // 06/01 has no quotation of its own and gets 4.9246, as on SQLite.
    EXPECT_DOUBLE_EQ(ScalarOracle(db(), "SELECT NVL(KOVRA_FIN.VALOR_INDICE(2, TO_DATE('06/01/2024','DD/MM/YYYY')),1) "
                                        "COTACAO FROM DUAL")
                         .toDouble(),
                     4.9246);
    EXPECT_TRUE(scalar("SELECT kovra_fin.valor_indice(2, timestamp '2024-01-01 00:00:00')").isNull());

    // Sequences start at the START WITH value and count up by one, as on SQLite.
    ExecOracle(db(), "CREATE SEQUENCE KOVRA_FIN.SEQ_LOTE START WITH 5");
    EXPECT_EQ(ScalarOracle(db(), "SELECT KOVRA_FIN.SEQ_LOTE.NEXTVAL SEQUENCIAL FROM DUAL").toLongLong(), 5);
    EXPECT_EQ(ScalarOracle(db(), "SELECT KOVRA_FIN.SEQ_LOTE.NEXTVAL SEQUENCIAL FROM DUAL").toLongLong(), 6);

    // LOCALTIMESTAMP(0) fills the date column with the current time, without fractions of a
    // second.
    Exec(db(), "INSERT INTO kovra_fis.inconsistencia_pendente (data, especie) VALUES (LOCALTIMESTAMP(0), 'NF')");
    ExecOracle(db(), "BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(scalar("SELECT count(*) FROM kovra_fis.inconsistencia_contabilizacao").toInt(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM kovra_fis.inconsistencia_pendente").toInt(), 0);
    Exec(db(), "INSERT INTO kovra_fis.inconsistencia_pendente (data, especie) VALUES (LOCALTIMESTAMP(0), 'NF')");
    ExecOracle(db(), "BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
                     "  DELETE KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    EXPECT_EQ(scalar("SELECT count(*) FROM kovra_fis.inconsistencia_pendente").toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM kovra_fis.inconsistencia_contabilizacao").toInt(), 0);

    hostdb::WriteSessionParams(db(), {{"LANGUAGE", "2"}, {"DEFAULT COMPANY", "1"}});
    // Only the two new rows exist, ordered by n_value and prefixed *BDE*.
    EXPECT_EQ(scalar("SELECT string_agg(name || '=' || c_value, ';' ORDER BY n_value) FROM kovra.kovra_session"),
              "*BDE*LANGUAGE=2;*BDE*DEFAULT COMPANY=1");
}
