// kovra-host transferencia: a transfer entered and deleted on the library's
// transfer screen as a user starts it from the command line; the movements the
// database then has; a refusal of the screen or of the command line leaves the
// database as it was.
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/host_run.h"

using namespace kovra;

namespace {

class HostTransferenciaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        db = pasta.filePath(QStringLiteral("db"));
        const test::HostRun init = test::RunHost({"init", "--db", db, "--demo"}, pasta.path());
        ASSERT_EQ(init.code, 0) << init.text().toStdString();
    }
    test::HostRun Transferencia(const QStringList& args)
    {
        return test::RunHost(QStringList{"transferencia", "--db", db, "--json"} + args, pasta.path());
    }

    QTemporaryDir pasta;
    QString db;
};

TEST_F(HostTransferenciaTest, CompraDeDolaresEExclusao)
{
    const test::HostRun r = Transferencia({"--origem", "2/27415", "--destino", "2/88021", "--valor", "5.743,20",
                                           "--data", "2025-03-14", "--historicos", "105/105", "--especies", "/TRC"});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    const QList<QJsonObject> resultado = test::Objetos(r, "resultado");
    ASSERT_EQ(resultado.size(), 1);
    EXPECT_EQ(resultado[0].value("valor").toString(), "5743.20");
    EXPECT_DOUBLE_EQ(resultado[0].value("cambio").toDouble(), 5.7432);  // the dollar on 14/03/2025
    const QList<QJsonObject> movimentos = test::Objetos(r, "movimento");
    ASSERT_EQ(movimentos.size(), 2);
    EXPECT_EQ(movimentos[0].value("conta").toInt(), 9201);
    EXPECT_EQ(movimentos[0].value("especie").toString(), "TRF");
    EXPECT_EQ(movimentos[1].value("conta").toInt(), 9203);
    EXPECT_EQ(movimentos[1].value("especie").toString(), "TRC");
    EXPECT_EQ(movimentos[1].value("valor").toString(), "1000.00");

    const int chave = resultado[0].value("transferencia").toInt();
    const test::HostRun excluida = Transferencia({"--exclui", QString::number(chave)});
    ASSERT_EQ(excluida.code, 0) << excluida.text().toStdString();
    EXPECT_TRUE(test::Objetos(excluida, "resultado").value(0).value("excluida").toBool());
    // Gone: deleting it again is refused.
    EXPECT_EQ(Transferencia({"--exclui", QString::number(chave)}).code, 1);
}

TEST_F(HostTransferenciaTest, RecusasNaoMudamNada)
{
    // The screen refuses: only the destination's history.
    const test::HostRun historico = Transferencia({"--origem", "2/27415", "--destino", "2/27416", "--valor", "100",
                                                   "--historicos", "/102"});
    EXPECT_EQ(historico.code, 1);
    EXPECT_TRUE(historico.text().contains("Histórico de Origem Inválido!")) << historico.text().toStdString();
    // A reconciled credit: the delete is refused with the screen's warning.
    const test::HostRun conciliada = Transferencia({"--exclui", "9203"});
    EXPECT_EQ(conciliada.code, 1);
    EXPECT_TRUE(conciliada.text().contains("foi conciliado no dia 21/03/2025")) << conciliada.text().toStdString();
    // Nothing was stored or lost.
    const test::HostRun outra = Transferencia({"--exclui", "9203"});
    EXPECT_EQ(outra.code, 1);
    test::ConfereRecusa({"transferencia", "--origem", "2", "--destino", "2/27416", "--valor", "1"}, db, 2,
                        "Use --origem EMPRESA/CONTA");
    test::ConfereRecusa({"transferencia", "--origem", "2/27415"}, db, 2, "Informe --origem EMPRESA/CONTA");
}

}  // namespace
