// Editing a Query's buffer: immediate updates, cached updates with their apply,
// rollback on failure, cancel and commit of the cache.

#include "test_db_fixture.h"

#include "kovrabank/error.h"

using kovra::DatabaseError;
using kovra::Error;
using kovra::db::DataSetState;
using kovra::db::FieldType;
using kovra::db::Query;
using kovra::db::UpdateStatus;

namespace {

class EditTest : public dbtest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db_->Execute(
            "CREATE TABLE ITEM (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(20) NOT NULL, "
            "OBS VARCHAR2(20), ANTIGO VARCHAR2(20))");
        db_->Execute("INSERT INTO ITEM (ID, NOME, OBS) VALUES (1, 'um', NULL)");
        db_->Execute("INSERT INTO ITEM (ID, NOME, OBS) VALUES (2, 'dois', 'x')");
        db_->Execute("INSERT INTO ITEM (ID, NOME, OBS) VALUES (3, 'tres', NULL)");
    }

    // The query with the statements that write its rows back.
    void Prepare(Query& q, bool cached)
    {
        q.SetSQL("SELECT ID, NOME, OBS FROM ITEM ORDER BY ID");
        q.CachedUpdates = cached;
        q.InsertSQL << "INSERT INTO ITEM (ID, NOME, OBS) VALUES (:ID, :NOME, :OBS)";
        // ANTIGO records the old value of OBS as bound: a NULL must stay NULL.
        q.ModifySQL << "UPDATE ITEM SET ID = :ID, NOME = :NOME, OBS = :OBS, ANTIGO = :OLD_OBS"
                    << "WHERE ID = :OLD_ID";
        q.DeleteSQL << "DELETE FROM ITEM WHERE ID = :OLD_ID";
        q.Open();
    }

    // The table as "id:nome:obs" lines, NULL shown as "-".
    QStringList Table()
    {
        QStringList out;
        QSqlQuery q(conn_);
        EXPECT_TRUE(q.exec("SELECT ID, NOME, OBS FROM ITEM ORDER BY ID"));
        while (q.next()) {
            out << QStringLiteral("%1:%2:%3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString(), q.value(2).isNull() ? "-" : q.value(2).toString());
        }
        return out;
    }

    static QStringList Buffer(Query& q)
    {
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            out << QStringLiteral("%1:%2:%3")
                       .arg(q.FieldByName("ID").AsInteger())
                       .arg(q.FieldByName("NOME").AsString(),
                            q.FieldByName("OBS").IsNull() ? "-" : q.FieldByName("OBS").AsString());
        }
        return out;
    }
};

TEST_P(EditTest, PostAndDeleteWriteAtOnceWithoutCache)
{
    Query q(kName);
    Prepare(q, false);
    q.Edit();
    EXPECT_EQ(q.State(), DataSetState::Edit);
    q.FieldByName("nome").SetAsString("UM");
    EXPECT_EQ(q.FieldByName("NOME").OldValue().toString(), "um");
    q.Post();
    EXPECT_EQ(q.State(), DataSetState::Browse);
    EXPECT_EQ(Table(), (QStringList{"1:UM:-", "2:dois:x", "3:tres:-"}));
    EXPECT_TRUE(Scalar("SELECT ANTIGO FROM ITEM WHERE ID = 1").isNull());  // :OLD_OBS bound NULL
    EXPECT_FALSE(q.UpdatesPending());

    q.Next();  // on 2: a blank row goes before it
    q.Insert();
    q.FieldByName("ID").SetAsInteger(5);
    q.FieldByName("NOME").SetAsString("cinco");
    q.Post();
    q.Append();
    q.FieldByName("ID").SetAsString("6");  // text into a number field
    q.FieldByName("NOME").SetAsString("seis");
    q.Post();
    EXPECT_EQ(Buffer(q), (QStringList{"1:UM:-", "5:cinco:-", "2:dois:x", "3:tres:-", "6:seis:-"}));
    EXPECT_EQ(Table(), (QStringList{"1:UM:-", "2:dois:x", "3:tres:-", "5:cinco:-", "6:seis:-"}));

    ASSERT_TRUE(q.Locate("ID", 2));
    q.Delete();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);  // the row that followed
    EXPECT_EQ(q.RecordCount(), 4);
    EXPECT_EQ(Table(), (QStringList{"1:UM:-", "3:tres:-", "5:cinco:-", "6:seis:-"}));

    // A refused Post keeps the edit open with the values typed.
    q.Edit();
    q.FieldByName("NOME").Clear();  // NOT NULL
    EXPECT_THROW(q.Post(), DatabaseError);
    EXPECT_EQ(q.State(), DataSetState::Edit);
    q.Cancel();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "tres");
}

