// The SDK as a host gets it: one header for everything, the version of the
// headers and of the library, and the check a host of another SDK meets before
// DBSync.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/host_run.h"
#include "support/testdb.h"

#include "db/hostdb.h"
#include "kovrabank/kovrabank.h"

QStringList TiposDoCabecalhoUnico();  // umbrella.cpp

using namespace kovra;

namespace {

TEST(CabecalhoUnico, IncluiTodoCabecalhoDoSdk)
{
    // umbrella.cpp compiled from kovrabank.h alone; here, no header of the folder
    // (nor the generated version.h) is left out of it.
    EXPECT_EQ(TiposDoCabecalhoUnico(),
              QStringList({QStringLiteral("007"), QStringLiteral(KOVRABANK_VERSION_STRING)}));

    QFile unico(QStringLiteral(KOVRA_SOURCE_DIR "/include/kovrabank/kovrabank.h"));
    ASSERT_TRUE(unico.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(unico.readAll());
    QStringList cabecalhos = QDir(QStringLiteral(KOVRA_SOURCE_DIR "/include/kovrabank"))
                                 .entryList({QStringLiteral("*.h")}, QDir::Files);
    cabecalhos.removeAll(QStringLiteral("kovrabank.h"));
    cabecalhos << QStringLiteral("version.h");
    for (const QString& h : cabecalhos)
        EXPECT_TRUE(texto.contains(QStringLiteral("#include \"kovrabank/%1\"").arg(h))) << h.toStdString();
}

TEST(ExemploDoReadme, EOHostMinimoQueOTesteDoPacoteCompila)
{
    // The README's example is the code the package test builds and runs.
    QFile readme(QStringLiteral(KOVRA_SOURCE_DIR "/README.md"));
    QFile host(QStringLiteral(KOVRA_SOURCE_DIR "/tests/package/host_minimo/main.cpp"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    ASSERT_TRUE(host.open(QIODevice::ReadOnly));
    const QString codigo = QString::fromUtf8(host.readAll());
    const qsizetype inicio = codigo.indexOf(QStringLiteral("#include"));
    ASSERT_GE(inicio, 0);
    const QString bloco = QStringLiteral("```cpp\n") + codigo.mid(inicio) + QStringLiteral("```");
    EXPECT_TRUE(QString::fromUtf8(readme.readAll()).contains(bloco));
}

class ConfereSdkTest : public test::EmbeddedDbTest {
protected:
    void TearDown() override
    {
        kovra_confere_sdk(KOVRABANK_SDK_VERSION);  // the next test starts accepted
        if (DataModule_Library)
            DataModule_Library->Database1.Close();
        EmbeddedDbTest::TearDown();
    }
    int sessao() { return scalar(QStringLiteral("select count(*) from kovra.kovra_session where name like '*BDE*%'")).toInt(); }
};

TEST_F(ConfereSdkTest, SoOSdkDaBibliotecaEAceito)
{
    // The generated header and the library built with it agree.
    EXPECT_STREQ(kovra_versao(), KOVRABANK_VERSION_STRING);
    EXPECT_EQ(kovra_sdk_versao(), KOVRABANK_SDK_VERSION);
    EXPECT_EQ(QStringLiteral(KOVRABANK_VERSION_STRING), QStringLiteral("%1.%2.%3")
                                                            .arg(KOVRABANK_VERSION_MAJOR)
                                                            .arg(KOVRABANK_VERSION_MINOR)
                                                            .arg(KOVRABANK_VERSION_PATCH));

    EXPECT_EQ(kovra_confere_sdk(KOVRABANK_SDK_VERSION), nullptr);
    EXPECT_EQ(ConfereSdk(), nullptr);
    // Newer, older and no number at all: each refused, naming both SDKs and the library.
    for (int host : {KOVRABANK_SDK_VERSION + 1, KOVRABANK_SDK_VERSION - 1, -3}) {
        const char* recusa = kovra_confere_sdk(host);
        ASSERT_NE(recusa, nullptr) << host;
        EXPECT_EQ(QString::fromUtf8(recusa),
                  QStringLiteral("O sistema foi compilado com o SDK %1 da kovrabank, mas a biblioteca carregada "
                                 "(kovrabank %2) é do SDK %3: os dois não podem trabalhar juntos. Instale a versão "
                                 "da biblioteca que acompanha o sistema ou recompile o sistema com os cabeçalhos "
                                 "desta biblioteca.")
                      .arg(host)
                      .arg(QStringLiteral(KOVRABANK_VERSION_STRING))
                      .arg(KOVRABANK_SDK_VERSION));
    }
    EXPECT_EQ(kovra_confere_sdk(KOVRABANK_SDK_VERSION), nullptr);  // a later matching check accepts again
}

TEST_F(ConfereSdkTest, DBSyncRecusaOHostDeOutroSdkSemTocarNaSessao)
{
    hostdb::WriteSessionParams(db(), {{QStringLiteral("LANGUAGE"), QStringLiteral("2")}});
    const int linhas = sessao();
    ASSERT_GT(linhas, 0);
    QSqlDatabase handle = db();

    const QString recusa = QString::fromUtf8(kovra_confere_sdk(KOVRABANK_SDK_VERSION + 1));
    try {
        DBSync(nullptr, &handle, nullptr);
        FAIL() << "DBSync aceitou um host de outro SDK";
    } catch (const std::exception& e) {  // what a host of another SDK can still read
        EXPECT_EQ(QString::fromUtf8(e.what()), recusa);
    }
    EXPECT_EQ(sessao(), linhas);  // the host's parameters were not read (nor deleted)

    // The same host, rebuilt with these headers: accepted, and the connection adopted.
    EXPECT_EQ(ConfereSdk(), nullptr);
    DBSync(nullptr, &handle, nullptr);
    EXPECT_EQ(sessao(), 0);  // read and deleted
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage(), 2);
}

TEST(ConfereSdkDoHost, OKovraHostParaNaRecusaAntesDoDBSync)
{
    // The reference host asks before every DBSync; a library that refuses its SDK
    // ends the command with the library's own text (its DBSync would abort).
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const test::HostRun r =
        test::RunHost({QStringLiteral("demo"), QStringLiteral("--db"), pasta.filePath(QStringLiteral("db")),
                       QStringLiteral("--saida"), pasta.filePath(QStringLiteral("saida"))},
                      pasta.path(), {}, {{QStringLiteral("KOVRABANK_LIBRARY"), QStringLiteral(KOVRA_SDK_ALHEIO)}});
    EXPECT_EQ(r.code, 1) << r.text().toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Biblioteca de outro SDK (teste): recusa."))) << r.text().toStdString();
}

}  // namespace
