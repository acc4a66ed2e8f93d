// Transfers between the company's own accounts, as the host database keeps them
// on SQLite and PostgreSQL: the two movements a transfer creates (accounts,
// companies, kinds, amounts with and without exchange rate), how they follow an
// update, the refusal while a movement is reconciled (nothing changes), the
// delete, and a cheque origin waiting for printing.
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

#include "db/cheques_host.h"
#include "db/schema.h"
#include "kovrabank/error.h"
#include "support/testdb.h"

namespace kovra::test {
namespace {

// One bank movement as the tests compare it.
struct Mov {
    qint64 conta = 0;
    int empresa = 0;
    QString data;  // dd/mm/yyyy
    QString especie;
    QString documento;
    QString nominal;
    double valor = 0;
    QVariant historico;
    QString complemento;
    qint64 transferencia = 0;
    QString conciliacao;
};

QString diaDe(const QVariant& v)
{
    if (v.isNull())
        return {};
    const QDateTime dt = v.typeId() == QMetaType::QString
                             ? QDateTime::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"))
                             : v.toDateTime();
    return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
}

class TransferenciaDbTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override
    {
        if (GetParam() == db::Engine::PostgreSQL) {
            if (!PgAvailable())
                GTEST_SKIP() << "sem servidor PostgreSQL (scripts/pg-test-server)";
            pg_ = std::make_unique<TempPgDb>(true);
        } else {
            sqlite_ = std::make_unique<TempEmbeddedDb>(true);
        }
    }

    QSqlDatabase db() const { return pg_ ? pg_->db() : sqlite_->db(); }
    void Ora(const QString& sql) const { ExecOracle(db(), sql); }
    QVariant Val(const QString& sql) const { return ScalarOracle(db(), sql); }

    // The message of the refusal of `sql`; empty when it runs.
    QString Recusa(const QString& sql) const
    {
        try {
            Ora(sql);
        } catch (const Error& e) {
            return e.Message() + QLatin1Char('\n') + e.Detail();
        }
        return {};
    }

    void Transfere(int seq, int origem, int destino, const QString& valor, const QString& colunas = {},
                   const QString& valores = {}) const
    {
        Ora(QStringLiteral("INSERT INTO KOVRA_FIN.TRANSFERENCIA_BANCARIA (SEQUENCIAL_TRANSFERENCIA, DATA, "
                           "SEQUENCIAL_CONTA_ORIGEM, SEQUENCIAL_CONTA_DESTINO, VALOR%1) VALUES (%2, "
                           "TO_DATE('05/05/2025', 'DD/MM/YYYY'), %3, %4, %5%6)")
                .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas)
                .arg(seq)
                .arg(origem)
                .arg(destino)
                .arg(valor, valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }

    qint64 Chave(int seq, const char* lado) const
    {
        return Val(QStringLiteral("SELECT MOVIMENTO_BANCARIO_%1 FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA "
                                  "WHERE SEQUENCIAL_TRANSFERENCIA = %2")
                       .arg(QLatin1String(lado))
                       .arg(seq))
            .toLongLong();
    }

    int Movimentos(int seq) const
    {
        return Val(QStringLiteral("SELECT COUNT(*) FROM KOVRA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_TRANSFERENCIA = %1")
                       .arg(seq))
            .toInt();
    }

    // The movement of key `chave`; conta 0 when there is none.
    Mov Movimento(qint64 chave) const
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral(
            "SELECT sequencial_conta_corrente, codigo_empresa, data, codigo_especie_movimento, documento, nominal,"
            " valor, codigo_historico, complemento, sequencial_transferencia, data_conciliacao"
            " FROM kovra_fin.movimento_bancario WHERE sequencial_movimento_bancario = ?"));
        q.addBindValue(chave);
        EXPECT_TRUE(q.exec());
        Mov m;
        if (!q.next())
            return m;
        m.conta = q.value(0).toLongLong();
        m.empresa = q.value(1).toInt();
        m.data = diaDe(q.value(2));
        m.especie = q.value(3).toString();
        m.documento = q.value(4).toString();
        m.nominal = q.value(5).toString();
        m.valor = q.value(6).toDouble();
        m.historico = q.value(7).isNull() ? QVariant() : QVariant(q.value(7).toInt());
        m.complemento = q.value(8).toString();
        m.transferencia = q.value(9).toLongLong();
        m.conciliacao = diaDe(q.value(10));
        return m;
    }

private:
    std::unique_ptr<TempEmbeddedDb> sqlite_;
    std::unique_ptr<TempPgDb> pg_;
};

