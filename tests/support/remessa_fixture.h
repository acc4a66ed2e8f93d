#pragma once
// The remittance and return runs against the host's database, driven as the host
// drives them: a fixture for each engine (the embedded SQLite database always,
// PostgreSQL when a server is up) and the fixture batches of tests/data imported
// and sent through a bank's export.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>

#include "kovrabank/db.h"
#include "kovrabank/exports.h"
#include "kovrabank/host.h"
#include "kovrabank/ui.h"
#include "support/testdb.h"

namespace kovra::test {

// The whole file; empty when it cannot be read.
QByteArray LeBytes(const QString& caminho);
// The records of a bank file (CP1252, every line ended by CR LF).
QStringList LinhasDoArquivo(const QByteArray& bytes);

// A damaged copy of a file's lines: four times, a line drawn at random is cut
// short or has eight of its bytes replaced.
QList<QByteArray> Mutante(QList<QByteArray> linhas, QRandomGenerator& rng);

// A layout's exports, found by name in the loaded library as a host finds them.
ExportaRemessa RemessaDe(const QString& sufixo);
ExportaRetorno RetornoDe(const QString& sufixo);

// A batch `lote` (paid on 2024-01-10) on an account of bank `banco` with the same
// key, in SITUACAO `situacao`: the rows a return's item lookup joins.
void InsereLote(const QSqlDatabase& db, int lote, int banco, const QVariant& situacao);

// The clock the fixture batches' files are written at (the golden files carry it).
QDateTime HoraDoLote();


// A case on each engine: the host's database with its demo data, adopted by the
// library through DBSync as a host does; a folder for the files; a scripted
// screen; and the remittance of a batch.
class HostDbTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override;     // skips the PostgreSQL case when no server is up
    void TearDown() override;  // the system clock again; Database1 closed, then the database

    QSqlDatabase db() const;

    // The fixture batch in the JSON file `arquivo`, its remittance folder set to
    // this test's folder.
    QJsonObject LeLote(const QString& arquivo) const;
    // Imports the batch as the host does and runs the export of bank `banco` on
    // it; `ajusta` changes the host's items SQL (a broken host).
    void GeraRemessa(const QString& banco, ExportaRemessa exporta, const QJsonObject& lote,
                     const std::function<QString(QString)>& ajusta = {});
    // SITUACAO of the batch GeraRemessa imported.
    QVariant Situacao() const;

    // Compares a generated file with its golden file. The golden files were written
    // by these runs once the checks by hand held; KOVRA_GRAVA_GOLDEN=1 writes them
    // again (from the SQLite case) after a deliberate layout change.
    void ConfereGolden(const QByteArray& bytes, const QString& golden) const;

    QTemporaryDir pasta;
    ui::ScriptedInteraction tela;
    ui::ScopedInteraction instalada{&tela};
    TGeradorRemessa gerador;
    qint64 sequencial = 0;

private:
    std::unique_ptr<TempEmbeddedDb> sqlite_;
    std::unique_ptr<TempPgDb> pg_;
};

}  // namespace kovra::test
