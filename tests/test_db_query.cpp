// Database and Query on a real database (SQLite always, PostgreSQL when up):
// reading fields with Delphi semantics, parameters, navigation, transactions,
// the dataset registry and the grid model.

#include "test_db_fixture.h"

#include "kovrabank/error.h"

using kovra::ConversionError;
using kovra::DatabaseError;
using kovra::Error;
using kovra::db::Database;
using kovra::db::FieldType;
using kovra::db::Query;

namespace {

class QueryTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db_->Execute(
            "CREATE TABLE TITULO (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), "
            "VALOR NUMBER(15,2), DATA DATE, OBS VARCHAR2(20))");
        Insert(1, "Ana", 1234.5, QDateTime(QDate(2024, 5, 6), QTime(0, 0)), QVariant());
        Insert(2, "Bia", 12345, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), "abc");
        Insert(3, "Caio", 0.1, QDate(2023, 12, 31), "17");
    }

    void Insert(int id, const QString& nome, double valor, const QVariant& data, const QVariant& obs)
    {
        Query q(QStringLiteral("banco_teste"));  // names ignore case
        q.SQLAdd("INSERT INTO TITULO (ID, NOME, VALOR, DATA, OBS)");
        q.SQLAdd("VALUES (:ID, :NOME, :VALOR, :DATA, :OBS)");
        q.ParamByName("id").SetAsInteger(id);
        q.ParamByName("nome").SetAsString(nome);
        q.ParamByName("valor").SetAsFloat(valor);
        q.ParamByName("data").SetValue(data);
        q.ParamByName("obs").SetValue(obs);
        q.ExecSQL();
        EXPECT_EQ(q.RowsAffected(), 1);
    }

    int Count(const QString& where = "1 = 1")
    {
        return Scalar("SELECT COUNT(*) FROM TITULO WHERE " + where).toInt();
    }
};

TEST_P(QueryTest, FieldsReadWithDelphiSemantics)
{
    Query q(kName);
    q.SetSQL("SELECT /*PRG #1*/ ID, NOME, VALOR, DATA, OBS FROM TITULO ORDER BY ID");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName("id").DataType(), FieldType::Integer);
    EXPECT_EQ(q.FieldByName("Valor").DataType(), FieldType::Float);
    EXPECT_EQ(q.FieldByName("DATA").DataType(), FieldType::DateTime);
    EXPECT_EQ(q.FieldByName("nome").DataType(), FieldType::String);

    // Row 1: midnight date, decimal value, Null text.
    EXPECT_EQ(q.FieldByName("DATA").AsString(), "06/05/2024");
    EXPECT_EQ(q.FieldByName("data").DisplayText(), "06/05/2024");
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_EQ(q.FieldByName("VALOR").AsString(), "1234,5");
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR").AsFloat(), 1234.5);
    EXPECT_TRUE(q.FieldByName("OBS").IsNull());
    EXPECT_FALSE(q.FieldByName("OBS").Value().isValid());
    EXPECT_EQ(q.FieldByName("OBS").AsString(), "");
    EXPECT_EQ(q.FieldByName("OBS").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("OBS").AsFloat(), 0.0);
    EXPECT_EQ(q.FieldByName("OBS").DisplayText(), "");

    // Row 2: date with a time, whole float, text that is not a number.
    q.Next();
    EXPECT_EQ(q.FieldByName("DATA").AsString(), "06/05/2024 07:08:09");
    EXPECT_EQ(q.FieldByName("VALOR").AsString(), "12345");
    EXPECT_EQ(q.FieldByName("VALOR").AsInteger(), 12345);
    try {
        q.FieldByName("OBS").AsInteger();
        ADD_FAILURE() << "AsInteger of 'abc' did not raise";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.Message(), "'abc' não é um valor inteiro válido");
    }

    // Row 3: a text holding a number converts; a QDate parameter stored as a date.
    q.Next();
    EXPECT_EQ(q.FieldByName("OBS").AsInteger(), 17);
    EXPECT_EQ(q.FieldByName("DATA").AsDate(), QDate(2023, 12, 31));
    EXPECT_EQ(q.FieldByName("VALOR").AsString(), "0,1");

    try {
        q.FieldByName("INEXISTENTE");
        ADD_FAILURE() << "FieldByName of a missing field did not raise";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), "Campo 'INEXISTENTE' não encontrado");
    }
    EXPECT_FALSE(q.FindField("inexistente").has_value());
    EXPECT_EQ(q.FieldCount(), 5);
}

TEST_P(QueryTest, DatesAreStoredInTheEmbeddedForm)
{
    if (!Sqlite()) GTEST_SKIP() << "storage form of the embedded database only";
    EXPECT_EQ(Scalar("SELECT DATA FROM TITULO WHERE ID = 1").toString(), "2024-05-06");
    EXPECT_EQ(Scalar("SELECT DATA FROM TITULO WHERE ID = 2").toString(), "2024-05-06 07:08:09");
    EXPECT_EQ(Scalar("SELECT DATA FROM TITULO WHERE ID = 3").toString(), "2023-12-31");
    // and compare with date parameters as such
    Query q(kName);
    q.SetSQL("SELECT COUNT(*) N FROM TITULO WHERE DATA >= :D");
    q.ParamByName("D").SetAsDate(QDate(2024, 5, 6));
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
}

