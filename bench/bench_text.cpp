// Cost of the text routines that build every field of a bank record: one
// 240-position payment detail (CNAB 240 segment A shape) built field by field.
#include "kovrabank/text.h"

#include <QStringList>

#include <benchmark/benchmark.h>

using namespace kovra;

namespace {

// One payee's inputs to a detail record, with punctuation, accents and an amount in reais as a
// host would hold them.
struct Item {
    QString favorecido;
    QString documento;
    QString agencia;
    QString conta;
    double valor;
};

const QList<Item>& Itens()
{
    // Built once on first call, so the timed loop measures only record building. Four items with
    // accented names, CPF and CNPJ punctuation, short agency and account numbers, and an amount of
    // 1.005 on the half cent.
    static const QList<Item> itens = {
        {u"José D'Ávila Comércio de Peças Ltda"_qs, u"11.444.777/0001-61"_qs, u"1234"_qs, u"56789-0"_qs, 1234.56},
        {u"Açougue São João"_qs, u"111.444.777-35"_qs, u"0001"_qs, u"12-3"_qs, 19.99},
        {u"Müller & Filhos Indústria"_qs, u"22.333.444/0001-81"_qs, u"3210"_qs, u"987654-3"_qs, 1.005},
        {u"Construtora Ômega Ltda"_qs, u"33.444.555/0001-02"_qs, u"77"_qs, u"1-9"_qs, 987654.32},
    };
    return itens;
}

// Appends the fields in record order, each padded or cut to a fixed width. The first 17 positions
// are 3+4+1+5+4; agency 5, account 13, name 30, document 20, "15032024BRL" 11, and the amount and
// fee 15 each bring it to 126 before FormataNumero15.
QString Detalhe(const Item& item, int sequencial)
{
    QString r;
    // Reserving the record's width up front avoids reallocation as the fields are appended.
    r.reserve(240);
    r += u"341"_qs;
    r += PreencheZerosEsquerda(QString::number(1), 4);
    r += u"3"_qs;
    r += PreencheZerosEsquerda(QString::number(sequencial), 5);
    r += u"A000"_qs;
    r += PreencheZerosEsquerda(SomenteNumeros(item.agencia), 5);
    r += PreencheZerosEsquerda(SomenteNumeros(item.conta), 13);
    // Accents are removed and the text uppercased before the cut to 30, so the cut counts the
    // letters that end up in the record.
    r += PreencheEspacosDireita(Copy(RemoveAcentos(item.favorecido).toUpper(), 1, 30), 30);
    r += PreencheEspacosDireita(Copy(item.documento, 1, 20), 20);
    r += u"15032024BRL"_qs;
    r += PreencheZerosEsquerda(QString::number(Centavos(item.valor)), 15);
    // A late fee shown as text, then kept as digits: the FormatFloat path.
    r += PreencheZerosEsquerda(SomenteNumeros(FormatFloat(u"0.00"_qs, item.valor * 0.02)), 15);
    r += FormataNumero15(item.documento);
    // Fills the rest with spaces up to 240, whatever width the earlier fields took.
    r += Espacos(240 - int(r.size()));
    return r;
}

void BM_RegistroDetalhe(benchmark::State& state)
{
    // Keeps growing across iterations, so each record gets a new sequence number.
    int sequencial = 0;
    for (auto _ : state) {
        for (const Item& item : Itens())
            benchmark::DoNotOptimize(Detalhe(item, ++sequencial));
    }
    // One item per record: four per iteration.
    state.SetItemsProcessed(state.iterations() * Itens().size());
}
BENCHMARK(BM_RegistroDetalhe);

void BM_PreencheZerosEsquerda(benchmark::State& state)
{
    const QString texto = u"12345"_qs;
    for (auto _ : state)
        benchmark::DoNotOptimize(PreencheZerosEsquerda(texto, 15));
}
BENCHMARK(BM_PreencheZerosEsquerda);

void BM_RemoveAcentos(benchmark::State& state)
{
    const QString texto = u"José D'Ávila Comércio de Peças e Acessórios Ltda - São João"_qs;
    for (auto _ : state)
        benchmark::DoNotOptimize(RemoveAcentos(texto));
    // Counts UTF-16 units times sizeof(QChar), which is the text's size in memory and not its
    // UTF-8 length.
    state.SetBytesProcessed(state.iterations() * texto.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_RemoveAcentos);

void BM_FormatFloat(benchmark::State& state)
{
    const QString padrao = u"###,###,##0.00"_qs;
    double valor = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(padrao, valor));
        // Moving the value each iteration makes every call format a different number.
        valor += 0.01;
    }
}
BENCHMARK(BM_FormatFloat);

void BM_Centavos(benchmark::State& state)
{
    double valor = 19.99;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Centavos(valor));
        valor += 0.01;
    }
}
BENCHMARK(BM_Centavos);

}  // namespace
