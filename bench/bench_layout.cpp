// Cost of writing a record and of reading a return line: the layout engine's
// Grava of a CNAB 240 segment A table into ArquivoTexto (from given values, and
// from the current row of a db::Query of many rows, as the runs read their items),
// building the table itself, and the field reads of the CNAB 240 and PagFor
// returns.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include "kovrabank/bankfile.h"
#include "kovrabank/db.h"
#include "layouts/cnab240/reader.h"
#include "layouts/cnab240/writer.h"
#include "layouts/layout.h"
#include "layouts/pagfor/reader.h"

using namespace kovra;

namespace {

QJsonObject LoteCnab240()
{
    QFile f(QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/lote.json"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("lote.json");
    return QJsonDocument::fromJson(f.readAll()).object();
}

layout::LinhaValores Valores(const QJsonObject& o)
{
    layout::LinhaValores l;
    for (auto it = o.begin(); it != o.end(); ++it)
        l.Define(it.key(), it.value().toVariant());
    return l;
}

// Records the names a table reads, so a query can be given exactly those columns.
class LinhaQueAnota final : public layout::Linha {
public:
    explicit LinhaQueAnota(const layout::Linha& base) : base_(base) {}
    bool Nulo(const QString& c) const override { return base_.Nulo(Anota(c)); }
    QString Texto(const QString& c) const override { return base_.Texto(Anota(c)); }
    double Numero(const QString& c) const override { return base_.Numero(Anota(c)); }
    QDate Data(const QString& c) const override { return base_.Data(Anota(c)); }
    mutable QSet<QString> nomes;

private:
    const QString& Anota(const QString& c) const
    {
        nomes.insert(c.toUpper());
        return c;
    }
    const layout::Linha& base_;
};

// The sources of the first title item of the CNAB 240 fixture batch.
struct Fixture {
    QJsonObject lote = LoteCnab240();
    QJsonObject item = lote.value(QStringLiteral("itens")).toArray().first().toObject();
    layout::LinhaValores par = Valores(lote.value(QStringLiteral("parametro")).toObject());
    layout::LinhaValores pag = Valores(lote.value(QStringLiteral("pagamento")).toObject());
    layout::LinhaValores lot = Valores(QJsonObject{{QStringLiteral("NUMERO_LOTE"), 1},
                                                   {QStringLiteral("MODALIDADE_PAGAMENTO"), QStringLiteral("01")},
                                                   {QStringLiteral("FINALIDADE_DOC"), QStringLiteral("01")}});
    layout::LinhaValores arq = Valores(item);
};

const QDateTime kAgora(QDate(2024, 5, 8), QTime(14, 30, 5));

void BM_MontaSegmentoA(benchmark::State& state)
{
    Fixture fx;
    remessa::cnab240::Fontes f{fx.par, fx.pag, fx.lot, fx.arq, kAgora};
    for (auto _ : state)
        benchmark::DoNotOptimize(remessa::cnab240::SegmentoA(f));
}
BENCHMARK(BM_MontaSegmentoA);

void BM_GravaSegmentoA(benchmark::State& state)
{
    Fixture fx;
    remessa::cnab240::Fontes f{fx.par, fx.pag, fx.lot, fx.arq, kAgora};
    const layout::Registro segmento = remessa::cnab240::SegmentoA(f);
    QTemporaryDir dir;
    ArquivoTexto arquivo;
    arquivo.Rewrite(dir.filePath(QStringLiteral("bench.rem")));
    for (auto _ : state)
        layout::Grava(segmento, arquivo);
    arquivo.Conclui();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * 242);
}
BENCHMARK(BM_GravaSegmentoA);

// The run's shape: a query of N item rows, the table read from its current row,
// one record per row. The time per row should not grow with N.
void BM_GravaSegmentoADaQuery(benchmark::State& state)
{
    const int linhas = int(state.range(0));
    Fixture fx;
    // The columns segment A reads, with the fixture item's values.
    LinhaQueAnota anota(fx.arq);
    remessa::cnab240::Fontes fa{fx.par, fx.pag, fx.lot, anota, kAgora};
    (void)layout::Monta(remessa::cnab240::SegmentoA(fa));
    QStringList colunas = anota.nomes.values();
    colunas.sort();

    const QString nome = QStringLiteral("bench-layout-%1").arg(linhas);
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        conn.setDatabaseName(QStringLiteral(":memory:"));
        conn.open();
        QSqlQuery q(conn);
        if (!q.exec(QStringLiteral("CREATE TABLE ITENS (%1)").arg(colunas.join(u','))))
            throw std::runtime_error(q.lastError().text().toStdString());
        conn.transaction();
        q.prepare(QStringLiteral("INSERT INTO ITENS VALUES (%1)").arg(QStringList(colunas.size(), QStringLiteral("?")).join(u',')));
        for (int r = 0; r < linhas; ++r) {
            for (int c = 0; c < colunas.size(); ++c) {
                const QJsonValue v = fx.item.value(colunas[c].toLower());
                q.bindValue(c, v.isUndefined() || v.isNull() ? QVariant() : v.toVariant());
            }
            if (!q.exec())
                throw std::runtime_error(q.lastError().text().toStdString());
        }
        conn.commit();
    }
    {
        db::Database banco(nome);
        banco.Adopt(QSqlDatabase::database(nome));
        db::Query itens(&banco);
        itens.SetSQL(QStringLiteral("SELECT * FROM ITENS"));
        itens.Open();
        layout::LinhaQuery arq(itens);
        remessa::cnab240::Fontes f{fx.par, fx.pag, fx.lot, arq, kAgora};
        const layout::Registro segmento = remessa::cnab240::SegmentoA(f);
        QTemporaryDir dir;
        for (auto _ : state) {
            ArquivoTexto arquivo;
            arquivo.Rewrite(dir.filePath(QStringLiteral("bench.rem")));
            for (itens.First(); !itens.Eof(); itens.Next()) {
                ++f.sequenciaLote;
                layout::Grava(segmento, arquivo);
            }
            arquivo.Close();
        }
        state.SetItemsProcessed(state.iterations() * linhas);
    }
    QSqlDatabase::removeDatabase(nome);
}
BENCHMARK(BM_GravaSegmentoADaQuery)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

