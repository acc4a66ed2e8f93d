// kovra-bench-lote: a batch of N items for the end-to-end measurements, made by
// repeating the items of a layout's fixture batch (tests/layouts/<pasta>/lote.json).
//
//   kovra-bench-lote --lista
//       one line per layout with remittance and return and a fixture batch:
//       "<sufixo> <pasta> <posições>"
//   kovra-bench-lote --leiaute SUFIXO --itens N --saida F.json
//
// Each copy of the fixture's items gets keys of its own (item, title and title
// modality keys are moved by the width of the fixture's key range, per item kind),
// so the import accepts the batch, and so does the number that names a title to
// the bank (the tracking code's digits), so the return finds each item once;
// other texts (title numbers, names, barcodes) stay as they are, so the layout's
// checks pass as they do for the fixture.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>
#include <limits>

#include "kovrabank/layouts.h"

using namespace kovra;

namespace {

const QStringList kChaves = {QStringLiteral("sequencial_item_pagamento"), QStringLiteral("sequencial_titulo_pagar"),
                             QStringLiteral("id_titulo_pagar_modalidade")};

// Texts ending in digits that must differ per item; the digits are moved as the
// keys are, keeping their width.
const QStringList kIdentificadores = {QStringLiteral("codigo_rastreamento")};

// The trailing digits of a text, and the text before them.
std::pair<QString, QString> Sufixo(const QString& texto)
{
    qsizetype i = texto.size();
    while (i > 0 && texto.at(i - 1).isDigit())
        --i;
    return {texto.left(i), texto.mid(i)};
}

QString LoteDoLeiaute(const leiautes::Leiaute& l)
{
    return QDir(QStringLiteral(KOVRA_LAYOUT_DATA)).filePath(l.pasta + QStringLiteral("/lote.json"));
}

int Falha(const QString& texto)
{
    QTextStream(stderr) << "kovra-bench-lote: " << texto << '\n';
    return 1;
}

// The step of each key per item kind: the width of the range the fixture uses.
struct Faixa {
    qint64 menor = std::numeric_limits<qint64>::max();
    qint64 maior = 0;
};

QJsonObject Replica(const QJsonObject& base, qint64 n)
{
    const QJsonArray itens = base.value(QStringLiteral("itens")).toArray();
    QHash<QString, Faixa> faixas;  // "tipo/chave"
    for (const QJsonValue& v : itens) {
        const QJsonObject item = v.toObject();
        for (const QString& chave : kChaves + kIdentificadores) {
            if (!item.contains(chave))
                continue;
            Faixa& f = faixas[item.value(QStringLiteral("tipo")).toString() + u'/' + chave];
            const qint64 k = kChaves.contains(chave) ? item.value(chave).toInteger()
                                                     : Sufixo(item.value(chave).toString()).second.toLongLong();
            f.menor = std::min(f.menor, k);
            f.maior = std::max(f.maior, k);
        }
    }
    QJsonArray saida;
    for (qint64 i = 0; i < n; ++i) {
        const qint64 copia = i / itens.size();
        QJsonObject item = itens.at(i % itens.size()).toObject();
        for (const QString& chave : kChaves) {
            if (!item.contains(chave))
                continue;
            const Faixa& f = faixas[item.value(QStringLiteral("tipo")).toString() + u'/' + chave];
            item[chave] = item.value(chave).toInteger() + copia * (f.maior - f.menor + 1);
        }
        for (const QString& chave : kIdentificadores) {
            const auto [prefixo, digitos] = Sufixo(item.value(chave).toString());
            if (digitos.isEmpty() || copia == 0)
                continue;
            const Faixa& f = faixas[item.value(QStringLiteral("tipo")).toString() + u'/' + chave];
            const qint64 k = digitos.toLongLong() + copia * (f.maior - f.menor + 1);
            item[chave] = prefixo + QString::number(k).rightJustified(digitos.size(), u'0');
        }
        saida.append(item);
    }
    QJsonObject lote = base;
    lote[QStringLiteral("itens")] = saida;
    return lote;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto valor = [&](const QString& nome) {
        const qsizetype i = args.indexOf(nome);
        return i > 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };

    if (args.contains(QStringLiteral("--lista"))) {
        QTextStream out(stdout);
        for (const leiautes::Leiaute& l : leiautes::Todos())
            if (l.TemRemessa() && l.TemRetorno() && QFileInfo::exists(LoteDoLeiaute(l)))
                out << l.sufixo << ' ' << l.pasta << ' ' << l.tamanhoRegistro << '\n';
        return 0;
    }

    const QString sufixo = valor(QStringLiteral("--leiaute"));
    const QString saida = valor(QStringLiteral("--saida"));
    bool ok = false;
    const qint64 n = valor(QStringLiteral("--itens")).toLongLong(&ok);
    if (sufixo.isEmpty() || saida.isEmpty() || !ok || n <= 0)
        return Falha(QStringLiteral("uso: kovra-bench-lote --lista | --leiaute SUFIXO --itens N --saida F.json"));
    const leiautes::Leiaute* l = leiautes::PorSufixo(sufixo);
    if (!l || !l->TemRemessa())
        return Falha(QStringLiteral("leiaute sem remessa: ") + sufixo);

    QFile entrada(LoteDoLeiaute(*l));
    if (!entrada.open(QIODevice::ReadOnly))
        return Falha(QStringLiteral("não foi possível ler ") + entrada.fileName());
    const QJsonObject base = QJsonDocument::fromJson(entrada.readAll()).object();
    if (base.value(QStringLiteral("itens")).toArray().isEmpty())
        return Falha(entrada.fileName() + QStringLiteral(" não tem itens"));

    QFile arquivo(saida);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(QJsonDocument(Replica(base, n)).toJson(QJsonDocument::Compact)) < 0 || !arquivo.flush())
        return Falha(QStringLiteral("não foi possível gravar ") + saida);
    return 0;
}
