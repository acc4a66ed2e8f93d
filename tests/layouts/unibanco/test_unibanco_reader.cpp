// Unibanco through the host: the fixture batch writes its golden file, whose
// trailer agrees with its own details; what the file cannot carry blocks the
// run; the bank's simulated answer and hand-made returns (a rejected item, a
// status that is not a payment, a foreign file, a damaged date) read back.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

#include "db/retorno_host.h"
#include "db/simulador.h"
#include "kovrabank/kovrabank.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;

namespace {

// Positions are 1-based and inclusive, as in the layout tables: Pos(l, 263, 280) is mid(262, 18),
// the 18 characters of positions 263 to 280.
QString Pos(const QString& linha, int inicio, int fim)
{
    return linha.mid(inicio - 1, fim - inicio + 1);
}

// Each test runs once per engine in test::kMotores. Every test calls Gera first, because Simula
// and the reader tests read the send file that Gera writes at Remessa().
class UnibancoTest : public test::HostDbTest {
protected:
    void SetUp() override
    {
        HostDbTest::SetUp();
        // Fixes the clock to the fixture batch's time before anything is generated, so whatever
        // the writer stamps from the clock is the same on every run and can match the golden file.
        Clock::Set(test::HoraDoLote());
    }
    void TearDown() override
    {
        // The form's query is closed before the base teardown runs, so it is released ahead of
        // whatever that teardown does with the connection.
        formRetorno.Q_Retorno.Close();
        HostDbTest::TearDown();
    }

    QJsonObject Lote() const { return LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/unibanco/lote.json")); }
    void Gera(const QJsonObject& lote) { GeraRemessa("unibanco", test::RemessaDe("unibanco"), lote); }
    // A fixed name: a blocked run must leave no file here, which the blocking test checks with
    // QFile::exists.
    QString Remessa() const { return pasta.path() + "/PG080500.REM"; }

    // Builds the bank's answer from the send file at Remessa(), so Gera must have run.
    // substituirSaida is forced on so that a second call in the same test overwrites SIMULADO.RET
    // instead of meeting the earlier file.
    QStringList Simula(const hostdb::OpcoesSimulacao& opcoes = {})
    {
        const QString arquivo = pasta.path() + "/SIMULADO.RET";
        hostdb::OpcoesSimulacao o = opcoes;
        o.substituirSaida = true;
        hostdb::SimulaRetorno(Remessa(), arquivo, o);
        return test::LinhasDoArquivo(test::LeBytes(arquivo));
    }
    // Writes the lines as CP1252 with CRLF endings, including one after the last line, runs the
    // layout's return export on the shared form, and returns the rows it listed; a refused file
    // gives an empty list.
    QList<QJsonObject> Processa(const QStringList& linhas)
    {
        const QString arquivo = pasta.path() + "/MANUAL.RET";
        QFile f(arquivo);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ParaCp1252(linhas.join("\r\n") + "\r\n"));
        f.close();
        // Messages from an earlier call are dropped, so a refusal case can require exactly one
        // message of its own.
        tela.shown.clear();
        hostdb::PreparaFormRetorno(formRetorno, arquivo);
        TF_Processar_Retorno* p = &formRetorno;
        // The export takes a pointer to the form pointer, so p has to stay alive until the call
        // returns.
        test::RetornoDe("unibanco")(&p);
        return hostdb::LinhasRetorno(formRetorno, db(), hostdb::BancoDasOcorrencias("unibanco"));
    }
    // Each row becomes ID:TIPO+number:SITUACAO:DATA. The number goes through toLongLong, which
    // drops its zero padding, so a padded 9401 of kind D reads "D9401". A row with neither status
    // nor date reads like "8:D9408::".
    static QString Resumo(const QList<QJsonObject>& linhas)
    {
        QStringList r;
        for (const QJsonObject& l : linhas)
            r << QString::number(l.value("ID").toInt()) + ":" + l.value("TIPO").toString() +
                     QString::number(l.value("NUMERO_PAGAMENTO").toString().toLongLong()) + ":" +
                     l.value("SITUACAO").toString() + ":" + l.value("DATA_PAGAMENTO").toString();
        return r.join(" ");
    }

