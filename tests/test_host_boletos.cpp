// kovra-host boletos: the dataset the host builds for the boleto forms (on each
// engine), and the command as users run it.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "db/boletos_host.h"
#include "db/hostdb.h"
#include "kovrabank/error.h"
#include "kovrabank/exports.h"
#include "support/host_run.h"
#include "support/qt_printers.h"
#include "support/remessa_fixture.h"
#include "support/testdb.h"

using namespace kovra;

namespace {

// --- the dataset, in-process, on SQLite and PostgreSQL ----------------------------------

class BoletosHostTest : public test::HostDbTest {
protected:
    // Reads a column of the current record as the dataset would display it, so dates come back as
    // DD/MM/AAAA and nulls as an empty string, which is what the forms print.
    QString Texto(const char* campo) { return dados.FieldByName(QLatin1String(campo)).DisplayText(); }
    // Collects the title keys of every record in dataset order, which lets a test compare order
    // with a single list.
    QList<qint64> Ordem()
    {
        QList<qint64> t;
        for (dados.First(); !dados.Eof(); dados.Next())
            t << dados.FieldByName(QStringLiteral("sequencial_titulo_receber")).AsInteger();
        // Rewinds after the walk so that field reads made after this call start on the first
        // record; the field checks of title 5 depend on it.
        dados.First();
        return t;
    }