TEST_P(QueryTest, ExpressionColumnsAreTypedByTheirValues)
{
    Query q(kName);
    q.SetSQL("SELECT SYSDATE AGORA, COUNT(*) N, SUM(VALOR) TOTAL, MAX(NOME) NOME, "
             "NVL(MAX(OBS), 'x') OBS FROM TITULO");
    q.Open();
    EXPECT_EQ(q.FieldByName("AGORA").DataType(), FieldType::DateTime);
    EXPECT_TRUE(q.FieldByName("AGORA").AsDateTime().isValid());
    EXPECT_EQ(q.FieldByName("N").DataType(), FieldType::Integer);
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 3);
    EXPECT_EQ(q.FieldByName("TOTAL").DataType(), FieldType::Float);
    EXPECT_EQ(q.FieldByName("TOTAL").AsString(), "13579,6");
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Caio");
    EXPECT_EQ(q.FieldByName("OBS").DataType(), FieldType::String);
}

TEST_P(QueryTest, ParametersByName)
{
    Query q(kName);
    // ':' inside a literal and a comment are not parameters; :x occurs twice.
    q.SQLAdd("SELECT 'a:b' LIT /* :c */ , ID FROM TITULO -- :d");
    q.SQLAdd("WHERE ID = :x OR ID + 1 = :X");
    q.SQLAdd("ORDER BY ID");
    ASSERT_EQ(q.ParamCount(), 1);
    q.ParamByName("X").SetAsInteger(2);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);  // ID 2 and ID 1 (1 + 1 = 2)
    EXPECT_EQ(q.FieldByName("LIT").AsString(), "a:b");
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);

    EXPECT_THROW(q.ParamByName("c"), Error);

    // Changing the SQL closes the query and keeps the values of names that remain.
    q.SQLClear();
    EXPECT_FALSE(q.Active());
    q.SQLAdd("SELECT NOME FROM TITULO WHERE ID = :x AND NOME <> :nome");
    EXPECT_EQ(q.ParamCount(), 2);
    EXPECT_EQ(q.ParamByName("x").Value().toInt(), 2);
    q.ParamByName("nome").SetAsString("");
    q.Open();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Bia");

    // An unset parameter binds NULL: nothing equals it.
    Query n(kName);
    n.SetSQL("SELECT COUNT(*) C FROM TITULO WHERE ID = :nada");
    n.Open();
    EXPECT_EQ(n.FieldByName("C").AsInteger(), 0);
}

TEST_P(QueryTest, NavigationFollowsDelphi)
{
    Query q(kName);
    q.SetSQL("SELECT ID FROM TITULO WHERE ID > :min ORDER BY ID");
    q.ParamByName("min").SetAsInteger(100);
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    EXPECT_TRUE(q.Eof());
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.RecNo(), 0);
    EXPECT_TRUE(q.FieldByName("ID").IsNull());
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.Close();

    q.ParamByName("min").SetAsInteger(0);
    q.Open();
    EXPECT_TRUE(q.Bof());
    EXPECT_FALSE(q.Eof());
    QList<qint64> seen;
    while (!q.Eof()) {
        seen << q.FieldByName("ID").AsInteger();
        q.Next();
    }
    EXPECT_EQ(seen, (QList<qint64>{1, 2, 3}));
    // Next on the last row sets Eof and stays on it.
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(q.RecNo(), 3);

    seen.clear();
    q.Last();
    EXPECT_TRUE(q.Eof());
    while (!q.Bof()) {
        seen << q.FieldByName("ID").AsInteger();
        q.Prior();
    }
    EXPECT_EQ(seen, (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);

    EXPECT_TRUE(q.Locate("id", 2));
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_FALSE(q.Bof());
    EXPECT_FALSE(q.Locate("ID", 99));
    EXPECT_EQ(q.RecNo(), 2);  // stays where it was
}

TEST_P(QueryTest, StatementsCommitAtOnceUnlessATransactionIsOpen)
{
    EXPECT_FALSE(db_->InTransaction());
    Insert(10, "fora", 1, QVariant(), QVariant());  // outside: committed at once
    db_->StartTransaction();
    EXPECT_TRUE(db_->InTransaction());
    EXPECT_THROW(db_->StartTransaction(), DatabaseError);
    Insert(11, "dentro", 1, QVariant(), QVariant());
    db_->Rollback();
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Count("ID = 10"), 1);
    EXPECT_EQ(Count("ID = 11"), 0);

    // A transaction the host opened on the same connection counts too.
    Raw("BEGIN");
    EXPECT_TRUE(db_->InTransaction());
    db_->Execute("DELETE TITULO WHERE ID = :id", {{"ID", 10}});
    Raw("ROLLBACK");
    EXPECT_EQ(Count("ID = 10"), 1);

    // COMMIT inside a block commits the open transaction.
    db_->StartTransaction();
    db_->Execute("Begin INSERT INTO TITULO (ID, NOME) VALUES (:ID, :NOME);  COMMIT; End; ",
                 {{"id", 12}, {"nome", "bloco"}});
    EXPECT_FALSE(db_->InTransaction());
    db_->Rollback();  // nothing open: does nothing
    EXPECT_EQ(Count("ID = 12"), 1);
}