    // Shared by every Processa call in a test, so ModoAgendamento and b_processa carry over from
    // one call to the next unless the reader resets them.
    TF_Processar_Retorno formRetorno;
};

TEST_P(UnibancoTest, LoteDoFixtureGeraOGoldenCujoTrailerConfereComOsDetalhes)
{
    Gera(Lote());
    EXPECT_EQ(Situacao().toString(), "E") << tela.Messages().join(" | ").toStdString();
    const QByteArray bytes = test::LeBytes(Remessa());
    ConfereGolden(bytes, QStringLiteral(KOVRA_LAYOUT_DATA "/unibanco/golden.rem"));

    // Worked out by hand: every record kind and the control numbers.
    const QStringList l = test::LinhasDoArquivo(bytes);
    // One header, ten details and one trailer.
    ASSERT_EQ(l.size(), 12);
    EXPECT_EQ(Pos(l[0], 1, 36), "01REMESSA08CONTAS A PAGAR" "0123" "456789" "0");
    EXPECT_EQ(Pos(l[1], 263, 280), "238786380001746605");  // (034112340000098765 + 150750) x 7
    EXPECT_EQ(Pos(l[1], 55, 67), "0000000150750");         // 1500,00 - 12,50 + 20,00
    EXPECT_EQ(Pos(l[2], 263, 280), "286335000008031338");
    EXPECT_EQ(Pos(l[4], 263, 280), QString(18, u'0'));     // no operation digit
    EXPECT_EQ(Pos(l[5], 33, 50), "0000010000000" "00123");  // 1234,56 over 100.000,00
    EXPECT_EQ(Pos(l[6], 263, 280), "012345678901284567");
    EXPECT_EQ(Pos(l[8], 1, 1), "1");
    EXPECT_EQ(Pos(l[8], 44, 68), "0000000000000000000009408");
    EXPECT_EQ(Pos(l[9], 125, 168), "2379" "3" "9717" "0000060000" "1234090123456789010765432");
    EXPECT_EQ(Pos(l[9], 263, 280), "165900000000420000");
    // The own number of a transfer starts with its kind "T", followed by 14 digits.
    EXPECT_EQ(Pos(l[10], 68, 82), "T00000000009410");

    // The trailer says what the details carry: their number, the sum of the
    // amounts written, and the lines of the file.
    qint64 soma = 0;
    int detalhes = 0;
    // Index 0 is the header and the last index is the trailer, so i runs over the ten details
    // only.
    for (int i = 1; i + 1 < l.size(); ++i) {
        ++detalhes;
        soma += Pos(l[i], 1, 1) == "1" ? Pos(l[i], 142, 154).toLongLong() : Pos(l[i], 55, 67).toLongLong();
        // The sequence counts every line of the file, so the header is 1 and the first detail (i =
        // 1) is 2.
        EXPECT_EQ(Pos(l[i], 315, 320).toInt(), i + 1);
    }
    const QString& t = l.last();
    EXPECT_EQ(Pos(t, 2, 7).toInt(), detalhes);
    EXPECT_EQ(Pos(t, 8, 20).toLongLong(), soma);
    EXPECT_EQ(soma, 1075226);
    // The count of lines and the trailer's own sequence both equal 12, since the trailer is itself
    // the last line.
    EXPECT_EQ(Pos(t, 21, 26).toInt(), l.size());
    EXPECT_EQ(Pos(t, 315, 320).toInt(), l.size());
}

TEST_P(UnibancoTest, ItemQueOArquivoNaoComportaBloqueiaORun)
{
    // Index 4 is the fifth item (D9405 in the log) and index 0 the first (D9401).
    QJsonObject lote = Lote();
    QJsonArray itens = lote.value("itens").toArray();
    QJsonObject semReceita = itens[4].toObject();
    semReceita.insert("valor_receita_bruta_acumulada", 0);
    // QJsonArray and QJsonObject hand out copies, so each changed item is written back into the
    // array, and the array into the batch.
    itens[4] = semReceita;
    QJsonObject semRegistro = itens[0].toObject();
    semRegistro.insert("modalidade_pagamento", "09");
    itens[0] = semRegistro;
    lote.insert("itens", itens);
    Gera(lote);

    // Both faults are expected in the log, so validation reports every failing item and does not
    // stop at the first.
    EXPECT_NE(Situacao().toString(), "E");
    EXPECT_FALSE(QFile::exists(Remessa()));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("SELECT OBSERVACAO FROM KOVRA_FIN.LOG_REMESSA_PAGFOR"));
    QString log;
    while (q.next())
        log += q.value(0).toString() + "\n";
    EXPECT_TRUE(log.contains("Item D9405: o campo valor_receita_bruta_acumulada deve ser maior que zero")) << log.toStdString();
    EXPECT_TRUE(log.contains("Item D9401: a modalidade de pagamento 09 não tem registro")) << log.toStdString();
}