    // Filled by the hostdb calls of each test; one dataset is reused across the steps of a test.
    db::Query dados;
};

// Opens two named titles and checks the column set, the record order and the text of every field
// the forms read, including joins where a part is null.
TEST_P(BoletosHostTest, TitlesGiveTheFieldsTheFormsRead)
{
    // A payer without number, CNPJ or representative: nothing of the joined
    // texts may vanish with the missing part.
    test::Exec(db(), "UPDATE KOVRA_FIN.CLIENTE SET NUMERO = NULL, CGC = NULL, CODIGO_REPRESENTANTE = NULL "
                     "WHERE CODIGO_CLIENTE = 3");
    // Title 3 loses its own representative too, so that CODIGO_REPRESENTANTE is empty and
    // CODIGO_CLIENTE_REPRESENTANTE falls back to the client code alone, "3" instead of "3/20".
    test::Exec(db(), "UPDATE KOVRA_FIN.TITULO_RECEBER SET CODIGO_REPRESENTANTE = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 3");
    // The keys are given as 5 then 3, and the records must keep that order rather than be sorted;
    // 41 becomes numero_primeiro_boleto on every record.
    hostdb::AbreBoletos(dados, {5, 3}, 41);

    QStringList nomes = dados.FieldNames(), esperados = hostdb::CamposBoletos();
    // Both lists are folded to lower case so the comparison holds on PostgreSQL as well as on
    // SQLite.
    if (GetParam() == db::Engine::PostgreSQL) {  // unquoted names come back in lower case
        for (QString& n : nomes)
            n = n.toLower();
        for (QString& n : esperados)
            n = n.toLower();
    }
    EXPECT_EQ(nomes, esperados);
    // ASSERT because the field checks below read title 5 on the first record and title 3 after one
    // Next.
    ASSERT_EQ(Ordem(), (QList<qint64>{5, 3}));

    // The lookups mix upper- and lower-case names, so these checks rely on FieldByName matching a
    // column whatever the case of its name. A null date such as DATA_DESCONTO must display as an
    // empty string.
    const struct {
        const char* campo;
        QString texto;
    } titulo5[] = {
        {"numero_primeiro_boleto", "41"},
        {"DATA_VENCIMENTO", "14/04/2025"},
        {"DATA_EMISSAO", "10/03/2025"},
        {"DATA_DESCONTO", ""},
        {"NUMERO_TITULO", "004530/1"},
        {"observacao_especie", "Duplicata mercantil - notas agrupadas"},
        {"CNPJ", "47.381.926/0001-38"},
        {"NOME_CGC_CLIENTE", "Comércio de Peças Agrícolas Goiânia Ltda. - 65.120.833/0001-31"},
        {"RAZAO_SOCIAL", "Comércio de Peças Agrícolas Goiânia Ltda."},
        {"CNPJ_CLIENTE", "65.120.833/0001-31"},
        {"ENDERECO", "Avenida Anhanguera, 5410"},
        {"BAIRRO", "Setor Campinas"},
        {"CEP", "74535-010"},
        {"CIDADE", "Goiânia"},
        {"UF", "GO"},
        {"CODIGO_CLIENTE", "4"},
        {"CODIGO_REPRESENTANTE", "20"},
        {"CODIGO_CLIENTE_REPRESENTANTE", "4/20"},
    };
    // The streamed field name tells which entry of the table failed.
    for (const auto& c : titulo5)
        EXPECT_EQ(Texto(c.campo), c.texto) << c.campo;
    const struct {
        const char* campo;
        double valor;
    } numeros[] = {{"sequencial_titulo_receber", 5}, {"VALOR", 18760.40}, {"MORA_DIARIA", 6.25}, {"MORA", 0.00033333},
                   {"VALOR_DESCONTO", 0},          {"VALOR_MINIMO_BOLETO", 50}, {"TAXA_ADICIONAL", 2.90}};
    // EXPECT_DOUBLE_EQ allows only a few ULPs of difference, so each value must come back as
    // exactly this double once rounded, not merely close to it.
    for (const auto& c : numeros)
        EXPECT_DOUBLE_EQ(dados.FieldByName(QLatin1String(c.campo)).AsFloat(), c.valor) << c.campo;

    // Moves to title 3, whose payer was stripped above. NOME_CGC_CLIENTE and ENDERECO must drop
    // the " - " and ", " separators along with the missing CNPJ and number.
    dados.Next();
    EXPECT_EQ(Texto("NOME_CGC_CLIENTE"), "José Antônio Simões");
    EXPECT_EQ(Texto("ENDERECO"), "Rua Padre Anchieta");
    EXPECT_EQ(Texto("CODIGO_CLIENTE_REPRESENTANTE"), "3");
    EXPECT_EQ(Texto("CODIGO_REPRESENTANTE"), "");
}

// With no keys the dataset holds the company's pending titles by due date then title number, and
// the next boleto number follows the highest one already used.
TEST_P(BoletosHostTest, PendingTitlesOfTheCompanyByDueDateThenNumberAndTheNextNumber)
{
    // Fresh demo data has no boleto number in use, so numbering starts at 1.
    EXPECT_EQ(hostdb::ProximoNumeroBoleto(), 1);
    // An empty key list selects the pending titles; the first number does not affect which titles
    // are chosen.
    hostdb::AbreBoletos(dados, {}, 1);
    // 3 and 2 fall due the same day: 004511/1 before 004513/1.
    EXPECT_EQ(Ordem(), (QList<qint64>{3, 2, 4, 1, 5, 6}));

    // Title 4 becomes printed ('I') with number 41, so it leaves the pending list. Title 6 moves
    // to company 2 with number 900.
    test::Exec(db(), "UPDATE KOVRA_FIN.TITULO_RECEBER SET SITUACAO = 'I', NUMERO_TITULO_BANCO = 41 "
                     "WHERE SEQUENCIAL_TITULO_RECEBER = 4");
    test::Exec(db(), "UPDATE KOVRA_FIN.TITULO_RECEBER SET CODIGO_EMPRESA = 2, NUMERO_TITULO_BANCO = 900 "
                     "WHERE SEQUENCIAL_TITULO_RECEBER = 6");
    // 42 is 41 plus one. The 900 of the other company is not counted, so the number is per
    // company.
    EXPECT_EQ(hostdb::ProximoNumeroBoleto(), 42);
    hostdb::AbreBoletos(dados, {}, 1);
    // Titles 4 and 6 are gone, and the others keep their relative order.
    EXPECT_EQ(Ordem(), (QList<qint64>{3, 2, 1, 5}));
}

// A dataset written out from the titles' SQL (dates AAAA-MM-DD, as a file gives
// them) reads back with the same display texts: the file and the database feed
// the forms alike.
TEST_P(BoletosHostTest, AFileDatasetShowsAsTheTitlesDatasetDoes)
{
    // Three keys out of natural order, with first number 7, so the order has to survive the round
    // trip through the file.
    hostdb::AbreBoletos(dados, {1, 4, 3}, 7);
    QJsonArray linhas;
    for (dados.First(); !dados.Eof(); dados.Next()) {
        QJsonObject o;
        for (const QString& campo : hostdb::CamposBoletos()) {
            const db::Field f = dados.FieldByName(campo);
            // Null fields are left out of the object; the file loader must restore them as null
            // for the display texts to match.
            if (f.IsNull())
                continue;
            // Dates are written as ISO text, strings under lower-case keys to show that keys are
            // accepted in any case, and everything else as JSON numbers.
            if (campo.startsWith(QLatin1String("DATA_")))
                o[campo] = f.AsDateTime().date().toString(Qt::ISODate);
            else if (f.DataType() == db::FieldType::String)
                o[campo.toLower()] = f.AsString();  // names in any case
            else
                o[campo] = f.AsFloat();
        }
        linhas.append(o);
    }
    db::Query doArquivo;
    // Loads the same rows the way a --dados file would, with the same first number.
    hostdb::CarregaBoletos(doArquivo, linhas, 7);
    ASSERT_EQ(doArquivo.RecordCount(), 3);
    EXPECT_EQ(doArquivo.FieldNames(), hostdb::CamposBoletos());
    // The loaded dataset must already stand on its first record, as the titles dataset does after
    // opening.
    EXPECT_EQ(doArquivo.RecNo(), 1);
    // Both datasets advance together, so record n of the file is compared with record n of the
    // database.
    for (dados.First(); !dados.Eof(); dados.Next(), doArquivo.Next())
        for (const QString& campo : hostdb::CamposBoletos())
            EXPECT_EQ(doArquivo.FieldByName(campo).DisplayText(), dados.FieldByName(campo).DisplayText())
                << campo.toStdString() << " na linha " << dados.RecNo();
    // TitulosDosDados keeps row order. value_or(0) turns a missing first number into a failure
    // against 7 rather than a crash.
    EXPECT_EQ(hostdb::TitulosDosDados(linhas), (QList<qint64>{1, 4, 3}));
    EXPECT_EQ(hostdb::PrimeiroDosDados(linhas).value_or(0), 7);
}

// The whole run as the command does it: the dataset, the component set for a
// file, the export, and the titles numbered in dataset order.
TEST_P(BoletosHostTest, TheRunNumbersTheTitlesFromTheFirstNumber)
{
    // The layout is looked up by name; the ASSERT stops the test before a null pointer is
    // dereferenced.
    const hostdb::LeiauteBoleto* bradesco = hostdb::LeiauteBoletoPorNome("bradesco");
    ASSERT_NE(bradesco, nullptr);
    hostdb::AbreBoletos(dados, {6, 2}, 1500);
    hostdb::DestinoBoletos destino;
    // A destination folder means files are written, so no print job is expected in trabalho.
    destino.pasta = pasta.path();
    const hostdb::ResultadoBoletos r =
        hostdb::ImprimeBoletos(ex_imprime_boletos_nota_saida_bradesco, *bradesco, dados, destino);
    // One file per output kind, each named boletos-<layout> plus its extension.
    EXPECT_EQ(r.arquivos.size(), 3);
    for (const char* ext : {".prn", ".pdf", ".txt"})
        EXPECT_TRUE(r.arquivos.contains(pasta.filePath(QStringLiteral("boletos-bradesco") + ext))) << ext;
    EXPECT_TRUE(r.trabalho.isEmpty());

    // Key 99 does not exist and is silently skipped, so two titles come back in the order asked.
    // They are numbered in dataset order: 6 gets 1500 and 2 gets 1501.
    const QList<hostdb::TituloBoleto> t = hostdb::LeTitulosBoleto(db(), {6, 2, 99});
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].sequencial, 6);
    EXPECT_EQ(t[0].numeroTituloBanco, QVariant(qint64(1500)));
    EXPECT_EQ(t[1].numeroTituloBanco, QVariant(qint64(1501)));
    EXPECT_EQ(t[0].situacao, "I");
    EXPECT_EQ(t[1].situacao, "I");
    // Missing keys are returned in the order given (99 before 98), not sorted.
    EXPECT_EQ(hostdb::TitulosInexistentes(db(), {6, 99, 2, 98}), (QList<qint64>{99, 98}));

    // Reopening a title puts it back to 'G' and clears its boleto number, which returns it to the
    // pending list.
    hostdb::ReabreTitulos(db(), {6});
    EXPECT_EQ(test::Scalar(db(), "SELECT SITUACAO FROM KOVRA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 6"), "G");
    EXPECT_TRUE(test::Scalar(db(), "SELECT NUMERO_TITULO_BANCO FROM KOVRA_FIN.TITULO_RECEBER "
                                   "WHERE SEQUENCIAL_TITULO_RECEBER = 6")
                    .isNull());
}

