#include "schema.h"

#include <QRegularExpression>
#include <QStringList>

namespace kovra::hostdb::schema {

std::vector<Block> Blocks()
{
    // Append new features at the end: the order is the order of creation.
    std::vector<Block> blocos{
        BaseBlock(),
        RetornoBlock(),
        RemessaBlock(),
    };
    // Then each layout's occurrence codes, in the registry's order.
    for (Block& b : OcorrenciasBlocks())
        blocos.push_back(std::move(b));
    blocos.push_back(IndicesBlock());
    blocos.push_back(ReceberBlock());
    blocos.push_back(DuplicataBlock());
    blocos.push_back(ChequesBlock());
    blocos.push_back(TransferenciasBlock());
    blocos.push_back(VisaoRemessaNoArquivoBlock());
    return blocos;
}

Block IndicesBlock()
{
    // name, table (schema, table), columns
    static const char* const kIndices[][4] = {
        {"IX_ITEM_PAG_PAGAMENTO", "KOVRA_FIN", "ITEM_PAGAMENTO_ELETRONICO", "SEQUENCIAL_PAGAMENTO"},
        {"IX_ITEM_PAG_TITULO", "KOVRA_FIN", "ITEM_PAGAMENTO_ELETRONICO", "SEQUENCIAL_TITULO_PAGAR"},
        {"IX_ITEM_PAG_MODALIDADE", "KOVRA_FIN", "ITEM_PAGAMENTO_ELETRONICO", "ID_TITULO_PAGAR_MODALIDADE"},
        {"IX_ITEM_TRANSF_PAGAMENTO", "KOVRA_FIN", "ITEM_PAGAMENTO_TRANSFERENCIA", "SEQUENCIAL_PAGAMENTO"},
        {"IX_MODALIDADE_TITULO", "KOVRA_FIN", "TITULO_PAGAR_MODALIDADE", "SEQUENCIAL_TITULO_PAGAR"},
        {"IX_MODALIDADE_RASTREAMENTO", "KOVRA_FIN", "TITULO_PAGAR_MODALIDADE", "CODIGO_RASTREAMENTO"},
        {"IX_LOG_REMESSA_TITULO", "KOVRA_FIN", "LOG_REMESSA_PAGFOR", "SEQUENCIAL_TITULO_PAGAR"},
    };
    Block b;
    b.name = QStringLiteral("indices-remessa-retorno");
    QStringList sqlite, postgres;
    for (const auto& ix : kIndices) {
        // SQLite names the index in the table's attached file; PostgreSQL puts it
        // in the table's schema.
        sqlite << QStringLiteral("CREATE INDEX IF NOT EXISTS %1.%2 ON %3 (%4)")
                      .arg(QLatin1String(ix[1]), QLatin1String(ix[0]), QLatin1String(ix[2]), QLatin1String(ix[3]));
        postgres << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2.%3 (%4)")
                        .arg(QString::fromLatin1(ix[0]).toLower(), QString::fromLatin1(ix[1]).toLower(),
                             QString::fromLatin1(ix[2]).toLower(), QString::fromLatin1(ix[3]).toLower());
    }
    b.sqlite = sqlite.join(QStringLiteral(";\n"));
    b.postgres = postgres.join(QStringLiteral(";\n"));
    return b;
}

namespace {

// Length of a $tag$ opener at `i` ("$$" or "$name$"), 0 when there is none.
int dollarTagLength(const QString& s, int i)
{
    if (s.at(i) != QLatin1Char('$'))
        return 0;
    int j = i + 1;
    while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
        ++j;
    if (j < s.size() && s.at(j) == QLatin1Char('$'))
        return j - i + 1;
    return 0;
}

// True when the statement being read is a SQLite trigger, whose body holds
// statements of its own: it ends only at the ';' after its closing END (so a
// statement inside the body must not end with a CASE's END).
bool isTrigger(const QString& statement)
{
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

bool endsWithEnd(const QString& statement)
{
    const QString t = statement.trimmed();
    if (!t.endsWith(QLatin1String("END"), Qt::CaseInsensitive))
        return false;
    const int before = int(t.size()) - 4;
    return before < 0 || !(t.at(before).isLetterOrNumber() || t.at(before) == QLatin1Char('_'));
}

}  // namespace

QStringList SplitScript(const QString& script)
{
    QStringList out;
    QString current;
    const int n = int(script.size());
    auto flush = [&] {
        const QString text = current.trimmed();
        // A piece holding only comments is no statement.
        QString probe = text;
        bool onlyComments = true;
        for (int i = 0; i < probe.size();) {
            if (probe.at(i).isSpace()) {
                ++i;
            } else if (probe.mid(i, 2) == QLatin1String("--")) {
                const int e = int(probe.indexOf(QLatin1Char('\n'), i));
                i = e < 0 ? int(probe.size()) : e + 1;
            } else if (probe.mid(i, 2) == QLatin1String("/*")) {
                const int e = int(probe.indexOf(QLatin1String("*/"), i + 2));
                i = e < 0 ? int(probe.size()) : e + 2;
            } else {
                onlyComments = false;
                break;
            }
        }
        if (!onlyComments)
            out << text;
        current.clear();
    };
    for (int i = 0; i < n;) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (script.at(j) == c) {
                    if (j + 1 < n && script.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const int end = qMin(j + 1, n);
            current += script.mid(i, end - i);
            i = end;
        } else if (script.mid(i, 2) == QLatin1String("--")) {
            const int e = int(script.indexOf(QLatin1Char('\n'), i));
            const int end = e < 0 ? n : e + 1;
            current += script.mid(i, end - i);
            i = end;
        } else if (script.mid(i, 2) == QLatin1String("/*")) {
            const int e = int(script.indexOf(QLatin1String("*/"), i + 2));
            const int end = e < 0 ? n : e + 2;
            current += script.mid(i, end - i);
            i = end;
        } else if (const int tag = dollarTagLength(script, i); tag > 0) {
            const QString marker = script.mid(i, tag);
            const int e = int(script.indexOf(marker, i + tag));
            const int end = e < 0 ? n : e + tag;
            current += script.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char(';')) {
            if (isTrigger(current) && !endsWithEnd(current)) {
                current += c;
                ++i;
                continue;
            }
            flush();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    flush();
    return out;
}

}  // namespace kovra::hostdb::schema
