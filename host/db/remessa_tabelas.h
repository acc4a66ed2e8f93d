#pragma once
// The remittance tables of the host database, described once: the schema block
// writes their DDL from here and the batch import fills them by these columns.

#include <QString>
#include <QStringList>
#include <vector>

namespace kovra::hostdb::remessa {

enum class Tipo { Numero, Texto, Data };

struct Coluna {
    const char* nome;
    Tipo tipo;
    int tamanho = 0;  // digits (Numero) or characters (Texto)
    int escala = 0;   // decimals (Numero)
    bool chave = false;
    bool obrigatoria = false;
};

struct Tabela {
    const char* nome;  // SCHEMA.TABELA
    std::vector<Coluna> colunas;
    const char* sequencia = nullptr;  // sequence of the key, when it has one
};

// The tables in order of creation.
const std::vector<Tabela>& Tabelas();
const Tabela& TabelaPorNome(const QString& nome);  // raises kovra::Error when unknown

// The Oracle DDL of the block: tables, sequences and the batch view.
QString DdlRemessa();

}  // namespace kovra::hostdb::remessa