// Each TEST_P above runs once per engine in test::kMotores, and NomeDoMotor names each instance.
INSTANTIATE_TEST_SUITE_P(Motores, BoletosHostTest, ::testing::ValuesIn(test::kMotores), test::NomeDoMotor);

// --- a dataset file that cannot be read ----------------------------------------------------

TEST(BoletosDados, RefusedFilesSayWhatAndWhere)
{
    // Each case pairs a dataset file's text with a piece of the message its refusal must contain.
    const struct {
        const char* json;
        const char* trecho;
    } casos[] = {
        {R"({"sequencial_titulo_receber": 1})", "uma lista de objetos"},
        {"[]", "nenhum boleto"},
        {R"([{"sequencial_titulo_receber": 1}, 7])", "na linha 2, o valor não é um objeto"},
        {R"([{"sequencial_titulo_receber": 1, "VALOR_TOTAL": 3}])", "campo desconhecido: VALOR_TOTAL"},
        {R"([{"sequencial_titulo_receber": 1, "valor": 3, "VALOR": 4}])", "aparece duas vezes"},
        {R"([{"sequencial_titulo_receber": 1, "DATA_VENCIMENTO": "09/04/2025"}])",
         "o campo DATA_VENCIMENTO deve ser uma data AAAA-MM-DD (veio \"09/04/2025\")"},
        {R"([{"sequencial_titulo_receber": 1, "DATA_EMISSAO": "2025-02-30"}])", "DATA_EMISSAO deve ser uma data"},
        {R"([{"sequencial_titulo_receber": 1, "VALOR": "1.234,56"}])", "o campo VALOR deve ser um número"},
        {R"([{"sequencial_titulo_receber": 1, "CIDADE": ["Franca"]}])", "o campo CIDADE deve ser um texto"},
        {R"([{"sequencial_titulo_receber": 1.5}])", "deve ser um número inteiro positivo"},
        {R"([{"sequencial_titulo_receber": 1, "numero_primeiro_boleto": 0}])", "deve ser um número inteiro positivo"},
        {R"([{"VALOR": 3}])", "na linha 1, falta sequencial_titulo_receber"},
        {R"([{"sequencial_titulo_receber": 4}, {"sequencial_titulo_receber": 4}])", "o título 4 repete o da linha 1"},
        {"[{", "não é um JSON válido"},
    };
    // One file path is rewritten (Truncate) for every case, so no case sees a previous case's
    // bytes.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("dados.json");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.json);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.json);
        f.close();
        // LeDadosBoletos must throw kovra's Error. If it returns, the case fails as "aceito", and
        // the message must name both the problem and the file.
        try {
            hostdb::LeDadosBoletos(arquivo);
            ADD_FAILURE() << "aceito";
        } catch (const Error& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.trecho))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(arquivo)) << e.Message().toStdString();
        }
    }
}

