// Values reach the database as parameters, never as SQL text: quotes, backslashes
// and would-be SQL arrive byte for byte on both engines, whatever the PostgreSQL
// session's string settings, and PostgreSQL still types each value as the literal
// it stands for would have been (text compares with number columns, dates pick the
// date TO_CHAR, a parameter alone in ":x IS NULL" is accepted).

#include "test_db_fixture.h"

#include "kovrabank/error.h"

using kovra::DatabaseError;
using kovra::db::FieldType;
using kovra::db::Query;

namespace {

class BindingTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db_->Execute(
            "CREATE TABLE VALOR_BIND (ID NUMBER(10) NOT NULL PRIMARY KEY, TEXTO VARCHAR2(200), "
            "INTEIRO NUMBER(19), FRACAO NUMBER(20,10), DATA DATE, BINARIO BLOB)");
    }

    // Inserts one row with `value` in `column` (the others Null).
    void Put(int id, const char* column, const QVariant& value)
    {
        Query q(kName);
        q.SetSQL(QStringLiteral("INSERT INTO VALOR_BIND (ID, %1) VALUES (:ID, :V)").arg(column));
        q.ParamByName("ID").SetAsInteger(id);
        q.ParamByName("V").SetValue(value);
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 1);
    }

    // First field of the first row of `sql` run with `params`, read through Query.
    QVariant One(const QString& sql, const QVariantMap& params = {})
    {
        Query q(kName);
        q.SetSQL(sql);
        for (auto it = params.begin(); it != params.end(); ++it) q.ParamByName(it.key()).SetValue(it.value());
        q.Open();
        if (q.IsEmpty()) return QVariant();
        return q.Fields(0).Value();
    }

    bool TableExists()
    {
        return Sqlite() ? Scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'VALOR_BIND'").toInt() == 1
                        : Scalar("SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema() "
                                 "AND tablename = 'valor_bind'")
                                  .toInt() == 1;
    }

    // Each text goes in, comes back and is found by equality exactly as given.
    void ExpectTextsArriveAsGiven()
    {
        const QString texts[] = {
            "O'Brien",
            "a''b",
            R"(back\slash)",
            R"(\')",
            R"(\n is two characters)",
            "'; DROP TABLE VALOR_BIND; --",
            R"(\'); DROP TABLE VALOR_BIND; --)",
            "x'); DELETE FROM VALOR_BIND; --",
            "$$ $1 :V ? %s E'\\x41'",
            "/* not a comment */ -- nor this",
            QString::fromUtf8("ação ÅΩ 漢字 🙂"),
            "",
            " spaces kept ",
        };
        int id = 100;
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            Put(++id, "TEXTO", text);
            EXPECT_EQ(One("SELECT TEXTO FROM VALOR_BIND WHERE ID = :ID", {{"ID", id}}).toString(), text);
            EXPECT_EQ(Scalar(QStringLiteral("SELECT TEXTO FROM VALOR_BIND WHERE ID = %1").arg(id)).toString(), text);
            EXPECT_EQ(One("SELECT ID FROM VALOR_BIND WHERE TEXTO = :T", {{"T", text}}).toInt(), id);
            EXPECT_EQ(One("SELECT :T ECO FROM DUAL", {{"T", text}}).toString(), text);
        }
        EXPECT_TRUE(TableExists());
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VALOR_BIND").toInt(), int(std::size(texts)));
    }
};

TEST_P(BindingTest, TextArrivesAsGiven)
{
    ExpectTextsArriveAsGiven();
}

TEST_P(BindingTest, TextArrivesAsGivenWithBackslashEscapesOn)
{
    if (Sqlite()) GTEST_SKIP() << "PostgreSQL session setting";
    // A session where '\' escapes inside '...' (as the host may set it): values
    // written into the text by an escaper that assumed otherwise would turn \' into
    // the end of the literal.
    Raw("SET standard_conforming_strings = off");
    Raw("SET escape_string_warning = off");
    ExpectTextsArriveAsGiven();
}

