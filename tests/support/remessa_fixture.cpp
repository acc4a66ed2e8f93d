#include "support/remessa_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <dlfcn.h>

#include "db/remessa_host.h"
#include "kovrabank/clock.h"
#include "kovrabank/datamodule.h"
#include "kovrabank/exports.h"
#include "kovrabank/bankfile.h"
#include "kovrabank/error.h"

namespace kovra::test {

QByteArray LeBytes(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList LinhasDoArquivo(const QByteArray& bytes)
{
    QStringList linhas = DeCp1252(bytes).split(QStringLiteral("\r\n"));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

QList<QByteArray> Mutante(QList<QByteArray> linhas, QRandomGenerator& rng)
{
    for (int m = 0; m < 4; ++m) {
        QByteArray& l = linhas[rng.bounded(int(linhas.size()))];
        if (l.isEmpty())
            continue;
        if (rng.bounded(2) == 0)
            l.truncate(rng.bounded(int(l.size())));
        else
            for (int b = 0; b < 8; ++b)
                l[rng.bounded(int(l.size()))] = char(rng.bounded(256));
    }
    return linhas;
}

namespace {

void* Simbolo(const QString& nome)
{
    void* f = dlsym(RTLD_DEFAULT, nome.toLatin1().constData());
    if (!f)
        throw Error(QStringLiteral("A biblioteca não exporta ") + nome);
    return f;
}

}  // namespace

ExportaRemessa RemessaDe(const QString& sufixo)
{
    return reinterpret_cast<ExportaRemessa>(Simbolo(QStringLiteral("ex_gera_pagamento_eletronico_") + sufixo));
}

ExportaRetorno RetornoDe(const QString& sufixo)
{
    return reinterpret_cast<ExportaRetorno>(Simbolo(QStringLiteral("ex_processar_retorno_") + sufixo));
}

void InsereLote(const QSqlDatabase& db, int lote, int banco, const QVariant& situacao)
{
    Exec(db, QStringLiteral("INSERT INTO KOVRA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_BANCO) VALUES (?, ?)"),
         {lote, banco});
    Exec(db, QStringLiteral("INSERT INTO KOVRA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO, "
                            "SEQUENCIAL_CONTA_CORRENTE, SITUACAO) VALUES (?, ?, ?, ?)"),
         {lote, QDate(2024, 1, 10), lote, situacao});
}

QDateTime HoraDoLote()
{
    return QDateTime(QDate(2024, 5, 8), QTime(14, 30, 5));
}

void HostDbTest::SetUp()
{
    ASSERT_TRUE(pasta.isValid());
    if (GetParam() == db::Engine::SQLite) {
        sqlite_ = std::make_unique<TempEmbeddedDb>(true);
    } else {
        if (!PgAvailable())
            GTEST_SKIP() << "sem servidor PostgreSQL";
        pg_ = std::make_unique<TempPgDb>(true);
    }
    QSqlDatabase handle = db();
    DBSync(nullptr, &handle, nullptr);
}

void HostDbTest::TearDown()
{
    Clock::Reset();
    if (DataModule_Library)
        DataModule_Library->Database1.Close();
    sqlite_.reset();
    pg_.reset();
}

QSqlDatabase HostDbTest::db() const
{
    return sqlite_ ? sqlite_->db() : pg_->db();
}

QJsonObject HostDbTest::LeLote(const QString& arquivo) const
{
    QJsonObject lote = QJsonDocument::fromJson(LeBytes(arquivo)).object();
    QJsonObject parametro = lote.value(QStringLiteral("parametro")).toObject();
    parametro.insert(QStringLiteral("diretorio_arquivo_remessa"), pasta.path() + QLatin1Char('/'));
    lote.insert(QStringLiteral("parametro"), parametro);
    return lote;
}

void HostDbTest::GeraRemessa(const QString& banco, ExportaRemessa exporta, const QJsonObject& lote,
                             const std::function<QString(QString)>& ajusta)
{
    hostdb::LimpaLogRemessa(db());
    sequencial = hostdb::ImportaLote(db(), lote);
    TF_Enviar_Pagamento_Banco form;
    hostdb::PreparaFormRemessa(form, banco, sequencial);
    if (ajusta)
        form.sSQLArquivo = ajusta(form.sSQLArquivo);
    TF_Enviar_Pagamento_Banco* endereco = &form;
    exporta(&endereco, &gerador);
}

QVariant HostDbTest::Situacao() const
{
    return Scalar(db(), QStringLiteral("SELECT SITUACAO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = ?"),
                  {sequencial});
}

void HostDbTest::ConfereGolden(const QByteArray& bytes, const QString& golden) const
{
    if (qEnvironmentVariableIntValue("KOVRA_GRAVA_GOLDEN") == 1 && GetParam() == db::Engine::SQLite) {
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    EXPECT_EQ(bytes, LeBytes(golden)) << "o arquivo difere de " << golden.toStdString();
}

}  // namespace kovra::test