// --- the command --------------------------------------------------------------------------

using test::HostRun;

// The optional path is passed on to RunHost; the printer test uses it to reach its own lp.
HostRun host(const QStringList& args, const QString& cwd, const QString& path = {})
{
    return test::RunHost(args, cwd, path);
}

// Picks out the JSON objects of one type from the run's --json output.
QList<QJsonObject> objetos(const HostRun& r, const QString& tipo) { return test::Objetos(r, tipo); }

// (key, boleto number, state) of each title the run printed, in its order.
QList<QList<QVariant>> titulos(const HostRun& r)
{
    // Each entry is (key, boleto number, state) so a whole run compares with one literal.
    QList<QList<QVariant>> t;
    for (const QJsonObject& o : objetos(r, "titulo"))
        t << QList<QVariant>{o.value("sequencial_titulo_receber").toInteger(), o.value("numero_titulo_banco").toInteger(),
                             o.value("situacao").toString()};
    return t;
}

QString conteudo(const QString& caminho)
{
    // An unreadable or missing file yields an empty string, so the contains checks fail instead of
    // the test aborting.
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The first page of a .txt preview.
QString primeiraPagina(const QString& txt)
{
    const QString t = conteudo(txt);
    // Pages of the .txt preview are split by a "--- Página N" marker; with one page the whole text
    // is the first page.
    const qsizetype fim = t.indexOf("--- Página 2");
    return fim < 0 ? t : t.left(fim);
}

// What the database says of a title, read apart from the host.
QList<QVariant> noBanco(const QString& pastaDb, qint64 titulo)
{
    // A unique connection name keeps this check apart from any other open connection in the
    // process.
    const QString nome = test::UniqueConnectionName("boletos-confere");
    QList<QVariant> linha;
    {
        // The block ends the QSqlDatabase and QSqlQuery before removeDatabase, since Qt expects no
        // live handle to a connection when it is removed.
        QSqlDatabase db = hostdb::OpenEmbedded(pastaDb, nome);
        QSqlQuery q(db);
        q.prepare("SELECT NUMERO_TITULO_BANCO, SITUACAO FROM KOVRA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = ?");
        q.addBindValue(titulo);
        // An empty list means the title was not found. A NULL number reads as 0 through
        // toLongLong.
        if (q.exec() && q.next())
            linha << q.value(0).toLongLong() << q.value(1).toString();
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    return linha;
}

// Runs every layout through the command on the demo database and checks numbering, stored state,
// files and preview pages.
TEST(HostBoletos, EveryFormWritesItsFilesAndNumbersTheTitlesGiven)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("db");
    // Each test builds its own demo database in a temporary folder.
    ASSERT_EQ(host({"init", "--db", db, "--demo"}, dir.path()).code, 0);
    // Each form on titles of its own, so that every run numbers fresh titles.
    const struct {
        const char* layout;
        QStringList titulos;
        int primeiro;
        const char* primeiroPagador;  // on the first page: the first title given
    } casos[] = {
        {"brasil", {"5", "2"}, 100, "Comércio de Peças Agrícolas Goiânia Ltda."},
        {"bradesco", {"3"}, 200, "José Antônio Simões"},
        {"pradelvia", {"4"}, 300, "Cooperativa dos Cafeicultores da Alta Mogiana"},
        {"real", {"6", "1"}, 400, "Usina Açucareira Guaíra S.A."},
        {"ostrivo", {"1", "6"}, 500, "Agropecuária Três Irmãos Ltda."},
    };
    // The cases share one database, so their title sets are disjoint or already printed; each run
    // starts a new range of numbers. For example, "ostrivo" reprints 1 and 6 from 500.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.layout);
        const HostRun r = host({"boletos", "--layout", c.layout, "--titulos", c.titulos.join(','), "--primeiro",
                                QString::number(c.primeiro), "--db", db, "--saida", "out", "--json"},
                               dir.path());
        ASSERT_EQ(r.code, 0) << r.text().toStdString();
        QList<QList<QVariant>> esperados;
        for (int i = 0; i < c.titulos.size(); ++i)
            esperados << QList<QVariant>{c.titulos[i].toLongLong(), qint64(c.primeiro + i), "I"};
        EXPECT_EQ(titulos(r), esperados);
        // The stored row is read apart from the host, so the number and state really reached the
        // database.
        EXPECT_EQ(noBanco(db, c.titulos[0].toLongLong()), (QList<QVariant>{qint64(c.primeiro), "I"}));

        const QString base = dir.filePath(QStringLiteral("out/boletos-") + c.layout);
        QStringList arquivos;
        for (const QJsonObject& o : objetos(r, "resultado"))
            if (o.contains("arquivo"))
                arquivos << o.value("arquivo").toString();
        // The result objects must list the files in the order prn, pdf, txt.
        EXPECT_EQ(arquivos, (QStringList{base + ".prn", base + ".pdf", base + ".txt"}));
        for (const QString& a : arquivos)
            EXPECT_GT(QFileInfo(a).size(), 0) << a.toStdString();
        const QString pagina = primeiraPagina(base + ".txt");
        // The first page shows the payer of the first title given, so pages follow --titulos
        // order.
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(c.primeiroPagador))) << pagina.toStdString();
        // "Página N de N" with N the number of titles means one page per title; for "brasil" that
        // is "Página 2 de 2".
        EXPECT_TRUE(conteudo(base + ".txt").contains(QStringLiteral("Página %1 de %1").arg(c.titulos.size())));
    }
    // The Ostrivo form keeps the host's page: 80 columns, 24 lines.
    const QString ostrivo = primeiraPagina(dir.filePath("out/boletos-ostrivo.txt"));
    // The Ostrivo preview numbers its rows up to 24 and never reaches 25, and its ruler covers 80
    // columns.
    EXPECT_TRUE(ostrivo.contains(" 24 |"));
    EXPECT_FALSE(ostrivo.contains(" 25 |"));
    EXPECT_TRUE(ostrivo.contains("|" + QString("1234567890").repeated(8) + "\n")) << ostrivo.toStdString();
}

