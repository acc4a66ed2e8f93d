// The return block: the table of the banks' occurrence codes and their
// descriptions, which the host's return form lists for each grid row. The rows
// come from the registry of layouts: each layout seeds its own codes in a block
// of its own, so a layout added later completes databases created before it.
// The rows of bank 0 are FEBRABAN's codes, which every bank without a table of
// its own answers with; a bank lists only the codes it words differently.
#include <QStringList>

#include "kovrabank/layouts.h"
#include "schema.h"

namespace kovra::hostdb::schema {

namespace {

const char* const kDdl = R"SQL(
CREATE TABLE KOVRA_FIN.OCORRENCIA_RETORNO (
  CODIGO_BANCO     NUMBER(3) NOT NULL,
  DIGITO_BANCARIO  VARCHAR2(2) NOT NULL,
  DESCRICAO        VARCHAR2(200) NOT NULL,
  PRIMARY KEY (CODIGO_BANCO, DIGITO_BANCARIO)
)
)SQL";


QString Literal(const char* texto)
{
    return QLatin1Char('\'') + QString::fromUtf8(texto).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

QStringList Insercoes(const leiautes::Leiaute& l)
{
    QStringList sql;
    for (const leiautes::Ocorrencia& o : l.ocorrencias)
        sql << QStringLiteral("INSERT INTO KOVRA_FIN.OCORRENCIA_RETORNO (CODIGO_BANCO, DIGITO_BANCARIO, DESCRICAO) "
                              "VALUES (%1, %2, %3)")
                   .arg(QString::number(l.bancoOcorrencias), Literal(o.codigo), Literal(o.descricao));
    return sql;
}

const QString kRetorno = QStringLiteral("retorno");

}  // namespace

// The table, with the codes of the layouts that were seeded with it.
Block RetornoBlock()
{
    QStringList ddl{QString::fromUtf8(kDdl)};
    for (const leiautes::Leiaute& l : leiautes::Todos())
        if (l.blocoOcorrencias == kRetorno)
            ddl += Insercoes(l);
    Block b;
    b.name = kRetorno;
    b.ddl = ddl.join(QStringLiteral(";\n")) + QLatin1Char(';');
    return b;
}

std::vector<Block> OcorrenciasBlocks()
{
    std::vector<Block> blocos;
    for (const leiautes::Leiaute& l : leiautes::Todos()) {
        if (l.ocorrencias.empty() || l.blocoOcorrencias == kRetorno)
            continue;
        Block b;
        b.name = l.blocoOcorrencias;
        b.ddl = Insercoes(l).join(QStringLiteral(";\n")) + QLatin1Char(';');
        blocos.push_back(std::move(b));
    }
    return blocos;
}

}  // namespace kovra::hostdb::schema
