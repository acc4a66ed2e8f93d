// The transfer screens driven as the treasury drives them (keys in the fields,
// Tab, F3 and the searches, the buttons), on SQLite and PostgreSQL: a transfer
// entered, changed and deleted leaves exactly its two movements; the history,
// kind and payee rules; accounts whose numbers repeat between banks; the index
// and the rate; a reconciled movement never touched.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

#include "forms/C_PesquisaGlobal.h"
#include "forms/forms_comum.h"
#include "kovrabank/entry.h"
#include "kovrabank/error.h"
#include "support/dirige.h"
#include "support/tela_dirigida.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"
#include "support/testdb.h"
#include "transferencias/C_Transferencia_Novo.h"
#include "transferencias/C_Transferencia_Novo_Detalhe.h"

namespace kovra::test {
namespace {

using transferencias::TF_Transferencia_Novo;
using transferencias::TF_Transferencia_Novo_Detalhe;
using ui::Button;
using Detalhe = TF_Transferencia_Novo_Detalhe;

const QString kHistOrigemInvalido =
    QStringLiteral("Histórico de Origem Inválido! Utilize somente históricos para transferência manual.");
const QString kEspecieOrigem =
    QStringLiteral("ATENÇÃO: Apenas é permitido informar espécie de origem do tipo 'Débito'. Por favor verifique!");
const QString kEmpresa2 = QStringLiteral("São João Implementos e Peças Agrícolas Ltda.");

// A movement as the tests compare it: "account kind amount".
QString Descreve(qint64 conta, const QString& especie, double valor)
{
    return QStringLiteral("%1 %2 %3").arg(conta).arg(especie).arg(valor, 0, 'f', 2);
}

class TransferenciaTelaTest : public TelaDirigidaTest {
protected:
    void SetUp() override
    {
        TelaDirigidaTest::SetUp();
        if (IsSkipped())
            return;
    }
    void TearDown() override
    {
        lista.reset();
        TelaDirigidaTest::TearDown();
    }

    TF_Transferencia_Novo* AbreLista()
    {
        chavesIniciais = Chaves();
        lista = std::make_unique<TF_Transferencia_Novo>();
        lista->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(lista.get()));
        return lista.get();
    }
    // The detail opened by the next click, acted on by `acao`.
    void NoDetalhe(const std::function<void(Detalhe&)>& acao)
    {
        roteiro.push_back([acao](QDialog& d) {
            auto* detalhe = qobject_cast<Detalhe*>(&d);
            ASSERT_NE(detalhe, nullptr) << d.windowTitle().toStdString();
            acao(*detalhe);
        });
    }
    // The search opened by the next F3 or "...": the row whose `coluna` is
    // `valor` chosen with OK.
    void NaPesquisa(const QString& coluna, const QVariant& valor)
    {
        roteiro.push_back([coluna, valor](QDialog& d) {
            auto* p = qobject_cast<forms::TF_PesquisaGlobal*>(&d);
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p->Query.Locate(coluna, valor)) << valor.toString().toStdString();
            Clica(p->B_OK);
        });
    }
    void TornaAtual(qint64 transferencia)
    {
        forms::TDBGrid* g = lista->Grid;
        const int coluna = g->ColunaDoCampo(QStringLiteral("SEQUENCIAL_TRANSFERENCIA"));
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->model()->index(r, coluna).data(Qt::EditRole).toLongLong() == transferencia) {
                g->setCurrentIndex(g->model()->index(r, coluna));
                ASSERT_EQ(lista->Q_Transferencia->FieldByName(QStringLiteral("SEQUENCIAL_TRANSFERENCIA")).AsInteger(),
                          transferencia);
                return;
            }
        FAIL() << "transferência fora da lista: " << transferencia;
    }

    // The two movements of a transfer, origin first.
    QStringList Movimentos(qint64 transferencia) const
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT SEQUENCIAL_CONTA_CORRENTE, CODIGO_ESPECIE_MOVIMENTO, VALOR "
                                 "FROM KOVRA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_TRANSFERENCIA = ? "
                                 "ORDER BY SEQUENCIAL_MOVIMENTO_BANCARIO"));
        q.addBindValue(transferencia);
        EXPECT_TRUE(q.exec());
        QStringList m;
        while (q.next())
            m << Descreve(q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble());
        return m;
    }
    QList<qint64> Chaves() const
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT SEQUENCIAL_TRANSFERENCIA FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA")));
        QList<qint64> c;
        while (q.next())
            c << q.value(0).toLongLong();
        return c;
    }
    qint64 Transferencias() const { return Chaves().size(); }
    // The transfer stored since the screen was opened.
    qint64 UltimaTransferencia() const
    {
        QList<qint64> novas;
        for (qint64 c : Chaves())
            if (!chavesIniciais.contains(c))
                novas << c;
        EXPECT_EQ(novas.size(), 1);
        return novas.value(0);
    }
    QVariant Coluna(qint64 transferencia, const char* coluna) const
    {
        return Scalar(db(),
                      QStringLiteral("SELECT %1 FROM KOVRA_FIN.TRANSFERENCIA_BANCARIA WHERE SEQUENCIAL_TRANSFERENCIA = ?")
                          .arg(QLatin1String(coluna)),
                      {transferencia});
    }

    // Date, both companies and accounts, and the amount: what every transfer needs.
    static void Preenche(Detalhe& f, const QString& data, const QString& origem, const QString& destino,
                         const QString& valor)
    {
        Digita(f.DBDateEdit1, data);
        Digita(f.DBEdit2, QStringLiteral("2"));
        Digita(f.DBEdit3, origem);
        Digita(f.DBEdit6, QStringLiteral("2"));
        Digita(f.DBEdit8, destino);
        Digita(f.DBEdit11, valor);
    }

    std::unique_ptr<TF_Transferencia_Novo> lista;
    QList<qint64> chavesIniciais;
};

