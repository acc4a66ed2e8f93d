// The host's batch import refuses what would lose a value or take over another
// batch's rows without a word, and writes nothing when it refuses.
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

#include "db/remessa_host.h"
#include "kovrabank/error.h"
#include "support/qt_printers.h"
#include "support/testdb.h"

namespace kovra {
namespace {

// Batch `chave`: a title item (item 101, title 501, modality 601, supplier 71) and
// a transfer (item 9001).
QJsonObject lote(qint64 chave = 10)
{
    QJsonObject pagamento{{"data_pagamento", "2024-03-08"}, {"sequencial_conta_corrente", 1}};
    if (chave > 0)
        pagamento["sequencial_pagamento"] = chave;
    return {
        {"pagamento", pagamento},
        {"parametro", QJsonObject{{"sequencial_conta_corrente", 1}, {"codigo_banco", 1}, {"banco", "Banco do Brasil S.A."}}},
        {"itens",
         QJsonArray{QJsonObject{{"tipo", "D"}, {"sequencial_item_pagamento", 101}, {"sequencial_titulo_pagar", 501},
                                {"id_titulo_pagar_modalidade", 601}, {"codigo_fornecedor", 71},
                                {"numero_titulo", "NF-1"}, {"valor_bruto", 100}},
                    QJsonObject{{"tipo", "T"}, {"sequencial_item_pagamento", 9001}, {"valor_bruto", 50}}}},
    };
}

// Sets `campo` of item `i`, or of "pagamento"/"parametro" (`objeto`) when i < 0.
void muda(QJsonObject& l, int i, const QString& campo, const QJsonValue& valor, const QString& objeto = "pagamento")
{
    if (i < 0) {
        QJsonObject o = l[objeto].toObject();
        o[campo] = valor;
        l[objeto] = o;
        return;
    }
    QJsonArray itens = l["itens"].toArray();
    QJsonObject o = itens[i].toObject();
    o[campo] = valor;
    itens[i] = o;
    l["itens"] = itens;
}

class ImportaLoteTest : public test::EmbeddedDbTest {
protected:
    bool WithDemoData() const override { return false; }

    // Every row of the tables the import writes, as text.
    QString estado() const
    {
        QString t;
        for (const char* tabela : {"KOVRA_FIN.BANCO", "KOVRA_FIN.CONTA_CORRENTE", "KOVRA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO",
                                   "KOVRA_FIN.PAGAMENTO_ELETRONICO", "KOVRA_MAT.FORNECEDOR", "KOVRA_FIN.TITULO_PAGAR",
                                   "KOVRA_FIN.TITULO_PAGAR_MODALIDADE", "KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO",
                                   "KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA"}) {
            QSqlQuery q(db());
            EXPECT_TRUE(q.exec(QString("SELECT * FROM %1 ORDER BY 1").arg(tabela)));
            t += QString(tabela) + ":";
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    t += q.value(i).toString() + "|";
            t += "\n";
        }
        return t;
    }

