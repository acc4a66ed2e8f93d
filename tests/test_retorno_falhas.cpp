// The return run when the file names items it should not: items of batches
// never sent or sent to another bank, items already confirmed, an item twice,
// and a database that fails during the lookup. Hand-made CNAB 240 returns of
// bank 341, read through the export as a host does.
#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

#include "kovrabank/kovrabank.h"
#include "db/retorno_host.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;

namespace {

QString Registro(std::initializer_list<std::pair<int, QString>> campos)
{
    QString l(240, QLatin1Char(' '));
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, texto.size(), texto);
    return l.left(240);
}

QString Header() { return Registro({{1, "341"}, {4, "0000"}, {8, "0"}, {143, "2"}}); }
QString Trailer() { return Registro({{1, "341"}, {4, "9999"}, {8, "9"}}); }

QString SegmentoA(const QString& nossoNumero, const QString& codigo = QStringLiteral("00"),
                  const QString& valor = QStringLiteral("000000000000100"))
{
    return Registro({{1, "341"}, {4, "0001"}, {8, "3"}, {9, "00001"}, {14, "A"}, {74, nossoNumero.leftJustified(20)},
                     {94, "10012024"}, {120, valor}, {155, "10012024"}, {163, valor}, {231, codigo}});
}

class RetornoFalhasTest : public test::HostDbTest {
protected:
    void TearDown() override
    {
        form.Q_Retorno.Close();
        HostDbTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& binds = {}) const { test::Exec(db(), sql, binds); }

    void Lote(int lote, int banco, const QVariant& situacao)
    {
        test::InsereLote(db(), lote, banco, situacao);
    }
    void Item(int chave, int lote, const QVariant& retorno = QVariant(QMetaType(QMetaType::QString)))
    {
        exec(QStringLiteral("INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
                            "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, RETORNO) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {chave, lote, 5000 + chave, 7000 + chave, retorno});
    }
    void Transferencia(int chave, int lote)
    {
        exec(QStringLiteral("INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, "
                            "SEQUENCIAL_PAGAMENTO) VALUES (?, ?)"),
             {chave, lote});
    }

    // Runs the export on the lines; the grid's rows as "tipo+item:situacao".
    QStringList Processa(const QStringList& linhas)
    {
        const QString caminho = pasta.filePath(QStringLiteral("RET.RET"));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ParaCp1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        f.close();
        tela.shown.clear();
        hostdb::PreparaFormRetorno(form, caminho);
        TF_Processar_Retorno* p = &form;
        test::RetornoDe("cnab240")(&p);
        QStringList r;
        for (const QJsonObject& l : hostdb::LinhasRetorno(form, db()))
            r << l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString() + ":" +
                     l.value("SITUACAO").toString();
        return r;
    }

    QString Aviso() const { return tela.shown.empty() ? QString() : tela.shown.back().text; }

    TF_Processar_Retorno form;
};

// Only items of a batch sent (SITUACAO 'E') to an account of the file's bank are
// listed; every other record is named in the message with its line.
TEST_P(RetornoFalhasTest, ItemsOutsideABatchSentToTheFilesBankAreReportedNotListed)
{
    Lote(1, 341, "E");
    Lote(2, 341, "A");  // prepared, never sent
    Lote(3, 341, QVariant(QMetaType(QMetaType::QString)));
    Lote(4, 237, "E");  // sent to another bank
    Item(101, 1);
    Item(102, 2);
    Item(103, 3);
    Item(104, 4);
    Item(105, 1, "O");  // confirmed by an earlier return
    Transferencia(201, 1);
    Transferencia(202, 4);
    const QStringList linhas = Processa({Header(), SegmentoA("D101"), SegmentoA("D102"), SegmentoA("D103"),
                                         SegmentoA("D104"), SegmentoA("D105"), SegmentoA("T201"),
                                         SegmentoA("T202"), SegmentoA("D999"), SegmentoA("X101"), Trailer()});
    EXPECT_EQ(linhas, (QStringList{"D101:OK", "T201:OK"}));
    EXPECT_TRUE(form.b_processa.Enabled);
    ASSERT_EQ(tela.shown.size(), 1u);
    EXPECT_EQ(tela.shown[0].icon, ui::Icon::Warning);
    for (const char* esperado : {"Linha 3: o item D102 não pertence a um lote enviado ao banco 341.",
                                 "Linha 4: o item D103 não pertence", "Linha 5: o item D104 não pertence",
                                 "Linha 6: o item D105 já foi confirmado em um retorno anterior.",
                                 "Linha 8: o item T202 não pertence", "Linha 9: o item D999 não pertence",
                                 "Linha 10: o número de pagamento \"X101\" não identifica um item."})
        EXPECT_TRUE(Aviso().contains(QString::fromUtf8(esperado))) << esperado << "\n" << Aviso().toStdString();
}

// An item twice in a file is listed once and the repetition named; if the two
// records disagree, neither is trusted.
TEST_P(RetornoFalhasTest, AnItemTwiceIsListedOnceOrNotAtAllWhenTheRecordsDisagree)
{
    Lote(1, 341, "E");
    Item(101, 1);
    Item(102, 1);
    Item(103, 1);
    const QStringList linhas =
        Processa({Header(), SegmentoA("D101"), SegmentoA("D102", "AG"), SegmentoA("D103"), SegmentoA("101"),
                  SegmentoA("D102", "00"), SegmentoA("D101"), Trailer()});
    EXPECT_EQ(linhas, (QStringList{"D101:OK", "D103:OK"}));
    EXPECT_TRUE(Aviso().contains("O item D101 aparece nas linhas 2, 5 e 7: listado uma vez.")) << Aviso().toStdString();
    EXPECT_TRUE(Aviso().contains("O item D102 aparece nas linhas 3 e 6 com resultados diferentes: não foi listado."))
        << Aviso().toStdString();
    // Row numbers follow the rows listed.
    const QList<QJsonObject> grade = hostdb::LinhasRetorno(form, db());
    ASSERT_EQ(grade.size(), 2);
    EXPECT_EQ(grade[1].value("ID").toInt(), 2);
}

// A failing lookup is not an unknown item: the run stops with the database's
// error, the grid empty and processing disabled.
TEST_P(RetornoFalhasTest, ADatabaseErrorInTheLookupEndsTheRun)
{
    Lote(1, 341, "E");
    Item(101, 1);
    exec(QStringLiteral("DROP TABLE KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA"));
    try {
        Processa({Header(), SegmentoA("D101"), SegmentoA("T201"), Trailer()});
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError&) {
    }
    EXPECT_EQ(form.Q_Retorno.RecordCount(), 0);
    EXPECT_FALSE(form.b_processa.Enabled);
}

INSTANTIATE_TEST_SUITE_P(Motores, RetornoFalhasTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