TEST_P(TransferenciaDbTest, InsercaoCriaOsDoisMovimentosNasContasEEmpresas)
{
    // A euro account with the euro's quotation of the day, and one in pounds,
    // an index without quotation.
    Ora("INSERT INTO KOVRA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, SIGLA) VALUES (4, 'Libra esterlina', '£')");
    Ora("INSERT INTO KOVRA_FIN.INDICE_VALOR (CODIGO_INDICE, DATA, VALOR) "
        "VALUES (3, TO_DATE('05/05/2025', 'DD/MM/YYYY'), 6.4218)");
    Ora("INSERT INTO KOVRA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, NOME, ATIVA, "
        "CODIGO_INDICE) VALUES (9298, 2, 341, 'Itaú - conta em euro', 'S', 3)");
    Ora("INSERT INTO KOVRA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, NOME, ATIVA, "
        "CODIGO_INDICE) VALUES (9299, 2, 341, 'Itaú - conta em libra', 'S', 4)");

    // Reais: 9201/9202 (index 1, the national currency), 9101 (no index);
    // dollars: 9203. The rate is the foreign side's quotation in reais.
    struct Caso {
        int origem, destino;
        const char* valor;
        const char* cambio;  // nullptr: no rate
        double valorDestino;
        int empresaOrigem, empresaDestino;
    };
    const Caso casos[] = {
        {9201, 9202, "1500.25", nullptr, 1500.25, 2, 2},
        {9101, 9201, "800.00", nullptr, 800.00, 1, 2},           // between two companies of the group
        {9203, 9201, "500.00", "5.7012", 2850.60, 2, 2},         // dollars sold for reais: x rate
        {9201, 9203, "5743.20", "5.7432", 1000.00, 2, 2},        // reais buy dollars: / rate
        {9101, 9203, "1148.64", "5.7432", 200.00, 1, 2},         // an account without index is in reais
        {9203, 9298, "1000.00", "5.6631", 881.86, 2, 2},         // dollars to euros: x rate / euro of the day
        {9203, 9299, "100.00", "5.6631", 566.31, 2, 2},          // no pound quotation: not divided
        {9203, 9201, "500.00", "0", 500.00, 2, 2},               // rate 0: as without rate
        {9203, 9201, "10.01", "0.5", 5.01, 2, 2},                // 5,005 rounds away from zero
        {9201, 9203, "1.15", "2", 0.58, 2, 2},                   // 0,575 too
    };
    int seq = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(seq);
        Transfere(seq, c.origem, c.destino, QString::fromLatin1(c.valor),
                  QStringLiteral("CODIGO_HISTORICO_ORIGEM, CODIGO_HISTORICO_DESTINO, HISTORICO, NOMINAL, VALOR_CAMBIO"),
                  QStringLiteral("101, 102, 'Reforço de caixa', 'Tesouraria', %1")
                      .arg(c.cambio ? QString::fromLatin1(c.cambio) : QStringLiteral("NULL")));
        EXPECT_EQ(Movimentos(seq), 2);
        const qint64 o = Chave(seq, "ORIGEM"), d = Chave(seq, "DESTINO");
        ASSERT_NE(o, 0);
        ASSERT_NE(d, 0);
        ASSERT_NE(o, d);
        const Mov mo = Movimento(o), md = Movimento(d);
        EXPECT_EQ(mo.conta, c.origem);
        EXPECT_EQ(md.conta, c.destino);
        EXPECT_EQ(mo.empresa, c.empresaOrigem);
        EXPECT_EQ(md.empresa, c.empresaDestino);
        EXPECT_EQ(mo.especie, "TRF");
        EXPECT_EQ(md.especie, "TRC");
        EXPECT_DOUBLE_EQ(mo.valor, QString::fromLatin1(c.valor).toDouble());
        EXPECT_DOUBLE_EQ(md.valor, c.valorDestino);
        for (const Mov& m : {mo, md}) {
            EXPECT_EQ(m.data, "05/05/2025");
            EXPECT_EQ(m.documento, "-");
            EXPECT_EQ(m.nominal, "Tesouraria");
            EXPECT_EQ(m.complemento, "Reforço de caixa");
            EXPECT_EQ(m.transferencia, seq);
            EXPECT_TRUE(m.conciliacao.isEmpty());
        }
        EXPECT_EQ(mo.historico, QVariant(101));
        EXPECT_EQ(md.historico, QVariant(102));
        ++seq;
    }
    // The demo transfers went through the same rules.
    EXPECT_DOUBLE_EQ(Movimento(Chave(9202, "DESTINO")).valor, 1000.00);
    EXPECT_DOUBLE_EQ(Movimento(Chave(9203, "DESTINO")).valor, 2850.60);
    const Mov grupo = Movimento(Chave(9204, "DESTINO"));
    EXPECT_EQ(grupo.conta, 9205);
    EXPECT_EQ(grupo.empresa, 1);
    EXPECT_DOUBLE_EQ(grupo.valor, 12000.00);

    // An account that does not exist refuses the transfer, and leaves no movement.
    const QString erro = Recusa(QStringLiteral("INSERT INTO KOVRA_FIN.TRANSFERENCIA_BANCARIA (SEQUENCIAL_TRANSFERENCIA, "
                                               "DATA, SEQUENCIAL_CONTA_ORIGEM, SEQUENCIAL_CONTA_DESTINO, VALOR) VALUES "
                                               "(99, TO_DATE('05/05/2025', 'DD/MM/YYYY'), 9201, 1234567, 10)"));
    EXPECT_TRUE(erro.contains(QStringLiteral("A conta destino da transferência não está cadastrada."))) << qPrintable(erro);
    EXPECT_EQ(Movimentos(99), 0);
    EXPECT_EQ(Val("SELECT COUNT(*) FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA WHERE SEQUENCIAL_TRANSFERENCIA = 99").toInt(), 0);
}

