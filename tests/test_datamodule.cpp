// The shared data module's database routines, on a real embedded database.
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include "support/qt_printers.h"
#include "support/testdb.h"

#include "db/hostdb.h"
#include "kovrabank/kovrabank.h"

using namespace kovra;

namespace {

class DataModuleTest : public test::EmbeddedDbTest {
protected:
    void SetUp() override
    {
        EmbeddedDbTest::SetUp();
        QSqlDatabase handle = db();
        DBSync(nullptr, &handle, nullptr);
        ui::SetCurrent(&ui_);
    }
    void TearDown() override
    {
        ui::SetCurrent(nullptr);
        DataModule_Library->Database1.Close();
        EmbeddedDbTest::TearDown();
    }
    int count(const QString& sql) { return scalar(sql).toInt(); }

    ui::ScriptedInteraction ui_;
};

TEST_F(DataModuleTest, LeParametrosSessaoReadsInOrderStripsMarkerAndConsumesRows)
{
    exec("insert into kovra.kovra_session(name, c_value, n_value) values (?, ?, ?)", {"*BDE*LANGUAGE", "2", 2});
    exec("insert into kovra.kovra_session(name, c_value, n_value) values (?, ?, ?)", {"*BDE*SERVER NAME", "ORCL", 1});
    exec("insert into kovra.kovra_session(name, c_value, n_value) values (?, ?, ?)", {"*BDE*X*BDE*Y", "v", 3});
    exec("insert into kovra.kovra_session(name, c_value, n_value) values (?, ?, ?)", {"OTHER", "keep", 4});

    EXPECT_EQ(LeParametrosSessao(), QStringLiteral("SERVER NAME=ORCL\nLANGUAGE=2\nXY=v\n"));
    EXPECT_EQ(LeParametrosSessao(), QString());  // consumed
    EXPECT_EQ(count("select count(*) from kovra.kovra_session"), 1);  // other rows stay
}

TEST_F(DataModuleTest, ServerClockAndCompany)
{
    Clock::Set(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
    hostdb::SetServerClockOffset(3600);
    EXPECT_EQ(DataHoraServidor(), QDateTime(QDate(2026, 12, 15), QTime(11, 30, 0)));
    hostdb::SetServerClockOffset(0);
    Clock::Reset();

    EXPECT_EQ(EmpresaAtual(), 1);
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(999), QString());
    exec("update kovra_fis.empresa set razao_social = ? where codigo_empresa = 1", {QStringLiteral("Indústria Ação Ltda")});
    EXPECT_EQ(NomeEmpresa(1), QStringLiteral("INDÚSTRIA AÇÃO LTDA"));
}

TEST_F(DataModuleTest, ProximoValorSequence)
{
    exec("insert into main.kovra_sequence(nome, valor) values ('KOVRA_FIN.SEQ_TESTE', 41)");
    EXPECT_EQ(ProximoValorSequence(QStringLiteral(" KOVRA_FIN.SEQ_TESTE ")), 42);
    EXPECT_EQ(ProximoValorSequence(QStringLiteral("KOVRA_FIN.SEQ_TESTE")), 43);
    try {
        ProximoValorSequence(QStringLiteral("  KOVRA_FIN.SEQ_NADA  "));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Sequence KOVRA_FIN.SEQ_NADA não existe!"));
    }
}

TEST_F(DataModuleTest, LogotipoEmpresa)
{
    exec("update kovra_fis.empresa set logotipo = null");
    EXPECT_FALSE(LogotipoEmpresa().has_value());

    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    exec("update kovra_fis.empresa set logotipo = ? where codigo_empresa = 1", {bytes});
    auto logo = LogotipoEmpresa();
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(4, 3));

    exec("update kovra_fis.empresa set logotipo = ? where codigo_empresa = 1", {QByteArray("not an image")});
    EXPECT_FALSE(LogotipoEmpresa().has_value());
}

TEST_F(DataModuleTest, ValorConfiguracaoAndBuscaValor)
{
    exec("update kovra.config_kovra set validar_cnpj_cpf = 1");
    EXPECT_EQ(ValorConfiguracao(QStringLiteral("validar_cnpj_cpf")).toInt(), 1);
    exec("delete from kovra.config_kovra");
    EXPECT_TRUE(ValorConfiguracao(QStringLiteral("validar_cnpj_cpf")).isNull());

    EXPECT_EQ(BuscaValor(QStringLiteral("KOVRA_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA"),
                         QStringLiteral("CODIGO_EMPRESA"), 1)
                  .toInt(),
              1);
    EXPECT_TRUE(BuscaValor(QStringLiteral("KOVRA_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral("CODIGO_EMPRESA"), 1, QStringLiteral("CODIGO_EMPRESA = 2"))
                    .isNull());
    EXPECT_TRUE(BuscaValor(QStringLiteral("KOVRA_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA"),
                           QStringLiteral("CODIGO_EMPRESA"), 77)
                    .isNull());
}

TEST_F(DataModuleTest, DataSetAlterado)
{
    EXPECT_FALSE(DataSetAlterado(nullptr));
    db::Query q;
    q.SQLAdd(QStringLiteral("select codigo_empresa, razao_social from kovra_fis.empresa where codigo_empresa = 1"));
    EXPECT_FALSE(DataSetAlterado(&q));  // closed
    q.Open();
    EXPECT_FALSE(DataSetAlterado(&q));  // browse
    q.Edit();
    EXPECT_FALSE(DataSetAlterado(&q));  // nothing changed yet
    q.FieldByName(QStringLiteral("razao_social")).SetValue(QStringLiteral("Outra"));
    EXPECT_TRUE(DataSetAlterado(&q));
    q.Cancel();
    q.Insert();
    EXPECT_FALSE(DataSetAlterado(&q));  // a blank new row
    q.FieldByName(QStringLiteral("codigo_empresa")).SetValue(5);
    EXPECT_TRUE(DataSetAlterado(&q));
    q.Cancel();

    db::Query empty;
    empty.SQLAdd(QStringLiteral("select codigo_empresa from kovra_fis.empresa where 1 = 0"));
    empty.Open();
    EXPECT_FALSE(DataSetAlterado(&empty));  // no current record
}

TEST_F(DataModuleTest, AfterConnectSetsTheDefaultCompany)
{
    db::Database& d = DataModule_Library->Database1;
    for (const auto& [param, expected] : std::vector<std::pair<QString, int>>{
             {QStringLiteral("DEFAULT COMPANY=5"), 5},
             {QStringLiteral("DEFAULT COMPANY=x"), 1},
             {QString(), 1}}) {
        d.Params = param.isEmpty() ? QStringList() : QStringList{param};
        DataModule_Library->Database1AfterConnect(d);
        EXPECT_EQ(EmpresaAtual(), expected) << param.toStdString();
    }
}

}  // namespace
