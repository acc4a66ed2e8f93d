// The generic CNAB 240 return run: the bank simulator's answer to a remittance
// read back item by item, a hand-made return for what a bank sends that the
// simulator does not, files that cannot be read and malformed records.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "kovrabank/kovrabank.h"
#include "kovrabank/layouts.h"
#include "db/retorno_host.h"
#include "db/simulador.h"
#include "layouts/cnab240/module.h"
#include "layouts/family_cnab240.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"

// Lets gtest print a QJsonValue in failure messages. QJsonDocument serializes only arrays and
// objects, so the value is wrapped: "OK" prints as ["OK"], and a null prints as the bare word
// null.
inline void PrintTo(const QJsonValue& v, std::ostream* os)
{
    *os << (v.isNull() ? std::string("null") : QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString());
}

using namespace kovra;

namespace {

// A 240-position record from (position, text) pairs over blanks.
QString Registro(std::initializer_list<std::pair<int, QString>> campos)
{
    // A blank line of 240 characters. Each text overwrites from its 1-based position, so {14, "A"}
    // sets character 14 and replaces exactly as many characters as the text has.
    QString l(240, QLatin1Char(' '));
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, texto.size(), texto);
    // A text running past 240 would lengthen the line, and left(240) cuts it back.
    return l.left(240);
}

// Position 143 marks the file: the cases below expect "1" to be read as a remittance and "2" as a
// return. The default "1" gives the remittance the simulator expects.
QString Header(const QString& indicador = QStringLiteral("1"))
{
    return Registro({{1, "341"}, {4, "0000"}, {8, "0"}, {18, "2"}, {19, "12345678000199"}, {143, indicador},
                     {144, "10012024"}, {152, "101500"}, {158, "000042"}});
}
// A batch header: the lot number in 4-7, type "1" in 8 and the modality in 12-13.
QString HeaderLote(const QString& lote, const QString& modalidade)
{
    return Registro({{1, "341"}, {4, lote}, {8, "1"}, {9, "C"}, {10, "20"}, {12, modalidade}});
}
QString TrailerLote(const QString& lote) { return Registro({{1, "341"}, {4, lote}, {8, "5"}}); }
QString Trailer() { return Registro({{1, "341"}, {4, "9999"}, {8, "9"}}); }

// Segment A as the generator writes it (real date and amount left to the bank),
// or as a bank returns it when `pagoEm` is given.
QString SegmentoA(const QString& nossoNumero, const QString& valor, const QString& codigos = {},
                  const QString& pagoEm = QStringLiteral("00000000"))
{
    // With the default pagoEm of zeros, the real amount at 163 is zeros too. With a date, it
    // repeats the amount at 120. The own number is padded to 20 at 74, and the occurrence codes
    // start at 231.
    return Registro({{1, "341"}, {4, "0001"}, {8, "3"}, {9, "00001"}, {14, "A"}, {15, "000"}, {18, "018"},
                     {21, "001"}, {24, "04321"}, {29, "7"}, {30, "000000098765"}, {42, "0"},
                     {44, "FORNECEDOR A"}, {74, nossoNumero.leftJustified(20)}, {94, "10012024"}, {102, "BRL"},
                     {105, QString(15, u'0')}, {120, valor}, {155, pagoEm},
                     {163, pagoEm == QLatin1String("00000000") ? QString(15, u'0') : valor}, {230, "0"},
                     {231, codigos}});
}
// A B segment of lot 0001, which the return run must not read as an item.
QString SegmentoB() { return Registro({{1, "341"}, {4, "0001"}, {8, "3"}, {9, "00002"}, {14, "B"}, {18, "2"}}); }
QString SegmentoJ(const QString& nossoNumero, const QString& valor)
{
    // The bar code at 18, the due date 05012024 at 92 and the own number at 183, padded to 20.
    return Registro({{1, "341"}, {4, "0002"}, {8, "3"}, {9, "00001"}, {14, "J"}, {15, "000"},
                     {18, "23791123400000100001234567890123456789012345"}, {62, "BOLETO J"}, {92, "05012024"},
                     {100, valor}, {115, QString(30, u'0')}, {145, "11012024"}, {153, valor},
                     {168, QString(15, u'0')}, {183, nossoNumero.leftJustified(20)}});
}
QString SegmentoJ52(const QString& armadilha)
{
    // "52" at 18 marks a J-52. It carries armadilha at 183, where a J carries the own number, so a
    // reader taking it for a J would list that key.
    return Registro({{1, "341"}, {4, "0002"}, {8, "3"}, {9, "00002"}, {14, "J"}, {16, "00"}, {18, "52"},
                     {183, armadilha}});
}

