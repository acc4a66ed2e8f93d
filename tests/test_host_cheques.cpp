// kovra-host cheques: the treasury's run on the library's cheque screen, as a
// user starts it: the cheques of a range printed and numbered, with their backs,
// file copies, list of issued cheques and receipts; and the command lines it
// refuses.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/host_run.h"
#include "support/remessa_fixture.h"

using namespace kovra;

namespace {

const QString kGolden = QStringLiteral(KOVRA_TEST_DATA "/cheques/host/");

// KOVRA_GRAVA_GOLDEN=1 writes the golden file again after a deliberate change.
void ConfereGolden(const QString& arquivo, const QString& golden)
{
    const QByteArray obtido = test::LeBytes(arquivo);
    if (qEnvironmentVariableIntValue("KOVRA_GRAVA_GOLDEN") == 1) {
        QDir().mkpath(kGolden);
        QFile f(kGolden + golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(obtido);
        return;
    }
    EXPECT_EQ(QString::fromLatin1(obtido), QString::fromLatin1(test::LeBytes(kGolden + golden))) << golden.toStdString();
}

class HostChequesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta.isValid());
        db = pasta.filePath(QStringLiteral("db"));
        saida = pasta.filePath(QStringLiteral("saida"));
        const test::HostRun init = test::RunHost({"init", "--db", db, "--demo"}, pasta.path());
        ASSERT_EQ(init.code, 0) << init.text().toStdString();
    }

    test::HostRun Cheques(const QStringList& args)
    {
        return test::RunHost(QStringList{"cheques", "--db", db, "--saida", saida, "--json", "--banco", "237",
                                         "--agencia", "2286", "--conta", "45678"} +
                                 args,
                             pasta.path());
    }

    // documento of each cheque the run reported, by movement.
    static QMap<int, QString> Numeros(const test::HostRun& r)
    {
        QMap<int, QString> n;
        for (const QJsonObject& o : test::Objetos(r, "cheque"))
            n.insert(o.value("movimento").toInt(), o.value("documento").toString());
        return n;
    }

    QStringList Arquivos(const test::HostRun& r) const
    {
        QStringList nomes;
        for (const QJsonObject& o : test::Objetos(r, "resultado"))
            if (o.contains("arquivo"))
                nomes << QFileInfo(o.value("arquivo").toString()).fileName();
        return nomes;
    }

    QTemporaryDir pasta;
    QString db;
    QString saida;
};

// The whole run on the demo account: four cheques waiting, numbered from the
// next number (458) in the order the list shows them (payee), printed one per
// page, their backs (only the cheque that paid titles), the copies from number 7
// (the cheque of twenty titles over two pages, the commitment's cheque on one,
// none for the cheque that paid nothing recorded), the list and the receipts.
TEST_F(HostChequesTest, ImprimeNumeraECopiaOsChequesDaConta)
{
    const test::HostRun r = Cheques({"--verso", "--copia", "7", "--relacao", "--recibos"});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    const QMap<int, QString> numeros = Numeros(r);
    EXPECT_EQ(numeros.value(9101), "458");  // Ferragens ...
    EXPECT_EQ(numeros.value(9104), "459");  // José ...
    EXPECT_EQ(numeros.value(9103), "460");  // Prefeitura ...
    EXPECT_EQ(numeros.value(9102), "461");  // Transportadora ...
    EXPECT_EQ(numeros.value(9105), "457");  // printed before: untouched

    ConfereGolden(saida + "/cheques.txt", "cheques.txt");
    ConfereGolden(saida + "/versos-cheques.txt", "versos-cheques.txt");
    ConfereGolden(saida + "/Cheque.txt", "Cheque.txt");
    // The copies' job is the file itself.
    EXPECT_EQ(test::LeBytes(saida + "/copias-cheque-237.prn"), test::LeBytes(saida + "/Cheque.txt"));
    const QStringList arquivos = Arquivos(r);
    for (const char* esperado : {"cheques.prn", "cheques.pdf", "versos-cheques.prn", "Cheque.txt"})
        EXPECT_TRUE(arquivos.contains(QString::fromLatin1(esperado))) << esperado << "\n" << r.text().toStdString();
    EXPECT_FALSE(arquivos.filter(QStringLiteral("Relacao_Cheques_Emitidos")).isEmpty()) << r.text().toStdString();
    EXPECT_FALSE(arquivos.filter(QStringLiteral("Recibos")).isEmpty()) << r.text().toStdString();

    // A second run finds nothing waiting and says so.
    const test::HostRun outra = Cheques({});
    ASSERT_EQ(outra.code, 0) << outra.text().toStdString();
    EXPECT_TRUE(outra.text().contains(QStringLiteral("Não há cheques a imprimir"))) << outra.text().toStdString();
}

// A range of one number prints exactly one cheque: the first of the list.
TEST_F(HostChequesTest, FaixaDeUmNumeroImprimeUmCheque)
{
    const test::HostRun r = Cheques({"--inicial", "100", "--final", "100"});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    const QMap<int, QString> numeros = Numeros(r);
    EXPECT_EQ(numeros.value(9101), "100");
    for (int m : {9102, 9103, 9104})
        EXPECT_EQ(numeros.value(m), "-") << m;
    ConfereGolden(saida + "/cheques.txt", "cheque-100.txt");
}

TEST_F(HostChequesTest, RecusaLinhasDeComandoIncompletas)
{
    const QStringList conta{"cheques", "--banco", "237", "--agencia", "2286", "--conta", "45678"};
    test::ConfereRecusa({"cheques", "--banco", "237", "--conta", "45678"}, db, 2, "--agencia");
    test::ConfereRecusa(conta + QStringList{"--inicial", "101", "--final", "100"}, db, 2, "--final");
    test::ConfereRecusa(conta + QStringList{"--copia", "zero"}, db, 2, "--copia");
    test::ConfereRecusa({"cheques", "--banco", "237", "--agencia", "2286", "--conta", "99999"}, db, 1,
                        "A conta 99999 da agência 2286 do banco 237 não existe");
}

}  // namespace
