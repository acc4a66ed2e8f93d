// kovra-host on a database server (PostgreSQL) and the embedded database's files
// opened one by one, as an administrator does with sqlite3.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "db/hostdb.h"
#include "db/servidor.h"
#include "support/host_run.h"
#include "support/testdb.h"

namespace kovra {
namespace {

using hostdb::Endereco;

// --- the address of --db -------------------------------------------------------

TEST(EnderecoDoBanco, FormasAceitas)
{
    struct Caso {
        const char* texto;
        Endereco::Tipo tipo;
        const char* host;
        int porta;
        const char* usuario;
        const char* base;
        const char* descricao;
    };
    using T = Endereco::Tipo;
    const Caso casos[] = {
        {"postgresql://kovra@db.empresa.local:5433/erp", T::PostgreSQL, "db.empresa.local", 5433, "kovra", "erp",
         "postgresql://kovra@db.empresa.local:5433/erp"},
        {"postgres://db/erp", T::PostgreSQL, "db", -1, "", "erp", "postgresql://db/erp"},
        {"POSTGRESQL://[::1]:5432/erp", T::PostgreSQL, "::1", 5432, "", "erp", "postgresql://[::1]:5432/erp"},
        {"postgresql:///erp", T::PostgreSQL, "", -1, "", "erp", "postgresql:///erp"},
        {"postgresql://jo%C3%A3o@db/base%20x", T::PostgreSQL, "db", -1, "joão", "base x",
         "postgresql://joão@db/base x"},
        {"odbc:ERP_ORACLE", T::Odbc, "", -1, "", "", "odbc:ERP_ORACLE"},
        {"kovra-dados", T::Pasta, "", -1, "", "", nullptr},
        {"/srv/kovra:dados", T::Pasta, "", -1, "", "", "/srv/kovra:dados"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const Endereco e = hostdb::InterpretaEndereco(QString::fromUtf8(c.texto));
        EXPECT_EQ(e.tipo, c.tipo);
        EXPECT_EQ(e.host, QString::fromUtf8(c.host));
        EXPECT_EQ(e.porta, c.porta);
        EXPECT_EQ(e.usuario, QString::fromUtf8(c.usuario));
        EXPECT_EQ(e.base, QString::fromUtf8(c.base));
        if (c.descricao)
            EXPECT_EQ(e.Descricao(), QString::fromUtf8(c.descricao));
    }
    // Options reach libpq checked; a prompt connection timeout unless one is given.
    EXPECT_TRUE(hostdb::InterpretaEndereco("postgresql://db/erp").opcoes.contains("connect_timeout=10"));
    const QString opcoes = hostdb::InterpretaEndereco("postgresql://db/erp?sslmode=verify-full&connect_timeout=3").opcoes;
    EXPECT_TRUE(opcoes.contains("sslmode=verify-full")) << opcoes.toStdString();
    EXPECT_TRUE(opcoes.contains("connect_timeout=3")) << opcoes.toStdString();
    EXPECT_FALSE(opcoes.contains("connect_timeout=10")) << opcoes.toStdString();
}

TEST(EnderecoDoBanco, FormasRecusadas)
{
    const struct {
        const char* texto;
        const char* trecho;
    } casos[] = {
        {"postgresql://kovra:segredo@db/erp", "PGPASSWORD"},
        {"postgresql://kovra:@db/erp", "PGPASSWORD"},  // an empty password is still one typed on the line
        {"postgresql://db/erp?password=segredo", "PGPASSWORD"},
        {"postgresql://db/erp?PassFile=/tmp/x", "PGPASSWORD"},
        {"mysql://db/erp", "Tipo de banco de dados desconhecido"},
        {"postgresql://db/erp/outra", "Nome de base inválido"},
        {"postgresql://db/erp?sslmode=talvez", "sslmode"},
        {"postgresql://db/erp?connect_timeout=0", "connect_timeout"},
        // Whatever the driver would read as connection options stays out.
        {"postgresql://db/erp?host=outro", "Opção desconhecida"},
        {"postgresql://db/erp?sslmode=require%20host=x", "sslmode"},
        {"postgresql://db:99999/erp", "inválido"},
        {"odbc:", "fonte de dados ODBC"},
        {"odbc:DSN=ERP;PWD=segredo", "fonte de dados ODBC inválido"},
        {"postgresql://db/erp?password=segredo#x", "inválido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        try {
            hostdb::InterpretaEndereco(QString::fromUtf8(c.texto));
            ADD_FAILURE() << "aceito";
        } catch (const hostdb::EnderecoInvalido& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.trecho))) << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains("segredo")) << e.Message().toStdString();
        }
    }
}