TEST_P(BindingTest, NullsOfEveryTypeAreNullAnywhere)
{
    struct Case {
        const char* name;
        QVariant value;
        const char* column;
    };
    const Case cases[] = {
        {"unset", QVariant(), "DATA"},
        {"unset", QVariant(), "INTEIRO"},
        {"text", QVariant(QMetaType::fromType<QString>()), "TEXTO"},
        {"int", QVariant(QMetaType::fromType<int>()), "INTEIRO"},
        {"int64", QVariant(QMetaType::fromType<qint64>()), "INTEIRO"},
        {"bool", QVariant(QMetaType::fromType<bool>()), "INTEIRO"},
        {"double", QVariant(QMetaType::fromType<double>()), "FRACAO"},
        {"date", QVariant(QMetaType::fromType<QDate>()), "DATA"},
        {"datetime", QVariant(QMetaType::fromType<QDateTime>()), "DATA"},
        {"bytes", QVariant(QMetaType::fromType<QByteArray>()), "BINARIO"},
        // Null values of a type, as Qt's drivers take them.
        {"null string", QString(), "TEXTO"},
        {"null bytes", QByteArray(), "BINARIO"},
        {"invalid date", QDate(), "DATA"},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " into " + c.column);
        Put(++id, c.column, c.value);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM VALOR_BIND WHERE ID = %1 AND %2 IS NULL")
                             .arg(id)
                             .arg(c.column))
                      .toInt(),
                  1);
        // Alone, with nothing around to type it.
        EXPECT_EQ(One("SELECT CASE WHEN :X IS NULL THEN 1 ELSE 0 END N FROM DUAL", {{"X", c.value}}).toInt(), 1);
        EXPECT_EQ(One("SELECT CASE WHEN (:X) IS NOT NULL THEN 1 ELSE 0 END N FROM DUAL", {{"X", c.value}}).toInt(),
                  0);
        // Compared with a column: matches nothing.
        EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) N FROM VALOR_BIND WHERE %1 = :X").arg(c.column), {{"X", c.value}})
                      .toInt(),
                  0);
    }
}

TEST_P(BindingTest, ParametersStandingAlone)
{
    struct Case {
        const char* sql;
        QVariantMap params;
        QVariant expected;
        bool postgresOnly;
    };
    const Case cases[] = {
        {"SELECT CASE WHEN :X IS NULL THEN 'nulo' ELSE 'valor' END R FROM DUAL", {{"X", "a"}}, "valor", false},
        {"SELECT CASE WHEN :X IS NOT NULL THEN 'valor' END R FROM DUAL", {{"X", 7}}, "valor", false},
        {"SELECT CASE WHEN ((:X)) IS NULL THEN 'nulo' END R FROM DUAL", {{"X", QVariant()}}, "nulo", false},
        {"SELECT COUNT(*) N FROM DUAL WHERE :X IS NULL OR :X = 'b'", {{"X", "b"}}, 1, false},
        {"SELECT NVL(:X, 'padrao') R FROM DUAL", {{"X", QVariant()}}, "padrao", false},
        {"SELECT :X R FROM DUAL", {{"X", "eco"}}, "eco", false},
        {"SELECT CONCAT(:A, :B) R FROM DUAL", {{"A", "x'"}, {"B", "\\y"}}, "x'\\y", true},
        {"SELECT :X ISNULL R FROM DUAL", {{"X", "a"}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        if (c.postgresOnly && Sqlite()) continue;
        const QVariant got = One(c.sql, c.params);
        if (c.expected.typeId() == QMetaType::Bool)
            EXPECT_EQ(got.toBool(), c.expected.toBool());
        else
            EXPECT_EQ(got.toString(), c.expected.toString());
    }
}

TEST_P(BindingTest, DatesAndTimes)
{
    const QDateTime withTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    Put(1, "DATA", QDate(2024, 5, 6));
    Put(2, "DATA", withTime);
    Put(3, "DATA", QDateTime(QDate(2023, 12, 31), QTime(0, 0)));

    Query q(kName);
    q.SetSQL("SELECT ID, DATA FROM VALOR_BIND WHERE DATA >= :DE AND DATA <= :ATE ORDER BY ID");
    q.ParamByName("DE").SetAsDate(QDate(2024, 5, 6));
    q.ParamByName("ATE").SetAsDateTime(withTime);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("DATA").DataType(), FieldType::DateTime);
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    q.Next();
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), withTime);

    EXPECT_EQ(One("SELECT ID FROM VALOR_BIND WHERE DATA = :D", {{"D", withTime}}).toInt(), 2);
    EXPECT_EQ(One("SELECT ID FROM VALOR_BIND WHERE DATA = :D", {{"D", QDate(2023, 12, 31)}}).toInt(), 3);

    if (Sqlite()) return;
    // Typed as dates, so the date TO_CHAR is meant (text would be ambiguous).
    EXPECT_EQ(One("SELECT TO_CHAR(:D, 'DD/MM/YYYY HH24:MI:SS') R FROM DUAL", {{"D", withTime}}).toString(),
              "06/05/2024 07:08:09");
    EXPECT_EQ(One("SELECT TO_CHAR(:D, 'YYYY-MM-DD') R FROM DUAL", {{"D", QDate(2024, 2, 29)}}).toString(),
              "2024-02-29");
    EXPECT_FALSE(One("SELECT TO_CHAR(:D, 'YYYY') R FROM DUAL", {{"D", QVariant(QMetaType::fromType<QDate>())}})
                     .isValid());
}

