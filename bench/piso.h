#pragma once
// The floor a send is compared with: the least database and file work it must do
// for a batch (see floor.cpp). Shared by kovra-bench-piso (the embedded database)
// and kovra-bench-pg (PostgreSQL).
#include <QSqlDatabase>
#include <QString>

namespace kovra::bench {

struct Piso {
    qint64 itens = 0;
    qint64 bytes = 0;
};

// Reads batch `pagamento`'s items once, looks up each title item's title and
// supplier by key, writes `saida` with one record of `posicoes` characters per
// item (synced) and reads it back. Raises kovra::Error on any failure.
Piso MedePiso(const QSqlDatabase& db, qint64 pagamento, int posicoes, const QString& saida);

}  // namespace kovra::bench