// --- entering -------------------------------------------------------------------------------

TEST_P(TransferenciaTelaTest, NovaTransferenciaGravaALinhaEOsDoisMovimentos)
{
    TF_Transferencia_Novo* t = AbreLista();
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Transferência"));
    QStringList titulos;
    for (int c = 0; c < t->Grid->model()->columnCount(); ++c)
        if (!t->Grid->isColumnHidden(c))
            titulos << t->Grid->Titulo(c);
    EXPECT_EQ(titulos, (QStringList{"Chave", "Data", "Conta Origem", "Nome", "Conta Destino", "Nome", "Valor"}));
    const qint64 antes = Transferencias();

    NoDetalhe([&](Detalhe& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Detalhes Transferência"));
        EXPECT_EQ(QApplication::focusWidget(), f.DBDateEdit1);
        EXPECT_EQ(f.DBEdit1->text(), QStringLiteral("-"));
        EXPECT_FALSE(f.DBEdit7->isVisible());
        Digita(f.DBDateEdit1, QStringLiteral("17/03/2025"));
        Digita(f.DBEdit2, QStringLiteral("2"));
        EXPECT_EQ(f.RazaoOrigem->text(), kEmpresa2);
        Digita(f.DBEdit3, QStringLiteral("27415"));
        EXPECT_EQ(f.NomeContaOrigem->text(), QStringLiteral("Itaú - movimento"));
        // The history brings its kind, which it lets the user change.
        Digita(f.DBEdit5, QStringLiteral("101"));
        EXPECT_EQ(f.DBEdit4->text(), QStringLiteral("TRF"));
        EXPECT_EQ(f.DescHistoricoOrigem->text(), QStringLiteral("Transferência entre contas"));
        EXPECT_FALSE(f.DBEdit4->isReadOnly());
        // Not a cheque: on to the destination.
        QTest::keyClick(f.DBEdit4, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), f.DBEdit6);
        Digita(f.DBEdit6, QStringLiteral("2"));
        Digita(f.DBEdit8, QStringLiteral("27416"));
        EXPECT_FALSE(f.PanelIndice->isVisible());  // both in reais
        Digita(f.DBEdit10, QStringLiteral("104"));  // its kind is fixed
        EXPECT_EQ(f.DBEdit9->text(), QStringLiteral("TRC"));
        EXPECT_TRUE(f.DBEdit9->isReadOnly());
        EXPECT_FALSE(f.b_especie2->isEnabled());
        Digita(f.DBEdit1, QStringLiteral("TR-17"));
        Digita(f.DBEdit11, QStringLiteral("1234,56"));
        Digita(f.DBEdit12, QStringLiteral("Reserva de caixa"));
        Clica(f.B_Grava);
    });
    Clica(t->B_Novo);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_TRUE(tela.Messages().isEmpty()) << tela.Messages().join(u'\n').toStdString();

    ASSERT_EQ(Transferencias(), antes + 1);
    const qint64 nova = UltimaTransferencia();
    EXPECT_EQ(Movimentos(nova), (QStringList{Descreve(9201, "TRF", 1234.56), Descreve(9202, "TRC", 1234.56)}));
    EXPECT_EQ(Coluna(nova, "DOCUMENTO").toString(), QStringLiteral("TR-17"));
    EXPECT_EQ(Coluna(nova, "CODIGO_HISTORICO_DESTINO").toInt(), 104);
    EXPECT_TRUE(Coluna(nova, "VALOR_CAMBIO").isNull());
    // The list read again: the new transfer is current and knows its movements.
    db::Query& q = *t->Q_Transferencia;
    EXPECT_EQ(q.FieldByName(QStringLiteral("SEQUENCIAL_TRANSFERENCIA")).AsInteger(), nova);
    EXPECT_FALSE(q.FieldByName(QStringLiteral("MOVIMENTO_BANCARIO_ORIGEM")).IsNull());
    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR")).DisplayText(), QStringLiteral("1.234,56"));
}