TEST_P(TransferenciaDbTest, MovimentosAcompanhamAAlteracao)
{
    Transfere(1, 9201, 9202, "100.00", QStringLiteral("CODIGO_ESPECIE_ORIGEM, NOMINAL"), QStringLiteral("'CHE', 'Caixa'"));
    const qint64 o = Chave(1, "ORIGEM"), d = Chave(1, "DESTINO");

    // Now dollars of the group company sold for reais of company 1.
    Ora("UPDATE KOVRA_FIN.TRANSFERENCIA_BANCARIA SET DATA = TO_DATE('07/05/2025', 'DD/MM/YYYY'), "
        "SEQUENCIAL_CONTA_ORIGEM = 9203, SEQUENCIAL_CONTA_DESTINO = 9102, CODIGO_ESPECIE_ORIGEM = 'DEB', "
        "CODIGO_ESPECIE_DESTINO = 'DEP', CODIGO_HISTORICO_ORIGEM = 101, CODIGO_HISTORICO_DESTINO = 102, "
        "VALOR = 200.00, VALOR_CAMBIO = 5.6980, "
        "DOCUMENTO = 'TED-77', HISTORICO = 'Cobertura de saldo', NOMINAL = 'Tesouraria' "
        "WHERE SEQUENCIAL_TRANSFERENCIA = 1");
    EXPECT_EQ(Chave(1, "ORIGEM"), o);
    EXPECT_EQ(Chave(1, "DESTINO"), d);
    EXPECT_EQ(Movimentos(1), 2);
    const Mov mo = Movimento(o), md = Movimento(d);
    EXPECT_EQ(mo.conta, 9203);
    EXPECT_EQ(mo.empresa, 2);
    EXPECT_EQ(md.conta, 9102);
    EXPECT_EQ(md.empresa, 1);  // the new account's company
    EXPECT_EQ(mo.especie, "DEB");
    EXPECT_EQ(md.especie, "DEP");
    EXPECT_EQ(mo.historico, QVariant(101));
    EXPECT_EQ(md.historico, QVariant(102));
    EXPECT_DOUBLE_EQ(mo.valor, 200.00);
    EXPECT_DOUBLE_EQ(md.valor, 1139.60);

    // Back to reais on both sides, the rate forgotten: the destination gets VALOR.
    Ora("UPDATE KOVRA_FIN.TRANSFERENCIA_BANCARIA SET SEQUENCIAL_CONTA_ORIGEM = 9201, VALOR_CAMBIO = NULL "
        "WHERE SEQUENCIAL_TRANSFERENCIA = 1");
    EXPECT_DOUBLE_EQ(Movimento(d).valor, 200.00);
    EXPECT_EQ(Movimento(o).conta, 9201);
    for (const Mov& m : {mo, md}) {
        EXPECT_EQ(m.data, "07/05/2025");
        EXPECT_EQ(m.documento, "TED-77");
        EXPECT_EQ(m.nominal, "Tesouraria");
        EXPECT_EQ(m.complemento, "Cobertura de saldo");
    }

    // Writing the keys themselves fires nothing and changes nothing.
    Ora("UPDATE KOVRA_FIN.TRANSFERENCIA_BANCARIA SET MOVIMENTO_BANCARIO_ORIGEM = MOVIMENTO_BANCARIO_ORIGEM, "
        "MOVIMENTO_BANCARIO_DESTINO = MOVIMENTO_BANCARIO_DESTINO WHERE SEQUENCIAL_TRANSFERENCIA = 1");
    EXPECT_EQ(Movimento(o).especie, "DEB");
    EXPECT_EQ(Movimentos(1), 2);

    // A printed cheque keeps its number while the transfer's document is left
    // alone; a new document of the transfer replaces it.
    Ora("UPDATE KOVRA_FIN.TRANSFERENCIA_BANCARIA SET CODIGO_ESPECIE_ORIGEM = 'CHE', DOCUMENTO = NULL "
        "WHERE SEQUENCIAL_TRANSFERENCIA = 1");
    EXPECT_EQ(Movimento(o).documento, "-");
    Ora(QStringLiteral("UPDATE KOVRA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '000461' "
                       "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1")
            .arg(o));
    Ora("UPDATE KOVRA_FIN.TRANSFERENCIA_BANCARIA SET HISTORICO = 'Cheque de cobertura' WHERE SEQUENCIAL_TRANSFERENCIA = 1");
    EXPECT_EQ(Movimento(o).documento, "000461");
    EXPECT_EQ(Movimento(o).complemento, "Cheque de cobertura");
    Ora("UPDATE KOVRA_FIN.TRANSFERENCIA_BANCARIA SET DOCUMENTO = '000470' WHERE SEQUENCIAL_TRANSFERENCIA = 1");
    EXPECT_EQ(Movimento(o).documento, "000470");
    EXPECT_EQ(Movimento(d).documento, "000470");
}