TEST(HostBoletos, WithoutTitlesThePendingOnesFromTheNextNumber)
{
    QTemporaryDir dir;
    // With no --titulos the run takes the pending titles in the pending order.
    const HostRun r = host({"boletos", "--layout", "brasil", "--db", "db", "--json"}, dir.path());
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    // Same order as the dataset test: 3,2,4,1,5,6, numbered from 1.
    EXPECT_EQ(titulos(r), (QList<QList<QVariant>>{{3, 1, "I"}, {2, 2, "I"}, {4, 3, "I"}, {1, 4, "I"}, {5, 5, "I"}, {6, 6, "I"}}));
    // The current folder when no --saida is given.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("boletos-brasil.pdf")));

    // Every title is now printed, so the run fails with code 1, the message goes to stderr and
    // stdout stays empty.
    const HostRun nada = host({"boletos", "--layout", "brasil", "--db", "db"}, dir.path());
    EXPECT_EQ(nada.code, 1);
    EXPECT_TRUE(nada.err.contains("Não há boletos a imprimir")) << nada.text().toStdString();
    EXPECT_TRUE(nada.lines.isEmpty()) << nada.text().toStdString();

    // A title printed again takes the next number.
    const HostRun denovo = host({"boletos", "--layout", "real", "--titulos", "2", "--db", "db", "--json"}, dir.path());
    ASSERT_EQ(denovo.code, 0) << denovo.text().toStdString();
    EXPECT_EQ(titulos(denovo), (QList<QList<QVariant>>{{2, 7, "I"}}));
}