// The history and kind rules when storing and leaving the kind; the payee of a
// cheque; what the database cannot take without is named before it is sent.
TEST_P(TransferenciaTelaTest, ValidacoesAoGravarEAoSairDaEspecie)
{
    TF_Transferencia_Novo* t = AbreLista();
    const qint64 antes = Transferencias();

    NoDetalhe([&](Detalhe& f) {
        // A company is asked before its account.
        Digita(f.DBDateEdit1, QStringLiteral("18/03/2025"));
        QTest::keyClick(f.DBEdit2, Qt::Key_Tab);
        EXPECT_EQ(tela.Messages(), QStringList{QStringLiteral("Informe a Empresa! ")});
        EXPECT_EQ(QApplication::focusWidget(), f.DBEdit2);
        // No account yet: named, nothing sent.
        Digita(f.DBEdit2, QStringLiteral("2"));
        Clica(f.B_Grava);
        EXPECT_EQ(tela.Messages().last(), QStringLiteral("Informe a conta de origem!"));
        // An account number that is no active account of the company.
        Preenche(f, QStringLiteral("18/03/2025"), QStringLiteral("19833"), QStringLiteral("27416"), QStringLiteral("10"));
        Clica(f.B_Grava);
        EXPECT_EQ(tela.Messages().last(), QStringLiteral("A conta de origem 19833 não é uma conta ativa da empresa 2."));
        Digita(f.DBEdit3, QStringLiteral("27415"));
        // Only the destination history: the origin's is missing.
        Digita(f.DBEdit10, QStringLiteral("102"));
        const qsizetype n = tela.Messages().size();
        Clica(f.B_Grava);
        EXPECT_EQ(tela.Messages().mid(n), QStringList{kHistOrigemInvalido});
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(Transferencias(), antes);
        // A history not for transfers.
        Digita(f.DBEdit5, QStringLiteral("106"));
        EXPECT_EQ(tela.Messages().mid(n + 1), QStringList{kHistOrigemInvalido});
        // A credit kind on the origin.
        Digita(f.DBEdit5, QStringLiteral("101"));
        Digita(f.DBEdit4, QStringLiteral("trc"));
        EXPECT_EQ(tela.Messages().mid(n + 2), QStringList{kEspecieOrigem});
        EXPECT_EQ(QApplication::focusWidget(), f.DBEdit4);
        // A cheque: the payee is asked, the origin company's name proposed (40
        // characters at most, as the column takes).
        Digita(f.DBEdit4, QStringLiteral("CHE"));
        EXPECT_TRUE(f.DBEdit7->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), f.DBEdit7);
        EXPECT_EQ(f.DBEdit7->text(), kEmpresa2.left(40));
        Clica(f.B_Grava);
    });
    Clica(t->B_Novo);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    ASSERT_EQ(Transferencias(), antes + 1);
    const qint64 nova = UltimaTransferencia();
    EXPECT_EQ(Coluna(nova, "NOMINAL").toString(), kEmpresa2.left(40));
    EXPECT_EQ(Movimentos(nova), (QStringList{Descreve(9201, "CHE", 10), Descreve(9202, "TRC", 10)}));
}

TEST_P(TransferenciaTelaTest, SemHistoricosNemEspeciesAGravacaoPassa)
{
    TF_Transferencia_Novo* t = AbreLista();
    NoDetalhe([&](Detalhe& f) {
        Preenche(f, QStringLiteral("19/03/2025"), QStringLiteral("27415"), QStringLiteral("27416"),
                 QStringLiteral("1.500,00"));
        // Without a history the kinds stay as they are, greyed.
        EXPECT_TRUE(f.DBEdit4->isReadOnly());
        Clica(f.B_Grava);
    });
    Clica(t->B_Novo);
    EXPECT_TRUE(tela.Messages().isEmpty()) << tela.Messages().join(u'\n').toStdString();
    const qint64 nova = UltimaTransferencia();
    EXPECT_TRUE(Coluna(nova, "CODIGO_HISTORICO_ORIGEM").isNull());
    EXPECT_EQ(Movimentos(nova), (QStringList{Descreve(9201, "TRF", 1500), Descreve(9202, "TRC", 1500)}));
}