// The command line refuses a password before touching anything, from --db and
// from KOVRA_DB alike.
TEST(HostServidor, SenhaNoEnderecoEhErroDeUso)
{
    test::ConfereRecusa({"init"}, "postgresql://kovra:segredo@127.0.0.1:1/erp", 2, "PGPASSWORD");
    test::ConfereRecusa({"remessa", "--banco", "cnab240", "--pagamento", "1"}, "postgres://kovra:@127.0.0.1:1/erp", 2,
                        "não pode ir em --db");
    QTemporaryDir vazio;
    const test::HostRun r = test::RunHost({"importar", "--lote", "x.json"}, vazio.path(), {},
                                          {{"KOVRA_DB", "postgresql://kovra:segredo@127.0.0.1:1/erp"}});
    EXPECT_EQ(r.code, 2) << r.text().toStdString();
    EXPECT_TRUE(r.err.contains("não pode ir em KOVRA_DB")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("segredo"));
}

// The password comes from where libpq looks when the host gives none: a server
// of the test's own that asks for one (scram-sha-256), reached with nothing, a
// wrong PGPASSWORD, the right one, and a ~/.pgpass line.
TEST(SenhaDoServidor, VemDePgpasswordOuPgpass)
{
    const QStringList bins = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const QString bin = bins.isEmpty() ? QString() : "/usr/lib/postgresql/" + bins.last() + "/bin/";
    if (bin.isEmpty() || !QFileInfo::exists(bin + "initdb"))
        GTEST_SKIP() << "sem o servidor PostgreSQL";
    // initdb refuses root: the cluster then belongs to postgres.
    QStringList como;
    if (geteuid() == 0) {
        if (!getpwnam("postgres"))
            GTEST_SKIP() << "root sem o usuário postgres";
        como = {"runuser", "-u", "postgres", "--"};
    }
    const auto roda = [&](const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList tudo = como + args;
        p.start(tudo.first(), tudo.mid(1));
        p.waitForFinished(60000);
        const QByteArray saida = p.readAll();
        EXPECT_EQ(p.exitCode(), 0) << tudo.join(' ').toStdString() << "\n" << saida.toStdString();
        return p.exitCode() == 0;
    };
    QTemporaryDir dir;
    QFile(dir.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!como.isEmpty())
        ASSERT_EQ(QProcess::execute("chown", {"-R", "postgres", dir.path()}), 0);
    {
        QFile pw(dir.filePath("pw"));
        ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
        pw.write("segredo\n");
    }
    if (!como.isEmpty())
        QProcess::execute("chown", {"postgres", dir.filePath("pw")});
    ASSERT_TRUE(roda({bin + "initdb", "-D", dir.filePath("data"), "-U", "postgres", "-A", "scram-sha-256",
                      "--pwfile", dir.filePath("pw"), "-E", "UTF8", "--no-locale", "--no-sync"}));
    // A free loopback port.
    int porta = 0;
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        porta = ntohs(a.sin_port);
        ::close(s);
    }
    ASSERT_TRUE(roda({bin + "pg_ctl", "-D", dir.filePath("data"), "-l", dir.filePath("log"), "-w", "-t", "30", "-o",
                      QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -k %2 -c fsync=off").arg(porta).arg(dir.path()),
                      "start"}));
    struct Para {
        std::function<void()> f;
        ~Para() { f(); }
    } para{[&] { roda({bin + "pg_ctl", "-D", dir.filePath("data"), "-m", "immediate", "-w", "stop"}); }};

    QTemporaryDir casa;
    const QString url = QStringLiteral("postgresql://postgres@127.0.0.1:%1/postgres").arg(porta);
    const auto init = [&](const QMap<QString, QString>& env) {
        QMap<QString, QString> e = env;
        e.insert("HOME", casa.path());
        if (!e.contains("PGPASSWORD"))
            e.insert("PGPASSWORD", "");
        e.insert("PGPASSFILE", "");  // the default, ~/.pgpass
        return test::RunHost({"init", "--db", url}, casa.path(), {}, e);
    };
    const test::HostRun sem = init({});
    EXPECT_EQ(sem.code, 1);
    EXPECT_TRUE(sem.err.contains("A senha vem da variável PGPASSWORD ou do arquivo ~/.pgpass")) << sem.err.toStdString();
    EXPECT_EQ(init({{"PGPASSWORD", "errada"}}).code, 1);
    const test::HostRun certa = init({{"PGPASSWORD", "segredo"}});
    EXPECT_EQ(certa.code, 0) << certa.text().toStdString();
    {
        QFile pgpass(QDir(casa.path()).filePath(".pgpass"));
        ASSERT_TRUE(pgpass.open(QIODevice::WriteOnly));
        pgpass.write(QStringLiteral("127.0.0.1:%1:*:postgres:segredo\n").arg(porta).toUtf8());
        pgpass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const test::HostRun arquivo = init({});
    EXPECT_EQ(arquivo.code, 0) << arquivo.text().toStdString();
    EXPECT_TRUE(arquivo.text().contains("já existia")) << arquivo.text().toStdString();
}

