// kovra-bench-piso: the least database and file work a send of a batch must do,
// measured on the same database as the send, so a run can be judged against it:
//
//   - the batch's items read once: one SELECT of the title items joined to their
//     modality and title rows (and one of the transfers), every value kept;
//   - two point lookups per title item with prepared statements: the title by
//     its key and the supplier by its key;
//   - a file of one record of the layout's width per item written (and synced),
//     then read back line by line.
//
//   kovra-bench-piso --db DIR --pagamento N --posicoes 240|500 --saida F
//
// Prints "itens=<n> bytes=<file size>"; exit code 1 on any failure.
#include <QCoreApplication>
#include <QTextStream>

#include "db/hostdb.h"
#include "kovrabank/error.h"
#include "piso.h"

using namespace kovra;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto valor = [&](const QString& nome) {
        const qsizetype i = args.indexOf(nome);
        return i > 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    const QString dir = valor(QStringLiteral("--db"));
    const QString saida = valor(QStringLiteral("--saida"));
    const qint64 pagamento = valor(QStringLiteral("--pagamento")).toLongLong();
    const int posicoes = valor(QStringLiteral("--posicoes")).toInt();
    QTextStream err(stderr);
    if (dir.isEmpty() || saida.isEmpty() || pagamento <= 0 || posicoes <= 0) {
        err << "uso: kovra-bench-piso --db DIR --pagamento N --posicoes 240|500 --saida F\n";
        return 2;
    }
    try {
        const bench::Piso p = bench::MedePiso(hostdb::OpenEmbedded(dir, QStringLiteral("piso")), pagamento, posicoes, saida);
        QTextStream(stdout) << "itens=" << p.itens << " bytes=" << p.bytes << '\n';
    } catch (const Error& e) {
        err << "kovra-bench-piso: " << e.Message() << ' ' << e.Detail() << '\n';
        return 1;
    }
    return 0;
}