    // The refusal's message; the test fails when the import is accepted or
    // leaves anything written.
    QString recusa(const QJsonObject& l, hostdb::LoteEnviado enviado = hostdb::LoteEnviado::Recusa)
    {
        const QString antes = estado();
        QString mensagem;
        try {
            hostdb::ImportaLote(db(), l, enviado);
            ADD_FAILURE() << "importou";
        } catch (const Error& e) {
            mensagem = e.Message();
        }
        EXPECT_EQ(estado(), antes);
        return mensagem;
    }
};

TEST_F(ImportaLoteTest, LoteEnviadoSoESubstituidoQuandoPedido)
{
    ASSERT_EQ(hostdb::ImportaLote(db(), lote()), 10);
    exec("UPDATE KOVRA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E', NOME_ARQUIVO = 'PG050300' "
         "WHERE SEQUENCIAL_PAGAMENTO = 10");
    QJsonObject corrigido = lote();
    muda(corrigido, 0, "valor_bruto", 120);

    const QString m = recusa(corrigido);
    EXPECT_TRUE(m.contains("lote 10") && m.contains("PG050300")) << m.toStdString();

    EXPECT_EQ(hostdb::ImportaLote(db(), corrigido, hostdb::LoteEnviado::Substitui), 10);
    EXPECT_EQ(scalar("SELECT VALOR FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_ITEM_PAGAMENTO = 101").toInt(), 120);
    EXPECT_TRUE(scalar("SELECT SITUACAO FROM KOVRA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 10").isNull());
}

TEST_F(ImportaLoteTest, ChavesDeOutroLoteSaoRecusadas)
{
    ASSERT_EQ(hostdb::ImportaLote(db(), lote(10)), 10);
    struct Caso {
        const char* nome;
        qint64 chave;  // of the new batch; 0: none given
        std::function<void(QJsonObject&)> ajuste;
        QString trecho;
    };
    // Batch 11 carries its own keys but for one, taken from batch 10.
    auto proprio = [](QJsonObject& l) {
        muda(l, 0, "sequencial_item_pagamento", 201);
        muda(l, 0, "sequencial_titulo_pagar", 701);
        muda(l, 0, "id_titulo_pagar_modalidade", 801);
        muda(l, 1, "sequencial_item_pagamento", 9201);
    };
    const std::vector<Caso> casos = {
        {"item", 11, [&](QJsonObject& l) { proprio(l); muda(l, 0, "sequencial_item_pagamento", 101); },
         "item 1 do lote, o sequencial_item_pagamento 101 pertence ao lote 10"},
        {"título", 11, [&](QJsonObject& l) { proprio(l); muda(l, 0, "sequencial_titulo_pagar", 501); },
         "item 1 do lote, o título (sequencial_titulo_pagar) 501 pertence ao lote 10"},
        {"modalidade", 11, [&](QJsonObject& l) { proprio(l); muda(l, 0, "id_titulo_pagar_modalidade", 601); },
         "item 1 do lote, o id_titulo_pagar_modalidade 601 pertence ao lote 10"},
        {"transferência", 11, [&](QJsonObject& l) { proprio(l); muda(l, 1, "sequencial_item_pagamento", 9001); },
         "item 2 do lote, o sequencial_item_pagamento da transferência 9001 pertence ao lote 10"},
        {"lote sem chave", 0, [](QJsonObject&) {}, "item 1 do lote, o sequencial_item_pagamento 101 pertence ao lote 10"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QJsonObject l = lote(c.chave);
        c.ajuste(l);
        EXPECT_NO_THROW(hostdb::ConfereLote(l));  // only the database knows
        const QString m = recusa(l);
        EXPECT_TRUE(m.contains(c.trecho)) << m.toStdString();
    }
}

// Without a database as with one: names nobody reads, keys that are no keys and
// keys repeated in the file.
TEST_F(ImportaLoteTest, LoteQueSeriaLidoErradoERecusado)
{
    struct Caso {
        const char* nome;
        std::function<void(QJsonObject&)> ajuste;
        QString trecho;
    };
    const std::vector<Caso> casos = {
        {"nome errado no item", [](QJsonObject& l) { muda(l, 0, "valor_brutto", 120); },
         "campo desconhecido no item 1: valor_brutto"},
        {"dois nomes errados", [](QJsonObject& l) { muda(l, 1, "zz", 1); muda(l, 1, "Conta_Destinno", "1"); },
         "campos desconhecidos no item 2: Conta_Destinno, zz"},
        {"nome errado no pagamento", [](QJsonObject& l) { muda(l, -1, "data_pagamentto", "2024-03-09"); },
         "campo desconhecido em \"pagamento\": data_pagamentto"},
        {"situação no parâmetro", [](QJsonObject& l) { muda(l, -1, "situacao", "E", "parametro"); },
         "campo desconhecido em \"parametro\": situacao"},
        {"mesmo nome duas vezes", [](QJsonObject& l) { muda(l, 0, "VALOR_BRUTO", 1); },
         "no item 1, os campos"},
        {"chave negativa", [](QJsonObject& l) { muda(l, 0, "sequencial_item_pagamento", -5); },
         "no item 1, o campo sequencial_item_pagamento deve estar entre 1 e 9999999999 (valor -5)"},
        {"chave zero", [](QJsonObject& l) { muda(l, -1, "sequencial_pagamento", 0); },
         "em \"pagamento\", o campo sequencial_pagamento deve estar entre 1 e 9999999999 (valor 0)"},
        {"chave fracionária", [](QJsonObject& l) { muda(l, 0, "sequencial_titulo_pagar", 501.5); },
         "no item 1, o campo sequencial_titulo_pagar deve ser um número inteiro (valor 501.5)"},
        {"chave lógica", [](QJsonObject& l) { muda(l, 0, "id_titulo_pagar_modalidade", true); },
         "no item 1, o campo id_titulo_pagar_modalidade deve ser um número inteiro"},
        {"chave além de 64 bits", [](QJsonObject& l) { muda(l, 1, "sequencial_item_pagamento", "99999999999999999999"); },
         "no item 2, o campo sequencial_item_pagamento deve estar entre 1 e 9999999999"},
        {"chave maior que a coluna", [](QJsonObject& l) { muda(l, 0, "codigo_fornecedor", 12345678901.0); },
         "no item 1, o campo codigo_fornecedor deve estar entre 1 e 9999999999"},
        {"banco zero", [](QJsonObject& l) { muda(l, -1, "codigo_banco", 0, "parametro"); },
         "em \"parametro\", o campo codigo_banco deve estar entre 1 e 99999"},
        {"item repetido", [](QJsonObject& l) {
             QJsonArray itens = l["itens"].toArray();
             QJsonObject outro = itens[0].toObject();
             outro["sequencial_titulo_pagar"] = 502;
             itens.append(outro);
             l["itens"] = itens;
         },
         "no item 3, o sequencial_item_pagamento 101 repete o do item 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QJsonObject l = lote();
        c.ajuste(l);
        const QString m = recusa(l);
        EXPECT_TRUE(m.contains(c.trecho)) << m.toStdString();
        try {
            hostdb::ConfereLote(l);
            ADD_FAILURE() << "conferiu";
        } catch (const Error& e) {
            EXPECT_EQ(e.Message(), m);
        }
    }
}

// A file written from the datasets carries columns the host computes: accepted,
// and the view's name of the account's description is read.
TEST_F(ImportaLoteTest, ColunasDosDatasetsSaoAceitas)
{
    QJsonObject l = lote();
    muda(l, -1, "data_pagamento_arquivo", "20240308");
    muda(l, -1, "descricao_conta", "Conta de pagamentos");
    muda(l, 0, "valor_total", 150);
    muda(l, 0, "data_vencimento_sem_formato", "08032024");
    muda(l, 1, "sequencial_pagamento", 10);
    muda(l, 1, "numero_titulo", QJsonValue());  // a title's column on a transfer row
    EXPECT_EQ(hostdb::ConfereLote(l), 10);
    EXPECT_EQ(hostdb::ConfereLote(lote(0)), 0);
    EXPECT_EQ(hostdb::ImportaLote(db(), l), 10);
    EXPECT_EQ(scalar("SELECT DESCRICAO FROM KOVRA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 1"),
              "Conta de pagamentos");
}

}  // namespace
}  // namespace kovra