// Account numbers may repeat between banks: the one chosen in the search stays
// while its number does; a number typed anew is looked up by company alone.
TEST_P(TransferenciaTelaTest, ContaEscolhidaNaPesquisaPrevaleceSobreONumero)
{
    ExecOracle(db(), QStringLiteral("INSERT INTO KOVRA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, NOME) "
                                    "VALUES (9291, 237, '1440', 'Sertãozinho')"));
    ExecOracle(db(), QStringLiteral(
                         "INSERT INTO KOVRA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, "
                         "CODIGO_AGENCIA, NUMERO_CONTA, DIGITO_CONTA, DESCRICAO, SEQUENCIAL_AGENCIA, NOME, ATIVA) "
                         "VALUES (9291, 2, 237, '1440', '27415', '9', 'Bradesco - movimento', 9291, "
                         "'Bradesco - movimento', 'S')"));
    TF_Transferencia_Novo* t = AbreLista();
    NoDetalhe([&](Detalhe& f) {
        Digita(f.DBEdit2, QStringLiteral("2"));
        // F3 in the account field opens the search of the company's active accounts.
        NaPesquisa(QStringLiteral("Id"), 9291);
        f.DBEdit3->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.DBEdit3, Qt::Key_F3);
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        auto conta = [&f] { return f.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CONTA_ORIGEM")).AsInteger(); };
        EXPECT_EQ(conta(), 9291);
        EXPECT_TRUE(f.BancoOrigem->text().contains(QStringLiteral("Bradesco"))) << f.BancoOrigem->text().toStdString();
        Digita(f.DBEdit3, QStringLiteral("27415"));  // the same number: the same account
        EXPECT_EQ(conta(), 9291);
        Digita(f.DBEdit3, QStringLiteral("27416"));
        EXPECT_EQ(conta(), 9202);
        Digita(f.DBEdit3, QStringLiteral("27415"));
        EXPECT_EQ(conta(), 9201);
        EXPECT_EQ(f.NomeContaOrigem->text(), QStringLiteral("Itaú - movimento"));
    });
    Clica(t->B_Novo);
}

// Accounts in different indexes: the rate is the foreign index's quotation at
// the transfer date (1 without one), and the database credits what it buys.
TEST_P(TransferenciaTelaTest, IndicesDiferentesTrazemOCambioDoDia)
{
    TF_Transferencia_Novo* t = AbreLista();
    NoDetalhe([&](Detalhe& f) {
        Preenche(f, QStringLiteral("01/01/2020"), QStringLiteral("27415"), QStringLiteral("88021"),
                 QStringLiteral("5743,20"));
        EXPECT_TRUE(f.IndiceDiferente);
        EXPECT_TRUE(f.PanelIndice->isVisible());
        EXPECT_EQ(f.lblIndice->text(), QStringLiteral("Dólar americano"));
        EXPECT_DOUBLE_EQ(f.MainTable->FieldByName(QStringLiteral("VALOR_CAMBIO")).AsFloat(), 1.0);  // no quotation then
        // Another date, the destination left again: the quotation of that day.
        Digita(f.DBDateEdit1, QStringLiteral("14/03/2025"));
        Digita(f.DBEdit8, QStringLiteral("27416"));
        EXPECT_FALSE(f.PanelIndice->isVisible());
        EXPECT_TRUE(f.MainTable->FieldByName(QStringLiteral("VALOR_CAMBIO")).IsNull());
        Digita(f.DBEdit8, QStringLiteral("88021"));
        EXPECT_DOUBLE_EQ(f.MainTable->FieldByName(QStringLiteral("VALOR_CAMBIO")).AsFloat(), 5.7432);
        // The exchange history brings a debit kind, which the credit side changes.
        Digita(f.DBEdit10, QStringLiteral("105"));
        Digita(f.DBEdit9, QStringLiteral("TRC"));
        Digita(f.DBEdit5, QStringLiteral("105"));
        QTest::keyClick(f.DBEdit4, Qt::Key_Tab);  // the kind leads to the destination
        Digita(f.DBEdit12, QStringLiteral("Compra de US$ 1.000,00"));
        Captura(f, QStringLiteral("transferencia-detalhe.png"));
        Clica(f.B_Grava);
    });
    Clica(t->B_Novo);
    EXPECT_TRUE(tela.Messages().isEmpty()) << tela.Messages().join(u'\n').toStdString();
    const qint64 nova = UltimaTransferencia();
    EXPECT_DOUBLE_EQ(Coluna(nova, "VALOR_CAMBIO").toDouble(), 5.7432);
    EXPECT_EQ(Movimentos(nova), (QStringList{Descreve(9201, "TRF", 5743.20), Descreve(9203, "TRC", 1000)}));
}