// --- the embedded database, one file at a time ---------------------------------

// Every file of a fresh database opens on its own (no other file attached) and
// every table and view in it can be read: an administrator's sqlite3 must not meet
// a view that names another attached schema.
TEST(BancoEmbutido, CadaArquivoAbreSozinho)
{
    QTemporaryDir dir;
    const test::HostRun init = test::RunHost({"init", "--db", "db", "--demo"}, dir.path());
    ASSERT_EQ(init.code, 0) << init.text().toStdString();
    const QDir pasta(dir.filePath("db"));
    const QStringList arquivos = pasta.entryList({"*.db"}, QDir::Files);
    ASSERT_GE(arquivos.size(), 8);
    int visoes = 0;
    for (const QString& arquivo : arquivos) {
        SCOPED_TRACE(arquivo.toStdString());
        const QString nome = test::UniqueConnectionName("sozinho");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", nome);
            db.setDatabaseName(pasta.filePath(arquivo));
            db.setConnectOptions("QSQLITE_OPEN_READONLY");
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery objetos(db);
            ASSERT_TRUE(objetos.exec("SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view')"))
                << objetos.lastError().text().toStdString();
            int lidos = 0;
            while (objetos.next()) {
                ++lidos;
                visoes += objetos.value(0).toString() == "view";
                QSqlQuery q(db);
                EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM \"%1\" LIMIT 1").arg(objetos.value(1).toString())))
                    << objetos.value(1).toString().toStdString() << ": " << q.lastError().text().toStdString();
            }
            EXPECT_GT(lidos, 0);
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
    EXPECT_GT(visoes, 0);
}

// A database made before the view was redone (its file unreadable alone) is
// mended when the host next opens it.
TEST(BancoEmbutido, BancoAntigoEhConsertadoAoAbrir)
{
    QTemporaryDir dir;
    const QString nome = test::UniqueConnectionName("antigo");
    const QString arquivo = dir.filePath("kovra_fin.db");
    const auto abreSozinho = [&] {
        const QString n = test::UniqueConnectionName("sozinho");
        bool ok;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", n);
            db.setDatabaseName(arquivo);
            ok = db.open() && QSqlQuery(db).exec("SELECT * FROM V_PAGAMENTO_ELETRONICO");
            db.close();
        }
        QSqlDatabase::removeDatabase(n);
        return ok;
    };
    {
        QSqlDatabase db = hostdb::OpenEmbedded(dir.path(), nome);
        test::Exec(db, "DROP VIEW KOVRA_FIN.V_PAGAMENTO_ELETRONICO");
        test::Exec(db, "CREATE VIEW KOVRA_FIN.V_PAGAMENTO_ELETRONICO AS SELECT P.SEQUENCIAL_PAGAMENTO "
                       "FROM KOVRA_FIN.PAGAMENTO_ELETRONICO P");
        test::Exec(db, "DELETE FROM main.kovra_esquema WHERE bloco = 'visao-remessa-no-arquivo'");
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
    ASSERT_FALSE(abreSozinho());  // the fault as old databases have it

    hostdb::OpenEmbedded(dir.path(), nome).close();
    QSqlDatabase::removeDatabase(nome);
    EXPECT_TRUE(abreSozinho());
}