TEST_P(TransferenciaDbTest, MovimentoConciliadoRecusaAlteracaoEExclusao)
{
    // Demo transfer 9203: its destination movement was reconciled on 21/03/2025.
    const qint64 o = Chave(9203, "ORIGEM"), d = Chave(9203, "DESTINO");
    ASSERT_EQ(Movimento(d).conciliacao, "21/03/2025");
    const Mov antesO = Movimento(o);
    const qint64 o9201 = Chave(9201, "ORIGEM");

    // One statement over two transfers: the reconciled one fails it whole, so
    // the other one (and its movements) stays as it was too.
    const QString erro = Recusa("UPDATE KOVRA_FIN.TRANSFERENCIA_BANCARIA SET VALOR = VALOR + 1 "
                                "WHERE SEQUENCIAL_TRANSFERENCIA IN (9201, 9203)");
    EXPECT_TRUE(erro.contains(QStringLiteral("O movimento bancário da conta destino foi conciliado em 21/03/2025: "
                                             "cancele a conciliação antes de alterar a transferência.")))
        << qPrintable(erro);
    EXPECT_DOUBLE_EQ(Val("SELECT VALOR FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA WHERE SEQUENCIAL_TRANSFERENCIA = 9203").toDouble(),
                     500.00);
    EXPECT_DOUBLE_EQ(Val("SELECT VALOR FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA WHERE SEQUENCIAL_TRANSFERENCIA = 9201").toDouble(),
                     15000.00);
    EXPECT_DOUBLE_EQ(Movimento(o9201).valor, 15000.00);
    EXPECT_DOUBLE_EQ(Movimento(o).valor, antesO.valor);
    EXPECT_DOUBLE_EQ(Movimento(d).valor, 2850.60);

    // A change that reaches only the open side goes through.
    Ora("UPDATE KOVRA_FIN.TRANSFERENCIA_BANCARIA SET CODIGO_HISTORICO_ORIGEM = 101 WHERE SEQUENCIAL_TRANSFERENCIA = 9203");
    EXPECT_EQ(Movimento(o).historico, QVariant(101));

    const QString exclusao = Recusa("DELETE FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA WHERE SEQUENCIAL_TRANSFERENCIA = 9203");
    EXPECT_TRUE(exclusao.contains(QStringLiteral("O movimento bancário da conta destino foi conciliado em 21/03/2025: "
                                                 "cancele a conciliação antes de excluir a transferência.")))
        << qPrintable(exclusao);
    EXPECT_EQ(Val("SELECT COUNT(*) FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA WHERE SEQUENCIAL_TRANSFERENCIA = 9203").toInt(), 1);
    EXPECT_EQ(Movimentos(9203), 2);

    // The origin side is named as such.
    Transfere(1, 9201, 9202, "10.00");
    Ora(QStringLiteral("UPDATE KOVRA_FIN.MOVIMENTO_BANCARIO SET DATA_CONCILIACAO = TO_DATE('06/05/2025', 'DD/MM/YYYY') "
                       "WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1")
            .arg(Chave(1, "ORIGEM")));
    const QString origem = Recusa("UPDATE KOVRA_FIN.TRANSFERENCIA_BANCARIA SET DATA = TO_DATE('09/05/2025', 'DD/MM/YYYY') "
                                  "WHERE SEQUENCIAL_TRANSFERENCIA = 1");
    EXPECT_TRUE(origem.contains(QStringLiteral("O movimento bancário da conta origem foi conciliado em 06/05/2025")))
        << qPrintable(origem);
    EXPECT_EQ(Movimento(Chave(1, "DESTINO")).data, "05/05/2025");

    // Once the reconciliation is undone, the delete takes both movements.
    Ora(QStringLiteral("UPDATE KOVRA_FIN.MOVIMENTO_BANCARIO SET DATA_CONCILIACAO = NULL WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = %1")
            .arg(d));
    const int total = Val("SELECT COUNT(*) FROM KOVRA_FIN.MOVIMENTO_BANCARIO").toInt();
    Ora("DELETE FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA WHERE SEQUENCIAL_TRANSFERENCIA = 9203");
    EXPECT_EQ(Movimentos(9203), 0);
    EXPECT_EQ(Movimento(o).conta, 0);
    EXPECT_EQ(Movimento(d).conta, 0);
    EXPECT_EQ(Val("SELECT COUNT(*) FROM KOVRA_FIN.MOVIMENTO_BANCARIO").toInt(), total - 2);
}