TEST_P(EditTest, CancelAndEditRules)
{
    Query q(kName);
    Prepare(q, false);
    EXPECT_THROW(q.FieldByName("NOME").SetAsString("x"), Error);  // not editing
    q.Next();
    q.Insert();
    EXPECT_EQ(q.RecNo(), 2);
    q.Cancel();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 2);
    EXPECT_EQ(q.RecordCount(), 3);
    q.Edit();
    q.FieldByName("NOME").SetAsString("mudado");
    q.Cancel();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "dois");

    // Edit on an empty dataset inserts; the fields defined before Open give the columns.
    Query vazio(kName);
    vazio.AddFieldDef("CODIGO", FieldType::Integer);
    vazio.AddFieldDef("DATA", FieldType::DateTime);
    vazio.Open();
    EXPECT_TRUE(vazio.IsEmpty());
    vazio.Edit();
    EXPECT_EQ(vazio.State(), DataSetState::Insert);
    vazio.FieldByName("codigo").SetAsInteger(7);
    vazio.FieldByName("data").SetAsString("31/12/2024");
    vazio.Post();
    EXPECT_EQ(vazio.RecordCount(), 1);
    EXPECT_EQ(vazio.FieldByName("DATA").AsString(), "31/12/2024");
    EXPECT_EQ(vazio.FieldByName("DATA").AsDate(), QDate(2024, 12, 31));
}

TEST_P(EditTest, CachedUpdatesApplyWithOldValues)
{
    Query q(kName);
    Prepare(q, true);
    q.Edit();  // row 1: OBS is NULL
    q.FieldByName("ID").SetAsInteger(10);
    q.FieldByName("OBS").SetAsString("novo");
    q.Post();
    EXPECT_EQ(q.RowStatus(), UpdateStatus::Modified);
    q.Edit();  // a second edit of the same row keeps the original old values
    q.FieldByName("NOME").SetAsString("dez");
    q.Post();
    q.Next();
    q.Delete();  // row 2
    q.Append();
    q.FieldByName("ID").SetAsInteger(4);
    q.FieldByName("NOME").SetAsString("quatro");
    q.Post();
    q.Append();  // inserted and deleted before apply: never written
    q.FieldByName("ID").SetAsInteger(99);
    q.FieldByName("NOME").SetAsString("nunca");
    q.Post();
    q.Delete();

    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(Buffer(q), (QStringList{"10:dez:novo", "3:tres:-", "4:quatro:-"}));
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(Table(), (QStringList{"1:um:-", "2:dois:x", "3:tres:-"}));  // nothing written yet

    q.ApplyUpdates();
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Table(), (QStringList{"3:tres:-", "4:quatro:-", "10:dez:novo"}));
    EXPECT_TRUE(Scalar("SELECT ANTIGO FROM ITEM WHERE ID = 10").isNull());
    EXPECT_TRUE(q.UpdatesPending());  // until CommitUpdates, as BDE
    q.CommitUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    q.First();
    EXPECT_EQ(q.RowStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(q.FieldByName("ID").OldValue().toInt(), 10);
}

TEST_P(EditTest, FailedApplyRollsBackAndKeepsTheCache)
{
    Query q(kName);
    Prepare(q, true);
    q.Edit();
    q.FieldByName("NOME").SetAsString("UM");
    q.Post();
    q.Next();
    q.Edit();
    q.FieldByName("ID").SetAsInteger(3);  // duplicate key: the second statement fails
    q.Post();
    q.Last();
    q.Delete();
    const QStringList before = Buffer(q);

    EXPECT_THROW(q.ApplyUpdates(), DatabaseError);
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Table(), (QStringList{"1:um:-", "2:dois:x", "3:tres:-"}));  // the first update undone
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(Buffer(q), before);
    q.First();
    EXPECT_EQ(q.RowStatus(), UpdateStatus::Modified);

    // Fixed, the same cache applies.
    q.Next();
    q.Edit();
    q.FieldByName("ID").SetAsInteger(20);
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(Table(), (QStringList{"1:UM:-", "20:dois:x"}));
}

TEST_P(EditTest, FailedApplyInsideTheHostTransactionUndoesOnlyItsOwnWork)
{
    Query q(kName);
    Prepare(q, true);
    q.Edit();
    q.FieldByName("NOME").SetAsString("UM");
    q.Post();
    q.Next();
    q.Edit();
    q.FieldByName("NOME").Clear();  // NOT NULL
    q.Post();

    db_->StartTransaction();
    db_->Execute("INSERT INTO ITEM (ID, NOME) VALUES (50, 'do host')");
    EXPECT_THROW(q.ApplyUpdates(), DatabaseError);
    EXPECT_TRUE(db_->InTransaction());  // still the host's to finish
    db_->Commit();
    EXPECT_EQ(Table(), (QStringList{"1:um:-", "2:dois:x", "3:tres:-", "50:do host:-"}));
    EXPECT_TRUE(q.UpdatesPending());
}

TEST_P(EditTest, CancelUpdatesRestoresTheOpenedRows)
{
    Query q(kName);
    Prepare(q, true);
    const QStringList opened = Buffer(q);
    q.First();
    q.Edit();
    q.FieldByName("OBS").SetAsString("mudou");
    q.Post();
    q.Next();
    q.Delete();
    q.Insert();
    q.FieldByName("ID").SetAsInteger(8);
    q.FieldByName("NOME").SetAsString("oito");
    q.Post();
    EXPECT_NE(Buffer(q), opened);
    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(Buffer(q), opened);
    EXPECT_EQ(Table(), opened);

    // After CommitUpdates, cancelling returns to the committed state.
    q.First();
    q.Edit();
    q.FieldByName("NOME").SetAsString("primeiro");
    q.Post();
    q.CommitUpdates();
    q.Edit();
    q.FieldByName("NOME").SetAsString("outro");
    q.Post();
    q.CancelUpdates();
    q.First();
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "primeiro");
}

KOVRA_DB_ENGINES(EditTest);

}  // namespace