TEST_P(UnibancoTest, RespostaSimuladaVoltaComRejeitadoETransferencia)
{
    Gera(Lote());
    hostdb::OpcoesSimulacao o;
    // Keyed by item number: 9403 comes back rejected with code "03", and 9408 comes back with
    // neither status nor date.
    o.porItem = {{"9403", "03"}, {"9408", "05"}};
    const QList<QJsonObject> linhas = Processa(Simula(o));
    EXPECT_EQ(Resumo(linhas), "1:D9401:OK:2024-05-10 2:D9402:OK:2024-05-10 3:D9403:REJEITADO: "
                              "4:D9404:OK:2024-05-10 5:D9405:OK:2024-05-10 6:D9406:OK:2024-05-10 "
                              "7:D9407:OK:2024-05-10 8:D9408:: 9:D9409:OK:2024-05-10 10:T9410:OK:2024-05-10");
    ASSERT_EQ(linhas.size(), 10);
    // The rejection code is kept in IR1.
    EXPECT_EQ(linhas[2].value("IR1").toString(), "03");
    EXPECT_EQ(linhas[5].value("CAMPO_TOTAL").toString(), "409/DARF/INDUSTRIA KOVRA LTDA");
    EXPECT_EQ(linhas[6].value("CAMPO_TOTAL").toString(), "409/GPS/INDUSTRIA KOVRA LTDA");
    EXPECT_EQ(linhas[8].value("CAMPO_TOTAL").toString(), "0237/GAMA PECAS E SERVICOS EIRELI");
    EXPECT_EQ(linhas[7].value("VALOR_PAGAMENTO").toDouble(), 430.20);
    // The reader leaves scheduling mode at 0 and processing enabled for a readable file.
    EXPECT_EQ(formRetorno.ModoAgendamento, 0);
    EXPECT_TRUE(formRetorno.b_processa.Enabled);
}