TEST_P(TransferenciaDbTest, OrigemEmChequeAguardaImpressao)
{
    const auto antes = hostdb::ChequesDaConta(db(), 9102);
    Transfere(1, 9102, 9201, "2500.00", QStringLiteral("CODIGO_ESPECIE_ORIGEM, NOMINAL"),
              QStringLiteral("'CHE', 'São João Implementos e Peças'"));
    const auto depois = hostdb::ChequesDaConta(db(), 9102);
    ASSERT_EQ(depois.size(), antes.size() + 1);
    const qint64 chave = Chave(1, "ORIGEM");
    const auto it = std::find_if(depois.begin(), depois.end(), [&](const auto& c) { return c.movimento == chave; });
    ASSERT_NE(it, depois.end());
    const auto& cheque = *it;
    EXPECT_EQ(cheque.documento, "-");
    EXPECT_EQ(cheque.nominal, QStringLiteral("São João Implementos e Peças"));
    EXPECT_DOUBLE_EQ(cheque.valor, 2500.00);
    EXPECT_EQ(cheque.data, "05/05/2025");
    // The credit side is no cheque.
    EXPECT_TRUE(hostdb::ChequesDaConta(db(), 9201).empty());
}

INSTANTIATE_TEST_SUITE_P(Motores, TransferenciaDbTest, ::testing::ValuesIn(kMotores), NomeDoMotor);

// A SQLite trigger is one statement: its body's ';' do not split the script.
TEST(SplitScriptTest, CorpoDeGatilhoFicaInteiro)
{
    const QStringList partes = hostdb::schema::SplitScript(QStringLiteral(
        "CREATE TABLE t (a);\n"
        "CREATE TRIGGER IF NOT EXISTS g AFTER INSERT ON t\nBEGIN\n"
        "  UPDATE t SET a = CASE WHEN a IS NULL THEN 0 ELSE a END WHERE a IS NULL;\n"
        "  SELECT 'fim; END';\nEND;\n"
        "create temp trigger h before delete on t begin delete from t; end;\n"
        "INSERT INTO t VALUES (1)"));
    ASSERT_EQ(partes.size(), 4) << qPrintable(partes.join(QStringLiteral("\n|\n")));
    EXPECT_TRUE(partes[1].startsWith(QStringLiteral("CREATE TRIGGER")));
    EXPECT_TRUE(partes[1].endsWith(QStringLiteral("END")));
    EXPECT_TRUE(partes[2].endsWith(QStringLiteral("end")));
    EXPECT_EQ(partes[3], QStringLiteral("INSERT INTO t VALUES (1)"));
}

}  // namespace
}  // namespace kovra::test