TEST_P(BindingTest, NumbersKeepTheirTypes)
{
    struct Case {
        QVariant value;
        const char* stored;
    };
    const Case integers[] = {
        {qint64(0), "0"},
        {-7, "-7"},
        {qint64(2147483647), "2147483647"},
        {qint64(2147483648), "2147483648"},
        {qint64(-9007199254740993), "-9007199254740993"},  // beyond a double's precision
        {true, "1"},
    };
    int id = 0;
    for (const Case& c : integers) {
        SCOPED_TRACE(c.stored);
        Put(++id, "INTEIRO", c.value);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT CAST(INTEIRO AS VARCHAR(30)) FROM VALOR_BIND WHERE ID = %1").arg(id))
                      .toString(),
                  c.stored);
        EXPECT_EQ(One("SELECT ID FROM VALOR_BIND WHERE INTEIRO = :N", {{"N", c.value}}).toInt(), id);
    }
    for (const double d : {0.1, 1234.5, -0.000001, 12345.0}) {
        SCOPED_TRACE(d);
        Put(++id, "FRACAO", d);
        EXPECT_DOUBLE_EQ(One("SELECT FRACAO FROM VALOR_BIND WHERE ID = :ID", {{"ID", id}}).toDouble(), d);
        EXPECT_EQ(One("SELECT ID FROM VALOR_BIND WHERE FRACAO = :F", {{"F", d}}).toInt(), id);
    }

    // An integer that fits is an int4, as its literal was: SUBSTR has no bigint form.
    EXPECT_EQ(One("SELECT SUBSTR('abcdef', :I, :N) R FROM DUAL", {{"I", qint64(2)}, {"N", 3}}).toString(), "bcd");
    EXPECT_EQ(One("SELECT :I + 1 R FROM DUAL", {{"I", qint64(2)}}).toInt(), 3);
    EXPECT_DOUBLE_EQ(One("SELECT :F * 2 R FROM DUAL", {{"F", 0.1}}).toDouble(), 0.2);
    // Text compared with a number column is taken as a number, as '2' was.
    EXPECT_EQ(One("SELECT INTEIRO FROM VALOR_BIND WHERE ID = :S", {{"S", "2"}}).toString(), "-7");
}

TEST_P(BindingTest, BytesArriveAsGiven)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b) all += char(b);
    const QByteArray blobs[] = {all, QByteArray("'\\\0'", 4), QByteArray("")};  // "": empty, not null
    int id = 0;
    for (const QByteArray& bytes : blobs) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        Put(++id, "BINARIO", bytes);
        Query q(kName);
        q.SetSQL("SELECT BINARIO FROM VALOR_BIND WHERE ID = :ID");
        q.ParamByName("ID").SetAsInteger(id);
        q.Open();
        EXPECT_EQ(q.FieldByName("BINARIO").AsBytes(), bytes);
        EXPECT_EQ(One("SELECT ID FROM VALOR_BIND WHERE BINARIO = :B", {{"B", bytes}}).toInt(), id);
    }
}

