#include "piso.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <unistd.h>
#include <vector>

#include "kovrabank/error.h"

namespace kovra::bench {

namespace {

void Executa(QSqlQuery& q, const QString& oque)
{
    if (!q.exec())
        throw Error(oque + QStringLiteral(": ") + q.lastError().text());
}

using Linha = std::vector<QVariant>;

// Every row of the query, every value kept (as a dataset buffers them).
std::vector<Linha> Todas(QSqlQuery& q)
{
    std::vector<Linha> linhas;
    const int colunas = q.record().count();
    while (q.next()) {
        Linha l(colunas);
        for (int c = 0; c < colunas; ++c)
            l[c] = q.value(c);
        linhas.push_back(std::move(l));
    }
    return linhas;
}

}  // namespace

Piso MedePiso(const QSqlDatabase& db, qint64 pagamento, int posicoes, const QString& saida)
{
    // The items, once.
    QSqlQuery itens(db);
    itens.setForwardOnly(true);
    itens.prepare(QStringLiteral(
        "SELECT I.*, M.*, T.* FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO I "
        "JOIN KOVRA_FIN.TITULO_PAGAR_MODALIDADE M ON M.ID_TITULO_PAGAR_MODALIDADE = I.ID_TITULO_PAGAR_MODALIDADE "
        "JOIN KOVRA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR "
        "WHERE I.SEQUENCIAL_PAGAMENTO = ? ORDER BY I.SEQUENCIAL_ITEM_PAGAMENTO"));
    itens.addBindValue(pagamento);
    Executa(itens, QStringLiteral("itens"));
    const int colTitulo = itens.record().indexOf(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
    const int colFornecedor = itens.record().indexOf(QStringLiteral("CODIGO_FORNECEDOR"));
    if (colTitulo < 0 || colFornecedor < 0)
        throw Error(QStringLiteral("colunas do título não encontradas"));
    const std::vector<Linha> titulos = Todas(itens);

    QSqlQuery transf(db);
    transf.setForwardOnly(true);
    transf.prepare(QStringLiteral("SELECT * FROM KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE SEQUENCIAL_PAGAMENTO = ?"));
    transf.addBindValue(pagamento);
    Executa(transf, QStringLiteral("transferências"));
    const std::vector<Linha> transferencias = Todas(transf);
    const qint64 n = qint64(titulos.size() + transferencias.size());
    if (n == 0)
        throw Error(QStringLiteral("o lote %1 não tem itens").arg(pagamento));

    // Two point lookups per title item.
    QSqlQuery titulo(db), fornecedor(db);
    titulo.setForwardOnly(true);
    fornecedor.setForwardOnly(true);
    titulo.prepare(QStringLiteral("SELECT * FROM KOVRA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = ?"));
    fornecedor.prepare(QStringLiteral("SELECT * FROM KOVRA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = ?"));
    qint64 achados = 0;
    for (const Linha& l : titulos) {
        titulo.bindValue(0, l[colTitulo]);
        Executa(titulo, QStringLiteral("título"));
        achados += qint64(Todas(titulo).size());
        fornecedor.bindValue(0, l[colFornecedor]);
        Executa(fornecedor, QStringLiteral("fornecedor"));
        achados += qint64(Todas(fornecedor).size());
    }
    if (achados != 2 * qint64(titulos.size()))
        throw Error(QStringLiteral("consultas pontuais acharam %1 de %2 linhas").arg(achados).arg(2 * titulos.size()));

    // One record per item, written and synced, then read back.
    {
        QFile f(saida);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("não foi possível criar ") + saida);
        QByteArray registro(posicoes, ' ');
        registro += "\r\n";
        for (qint64 i = 0; i < n; ++i) {
            const QByteArray seq = QByteArray::number(i + 1).rightJustified(6, '0');
            registro.replace(posicoes - 6, 6, seq);
            if (f.write(registro) != registro.size())
                throw Error(QStringLiteral("falha ao gravar ") + saida);
        }
        if (!f.flush() || ::fsync(f.handle()) != 0)
            throw Error(QStringLiteral("falha ao sincronizar ") + saida);
        f.close();
    }
    QFile f(saida);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("não foi possível abrir ") + saida);
    qint64 lidas = 0;
    while (!f.atEnd())
        lidas += f.readLine().size() == posicoes + 2;
    if (lidas != n)
        throw Error(QStringLiteral("lidas %1 de %2 linhas").arg(lidas).arg(n));
    return {n, f.size()};
}

}  // namespace kovra::bench
