// Bradesco's CNAB 240 return: the simulator's answer to the fixture batch read
// back (every item once, a PIX item from its segment A), a hand-made return with
// what the simulator does not send (a J-52 whose position 15 is not blank, a PIX
// item answered on all four segments, a transfer beside a title of the same
// number), and the files that are no Bradesco CNAB 240 return.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include "db/retorno_host.h"
#include "db/simulador.h"
#include "kovrabank/clock.h"
#include "kovrabank/kovrabank.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

using namespace kovra;

namespace {

// A 240-position record from (position, text) pairs over blanks.
QString Registro(std::initializer_list<std::pair<int, QString>> campos)
{
    // Positions are 1-based: the text for position p overwrites from index p-1 over its own
    // length, so {231, "PJ"} fills positions 231 and 232 and leaves every other position blank.
    QString l(240, QLatin1Char(' '));
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, texto.size(), texto);
    // A text that runs past position 240 makes the string grow, and left(240) cuts it back so each
    // record keeps exactly 240 positions.
    return l.left(240);
}

// Each TEST_P runs once per engine in test::kMotores; the form and the cached remittance belong to
// one test, since gtest builds a new fixture for each.
class RetornoBradescoCnab240Test : public test::HostDbTest {
protected:
    void TearDown() override
    {
        // The form's query is closed first, ahead of the base fixture's own teardown.
        form.Q_Retorno.Close();
        HostDbTest::TearDown();
    }