// The same rows read with and without a parameter (PostgreSQL: through libpq and
// through Qt's driver) come with the same field types and values.
TEST_P(BindingTest, ResultsReadAsWithoutParameters)
{
    Put(1, "TEXTO", "um");
    Put(2, "INTEIRO", qint64(-5));
    Put(3, "FRACAO", 1234.5);
    Put(4, "DATA", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    Put(5, "BINARIO", QByteArray("\x01\xff", 2));
    const QString select =
        "SELECT ID, TEXTO, INTEIRO, FRACAO, DATA, BINARIO, COUNT(*) OVER () N, SUM(FRACAO) OVER () S, "
        "ID / 4 Q, ID > 2 MAIOR, CAST(DATA AS DATE) DIA, CAST(DATA AS TIMESTAMP WITH TIME ZONE) MOMENTO "
        "FROM VALOR_BIND WHERE ID > %1 ORDER BY ID";
    Query plain(kName), bound(kName);
    plain.SetSQL(select.arg("0"));
    bound.SetSQL(select.arg(":ZERO"));
    bound.ParamByName("ZERO").SetAsInteger(0);
    plain.Open();
    bound.Open();
    ASSERT_EQ(plain.FieldCount(), bound.FieldCount());
    ASSERT_EQ(plain.RecordCount(), 5);
    ASSERT_EQ(bound.RecordCount(), 5);
    for (; !plain.Eof(); plain.Next(), bound.Next()) {
        for (int c = 0; c < plain.FieldCount(); ++c) {
            SCOPED_TRACE(plain.Fields(c).FieldName().toStdString() + " row " + std::to_string(plain.RecNo()));
            EXPECT_EQ(bound.Fields(c).FieldName(), plain.Fields(c).FieldName());
            EXPECT_EQ(bound.Fields(c).DataType(), plain.Fields(c).DataType());
            EXPECT_EQ(bound.Fields(c).Value(), plain.Fields(c).Value());
        }
    }
}

TEST_P(BindingTest, StatementsBesidesDml)
{
    // A block runs statement by statement, each with its own values.
    db_->Execute("BEGIN INSERT INTO VALOR_BIND (ID, TEXTO) VALUES (:ID, :T); "
                 "UPDATE VALOR_BIND SET INTEIRO = :N WHERE ID = :ID; END;",
                 {{"ID", 1}, {"T", "b'loco"}, {"N", 42}});
    EXPECT_EQ(Scalar("SELECT TEXTO || '/' || CAST(INTEIRO AS VARCHAR(10)) FROM VALOR_BIND WHERE ID = 1").toString(),
              "b'loco/42");
    // Functions with values in a SELECT; DDL (no values) in between still runs.
    EXPECT_EQ(One("SELECT UPPER(:T) || LENGTH(:T) R FROM DUAL", {{"T", "ab'c"}}).toString(), "AB'C4");
    db_->Execute("CREATE TABLE OUTRA (ID NUMBER(10))");
    EXPECT_EQ(db_->Execute("INSERT INTO OUTRA (ID) SELECT ID + :N FROM VALOR_BIND", {{"N", 1}}), 1);
    db_->Execute("DROP TABLE OUTRA");

    if (Sqlite()) return;
    // A procedure call inside a block becomes a SELECT of the function.
    Raw("CREATE FUNCTION " + schema_ +
        ".pkg_bind_grava(p_id numeric, p_texto text) RETURNS void LANGUAGE sql AS "
        "$$ UPDATE valor_bind SET texto = p_texto WHERE id = p_id $$");
    db_->Execute(QStringLiteral("BEGIN %1.PKG_BIND.GRAVA(:ID, :T); END;").arg(schema_.toUpper()),
                 {{"ID", 1}, {"T", "via função"}});
    EXPECT_EQ(Scalar("SELECT TEXTO FROM VALOR_BIND WHERE ID = 1").toString(), QString::fromUtf8("via função"));
}

TEST_P(BindingTest, FailuresLeaveNothingBehind)
{
    Put(1, "TEXTO", "a");
    const QString insert = "INSERT INTO VALOR_BIND (ID, TEXTO) VALUES (:ID, :T)";
    db_->StartTransaction();
    try {
        db_->Execute(insert, {{"ID", 1}, {"T", "segredo"}});
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith("Erro no banco de dados: ")) << e.Message().toStdString();
        EXPECT_TRUE(e.Detail().contains("VALUES (:ID, :T)")) << e.Detail().toStdString();
        EXPECT_FALSE(e.Detail().contains("segredo")) << e.Detail().toStdString();
    }
    db_->Rollback();
    // Nothing prepared is left over from the failure: the same statement runs.
    db_->StartTransaction();
    EXPECT_EQ(db_->Execute(insert, {{"ID", 2}, {"T", "b"}}), 1);
    db_->Commit();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VALOR_BIND").toInt(), 2);

    if (Sqlite()) return;
    // PostgreSQL text holds no NUL: refused, not cut short at it.
    EXPECT_THROW(db_->Execute("UPDATE VALOR_BIND SET TEXTO = :T", {{"T", QString::fromLatin1("a\0b", 3)}}),
                 DatabaseError);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VALOR_BIND WHERE TEXTO = 'a'").toInt(), 1);
}

TEST_P(BindingTest, HostQueryHalfReadOnTheSameConnection)
{
    for (int id = 1; id <= 3; ++id) Put(id, "TEXTO", "x");
    QSqlQuery host(conn_);
    host.setForwardOnly(true);
    ASSERT_TRUE(host.exec("SELECT ID FROM VALOR_BIND ORDER BY ID"));
    ASSERT_TRUE(host.next());
    EXPECT_EQ(One("SELECT COUNT(*) N FROM VALOR_BIND WHERE ID > :ID", {{"ID", 1}}).toInt(), 2);
    db_->Execute("UPDATE VALOR_BIND SET TEXTO = :T WHERE ID = :ID", {{"T", "y"}, {"ID", 3}});
    EXPECT_EQ(Scalar("SELECT TEXTO FROM VALOR_BIND WHERE ID = 3").toString(), "y");
}

KOVRA_DB_ENGINES(BindingTest);

}  // namespace