TEST_P(QueryTest, DatabaseErrorsCarryTheStatement)
{
    Query q(kName);
    q.SetSQL("SELECT NAO_EXISTE FROM TITULO");
    try {
        q.Open();
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith("Erro no banco de dados: ")) << e.Message().toStdString();
        EXPECT_TRUE(e.Detail().contains("NAO_EXISTE")) << e.Detail().toStdString();
    }
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(db_->Execute("INSERT INTO TITULO (ID) VALUES (1)"), DatabaseError);  // duplicate key
}

TEST_P(QueryTest, RegistryDatasetsAndAdoptedConnection)
{
    EXPECT_EQ(Database::Find("BANCO_TESTE"), db_.get());
    EXPECT_EQ(Database::Find("outro"), nullptr);
    {
        Query a(kName), b(kName);
        a.SetSQL("SELECT ID FROM TITULO");
        b.SetSQL("SELECT NOME FROM TITULO");
        a.Open();
        b.Open();
        EXPECT_EQ(db_->DataSetCount(), 2);
        db_->CloseDataSets();
        EXPECT_FALSE(a.Active());
        EXPECT_FALSE(b.Active());
    }
    EXPECT_EQ(db_->DataSetCount(), 0);  // destroyed queries detach

    Query q(kName);
    q.SetSQL("SELECT ID FROM TITULO");
    q.Open();
    db_->Close();
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(db_->Connected());
    EXPECT_TRUE(conn_.isOpen());  // the host's connection stays open
    EXPECT_THROW(q.Open(), DatabaseError);
    db_->Adopt(conn_);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);

    Query orphan(QStringLiteral("SEM_BANCO"));
    orphan.SetSQL("SELECT 1 FROM DUAL");
    EXPECT_THROW(orphan.Open(), Error);
}

TEST_P(QueryTest, ModelShowsTheVisibleRows)
{
    Query q(kName);
    q.SetSQL("SELECT ID, DATA, VALOR FROM TITULO ORDER BY ID");
    QAbstractTableModel* m = q.Model();
    EXPECT_EQ(m->rowCount(), 0);
    q.Open();
    ASSERT_EQ(m->rowCount(), 3);
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().toUpper(), "DATA");
    EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole).toString(), "06/05/2024 07:08:09");
    EXPECT_EQ(m->data(m->index(0, 2), Qt::DisplayRole).toString(), "1234,5");
    EXPECT_DOUBLE_EQ(m->data(m->index(0, 2), Qt::EditRole).toDouble(), 1234.5);
    // A display format shapes the shown text only, and outlives a reopening.
    q.SetDisplayFormat("valor", "###,###,##0.00");
    q.Close();
    q.Open();
    EXPECT_EQ(m->data(m->index(0, 2), Qt::DisplayRole).toString(), "1.234,50");
    EXPECT_EQ(q.FieldByName("VALOR").DisplayText(), "1.234,50");
    EXPECT_DOUBLE_EQ(m->data(m->index(0, 2), Qt::EditRole).toDouble(), 1234.5);
    q.Delete();  // no DeleteSQL: the buffer only
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(Count(), 3);
    q.Close();
    EXPECT_EQ(m->rowCount(), 0);
}

KOVRA_DB_ENGINES(QueryTest);

// A connection of our own, from the parameter lines.
TEST(DatabaseOpen, OwnConnectionFromParams)
{
    Database db(QStringLiteral("Proprio"));
    db.Params << "QT DRIVER=QSQLITE" << "DATABASE NAME=:memory:" << "language=2";
    EXPECT_EQ(db.ParamValue("LANGUAGE"), "2");
    EXPECT_EQ(db.ParamValue("nada"), "");
    int calls = 0;
    db.AfterConnect = [&](Database& d) {
        ++calls;
        d.Execute("CREATE TABLE T (X NUMBER)");
    };
    db.Open();
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(db.OwnsConnection());
    EXPECT_EQ(calls, 1);
    const QString name = db.Handle().connectionName();
    db.Close();
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(QSqlDatabase::contains(name));

    Database bad(QStringLiteral("Ruim"));
    bad.Params << "QT DRIVER=QSQLITE" << "DATABASE NAME=/nao/existe/banco.db";
    EXPECT_THROW(bad.Open(), DatabaseError);
}

}  // namespace