// --- PostgreSQL ------------------------------------------------------------------

// An empty database of its own on the test server (dropped afterwards), and its
// address for --db. The password, if the server wants one, is the environment's.
class BaseNoServidor {
public:
    BaseNoServidor()
    {
        nome_ = QStringLiteral("kovra_srv_%1_%2").arg(QCoreApplication::applicationPid()).arg(++contador_);
        criada_ = admin(QStringLiteral("CREATE DATABASE %1").arg(nome_));
    }
    ~BaseNoServidor()
    {
        if (!conexao_.isEmpty()) {
            QSqlDatabase::database(conexao_, false).close();
            QSqlDatabase::removeDatabase(conexao_);
        }
        if (criada_)
            admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome_));
    }
    bool Criada() const { return criada_; }
    QString Url() const
    {
        return QStringLiteral("postgresql://%1@%2:%3/%4")
            .arg(qEnvironmentVariable("KOVRA_PG_USER"), qEnvironmentVariable("KOVRA_PG_HOST"),
                 qEnvironmentVariable("KOVRA_PG_PORT", "5432"), nome_);
    }
    // A connection of the test's own, to look at what the processes left.
    QSqlDatabase Db()
    {
        if (conexao_.isEmpty()) {
            conexao_ = test::UniqueConnectionName("kovra-srv");
            hostdb::OpenServer(hostdb::InterpretaEndereco(Url()), conexao_);
        }
        return QSqlDatabase::database(conexao_, false);
    }
    QVariant Valor(const QString& sql, const QVariantList& valores = {})
    {
        return test::Scalar(Db(), sql, valores);
    }

private:
    static bool admin(const QString& sql)
    {
        const QString nome = test::UniqueConnectionName("kovra-srv-admin");
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", nome);
            db.setHostName(qEnvironmentVariable("KOVRA_PG_HOST"));
            db.setPort(qEnvironmentVariable("KOVRA_PG_PORT", "5432").toInt());
            db.setDatabaseName(qEnvironmentVariable("KOVRA_PG_DB", "postgres"));
            db.setUserName(qEnvironmentVariable("KOVRA_PG_USER"));
            if (!qEnvironmentVariable("KOVRA_PG_PASSWORD").isEmpty())
                db.setPassword(qEnvironmentVariable("KOVRA_PG_PASSWORD"));
            if (db.open()) {
                QSqlQuery q(db);
                ok = q.exec(sql);
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(nome);
        return ok;
    }

    static inline int contador_ = 0;
    QString nome_;
    QString conexao_;
    bool criada_ = false;
};

QMap<QString, QString> ambienteDoServidor()
{
    QMap<QString, QString> env;
    if (!qEnvironmentVariable("KOVRA_PG_PASSWORD").isEmpty())
        env.insert("PGPASSWORD", qEnvironmentVariable("KOVRA_PG_PASSWORD"));
    return env;
}