    // Generates the remittance from the fixture batch at most once per test and returns its path;
    // later calls reuse remessa_.
    QString Remessa()
    {
        if (remessa_.isEmpty()) {
            // The clock is pinned to the lot's hour only while generating and reset right after.
            Clock::Set(test::HoraDoLote());
            GeraRemessa("bradescocnab240", test::RemessaDe("bradescocnab240"),
                        LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/bradescocnab240/lote.json")));
            Clock::Reset();
            // The folder must hold exactly one .REM; on failure the screen messages are printed to
            // show why there was none or more than one.
            const QStringList rem = QDir(pasta.path()).entryList({"*.REM"});
            EXPECT_EQ(rem.size(), 1) << tela.Messages().join("\n").toStdString();
            remessa_ = pasta.filePath(rem.value(0));
            // Generation's own messages are dropped here, so a later check of tela.Messages() sees
            // only what reading the return showed.
            tela.shown.clear();
        }
        return remessa_;
    }

    // Runs the simulator over the remittance and returns the path of its answer, PG.RET in the
    // test folder; substituirSaida is forced on so a second call overwrites that file.
    QString Responde(hostdb::OpcoesSimulacao opcoes)
    {
        const QString remessa = Remessa();
        const QString retorno = pasta.filePath(QStringLiteral("PG.RET"));
        opcoes.substituirSaida = true;
        const hostdb::ResultadoSimulacao r = hostdb::SimulaRetorno(remessa, retorno, opcoes);
        EXPECT_EQ(r.leiaute, "Bradesco CNAB 240 (com PIX)");
        EXPECT_EQ(r.itens, 19);  // eighteen titles and the transfer, each once
        return retorno;
    }

    // Writes the records to MANUAL.RET, CR LF after each, in CP1252, and returns its path; every
    // call overwrites the same file.
    QString Grava(const QStringList& linhas)
    {
        const QString caminho = pasta.filePath("MANUAL.RET");
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // An empty list writes an empty file rather than a lone CR LF, which join plus "\r\n"
        // would otherwise give.
        f.write(ParaCp1252(linhas.isEmpty() ? QString() : linhas.join("\r\n") + "\r\n"));
        return caminho;
    }

    // Points the form at the file, then runs the layout's return reader on it through a pointer to
    // the form pointer.
    void Processa(const QString& caminho)
    {
        hostdb::PreparaFormRetorno(form, caminho);
        TF_Processar_Retorno* p = &form;
        test::RetornoDe("bradescocnab240")(&p);
    }

    // Rows by item ("D2372", "T2371"); FEBRABAN's descriptions (bank 0).
    QMap<QString, QJsonObject> Linhas()
    {
        // The key is TIPO followed by NUMERO_PAGAMENTO, e.g. "D" and "2372" give "D2372"; insert
        // replaces an earlier row with the same key, so a repeat collapses into one entry and the
        // keys come back sorted.
        QMap<QString, QJsonObject> r;
        for (const QJsonObject& l : hostdb::LinhasRetorno(form, db(), 0))
            r.insert(l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString(), l);
        return r;
    }

    // The return form under test, filled by Processa and read by Linhas and LinhasRetorno.
    TF_Processar_Retorno form;
    // Path of the generated remittance; empty until Remessa() first runs.
    QString remessa_;
};

TEST_P(RetornoBradescoCnab240Test, RespostaDoSimuladorListaCadaItemUmaVez)
{
    hostdb::OpcoesSimulacao opcoes;
    // Answers the simulator gives these three items; the checks below show "BD" read as scheduled
    // with "Inclusão Efetuada com Sucesso", "PK" as rejected with "QR Code inválido ou vencido",
    // and D2373 ("AG") with no situation either. Other items take the simulator's default answer.
    opcoes.porItem = {{"D2372", "BD"}, {"D2377", "PK"}, {"D2373", "AG"}};
    Processa(Responde(opcoes));
    // The file is read as a payment confirmation, not a scheduling run, and processing stays
    // enabled.
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Pagamentos");
    EXPECT_EQ(form.ModoAgendamento, 0);
    EXPECT_TRUE(form.b_processa.Enabled);
    // Nothing repeated, nothing left out.
    EXPECT_TRUE(tela.Messages().isEmpty()) << tela.Messages().join("\n").toStdString();

    const QMap<QString, QJsonObject> l = Linhas();
    // Eighteen titles D2371 to D2388 plus the transfer T2371: nineteen keys, matching r.itens in
    // Responde.
    QStringList esperados{"T2371"};
    for (int i = 2371; i <= 2388; ++i)
        esperados << "D" + QString::number(i);
    // Sorted because QMap returns its keys in order; "T2371" ends up after every "D" key.
    esperados.sort();
    EXPECT_EQ(l.keys(), esperados);

    struct Esperado {
        const char* item;
        // QJsonValue so an absent value can be expected as null.
        QJsonValue situacao, agendamento;
        double valor;
        int forma;
    };
    const QJsonValue nulo = QJsonValue::Null;
    // Eleven of the nineteen rows are checked in detail; D2371 and T2371 share the number 2371 and
    // must stay apart, and D2372 alone shows AGENDAMENTO 1.
    const Esperado esperado[] = {
        {"D2371", "OK", 0, 1500.00, 1},   {"T2371", "OK", 0, 2500.00, 1},  {"D2372", "OK", 1, 300.00, 5},
        // A rejected segment A carries no date of payment: the row says nothing.
        {"D2373", nulo, nulo, 0, 41},     {"D2375", "OK", 0, 150.00, 45},  {"D2377", nulo, nulo, 0, 47},
        {"D2378", "OK", 0, 980.00, 47},   {"D2379", "OK", 0, 1000.00, 30}, {"D2381", "OK", 0, 1234.56, 11},
        {"D2386", "OK", 0, 610.40, 21},   {"D2388", "OK", 0, 3900.00, 24},
    };
    for (const Esperado& e : esperado) {
        SCOPED_TRACE(e.item);
        // A missing key yields an empty object, so every check below fails for it instead of
        // crashing.
        const QJsonObject& r = l.value(e.item);
        EXPECT_EQ(r.value("SITUACAO"), e.situacao);
        EXPECT_EQ(r.value("AGENDAMENTO"), e.agendamento);
        EXPECT_DOUBLE_EQ(r.value("VALOR_PAGAMENTO").toDouble(), e.valor);
        EXPECT_EQ(r.value("FORMA_PAGAMENTO").toInt(), e.forma);
        EXPECT_EQ(r.value("CODIGO_BANCO").toInt(), 237);
    }
    // IR1 keeps the bank's code itself, the same "PK" the simulator was told to send.
    EXPECT_EQ(l.value("D2377").value("IR1").toString(), "PK");
    EXPECT_EQ(l.value("D2377").value("OCORRENCIAS").toArray().at(0).toObject().value("descricao").toString(),
              "QR Code inválido ou vencido");
    EXPECT_EQ(l.value("D2372").value("OCORRENCIAS").toArray().at(0).toObject().value("descricao").toString(),
              "Inclusão Efetuada com Sucesso");
}

TEST_P(RetornoBradescoCnab240Test, RetornoFeitoAMao)
{
    // Lot 1 for bank 237 in situation "E", holding the open items the hand-made file answers.
    test::InsereLote(db(), 1, 237, "E");
    // A null string: RETORNO gets no value, so each item is still unanswered.
    const QVariant aberto(QMetaType(QMetaType::QString));
    // Items 7, 301, 302 and 303, each tied to title 5000+k and modality record 7000+k.
    for (int k : {7, 301, 302, 303}) {
        test::Exec(db(),
                   "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, "
                   "SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, RETORNO) VALUES (?, 1, ?, ?, ?)",
                   {k, 5000 + k, 7000 + k, aberto});
    }
    // A transfer numbered 7 in the same lot, so 7 exists both as a title (D7) and a transfer (T7);
    // the file answers T7 only.
    test::Exec(db(),
               "INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
               "VALOR) VALUES (7, 1, 300)");

    const QString z15(15, '0');
    // A segment A of lot 2 with the given record sequence, own number at 74, the same value at 120
    // and 163, and the bank's codes at 231.
    const auto a = [&](const char* seq, const char* proprio, const char* valor, const char* codigos) {
        return Registro({{1, QStringLiteral("2370002300") + seq + "A000000237"}, {24, "03381200000004567890"},
                         {44, "FORNECEDOR"}, {74, proprio}, {94, "10052024BRL"}, {105, z15}, {120, valor},
                         {155, "10052024"}, {163, valor}, {231, codigos}});
    };
    // File header, three lots each closed by its trailer, and the file trailer: the J boleto, then
    // the credit beside the transfer, then the PIX item.
    const QStringList linhas = {
        Registro({{1, "23700000"}, {143, "2"}, {164, "089"}}),
        // Boleto 301 paid; its J-52 has "0" in position 15 and digits where J
        // has the own number (302, an open item it must not match).
        Registro({{1, "23700011C0131040"}}),
        Registro({{1, "2370001300001J000"}, {18, "00191971700000500000000001234567890000000017"},
                  {62, "BOLETO TREZENTOS E UM"}, {92, "15052024"}, {100, "000000000050000"}, {115, z15 + z15},
                  {145, "10052024"}, {153, "000000000050000"}, {168, z15}, {183, "D301"}, {231, "00"}}),
        Registro({{1, "2370001300002J0005220"}, {21, "11444777000161"}, {183, "00000000000000000302"}}),
        Registro({{1, "23700015"}, {18, "000004"}}),
        // Credit 303 scheduled, the transfer T7 beside title 7 paid.
        Registro({{1, "23700021C0101045"}}),
        a("001", "D303", "000000000010000", "BD"),
        Registro({{1, "2370002300002B"}}),
        a("003", "T7", "000000000030000", "00"),
        Registro({{1, "2370002300004B"}}),
        Registro({{1, "23700025"}, {18, "000006"}}),
        // PIX 302 rejected, the bank's code on each of its four segments: read from
        // its A alone (no date of payment there), never from its J.
        Registro({{1, "23700031C0145045"}}),
        Registro({{1, "2370003300001A000009"}, {44, "FORNECEDOR PIX"}, {74, "D302"}, {94, "10052024BRL"},
                  {105, z15}, {120, "000000000015000"}, {155, "00000000"}, {163, z15}, {231, "PJ"}}),
        Registro({{1, "2370003300002B04 "}, {128, "7d9f0335-8dcc-4054-9bf9-0dbd61d36906"}, {231, "PJ"}}),
        Registro({{1, "2370003300003J000"}, {18, QString(44, '0')}, {62, "FORNECEDOR PIX"}, {92, "10052024"},
                  {100, "000000000015000"}, {115, z15 + z15}, {145, "10052024"}, {153, "000000000015000"},
                  {168, z15}, {183, "D302"}, {231, "PJ"}}),
        Registro({{1, "2370003300004J 0152"}, {231, "PJ"}}),
        Registro({{1, "23700035"}, {18, "000006"}}),
        Registro({{1, "23799999"}, {18, "000003000018"}}),
    };
    Processa(Grava(linhas));
    // No item is reported as repeated, though the PIX item's code is on four segments.
    EXPECT_TRUE(tela.Messages().isEmpty()) << tela.Messages().join("\n").toStdString();
    EXPECT_TRUE(form.b_processa.Enabled);

    // Each row becomes type and number, "#", situation, "#", scheduling; a null SITUACAO turns
    // into "" and a null AGENDAMENTO into 0.
    QStringList itens;
    for (const QJsonObject& l : hostdb::LinhasRetorno(form, db(), 0))
        itens << l.value("TIPO").toString() + l.value("NUMERO_PAGAMENTO").toString() + "#" +
                     l.value("SITUACAO").toString() + "#" + QString::number(l.value("AGENDAMENTO").toInt());
    // File order: boleto 301, credit 303 scheduled, transfer 7, then PIX 302 rejected as
    // "D302##0". D7 is absent, so the transfer's answer did not land on title 7.
    EXPECT_EQ(itens, (QStringList{"D301#OK#0", "D303#OK#1", "T7#OK#0", "D302##0"}));
}

// A file that is no Bradesco CNAB 240 return lists nothing and leaves processing
// off; the message names the line.
TEST_P(RetornoBradescoCnab240Test, ArquivoQueNaoEhRetornoBradescoERecusado)
{
    const QString z15(15, '0');
    // Wraps one detail in a file header, lot header, lot trailer and file trailer of the given
    // bank, so only the detail or the bank differs between cases.
    const auto arquivo = [&](const QString& banco, const QString& detalhe) {
        return QStringList{Registro({{1, banco + "00000"}, {143, "2"}}), Registro({{1, banco + "00011C0101045"}}),
                           detalhe, Registro({{1, banco + "00015"}, {18, "000003"}}),
                           Registro({{1, banco + "99999"}, {18, "000001000005"}})};
    };
    // A well-formed segment A for D2371, the base of the failing variants.
    const QString credito = Registro({{1, "2370001300001A000000237"}, {74, "D2371"}, {94, "10052024BRL"}, {105, z15},
                                      {120, z15}, {155, "10052024"}, {163, z15}, {231, "00"}});
    QString invalido = credito;
    // Positions 163 to 177 (index 162, fifteen characters) get a value with a comma, so that field
    // no longer reads as digits.
    invalido.replace(162, 15, "0000000001,5000");
    struct Caso {
        const char* nome;
        QStringList linhas;
        QString mensagem;
    };
    // "remessa" feeds the generated remittance itself; "outro banco" also moves the detail to bank
    // 341; "linha cortada" keeps 200 positions of the detail; "PagFor" is one line of 500 blanks.
    const std::vector<Caso> casos = {
        {"remessa", QStringList(), "Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"},
        {"outro banco", arquivo("341", QString(credito).replace(0, 3, "341")),
         "O arquivo não é um retorno Bradesco CNAB 240: o header (linha 1) é do banco 341, não do 237."},
        {"linha cortada", arquivo("237", credito.left(200)), "linha 3, o registro tem 200 posições"},
        {"valor inválido", arquivo("237", invalido), "linha 3"},
        {"PagFor", {QString(500, ' ')}, "a linha 1 tem 500 posições, não 240"},
    };
    // The same form and MANUAL.RET serve every case, so each must on its own leave no rows and
    // processing off.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case's messages are cleared so contains() can match only this case's.
        tela.shown.clear();
        // Compared as std::string because == on two const char* compares addresses, not text.
        Processa(std::string(c.nome) == "remessa" ? Remessa() : Grava(c.linhas));
        EXPECT_TRUE(tela.Messages().join("\n").contains(c.mensagem)) << tela.Messages().join("\n").toStdString();
        EXPECT_TRUE(hostdb::LinhasRetorno(form, db(), 0).isEmpty());
        EXPECT_FALSE(form.b_processa.Enabled);
    }
}

// Runs every TEST_P of the fixture once per engine, each named by test::NomeDoMotor.
INSTANTIATE_TEST_SUITE_P(Motores, RetornoBradescoCnab240Test, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

}  // namespace