TEST(HostBoletos, DatasetFromAFile)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("dados.json");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Keys mix cases, numero_primeiro_boleto appears only on the first row, and the second row
    // carries just a few fields.
    f.write(R"([
      {"numero_primeiro_boleto": 7001, "sequencial_titulo_receber": 6, "DATA_VENCIMENTO": "2025-06-30",
       "data_emissao": "2025-05-02", "NUMERO_TITULO": "009001/1", "VALOR": 1234.56, "MORA_DIARIA": 0.41,
       "CNPJ": "47.381.926/0001-38", "NOME_CGC_CLIENTE": "Laticínios Serra Azul Ltda. - 11.222.333/0001-81",
       "CIDADE": "Poços de Caldas", "CODIGO_CLIENTE_REPRESENTANTE": 77},
      {"sequencial_titulo_receber": 2, "DATA_VENCIMENTO": "2025-07-31", "VALOR": 10}
    ])");
    f.close();

    const HostRun r = host({"boletos", "--layout", "brasil", "--dados", arquivo, "--db", "db", "--json"}, dir.path());
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    // The file's first number 7001 applies to the run, giving 7001 and 7002 in row order.
    EXPECT_EQ(titulos(r), (QList<QList<QVariant>>{{6, 7001, "I"}, {2, 7002, "I"}}));
    const QStringList pagina = primeiraPagina(dir.filePath("boletos-brasil.txt")).split('\n');
    ASSERT_GT(pagina.size(), 19);
    // Rows of the Banco do Brasil form; row n follows the title and the two ruler lines.
    const auto linha = [&](int n) { return pagina[2 + n].trimmed(); };
    EXPECT_TRUE(linha(2).endsWith("30/06/2025")) << linha(2).toStdString();
    EXPECT_TRUE(linha(5).startsWith("5 | 02/05/2025  009001/1")) << linha(5).toStdString();
    EXPECT_TRUE(linha(6).endsWith("1.234,56")) << linha(6).toStdString();
    // The boleto number is printed with a thousands separator: 7001 shows as 7.001.
    EXPECT_TRUE(linha(8).endsWith("| 7.001")) << linha(8).toStdString();
    EXPECT_TRUE(linha(15).contains("Laticínios Serra Azul Ltda. - 11.222.333/0001-81")) << linha(15).toStdString();
    // A numeric 77 given for a text field is printed as the text "77".
    EXPECT_TRUE(linha(17).endsWith(" 77")) << linha(17).toStdString();

    // --primeiro wins over the file's number.
    const HostRun outra = host({"boletos", "--layout", "ostrivo", "--dados", arquivo, "--primeiro", "12", "--db", "db",
                                "--json"},
                               dir.path());
    ASSERT_EQ(outra.code, 0) << outra.text().toStdString();
    // 12 and 13 replace 7001 and 7002, so the file's number is ignored when --primeiro is present.
    EXPECT_EQ(titulos(outra), (QList<QList<QVariant>>{{6, 12, "I"}, {2, 13, "I"}}));
}