class HostNoServidor : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::PgAvailable())
            GTEST_SKIP() << "sem PostgreSQL (KOVRA_PG_HOST)";
        base_ = std::make_unique<BaseNoServidor>();
        if (!base_->Criada())
            GTEST_SKIP() << "o usuário do PostgreSQL de teste não pode criar bases";
        // Our own connection goes without a password too, as the host does.
        if (!qEnvironmentVariable("KOVRA_PG_PASSWORD").isEmpty())
            qputenv("PGPASSWORD", qgetenv("KOVRA_PG_PASSWORD"));
    }

    test::HostRun host(const QStringList& args)
    {
        return test::RunHost(args + QStringList{"--db", base_->Url(), "--hoje", "2024-05-08"}, dir_.path(), {},
                             ambienteDoServidor());
    }
    void init()
    {
        const test::HostRun r = host({"init", "--demo"});
        ASSERT_EQ(r.code, 0) << r.text().toStdString();
    }
    // The test batch of the CNAB 240 layout under key `pagamento`, its item and
    // title keys moved by `desloca` so that batches never share them.
    QString lote(int pagamento, int desloca)
    {
        QFile f(QStringLiteral(KOVRA_LAYOUT_DATA "/cnab240/lote.json"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        QJsonObject pag = o.value("pagamento").toObject();
        pag.insert("sequencial_pagamento", pagamento);
        o.insert("pagamento", pag);
        QJsonArray itens = o.value("itens").toArray();
        for (auto&& item : itens) {
            QJsonObject i = item.toObject();
            for (const char* chave : {"sequencial_item_pagamento", "sequencial_titulo_pagar"})
                if (i.value(QLatin1String(chave)).toInt() != 0)
                    i.insert(QLatin1String(chave), i.value(QLatin1String(chave)).toInt() + desloca);
            item = i;
        }
        o.insert("itens", itens);
        const QString caminho = dir_.filePath(QStringLiteral("lote-%1.json").arg(pagamento));
        QFile s(caminho);
        EXPECT_TRUE(s.open(QIODevice::WriteOnly));
        s.write(QJsonDocument(o).toJson());
        return caminho;
    }
    // Two kovra-host processes started together; their exit codes and output.
    std::pair<test::HostRun, test::HostRun> aoMesmoTempo(const QStringList& a, const QStringList& b)
    {
        auto inicia = [&](const QStringList& args) {
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove("KOVRA_DB");
            env.insert("QT_QPA_PLATFORM", "offscreen");
            const QMap<QString, QString> extra = ambienteDoServidor();
            for (auto it = extra.begin(); it != extra.end(); ++it)
                env.insert(it.key(), it.value());
            p->setProcessEnvironment(env);
            p->setWorkingDirectory(dir_.path());
            p->start(QStringLiteral(KOVRA_HOST_FILE),
                     args + QStringList{"--db", base_->Url(), "--hoje", "2024-05-08", "--saida", "out"});
            return p;
        };
        auto pa = inicia(a);
        auto pb = inicia(b);
        auto termina = [](QProcess& p) {
            EXPECT_TRUE(p.waitForFinished(180000));
            test::HostRun r;
            r.code = p.exitCode();
            r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            r.err = QString::fromUtf8(p.readAllStandardError());
            return r;
        };
        test::HostRun ra = termina(*pa);
        return {ra, termina(*pb)};
    }
    QStringList remessas() const { return QDir(dir_.filePath("out")).entryList({"*.REM"}, QDir::Files, QDir::Name); }
    QStringList restos() const
    {
        // Hidden partial files or set-aside ones would mean a send cut in half.
        return QDir(dir_.filePath("out")).entryList({".*parcial*", "*.nao-enviado"}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir dir_;
    std::unique_ptr<BaseNoServidor> base_;
};

// init builds the schema on the server, twice is harmless, and no other command
// creates it behind the administrator's back.
TEST_F(HostNoServidor, InitCriaUmaVezEOsComandosUsamOServidor)
{
    const test::HostRun antes = host({"remessa", "--banco", "cnab240", "--pagamento", "1"});
    EXPECT_EQ(antes.code, 1);
    EXPECT_TRUE(antes.err.contains("kovra-host init --db " + base_->Url())) << antes.err.toStdString();
    EXPECT_FALSE(hostdb::EsquemaCriado(base_->Db()));

    const test::HostRun primeiro = host({"init", "--demo"});
    ASSERT_EQ(primeiro.code, 0) << primeiro.text().toStdString();
    EXPECT_TRUE(primeiro.text().contains("Banco de dados criado em " + base_->Url())) << primeiro.text().toStdString();
    const QString contagem = "SELECT (SELECT count(*) FROM kovra_fin.banco) * 1000 + "
                             "(SELECT count(*) FROM kovra.kovra_esquema)";
    const qint64 linhas = base_->Valor(contagem).toLongLong();
    EXPECT_GT(linhas, 1000);

    const test::HostRun segundo = host({"init", "--demo"});
    ASSERT_EQ(segundo.code, 0) << segundo.text().toStdString();
    EXPECT_TRUE(segundo.text().contains("já existia")) << segundo.text().toStdString();
    EXPECT_EQ(base_->Valor(contagem).toLongLong(), linhas);

    // A command on the server: the batch imported and sent there, its file here.
    const test::HostRun r = host({"remessa", "--banco", "cnab240", "--lote", lote(501, 0), "--saida", "out"});
    ASSERT_EQ(r.code, 0) << r.text().toStdString();
    EXPECT_EQ(base_->Valor("SELECT situacao FROM kovra_fin.pagamento_eletronico WHERE sequencial_pagamento = 501")
                  .toString(),
              "E");
    EXPECT_EQ(remessas(), QStringList{"PG080500.REM"});
}

// Two workstations send the same batch at once: one file, the batch marked once,
// the other told plainly; nothing half done. Several rounds, as the order of the
// two processes varies.
TEST_F(HostNoServidor, DoisProcessosNoMesmoLote)
{
    init();
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        const int pagamento = 600 + rodada;
        const test::HostRun imp = host({"importar", "--lote", lote(pagamento, 100 * (rodada + 1))});
        ASSERT_EQ(imp.code, 0) << imp.text().toStdString();
        const QStringList envio{"remessa", "--banco", "cnab240", "--pagamento", QString::number(pagamento)};
        const auto [a, b] = aoMesmoTempo(envio, envio);
        SCOPED_TRACE(a.text().toStdString() + "\n----\n" + b.text().toStdString());
        EXPECT_EQ(int(a.code == 0) + int(b.code == 0), 1);
        const test::HostRun& recusado = a.code == 0 ? b : a;
        EXPECT_EQ(recusado.code, 1);
        EXPECT_TRUE(recusado.err.contains(QStringLiteral("O lote %1 já foi enviado no arquivo").arg(pagamento)))
            << recusado.err.toStdString();

        const QString nome = base_->Valor("SELECT nome_arquivo FROM kovra_fin.pagamento_eletronico "
                                          "WHERE sequencial_pagamento = ? AND situacao = 'E'",
                                          {pagamento})
                                 .toString();
        EXPECT_EQ(remessas().size(), rodada + 1) << remessas().join(',').toStdString();
        EXPECT_TRUE(remessas().contains(nome + ".REM")) << nome.toStdString();
        EXPECT_EQ(restos(), QStringList());
    }
}

// Two batches of one account and payment date sent at once: both go, with
// distinct file numbers, each file under the name its batch records.
TEST_F(HostNoServidor, DoisProcessosEmLotesDaMesmaConta)
{
    init();
    const auto [a, b] = aoMesmoTempo({"remessa", "--banco", "cnab240", "--lote", lote(701, 300)},
                                     {"remessa", "--banco", "cnab240", "--lote", lote(702, 400)});
    SCOPED_TRACE(a.text().toStdString() + "\n----\n" + b.text().toStdString());
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(b.code, 0);
    QSqlQuery q(base_->Db());
    ASSERT_TRUE(q.exec("SELECT situacao, nome_arquivo FROM kovra_fin.pagamento_eletronico "
                       "WHERE sequencial_pagamento IN (701, 702) ORDER BY nome_arquivo"));
    QStringList nomes;
    while (q.next()) {
        EXPECT_EQ(q.value(0).toString(), "E");
        nomes << q.value(1).toString() + ".REM";
    }
    EXPECT_EQ(nomes, (QStringList{"PG080500.REM", "PG080501.REM"}));
    EXPECT_EQ(remessas(), nomes);
    EXPECT_EQ(restos(), QStringList());
}

}  // namespace
}  // namespace kovra