void GravaArquivo(const QString& caminho, const QByteArray& bytes)
{
    // Bytes are written exactly as given, so tests can place broken encodings and control
    // characters.
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray Bytes(const QStringList& linhas)
{
    // CR LF after every line, the last included, in code page 1252.
    return ParaCp1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Every database case runs on the embedded SQLite database and, when a server is
// up, on PostgreSQL.
class RetornoCnab240Test : public test::HostDbTest {
protected:
    // The grid's query is closed before the base TearDown runs.
    void TearDown() override
    {
        form.Q_Retorno.Close();
        HostDbTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& binds = {}) const { test::Exec(db(), sql, binds); }

    // Batch `lote` on an account of `banco`, in SITUACAO `situacao`.
    void Lote(int lote, int banco, const QString& situacao)
    {
        test::InsereLote(db(), lote, banco, situacao);
    }

    // An item sent in batch 1 (bank 341, made on first use): title 5000 + key,
    // modality key 7000 + key.
    void Item(int chave, const QVariant& retorno = {})
    {
        // Batch 1 is inserted on the first Item of a test only, and lote1 keeps it from being
        // inserted twice.
        if (!lote1) {
            Lote(1, 341, QStringLiteral("E"));
            lote1 = true;
        }
        // Item 101 gets title 5101 and modality 7101. A null retorno is bound as a null string, so
        // the column is NULL.
        exec(QStringLiteral("INSERT INTO KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, "
                            "SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE, RETORNO) "
                            "VALUES (?, 1, ?, ?, ?)"),
             {chave, 5000 + chave, 7000 + chave, retorno.isNull() ? QVariant(QMetaType(QMetaType::QString)) : retorno});
    }

    QString Arquivo(const QString& nome, const QStringList& linhas)
    {
        // The file goes to the test's folder and replaces one of the same name.
        const QString caminho = pasta.filePath(nome);
        GravaArquivo(caminho, Bytes(linhas));
        return caminho;
    }

    // What the host does: prepare its form and call the export by reference.
    void Processa(const QString& caminho)
    {
        // PreparaFormRetorno sets the path. The export then receives the address of a pointer to
        // the form.
        hostdb::PreparaFormRetorno(form, caminho);
        TF_Processar_Retorno* p = &form;
        test::RetornoDe("cnab240")(&p);
    }

    // Described as the generic layout describes them, whatever bank the file names.
    QList<QJsonObject> Linhas() { return hostdb::LinhasRetorno(form, db(), hostdb::BancoDasOcorrencias(u"cnab240"_qs)); }

    // Keys in grid order, each as the file gave it, such as "000101".
    static QStringList Chaves(const QList<QJsonObject>& linhas)
    {
        QStringList k;
        for (const QJsonObject& l : linhas)
            k << l.value(QStringLiteral("NUMERO_PAGAMENTO")).toString();
        return k;
    }

    // The one form every Processa and check in a test uses. Its grid persists from one run to the
    // next.
    TF_Processar_Retorno form;
    // Whether batch 1 has been inserted yet.
    bool lote1 = false;
};

// --- (a) remittance -> simulated bank return -> return run ------------------------

// The fixture batch of the CNAB 240 generator: titles 1 (A/B), 2 and 3 (J/J-52),
// 4 (O/W), 5 (N) and transfer 1 (A/B), written by the export and answered by the
// simulator.
TEST_P(RetornoCnab240Test, RoundTripGivesEveryItemOnceWithItsOutcome)
{
    // The clock is fixed only for the export and is reset before the return is read.
    Clock::Set(test::HoraDoLote());
    GeraRemessa("cnab240", test::RemessaDe("cnab240"),
                LeLote(QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/lote.json")));
    Clock::Reset();
    const QStringList rem = QDir(pasta.path()).entryList({"*.REM"});
    // Exactly one .REM must be written. On failure, the export's messages explain why.
    ASSERT_EQ(rem.size(), 1) << tela.Messages().join("\n").toStdString();

    hostdb::OpcoesSimulacao opcoes;  // "00" for the rest
    // Keys come in several forms: "D2", a bare "3" and a zero-padded "000005". "999" names no
    // item, so the simulator reports it in chavesSemItem instead of answering it.
    opcoes.porItem = {{"D2", "BD"}, {"3", "YA"}, {"000005", "AG"}, {"999", "00"}};
    const QString retorno = pasta.filePath(QStringLiteral("PG.RET"));
    const hostdb::ResultadoSimulacao r = hostdb::SimulaRetorno(pasta.filePath(rem.first()), retorno, opcoes);
    EXPECT_EQ(r.leiaute, leiautes::PorSufixo("cnab240")->nome);
    EXPECT_EQ(r.itens, 6);  // the transfer is answered too
    EXPECT_EQ(r.chavesSemItem, QStringList{"999"});

    const auto mostradas = tela.shown.size();
    Processa(retorno);
    EXPECT_EQ(tela.shown.size(), mostradas);  // the run shows nothing
    EXPECT_EQ(form.Label8.Caption, "Confirmação de Pagamentos");
    EXPECT_EQ(form.ModoAgendamento, 0);
    EXPECT_TRUE(form.b_processa.Enabled);
    // The grid stands on its first row.
    EXPECT_EQ(form.Q_Retorno.RecNo(), 1);

    struct Esperado {
        const char* tipo;
        const char* item;
        QJsonValue situacao, agendamento, dataPagamento;
        double valor;
        const char* ir1;
        int forma;
    };
    const QJsonValue nulo = QJsonValue::Null;
    // In file order: lot 01 (A, A), 11 (O), 16 (N), 31 (J, J). Title 1 and
    // transfer 1 share a key but not a table: each comes back once, as itself.
    const Esperado esperado[] = {
        {"D", "1", "OK", 0, "2024-05-10", 1500.00, "00", 1},
        {"T", "1", "OK", 0, "2024-05-10", 2500.00, "00", 1},
        {"D", "4", "OK", 0, "2024-05-10", 1234.56, "00", 11},
        {"D", "5", "REJEITADO", 0, nulo, 321.09, "AG", 16},
        {"D", "2", "OK", 1, "2024-05-10", 500.00, "BD", 31},
        {"D", "3", "REJEITADO", 0, nulo, 1000.00, "YA", 31},
    };
    const QList<QJsonObject> linhas = Linhas();
    // The order is checked before the fields, so a missing or extra row fails here instead of as a
    // shifted comparison.
    ASSERT_EQ(Chaves(linhas), QStringList({"1", "1", "4", "5", "2", "3"}));
    for (int i = 0; i < linhas.size(); ++i) {
        const Esperado& e = esperado[i];
        const QJsonObject& l = linhas[i];
        SCOPED_TRACE(e.item);
        // The item number as an integer, for the database lookups.
        const int chave = QString(e.item).toInt();
        // IDs number the rows from 1 in file order.
        EXPECT_EQ(l.value("ID").toInt(), i + 1);
        EXPECT_EQ(l.value("TIPO").toString(), e.tipo);
        EXPECT_EQ(l.value("SITUACAO"), e.situacao);
        EXPECT_EQ(l.value("VALOR_PAGAMENTO").toDouble(), e.valor);
        if (QLatin1String(e.tipo) == "T") {
            // A transfer pays no title.
            EXPECT_EQ(l.value("NUMERO_TITULO"), QJsonValue::Null);
            EXPECT_EQ(l.value("ID_TITULO_PAGAR_MODALIDADE").toInt(), 0);
            continue;
        }
        // The title the grid shows must be the one the item row holds for this key.
        EXPECT_EQ(l.value("NUMERO_TITULO").toString(),
                  test::Scalar(db(), "SELECT SEQUENCIAL_TITULO_PAGAR FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO "
                                     "WHERE SEQUENCIAL_ITEM_PAGAMENTO = ?", {chave}).toString());
        EXPECT_EQ(l.value("ID_TITULO_PAGAR_MODALIDADE").toVariant().toLongLong(),
                  test::Scalar(db(), "SELECT ID_TITULO_PAGAR_MODALIDADE FROM KOVRA_FIN.ITEM_PAGAMENTO_ELETRONICO "
                                     "WHERE SEQUENCIAL_ITEM_PAGAMENTO = ?", {chave}).toLongLong());
        EXPECT_EQ(l.value("SITUACAO"), e.situacao);
        EXPECT_EQ(l.value("AGENDAMENTO"), e.agendamento);
        EXPECT_EQ(l.value("DATA_PAGAMENTO"), e.dataPagamento);
        EXPECT_EQ(l.value("VALOR_PAGAMENTO").toDouble(), e.valor);
        EXPECT_EQ(l.value("VALOR_DOCUMENTO").toDouble(), e.valor);
        EXPECT_EQ(l.value("IR1").toString(), e.ir1);
        EXPECT_EQ(l.value("FORMA_PAGAMENTO").toInt(), e.forma);
        EXPECT_EQ(l.value("CODIGO_BANCO").toInt(), 41);
    }
}

// --- (b) a hand-made bank return ---------------------------------------------------

TEST_P(RetornoCnab240Test, ManualReturnListsOpenItemsWithTheirColumns)
{
    // Items 101-110: 105 carries "R" and 106 "O" in RETORNO, and the rest are NULL.
    for (int k = 101; k <= 110; ++k)
        Item(k, k == 105 ? QVariant("R") : k == 106 ? QVariant("O") : QVariant());
    Processa(QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/retorno_manual.ret"));

    struct Esperado {
        const char* item;
        QJsonValue situacao, agendamento, dataPagamento, vencimento;
        double valor;
        const char* campoTotal;
        int forma;
        const char* ocorrencias;  // code=description; ...
    };
    const QJsonValue nulo = QJsonValue::Null;
    const Esperado esperado[] = {
        // "D" + 000101: item 101, the own number's digits as read
        {"000101", "OK", 0, "2024-01-15", "2024-01-15", 1500.00, "341/01234-5/000000012345-6", 41,
         "00=Crédito ou Débito Efetivado"},
        {"102", "OK", 1, "2024-01-20", "2024-01-20", 2500.50, "341/01234-5/000000012345-6", 41,
         "BD=Inclusão Efetuada com Sucesso"},
        // zeros in the date of payment and due date: no situation, no dates
        {"103", nulo, nulo, nulo, nulo, 0.0, "341/01234-5/000000012345-6", 41,
         "AG=Agência/Conta Corrente/DV Inválido;AH=Nº Seqüencial do Registro no Lote Inválido"},
        // J, then its J-52 skipped (it carries "D110" where J has the own number)
        {"104", "OK", 0, "2024-01-16", "2024-01-10", 123.45, "341/BOLETO FORNECEDOR QUATRO", 31,
         "00=Crédito ou Débito Efetivado"},
        // rejected before ("R"): listed again
        {"105", "REJEITADO", 0, nulo, "2024-01-11", 200.00, "237/BOLETO FORNECEDOR CINCO", 31,
         "YA=Título Não Encontrado"},
        // 106 was confirmed ("O"): not listed
        {"107", "OK", 0, "2024-01-18", "2024-01-18", 99.90, "356/1234-/7654321-", 11,
         "00=Crédito ou Débito Efetivado"},
        {"108", "OK", 1, "2024-01-19", "2024-01-19", 50.00, "836/CONCESSIONARIA SETE", 11,
         "BD=Inclusão Efetuada com Sucesso"},
        {"109", "OK", 0, "2024-01-20", "2024-01-20", 1000.00, "341/-/-", 16, "00=Crédito ou Débito Efetivado"},
    };
    const QList<QJsonObject> linhas = Linhas();
    // Eight rows: neither 106, already confirmed, nor 110 appears.
    ASSERT_EQ(Chaves(linhas), QStringList({"000101", "102", "103", "104", "105", "107", "108", "109"}));
    for (int i = 0; i < linhas.size(); ++i) {
        const Esperado& e = esperado[i];
        const QJsonObject& l = linhas[i];
        SCOPED_TRACE(e.item);
        EXPECT_EQ(l.value("ID").toInt(), i + 1);
        EXPECT_EQ(l.value("SITUACAO"), e.situacao);
        EXPECT_EQ(l.value("AGENDAMENTO"), e.agendamento);
        EXPECT_EQ(l.value("DATA_PAGAMENTO"), e.dataPagamento);
        EXPECT_EQ(l.value("DATA_VENCIMENTO"), e.vencimento);
        EXPECT_EQ(l.value("VALOR_DOCUMENTO").toDouble(), e.valor);
        EXPECT_EQ(l.value("VALOR_PAGAMENTO").toDouble(), e.valor);
        EXPECT_EQ(l.value("CAMPO_TOTAL").toString(), e.campoTotal);
        EXPECT_EQ(l.value("FORMA_PAGAMENTO").toInt(), e.forma);
        // Every row of this file has TIPO_DOCUMENTO 0.
        EXPECT_EQ(l.value("TIPO_DOCUMENTO").toInt(), 0);
        // Each occurrence becomes "code=description", joined by ";" to compare with the table's
        // last column.
        QStringList ocorrencias;
        for (const QJsonValue& o : l.value("OCORRENCIAS").toArray())
            ocorrencias << o.toObject().value("codigo").toString() + "=" + o.toObject().value("descricao").toString();
        EXPECT_EQ(ocorrencias.join(";"), QString::fromUtf8(e.ocorrencias));
    }
    // Columns of one row in full: segment A of bank 341.
    const QJsonObject& a = linhas[0];
    EXPECT_EQ(a.value("FORNECEDOR").toString(), "FORNECEDOR UM LTDA");
    EXPECT_EQ(a.value("BANCO").toString(), "341");
    EXPECT_EQ(a.value("AGENCIA").toString(), "01234");
    EXPECT_EQ(a.value("DIGITO_AGENCIA").toString(), "5");
    EXPECT_EQ(a.value("CONTA_CORRENTE").toString(), "000000012345");
    EXPECT_EQ(a.value("DIGITO_CONTA_CORRENTE").toString(), "6");
    EXPECT_EQ(a.value("NUMERO_TITULO").toString(), "5101");
    EXPECT_EQ(a.value("ID_TITULO_PAGAR_MODALIDADE").toInt(), 7101);
    // This row has a single code, so the second occurrence column is null. Row 103 has two, AG
    // then AH.
    EXPECT_EQ(a.value("IR2"), QJsonValue::Null);
    EXPECT_EQ(linhas[2].value("IR2").toString(), "AH");
    // Segment O of bank 356 reads agency and account from the barcode area.
    EXPECT_EQ(linhas[5].value("AGENCIA").toString(), "1234");
    EXPECT_EQ(linhas[5].value("CONTA_CORRENTE").toString(), "7654321");
    // Row 108 has no agency: the column is null, not empty text.
    EXPECT_EQ(linhas[6].value("AGENCIA"), QJsonValue::Null);
    EXPECT_TRUE(form.b_processa.Enabled);
    EXPECT_EQ(form.Q_Retorno.RecNo(), 1);

    // What the host prints for a row.
    EXPECT_EQ(hostdb::TextoLinhaRetorno(linhas[1]),
              "2 | OK (agendado) | item 102 | título 5102 | 341/01234-5/000000012345-6 | R$ 2.500,50 | "
              "venc. 20/01/2024 | pag. 20/01/2024 | BD Inclusão Efetuada com Sucesso");
    // Name-value pairs in column order, with ID first.
    const auto campos = hostdb::CamposLinhaRetorno(linhas[2]);
    EXPECT_EQ(campos.first().first, "ID");
    EXPECT_TRUE(campos.at(1).second.isNull());  // SITUACAO
    // The last pair holds the occurrences, joined by "; ".
    EXPECT_EQ(campos.last().second.toString(),
              "AG Agência/Conta Corrente/DV Inválido; AH Nº Seqüencial do Registro no Lote Inválido");

    // A second run on the same file rebuilds the grid (nothing was recorded).
    Processa(QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/retorno_manual.ret"));
    // Eight again: the grid is replaced, not appended to, and the first run changed no item.
    EXPECT_EQ(Linhas().size(), 8);
}

// A file must be a whole CNAB 240 return: header first, trailer last. Anything
// else is refused with nothing listed, where the old run read what it could.
TEST_P(RetornoCnab240Test, OnlyAWholeReturnFileIsRead)
{
    for (int k = 101; k <= 103; ++k)
        Item(k);
    // Each A is paid on 10012024 with code 00.
    const QString a1 = SegmentoA("D101", "000000000000100", "00", "10012024");
    const QString a2 = SegmentoA("D102", "000000000000200", "00", "10012024");
    const QString a3 = SegmentoA("D103", "000000000000300", "00", "10012024");
    struct Caso {
        const char* nome;
        QStringList linhas;
        QStringList itens;
        const char* mensagem;  // nullptr: read without a message
    };
    const Caso casos[] = {
        {"header and trailer: all", {Header("2"), a1, a2, a3, Trailer()}, {"101", "102", "103"}, nullptr},
        {"B lines are not items", {Header("2"), a1, SegmentoB(), a2, a3, Trailer()}, {"101", "102", "103"}, nullptr},
        {"no header", {a1, a2, a3, Trailer()}, {}, "a linha 1 não é um header de arquivo"},
        {"no trailer: a cut file", {Header("2"), a1, a2, a3}, {},
         "linha 4, campo tipo_registro: registro do tipo \"3\" onde se espera o trailer do arquivo"},
        {"header only", {Header("2")}, {}, "termina no header"},
        {"our own remittance", {Header("1"), a1, a2, Trailer()}, {},
         "Não pode ser processado no Retorno um arquivo de Remessa"},
        {"neither remittance nor return", {Header(" "), a1, Trailer()}, {}, "o header não o marca como retorno"},
        {"a PagFor file", {QString(500, u'0'), QString(500, u'9')}, {}, "a linha 1 tem 500 posições, não 240"},
        {"two files in one", {Header("2"), a1, Trailer(), Header("2"), a2, Trailer()}, {},
         "linha 3, campo tipo_registro: registro do tipo \"9\" onde se espera um registro de lote"},
        {"a line of another bank", {Header("2"), a1, Registro({{1, "237"}, {4, "0001"}, {8, "5"}}), Trailer()}, {},
         "linha 3, campo codigo_banco: banco \"237\", e o header é do banco 341"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Messages are cleared and the button re-enabled, so each case shows its own effect on
        // both.
        tela.shown.clear();
        form.b_processa.Enabled = true;
        Processa(Arquivo(QStringLiteral("inteiro.ret"), c.linhas));
        EXPECT_EQ(Chaves(Linhas()), c.itens);
        // The button stays enabled only when the file is read with no message.
        EXPECT_EQ(form.b_processa.Enabled, c.mensagem == nullptr);
        if (c.mensagem) {
            ASSERT_EQ(tela.shown.size(), 1u);
            // The message only needs to contain the reason, which may be wrapped in more text.
            EXPECT_TRUE(tela.shown[0].text.contains(QString::fromUtf8(c.mensagem))) << tela.shown[0].text.toStdString();
            EXPECT_EQ(tela.shown[0].icon, ui::Icon::Warning);
        } else {
            EXPECT_TRUE(tela.shown.empty());
        }
    }
}

// --- (c) a file that cannot be opened ------------------------------------------------

TEST_P(RetornoCnab240Test, UnreadableFileRaisesAndLeavesTheGridEmpty)
{
    // A single item, so the good file lists a single row.
    Item(101);
    struct Caso {
        QString caminho;
        const char* mensagem;
    };
    const Caso casos[] = {
        {pasta.filePath(QStringLiteral("nao_existe.ret")), "Não foi possível abrir o arquivo de retorno "},
        {pasta.path(), "Não foi possível abrir o arquivo de retorno "},
        {QString(), "Informe o arquivo de retorno."},
    };
    // A good file to load before each case.
    const QString bom = Arquivo(QStringLiteral("bom.ret"),
                                {Header("2"), SegmentoA("D101", "000000000000100", "00", "10012024"), Trailer()});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caminho.toStdString());
        // The failure must also empty a grid a previous run filled.
        Processa(bom);  // a grid with a row and an armed button first
        ASSERT_EQ(form.Q_Retorno.RecordCount(), 1);
        // The path is set after Processa, since preparing the form again would overwrite it.
        form.Edit2.Text = c.caminho;
        TF_Processar_Retorno* p = &form;
        // ConversionError is caught first: for these cases it counts as the wrong error, even
        // though the Error handler would otherwise take it.
        try {
            test::RetornoDe("cnab240")(&p);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError&) {
            ADD_FAILURE() << "wrong error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.mensagem))) << e.Message().toStdString();
        }
        // The query stays open with no rows, and the button is disabled.
        EXPECT_TRUE(form.Q_Retorno.Active());
        EXPECT_EQ(form.Q_Retorno.RecordCount(), 0);
        EXPECT_FALSE(form.b_processa.Enabled);
    }
}

TEST(RetornoExport, IsFoundByNameAndRefusesANullForm)
{
    // RTLD_NOLOAD returns a handle only if the library is already loaded; otherwise it is loaded
    // now. Each successful dlopen takes a reference that dlclose gives back.
    void* lib = dlopen(KOVRA_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        lib = dlopen(KOVRA_LIBRARY_FILE, RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    // The export must be visible under this exact name.
    EXPECT_NE(dlsym(lib, "ex_processar_retorno_cnab240"), nullptr);
    dlclose(lib);
    // A null form pointer is refused with an Error.
    EXPECT_THROW(test::RetornoDe("cnab240")(nullptr), Error);
}

// --- (d) malformed records ---------------------------------------------------------------

// A damaged line refuses the whole file, naming the line and the field: nothing
// is listed, so no item is marked from a record the file shows to be broken.
TEST_P(RetornoCnab240Test, DamagedLinesRefuseTheFileNamingLineAndField)
{
    Item(101);
    // Item 102's segment is the good line that every broken file keeps.
    Item(102);
    const QString ok = SegmentoA("D102", "000000000000200", "00", "10012024");
    const QString pago = SegmentoA("D101", "000000000000100", "00", "10012024");
    QString acento = pago;
    acento.replace(44, 2, QStringLiteral("ÇÃ"));
    QString ctrlz = pago;
    // Index 130 is position 131, inside the amount field 120-134.
    ctrlz[130] = QChar(0x1A);
    struct Caso {
        const char* nome;
        QByteArray arquivo;
        const char* mensagem;
    };
    // Every byte value but the line ends.
    QByteArray lixo;
    // 37 is odd, so i*37 % 256 runs through all 256 byte values in the first 256 steps. CR and LF
    // become 'x', so the 300 bytes stay one line.
    for (int i = 0; i < 300; ++i) {
        const char b = char(i * 37 % 256);
        lixo += (b == '\r' || b == '\n') ? 'x' : b;
    }
    // "31022024" is February 31st. replace(91, 8) writes 99999999 over a J's due date at 92-99.
    // "1501ABCD" shows that a date is checked even on a rejected item.
    const Caso casos[] = {
        {"empty", {}, "O arquivo de retorno está vazio"},
        {"garbage", lixo, "O arquivo não é um retorno CNAB 240: a linha 1 tem"},
        {"short lines", Bytes({Header("2"), ok, "0010001300001A", Trailer()}), "linha 3, o registro tem 14 posições"},
        {"cut inside the amount", Bytes({Header("2"), ok, pago.left(160), Trailer()}),
         "linha 3, o registro tem 160 posições"},
        // UTF-8 makes two characters of each accented one.
        {"UTF-8 accent", Bytes({Header("2"), ok}) + (pago.left(44) + "ÇÃ" + pago.mid(46)).toUtf8() + "\r\n" +
                             Bytes({Trailer()}),
         "linha 3, o registro tem 242 posições"},
        {"two extra characters", Bytes({Header("2"), ok, pago + "00", Trailer()}), "linha 3, o registro tem 242"},
        {"Ctrl-Z inside a record", Bytes({Header("2"), ok, ctrlz, Trailer()}),
         "linha 3, posição 131: caractere de controle"},
        {"amount with letters", Bytes({Header("2"), ok, SegmentoA("D101", "0000000001500AB", "00", "10012024"),
                                       Trailer()}),
         "linha 3, campo valor_real_efetivacao: \"0000000001500AB\" não é um número"},
        {"date of payment not a date", Bytes({Header("2"), SegmentoA("D101", "000000000000100", "00", "31022024"),
                                              ok, Trailer()}),
         "linha 2, campo data_real_efetivacao: \"31022024\" não é uma data"},
        {"rejected with a broken date", Bytes({Header("2"), SegmentoA("D101", "000000000000100", "AG", "1501ABCD"),
                                               ok, Trailer()}),
         "linha 2, campo data_real_efetivacao"},
        {"a J with a broken due date",
         Bytes({Header("2"), SegmentoJ("D101", "000000000000100").replace(91, 8, "99999999"), ok, Trailer()}),
         "linha 2, campo data_vencimento"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        tela.shown.clear();
        // Each case first loads a good file, so the refusal has a filled grid and an armed button
        // to undo.
        Processa(Arquivo(QStringLiteral("bom.ret"), {Header("2"), ok, Trailer()}));
        ASSERT_EQ(form.Q_Retorno.RecordCount(), 1);  // an earlier run's grid and button
        ASSERT_TRUE(form.b_processa.Enabled);
        const QString caminho = pasta.filePath(QStringLiteral("malformado.ret"));
        GravaArquivo(caminho, c.arquivo);
        Processa(caminho);
        EXPECT_FALSE(form.b_processa.Enabled);
        EXPECT_EQ(form.Q_Retorno.RecordCount(), 0);
        ASSERT_EQ(tela.shown.size(), 1u);
        // Only the distinctive part of each message is matched, regardless of case.
        EXPECT_TRUE(tela.shown[0].text.contains(QString::fromUtf8(c.mensagem), Qt::CaseInsensitive))
            << tela.shown[0].text.toStdString();
    }
    // A single Ctrl-Z after the last line end is the DOS end-of-file mark.
    tela.shown.clear();
    const QString caminho = pasta.filePath(QStringLiteral("dos.ret"));
    // A single 0x1A after the last CR LF.
    GravaArquivo(caminho, Bytes({Header("2"), pago, ok, Trailer()}) + "\x1A");
    Processa(caminho);
    // Both items are read, in file order.
    EXPECT_EQ(Chaves(Linhas()), QStringList({"101", "102"}));
    EXPECT_TRUE(form.b_processa.Enabled);
    EXPECT_TRUE(tela.shown.empty());
}

TEST_P(RetornoCnab240Test, MutatedReturnFilesNeverCrash)
{
    for (int k = 101; k <= 110; ++k)
        Item(k);
    // The manual return is the seed for every mutant.
    QFile f(QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/retorno_manual.ret"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting on '\n' keeps each '\r', so joining by '\n' rebuilds an unmutated line byte for
    // byte.
    const QList<QByteArray> original = f.readAll().split('\n');
    // A fixed seed makes the 150 mutants the same on every run.
    QRandomGenerator rng(20240115);
    const QString caminho = pasta.filePath(QStringLiteral("mutante.ret"));
    for (int rodada = 0; rodada < 150; ++rodada) {
        const QList<QByteArray> linhas = test::Mutante(original, rng);
        GravaArquivo(caminho, linhas.join('\n'));
        SCOPED_TRACE(rodada);
        tela.shown.clear();
        Processa(caminho);
        // Refused: a message and nothing listed; read: every listed row is an item
        // of the batch, listed once.
        if (!form.b_processa.Enabled) {
            EXPECT_EQ(form.Q_Retorno.RecordCount(), 0);
            EXPECT_EQ(tela.shown.size(), 1u);
        }
        const QStringList chaves = Chaves(Linhas());
        // No key appears twice.
        EXPECT_EQ(QSet<QString>(chaves.begin(), chaves.end()).size(), chaves.size());
        // Only ten items exist, so more rows would list something that is not in the batch.
        EXPECT_LE(form.Q_Retorno.RecordCount(), 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Motores, RetornoCnab240Test, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

// --- the family's recognition ----------------------------------------------------------------

// A line's type and letter are read before its record is known, so the family
// refuses tables that put them elsewhere in some record.
TEST(Familia240, ClassificacaoRecusaTipoOuSegmentoForaDoLugarComum)
{
    // The layout's own table is accepted as it is.
    const std::vector<leiautes::DescricaoRegistro> registros = leiautes::cnab240::Registros();
    EXPECT_NO_THROW(familia240::Classificacao::De(registros));
    // Each of the two fields is moved one position right in segment O only. That one record being
    // out of line must make the classification throw.
    for (const char* campo : {"tipo_registro", "segmento"}) {
        std::vector<leiautes::DescricaoRegistro> torto = registros;
        for (leiautes::DescricaoRegistro& r : torto)
            for (leiautes::DescricaoCampo& c : r.campos)
                if (r.nome == "segmento O" && c.nome == campo) {
                    c.inicio += 1;
                    c.fim += 1;
                }
        EXPECT_THROW(familia240::Classificacao::De(torto), Error) << campo;
    }
}

// --- the simulator's refusals ----------------------------------------------------------------

TEST(SimuladorRetorno, RefusesWhatItDoesNotSimulate)
{
    // A remittance A segment, with its real date and amount still zero.
    const QString a = SegmentoA("D1", "000000000000100");
    struct Caso {
        const char* nome;
        QStringList linhas;
        QString ocorrencia;
        const char* mensagem;
    };
    // "000102030405" is six codes in twelve characters, more than the ten positions from 231 hold.
    const Caso casos[] = {
        {"empty", {}, "00", "O arquivo de remessa está vazio."},
        {"400 positions", {QString(400, u'0'), QString(400, u'1')}, "00",
         "O simulador não reconhece o leiaute do arquivo de remessa (registros de 400 posições)"},
        {"mixed lengths", {Header(), a.left(200)}, "00", "registros de 200, 240 posições"},
        {"already a return", {Header("2"), a, Trailer()}, "00", "O arquivo informado já é um arquivo de retorno"},
        {"invalid code", {Header(), a, Trailer()}, "X", "Código de ocorrência inválido: \"X\""},
        {"too many codes", {Header(), a, Trailer()}, "000102030405", "Código de ocorrência inválido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        hostdb::OpcoesSimulacao opcoes;
        opcoes.ocorrencia = c.ocorrencia;
        try {
            // Any return at all means the simulator accepted what it should refuse.
            hostdb::SimulaRetornoLinhas(c.linhas, opcoes);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.mensagem))) << e.Message().toStdString();
        }
    }
}

TEST(SimuladorRetorno, AnswersOnlyTheItemSegmentsAndMarksTheHeader)
{
    // A remittance with lot 0001 (A, B) and lot 0002 (J, J-52) under header indicator "1".
    const QStringList remessa = {Header(), HeaderLote("0001", "41"), SegmentoA("D7", "000000000000700"),
                                 SegmentoB(), TrailerLote("0001"), HeaderLote("0002", "31"),
                                 SegmentoJ("D8", "000000000000800"), SegmentoJ52("D7"), TrailerLote("0002"), Trailer()};
    hostdb::OpcoesSimulacao opcoes;
    // The key and codes are given in lower case. They are matched regardless of case and written
    // in upper case.
    opcoes.porItem = {{"d8", "agah"}};
    hostdb::ResultadoSimulacao r;
    const QStringList retorno = hostdb::SimulaRetornoLinhas(remessa, opcoes, &r);
    ASSERT_EQ(retorno.size(), remessa.size());
    // The header is marked as a return at 143, and its first 142 positions are unchanged.
    EXPECT_EQ(Copy(retorno[0], 143, 1), "2");
    EXPECT_EQ(retorno[0].left(142), remessa[0].left(142));
    // Codes fill from 231, padded with blanks to ten positions.
    EXPECT_EQ(Copy(retorno[2], 231, 10), "00        ");
    EXPECT_EQ(Copy(retorno[2], 155, 8), "10012024");             // real date: the payment date
    EXPECT_EQ(Copy(retorno[2], 163, 15), "000000000000700");      // real amount: the amount sent
    EXPECT_EQ(Copy(retorno[6], 231, 10), "AGAH      ");
    // Only the A and the J are answered. Batch headers, trailers, the B and the J-52 come back
    // unchanged.
    for (int i : {1, 3, 4, 5, 7, 8, 9})
        EXPECT_EQ(retorno[i], remessa[i]) << i;
    EXPECT_EQ(r.itens, 2);
    EXPECT_EQ(r.porCodigo.value("00"), 1);
    // "AGAH" is counted under AG, its first code.
    EXPECT_EQ(r.porCodigo.value("AG"), 1);

    // A rejected A keeps the real date and amount the bank never filled.
    opcoes.porItem = {{"7", "AG"}};
    const QStringList rejeitado = hostdb::SimulaRetornoLinhas(remessa, opcoes);
    // Positions 155-177 hold the 8-digit date and the 15-digit amount.
    EXPECT_EQ(Copy(rejeitado[2], 155, 23), QString(23, u'0'));
}

TEST(SimuladorRetorno, ReadsTheMapOfCodesAndRefusesTheOwnFile)
{
    QTemporaryDir pasta;
    // The map file lives in a temporary folder that is removed when the test ends.
    const QString mapa = pasta.filePath("mapa.json");
    struct Caso {
        const char* json;
        const char* erro;  // nullptr: accepted
    };
    // Lower-case "bd" is accepted as BD. An array, a number, a one-letter code and cut-off JSON
    // are refused.
    const Caso casos[] = {
        {R"({"D101": "bd", "102": "AG"})", nullptr},
        {R"(["BD"])", "deve ser um objeto JSON"},
        {R"({"D101": 0})", "deve ser um texto"},
        {R"({"D101": "B"})", "Código de ocorrência inválido: \"B\" (item D101)"},
        {R"({"D101": )", "deve ser um objeto JSON"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.json);
        GravaArquivo(mapa, c.json);
        try {
            const QMap<QString, QString> m = hostdb::LeMapaOcorrencias(mapa);
            // Reached only when parsing succeeded, so the case must expect no error.
            EXPECT_EQ(c.erro, nullptr);
            EXPECT_EQ(m.value("D101"), "BD");
            EXPECT_EQ(m.value("102"), "AG");
        } catch (const Error& e) {
            ASSERT_NE(c.erro, nullptr) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.erro))) << e.Message().toStdString();
        }
    }
    const QString remessa = pasta.filePath("PG.REM");
    GravaArquivo(remessa, Bytes({Header(), SegmentoA("D1", "000000000000100"), Trailer()}));
    // The same path as both input and output is refused.
    EXPECT_THROW(hostdb::SimulaRetorno(remessa, remessa, {}), Error);
    // A remittance that does not exist is refused too.
    EXPECT_THROW(hostdb::SimulaRetorno(pasta.filePath("nada.REM"), pasta.filePath("x.RET"), {}), Error);
}

}  // namespace
