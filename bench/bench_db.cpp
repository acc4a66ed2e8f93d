// Cost of the database layer a run is made of: db::Query reading a wide select
// of many rows (open, field reads on the current row, navigation), editing
// (Edit/SetValue/Post, cached updates) and the dialect (translation and
// parameter parsing of the host's items SQL). The sizes (rows) are the argument:
// the time per row should not grow with the rows.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include "db/remessa_host.h"
#include "kovrabank/db.h"

using namespace kovra;

namespace {

constexpr int kColunas = 60;  // as wide as a layout's items query, or wider

QString Coluna(int c)
{
    return QStringLiteral("CAMPO_%1").arg(c, 2, 10, QLatin1Char('0'));
}

void Nativo(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error((sql + QStringLiteral(": ") + q.lastError().text()).toStdString());
}

// An in-memory SQLite database with a table ITENS of `linhas` rows: a key, then
// texts, amounts and dates in turn; adopted by a db::Database.
struct Banco {
    QString nome;
    QSqlDatabase conn;
    std::unique_ptr<db::Database> db;

    explicit Banco(int linhas)
    {
        static int serie = 0;
        nome = QStringLiteral("bench-db-%1").arg(++serie);
        conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        conn.setDatabaseName(QStringLiteral(":memory:"));
        if (!conn.open())
            throw std::runtime_error("sqlite");
        QStringList defs{QStringLiteral("ID INTEGER PRIMARY KEY")};
        for (int c = 1; c < kColunas; ++c)
            defs << Coluna(c) + (c % 3 == 0 ? QStringLiteral(" NUMERIC") : QStringLiteral(" TEXT"));
        Nativo(conn, QStringLiteral("CREATE TABLE ITENS (%1)").arg(defs.join(u',')));
        conn.transaction();
        QSqlQuery ins(conn);
        QStringList marcas(kColunas, QStringLiteral("?"));
        ins.prepare(QStringLiteral("INSERT INTO ITENS VALUES (%1)").arg(marcas.join(u',')));
        for (int r = 1; r <= linhas; ++r) {
            ins.bindValue(0, r);
            for (int c = 1; c < kColunas; ++c) {
                if (c % 3 == 0)
                    ins.bindValue(c, r * 1.25 + c);
                else if (c % 3 == 1)
                    ins.bindValue(c, QStringLiteral("Fornecedor %1 de São João, campo %2").arg(r).arg(c));
                else
                    ins.bindValue(c, QStringLiteral("2024-05-%1").arg(1 + r % 28, 2, 10, QLatin1Char('0')));
            }
            if (!ins.exec())
                throw std::runtime_error(ins.lastError().text().toStdString());
        }
        conn.commit();
        db = std::make_unique<db::Database>(nome);
        db->Adopt(conn);
    }
    ~Banco()
    {
        db.reset();
        conn.close();
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    }
};

void Abre(db::Query& q)
{
    q.SetSQL(QStringLiteral("SELECT * FROM ITENS WHERE ID > :DESDE ORDER BY ID"));
    q.ParamByName(QStringLiteral("DESDE")).SetAsInteger(0);
    q.Open();
}

void BM_QueryOpen(benchmark::State& state)
{
    Banco b(int(state.range(0)));
    for (auto _ : state) {
        db::Query q(b.db.get());
        Abre(q);
        benchmark::DoNotOptimize(q.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueryOpen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A writer's reads of one item: a dozen fields by name, texts and amounts, on
// every row of the query.
void BM_QueryLeituraPorNome(benchmark::State& state)
{
    Banco b(int(state.range(0)));
    db::Query q(b.db.get());
    Abre(q);
    const QStringList textos{Coluna(1), Coluna(4), Coluna(7), Coluna(10), Coluna(31), Coluna(58)};
    const QStringList numeros{Coluna(3), Coluna(6), Coluna(30), Coluna(57)};
    for (auto _ : state) {
        for (q.First(); !q.Eof(); q.Next()) {
            if (q.IsEmpty())
                break;
            for (const QString& c : textos)
                benchmark::DoNotOptimize(q.FieldByName(c).AsString());
            for (const QString& c : numeros)
                benchmark::DoNotOptimize(q.FieldByName(c).AsFloat());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueryLeituraPorNome)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_QueryNavegacao(benchmark::State& state)
{
    Banco b(int(state.range(0)));
    db::Query q(b.db.get());
    Abre(q);
    for (auto _ : state) {
        for (q.First(); !q.Eof(); q.Next())
            benchmark::DoNotOptimize(q.RecNo());
        for (q.Last(); !q.Bof(); q.Prior())
            benchmark::DoNotOptimize(q.RecNo());
        benchmark::DoNotOptimize(q.Locate(QStringLiteral("ID"), QVariant(qint64(state.range(0) / 2))));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_QueryNavegacao)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Edit/SetValue/Post on every row, without update SQL (the buffer only), as the
// runs mark their grids.
void BM_QueryEdicao(benchmark::State& state)
{
    Banco b(int(state.range(0)));
    db::Query q(b.db.get());
    Abre(q);
    int volta = 0;
    for (auto _ : state) {
        ++volta;
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName(Coluna(1)).SetAsString(QStringLiteral("volta %1").arg(volta));
            q.FieldByName(Coluna(3)).SetAsFloat(volta);
            q.Post();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueryEdicao)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Cached updates: every row edited, then one ApplyUpdates running the modify
// statement per row, and CommitUpdates.
void BM_QueryCachedUpdates(benchmark::State& state)
{
    Banco b(int(state.range(0)));
    db::Query q(b.db.get());
    q.CachedUpdates = true;
    q.ModifySQL = {QStringLiteral("UPDATE ITENS SET %1 = :%1, %2 = :%2 WHERE ID = :OLD_ID").arg(Coluna(1), Coluna(3))};
    Abre(q);
    int volta = 0;
    for (auto _ : state) {
        ++volta;
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName(Coluna(1)).SetAsString(QStringLiteral("volta %1").arg(volta));
            q.FieldByName(Coluna(3)).SetAsFloat(volta);
            q.Post();
        }
        q.ApplyUpdates();
        q.CommitUpdates();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueryCachedUpdates)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The host's items SQL: the largest statement a send runs.
void BM_DialectTranslate(benchmark::State& state)
{
    const QString sql = hostdb::SqlArquivo(QStringLiteral("cnab240"));
    const db::Dialect dialeto(state.range(0) == 0 ? db::Engine::SQLite : db::Engine::PostgreSQL);
    for (auto _ : state)
        benchmark::DoNotOptimize(dialeto.Translate(sql));
    state.SetBytesProcessed(state.iterations() * sql.size());
    state.SetLabel(state.range(0) == 0 ? "SQLite" : "PostgreSQL");
}
BENCHMARK(BM_DialectTranslate)->Arg(0)->Arg(1);

void BM_ParseParameters(benchmark::State& state)
{
    const QString sql = db::Dialect(db::Engine::SQLite).Translate(hostdb::SqlArquivo(QStringLiteral("cnab240"))).front().sql;
    for (auto _ : state)
        benchmark::DoNotOptimize(db::ParseParameters(sql));
    state.SetBytesProcessed(state.iterations() * sql.size());
}
BENCHMARK(BM_ParseParameters);

// A small statement run again and again through a query, as the runs do per
// item: what translating, parsing and preparing cost on top of SQLite.
void BM_QueryPontual(benchmark::State& state)
{
    Banco b(1000);
    db::Query q(b.db.get());
    q.SetSQL(QStringLiteral("SELECT NVL(CAMPO_01, ' ') AS NOME, CAMPO_03 FROM ITENS WHERE ID = :ID"));
    qint64 id = 0;
    for (auto _ : state) {
        q.Close();
        q.ParamByName(QStringLiteral("ID")).SetAsInteger(1 + (id++ % 1000));
        q.Open();
        benchmark::DoNotOptimize(q.FieldByName(QStringLiteral("NOME")).AsString());
    }
}
BENCHMARK(BM_QueryPontual);

}  // namespace