// A queue instead of files: the printer's bytes go to lp, and the job is reported.
TEST(HostBoletos, PrinterQueueReceivesTheJob)
{
    // bin holds the fake lp and the database, so dir, the working folder, can be checked for
    // leftover files.
    QTemporaryDir dir, bin;
    QFile lp(bin.filePath("lp"));
    ASSERT_TRUE(lp.open(QIODevice::WriteOnly));
    // The fake lp writes its arguments one per line, copies its last argument (the document) and
    // prints a request id for the host to parse.
    lp.write(QStringLiteral("#!/bin/sh\n"
                            "printf '%s\\n' \"$@\" > '%1/argumentos'\n"
                            "eval \"ultimo=\\${$#}\"\n"
                            "cp \"$ultimo\" '%1/documento'\n"
                            "echo 'request id is balcao-42 (1 file(s))'\n")
                 .arg(bin.path())
                 .toUtf8());
    lp.close();
    // The script must be executable to be found and run as lp.
    lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The database sits in bin so that dir stays empty unless the run writes there.
    ASSERT_EQ(host({"init", "--db", bin.filePath("db"), "--demo"}, dir.path()).code, 0);

    const HostRun r = host({"boletos", "--layout", "bradesco", "--titulos", "1", "--impressora", "balcao", "--db",
                            bin.filePath("db"), "--json"},
                           dir.path(), bin.path());
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    QStringList trabalhos;
    for (const QJsonObject& o : objetos(r, "resultado"))
        if (o.contains("trabalho"))
            trabalhos << o.value("trabalho").toString();
    EXPECT_EQ(trabalhos, QStringList{"balcao-42"});
    // The queue name reaches lp as -d followed by the name.
    EXPECT_TRUE(conteudo(bin.filePath("argumentos")).contains("-dbalcao\n"));
    QFile documento(bin.filePath("documento"));
    ASSERT_TRUE(documento.open(QIODevice::ReadOnly));
    EXPECT_TRUE(documento.readAll().startsWith("\x1b@"));  // the printer's reset: raw bytes, not a preview
    // Printing to a queue writes no files into the working folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    EXPECT_EQ(titulos(r), (QList<QList<QVariant>>{{1, 1, "I"}}));
}