// --- changing and deleting --------------------------------------------------------------------

// A change reaches only what a stored transfer may change, keeps its rate and
// moves both movements with it.
TEST_P(TransferenciaTelaTest, AlteracaoMantemOCambioEAtualizaOsMovimentos)
{
    TF_Transferencia_Novo* t = AbreLista();
    TornaAtual(9202);  // reais buy dollars at 5,7432
    NoDetalhe([&](Detalhe& f) {
        for (forms::TDBEdit* e : {f.DBDateEdit1, f.DBEdit2, f.DBEdit3, f.DBEdit4, f.DBEdit6, f.DBEdit8, f.DBEdit9})
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        for (QToolButton* b : {f.b_EmpresaO, f.b_conta, f.b_especie, f.b_EmpresaD, f.b_conta2, f.b_especie2})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(f.b_historico->isEnabled());
        EXPECT_TRUE(f.PanelIndice->isVisible());
        EXPECT_DOUBLE_EQ(f.MainTable->FieldByName(QStringLiteral("VALOR_CAMBIO")).AsFloat(), 5.7432);
        Digita(f.DBEdit11, QStringLiteral("11486,40"));
        Clica(f.B_Grava);
    });
    Clica(t->B_Altera);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
    EXPECT_EQ(Movimentos(9202), (QStringList{Descreve(9201, "TRF", 11486.40), Descreve(9203, "TRC", 2000)}));
}

// A transfer whose credit is reconciled: neither a change nor a delete reaches
// its movements.
TEST_P(TransferenciaTelaTest, MovimentoConciliadoNaoEAlteradoNemExcluido)
{
    TF_Transferencia_Novo* t = AbreLista();
    const QStringList movimentos = Movimentos(9203);
    ASSERT_EQ(movimentos.size(), 2);
    TornaAtual(9203);

    tela.buttons = {Button::Yes};  // "Deseja excluir registro?"
    Clica(t->B_Exclui);
    ASSERT_EQ(tela.Messages().size(), 1);
    EXPECT_EQ(tela.Messages().at(0),
              QStringLiteral("ATENÇÃO: ") + QChar(127) +
                  QStringLiteral("O movimento bancário referente a conta destino (27415) foi conciliado no dia "
                                 "21/03/2025. Para realizar a exclusão deverá ser feito o cancelamento da conciliação!"));
    EXPECT_EQ(Movimentos(9203), movimentos);
    EXPECT_FALSE(Coluna(9203, "VALOR").isNull());
    EXPECT_FALSE(t->Q_Transferencia->UpdatesPending());

    // The amount would change the reconciled credit: the database refuses it and
    // the row keeps what the user typed to correct it.
    NoDetalhe([&](Detalhe& f) {
        Digita(f.DBEdit11, QStringLiteral("600"));
        Clica(f.B_Grava);
        EXPECT_TRUE(f.isVisible());
    });
    Clica(t->B_Altera);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.at(0).contains(QStringLiteral("conta destino foi conciliado em 21/03/2025"))) << erros.at(0).toStdString();
    EXPECT_EQ(Movimentos(9203), movimentos);
    EXPECT_DOUBLE_EQ(Coluna(9203, "VALOR").toDouble(), 500.0);
}

TEST_P(TransferenciaTelaTest, ExclusaoLevaOsDoisMovimentos)
{
    TF_Transferencia_Novo* t = AbreLista();
    ASSERT_EQ(Movimentos(9201).size(), 2);
    TornaAtual(9201);
    tela.buttons = {Button::Yes};
    Clica(t->B_Exclui);
    EXPECT_TRUE(tela.Messages().isEmpty()) << tela.Messages().join(u'\n').toStdString();
    EXPECT_TRUE(Coluna(9201, "VALOR").isNull());
    EXPECT_TRUE(Movimentos(9201).isEmpty());
    EXPECT_FALSE(t->Q_Transferencia->Locate(QStringLiteral("SEQUENCIAL_TRANSFERENCIA"), 9201));
}

INSTANTIATE_TEST_SUITE_P(Motores, TransferenciaTelaTest, ::testing::ValuesIn(kMotores), NomeDoMotor);

}  // namespace
}  // namespace kovra::test