QStringList Linhas(const QString& caminho)
{
    return LeitorTexto::LeLinhas(caminho);
}

// The CNAB 240 reader on a return file: recognition of every line, the fields of
// every detail line.
void BM_LeRetornoCnab240(benchmark::State& state)
{
    const QStringList linhas = Linhas(QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/retorno_manual.ret"));
    retorno::LeitorCNAB240 leitor;
    qint64 detalhes = 0;
    for (auto _ : state) {
        for (const QString& linha : linhas) {
            leitor.Observa(linha);
            if (leitor.Detalhe(linha)) {
                benchmark::DoNotOptimize(leitor.Le(linha));
                ++detalhes;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * linhas.size());
    state.counters["detalhes"] = double(detalhes) / double(std::max<qint64>(1, state.iterations()));
}
BENCHMARK(BM_LeRetornoCnab240);

// layout::Le of every field the PagFor reader reads, on each detail line of a
// 500-position file.
void BM_LeCamposPagFor(benchmark::State& state)
{
    QStringList linhas = Linhas(QStringLiteral(KOVRA_LAYOUT_DATA "/pagfor/golden.rem"));
    linhas = linhas.mid(1, linhas.size() - 2);  // the items, header and trailer aside
    const std::vector<leiautes::CampoLido> campos = retorno::LeitorBradesco::Campos();
    for (auto _ : state)
        for (const QString& linha : linhas)
            for (const leiautes::CampoLido& c : campos)
                benchmark::DoNotOptimize(layout::Le(c, linha));
    state.SetItemsProcessed(state.iterations() * linhas.size());
    state.counters["campos"] = double(campos.size());
}
BENCHMARK(BM_LeCamposPagFor);

}  // namespace