TEST_P(UnibancoTest, RetornoFeitoAMao)
{
    Gera(Lote());
    const QStringList simulado = Simula();
    // l is taken by value, so each call returns a changed copy and every refusal case below starts
    // from the untouched simulado; pos is 1-based, like Pos.
    auto troca = [](QStringList l, int linha, int pos, const QString& texto) {
        l[linha].replace(pos - 1, texto.size(), texto);
        return l;
    };

    // A title of the bank with "17" is paid; any other status, or a payment
    // status without the date it was made, is no outcome; an account payment with
    // a kind the layout does not have is never listed, and IDs keep its place.
    QStringList l = troca(simulado, 8, 376, "17");
    // Index 1 is item D9401, and index 2 (the next change) is D9402.
    l = troca(l, 1, 376, "BD");          // a status that is not a payment: never "OK"
    l = troca(l, 2, 351, "000000");      // no effective date
    // Index 3 is D9403. It is left out of the list, and the IDs still skip from 2 to 4.
    l = troca(l, 3, 65, "5");            // a kind the layout does not have
    // The reader has to reset this, as checked after Processa.
    formRetorno.ModoAgendamento = 1;     // left by a scheduling confirmation of another bank
    QList<QJsonObject> linhas = Processa(l);
    EXPECT_EQ(Resumo(linhas), "1:D9401:: 2:D9402:: 4:D9404:OK:2024-05-10 5:D9405:OK:2024-05-10 "
                              "6:D9406:OK:2024-05-10 7:D9407:OK:2024-05-10 8:D9408:OK:2024-05-10 "
                              "9:D9409:OK:2024-05-10 10:T9410:OK:2024-05-10");
    EXPECT_EQ(formRetorno.ModoAgendamento, 0);
    // A row without "OK" carries no scheduling value.
    for (const QJsonObject& r : linhas) {
        if (r.value("SITUACAO").toString() != "OK") {
            EXPECT_TRUE(r.value("AGENDAMENTO").isNull());
        }
    }

    // Refused with the line named, nothing listed.
    const struct {
        const char* nome;
        QStringList linhas;
        QString mensagem;
    } recusas[] = {
        {"outro banco", troca(simulado, 0, 67, "237"), "a linha 1 traz o banco \"237\" (posições 67 a 69), não 409"},
        {"data inválida", troca(simulado, 2, 253, "310224"), "linha 3, campo data_pagamento: \"310224\" não é uma data."},
        {"valor com letra", troca(simulado, 4, 66, "00000000001X0"), "linha 5, campo valor_pagamento"},
        {"pago sem data", troca(simulado, 1, 253, "000000"),
         "linha 2, campo data_pagamento: pagamento confirmado sem data de pagamento."},
        {"sem trailer", simulado.mid(0, simulado.size() - 1), "o arquivo está incompleto"},
        {"remessa", test::LinhasDoArquivo(test::LeBytes(Remessa())), "a linha 1 tem 320 posições, não 500"},
    };
    // A refusal is checked on all four points: no rows, exactly one message, the expected text,
    // and processing disabled.
    for (const auto& r : recusas) {
        SCOPED_TRACE(r.nome);
        EXPECT_TRUE(Processa(r.linhas).isEmpty());
        ASSERT_EQ(tela.shown.size(), 1u);
        EXPECT_TRUE(tela.shown[0].text.contains(r.mensagem)) << tela.shown[0].text.toStdString();
        EXPECT_FALSE(formRetorno.b_processa.Enabled);
    }
}

TEST_P(UnibancoTest, RetornosDanificadosSaoRecusadosOuListamCadaItemUmaVez)
{
    Gera(Lote());
    Simula();
    const QList<QByteArray> original = test::LeBytes(pasta.path() + "/SIMULADO.RET").split('\n');
    // A fixed seed keeps the 100 damaged files the same from run to run.
    QRandomGenerator rng(409);
    for (int rodada = 0; rodada < 100; ++rodada) {
        SCOPED_TRACE(rodada);
        const QList<QJsonObject> lidas = Processa(test::LinhasDoArquivo(test::Mutante(original, rng).join('\n')));
        // Here a refusal means a message was shown, nothing was listed and processing was
        // disabled. Any other outcome must list each kind-and-number pair at most once.
        const bool recusado = !tela.shown.empty() && lidas.isEmpty() && !formRetorno.b_processa.Enabled;
        if (!recusado) {
            QSet<QString> itens;
            for (const QJsonObject& l : lidas)
                itens.insert(l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString());
            EXPECT_EQ(itens.size(), lidas.size());
        }
        // The fixture batch has ten details, so no damaged file can list more than that.
        EXPECT_LE(lidas.size(), 10);
    }
}

// Runs each test of the fixture once per engine, with the test name taken from NomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, UnibancoTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
