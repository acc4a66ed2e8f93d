// Fuzz target: the host's batch import (kovra::hostdb::ImportaLote) on arbitrary
// JSON. Each input runs inside a transaction of the harness that is rolled back
// afterwards, so every input meets the same database (ImportaLote then works under
// its savepoint, as it does when the host has a transaction open).
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <exception>
#include <typeinfo>

#include "db/remessa_host.h"
#include "fuzz_support.h"
#include "kovrabank/error.h"

namespace {

using kovra::fuzz::Achado;

// The tables the import writes.
const char* const kTabelas[] = {
    "KOVRA_FIN.BANCO",
    "KOVRA_FIN.CONTA_CORRENTE",
    "KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO",
    "KOVRA_FIN.PAGAMENTO_ELETRONICO",
    "KOVRA_MAT.FORNECEDOR",
    "KOVRA_FIN.TITULO_PAGAR",
    "KOVRA_FIN.TITULO_PAGAR_MODALIDADE",
    "KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO",
    "KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA",
};

// A digest of every row of those tables: a failed import must leave it unchanged.
QByteArray Digest(const QSqlDatabase& db)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const char* tabela : kTabelas) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(tabela))))
            Achado("fuzz_importa_lote", QStringLiteral("%1: %2").arg(QLatin1String(tabela), q.lastError().text()));
        h.addData(tabela);
        while (q.next()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                h.addData(r.value(i).isNull() ? QByteArrayView("\x01N") : QByteArrayView("\x01V"));
                h.addData(r.value(i).toString().toUtf8());
            }
            h.addData(QByteArrayView("\x02"));
        }
    }
    return h.result();
}

QByteArray& Inicial()
{
    static QByteArray digest;
    return digest;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kovra::fuzz::IniciaQt();
    Inicial() = Digest(kovra::fuzz::Banco());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!doc.isObject())
        return 0;  // the host refuses it before ImportaLote

    QSqlDatabase db = kovra::fuzz::Banco();
    if (!db.transaction())
        Achado("fuzz_importa_lote", QStringLiteral("a transação do harness não abriu: ") + db.lastError().text());
    try {
        const qint64 chave = kovra::hostdb::ImportaLote(db, doc.object());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = ?"));
        q.addBindValue(chave);
        if (!q.exec() || !q.next() || q.value(0).toInt() != 1)
            Achado("fuzz_importa_lote", QStringLiteral("lote %1 importado e não gravado").arg(chave));
    } catch (const kovra::Error& e) {
        if (kovra::fuzz::Verboso())
            std::fprintf(stderr, "[fuzz_importa_lote] %s: %s\n", typeid(e).name(), qPrintable(e.Message()));
        if (Digest(db) != Inicial())
            Achado("fuzz_importa_lote", QStringLiteral("importação recusada deixou gravações: ") + e.Message());
    } catch (const std::exception& e) {
        Achado("fuzz_importa_lote", QStringLiteral("exceção inesperada %1: %2")
                                        .arg(QLatin1String(typeid(e).name()), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        Achado("fuzz_importa_lote", QStringLiteral("exceção inesperada de tipo desconhecido"));
    }
    if (!db.rollback())
        Achado("fuzz_importa_lote", QStringLiteral("a transação do harness não desfez: ") + db.lastError().text());
    return 0;
}