// Refusals: the message on stderr, nothing on stdout, no folder made, no title touched.
TEST(HostBoletos, RefusedCommands)
{
    // Usage errors exit 2 and data errors exit 1. After every case the database must be unchanged.
    QTemporaryDir banco;
    const QString db = banco.filePath("db");
    ASSERT_EQ(host({"init", "--db", db, "--demo"}, banco.path()).code, 0);
    const QString ruim = banco.filePath("ruim.json");
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"([{"sequencial_titulo_receber": 1, "VENCIMENTO": "2025-04-09"}])");
    f.close();
    // The file is well-formed, but title 77 is not in the demo database.
    const QString inexistente = banco.filePath("inexistente.json");
    QFile g(inexistente);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(R"([{"sequencial_titulo_receber": 1}, {"sequencial_titulo_receber": 77}])");
    g.close();

    const struct {
        QStringList args;
        int code;
        const char* trecho;
    } casos[] = {
        {{"boletos"}, 2, "Informe o formulário com --layout (brasil, bradesco, pradelvia, real, ostrivo)."},
        {{"boletos", "--layout", "itau"}, 2, "Formulário desconhecido em --layout: itau"},
        {{"boletos", "--layout", "brasil", "--titulos", "3,x"}, 2, "Título inválido em --titulos: x"},
        {{"boletos", "--layout", "brasil", "--titulos", "3,1,3"}, 2, "O título 3 aparece duas vezes em --titulos."},
        {{"boletos", "--layout", "brasil", "--titulos", "1", "--dados", ruim}, 2, "Informe só um de --titulos e --dados."},
        {{"boletos", "--layout", "brasil", "--primeiro", "-4"}, 2, "Número inválido em --primeiro: -4"},
        {{"boletos", "--layout", "brasil", "--saida", "out", "--impressora", "balcao"}, 2,
         "Informe só um de --saida e --impressora."},
        {{"boletos", "--layout", "brasil", "--impressora", "sala 2"}, 2, "Nome de fila inválido em --impressora: sala 2."},
        {{"boletos", "--layout", "brasil", "--titulos", "1,99,98", "--saida", "out"}, 1,
         "Os títulos a receber 99, 98 não existem em "},
        {{"boletos", "--layout", "brasil", "--dados", inexistente, "--saida", "out"}, 1,
         "O título a receber 77 não existe em "},
        {{"boletos", "--layout", "brasil", "--dados", ruim, "--saida", "out"}, 1, "campo desconhecido: VENCIMENTO"},
        {{"boletos", "--layout", "brasil", "--dados", "nada.json"}, 1, "O arquivo de dados nada.json não foi encontrado."},
        {{"boletos", "--layout", "brasil", "--saida", "a/b"}, 1, "a pasta"},
    };
    // ConfereRecusa runs one command and checks its code and message; the stdout and folder rules
    // come from that helper.
    for (const auto& c : casos)
        test::ConfereRecusa(c.args, db, c.code, c.trecho);
    // Title 1 still has no number (NULL reads as 0) and is still 'G' after all the refused runs.
    EXPECT_EQ(noBanco(db, 1), (QList<QVariant>{qint64(0), "G"}));

    // Titles named on a database that is not there: nothing is created.
    QTemporaryDir vazio;
    // A relative --db in an empty folder names a database that does not exist.
    const HostRun semBanco = host({"boletos", "--layout", "brasil", "--titulos", "1", "--db", "db"}, vazio.path());
    EXPECT_EQ(semBanco.code, 1);
    EXPECT_TRUE(semBanco.err.contains("Não há banco de dados em ")) << semBanco.text().toStdString();
    // The refusal must not create the database folder.
    EXPECT_FALSE(QFileInfo::exists(vazio.filePath("db")));
}

// The demo prints its titles on every run, from the same numbers.
TEST(HostBoletos, DemoPrintsItsTitlesAgainOnEveryRun)
{
    QTemporaryDir dir;
    // Both runs use the same --hoje date, and each must print the same six titles from number 1.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        const HostRun r = host({"demo", "--db", "db", "--saida", "saida", "--json", "--hoje", "2026-12-15"}, dir.path());
        ASSERT_EQ(r.code, 0) << r.text().toStdString();
        EXPECT_EQ(titulos(r),
                  (QList<QList<QVariant>>{{3, 1, "I"}, {2, 2, "I"}, {4, 3, "I"}, {1, 4, "I"}, {5, 5, "I"}, {6, 6, "I"}}));
        for (const char* ext : {".prn", ".pdf", ".txt"})
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("saida/boletos-brasil") + ext))) << ext;
    }
}

}  // namespace
