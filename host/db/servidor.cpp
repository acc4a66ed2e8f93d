#include "servidor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

namespace kovra::hostdb {

namespace {

// The advisory lock keys of the host on PostgreSQL: "KOVR" and what is locked.
constexpr int kChaveKovra = 0x4B4F5652;
constexpr int kChaveEnvio = 1;

[[noreturn]] void recusaSenha(const QString& origem)
{
    throw EnderecoInvalido(QStringLiteral("A senha do banco de dados não pode ir em %1: informe-a na variável "
                                          "PGPASSWORD ou no arquivo ~/.pgpass.")
                               .arg(origem));
}

QString formas()
{
    return QStringLiteral("use uma pasta, postgresql://usuario@servidor:porta/base ou odbc:NOME_DSN");
}

Endereco odbc(const QString& texto, const QString& origem)
{
    Endereco e;
    e.tipo = Endereco::Tipo::Odbc;
    e.dsn = texto.mid(5).trimmed();
    if (e.dsn.isEmpty())
        throw EnderecoInvalido(QStringLiteral("Informe o nome da fonte de dados ODBC em %1 (odbc:NOME_DSN).").arg(origem));
    // A name only: connection strings ("DSN=x;PWD=...") would carry a password and
    // attributes that the data source's own definition must hold.
    static const QRegularExpression proibidos(QStringLiteral("[;={}\\[\\]]"));
    if (e.dsn.contains(proibidos))
        throw EnderecoInvalido(QStringLiteral("Nome de fonte de dados ODBC inválido em %1: só o nome da fonte, sem "
                                              "';', '=' nem chaves (usuário e senha ficam na definição dela, odbc.ini).")
                                   .arg(origem));
    return e;
}

Endereco postgres(const QString& texto, const QString& origem)
{
    // The user information is looked at in the raw text: QUrl forgets an empty
    // password ("user:@host"), which is still a password typed on the line.
    const int inicio = int(texto.indexOf(QLatin1String("://"))) + 3;
    static const QRegularExpression fimAutoridade(QStringLiteral("[/?#]"));
    int fim = int(texto.indexOf(fimAutoridade, inicio));
    if (fim < 0)
        fim = int(texto.size());
    const QString autoridade = texto.mid(inicio, fim - inicio);
    const int arroba = int(autoridade.lastIndexOf(QLatin1Char('@')));
    if (arroba >= 0 && autoridade.left(arroba).contains(QLatin1Char(':')))
        recusaSenha(origem);

    // The text itself is never repeated in a message: it may carry a password in a
    // form not recognised above.
    const QUrl url(texto, QUrl::StrictMode);
    if (!url.isValid() || url.hasFragment())
        throw EnderecoInvalido(QStringLiteral("Endereço de banco de dados inválido em %1 (%2).").arg(origem, formas()));
    Endereco e;
    e.tipo = Endereco::Tipo::PostgreSQL;
    e.host = url.host(QUrl::FullyDecoded);
    e.porta = url.port(-1);
    if (url.port(-1) == 0)
        throw EnderecoInvalido(QStringLiteral("Porta inválida em %1: 0.").arg(origem));
    e.usuario = url.userName(QUrl::FullyDecoded);
    QString caminho = url.path(QUrl::FullyDecoded);
    if (caminho.startsWith(QLatin1Char('/')))
        caminho.remove(0, 1);
    if (caminho.contains(QLatin1Char('/')))
        throw EnderecoInvalido(QStringLiteral("Nome de base inválido em %1: %2 (um nome só, depois da porta: "
                                              "postgresql://servidor:5432/base).")
                                   .arg(origem, caminho));
    e.base = caminho;

    QStringList opcoes;
    bool comPrazo = false;
    for (const auto& [chave, valor] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        const QString k = chave.toLower();
        if (k == QLatin1String("password") || k == QLatin1String("passfile"))
            recusaSenha(origem);
        static const QStringList modos{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
        if (k == QLatin1String("sslmode") && modos.contains(valor)) {
            opcoes << QStringLiteral("sslmode=") + valor;
        } else if (k == QLatin1String("connect_timeout")) {
            bool ok = false;
            const int s = valor.toInt(&ok);
            if (!ok || s < 1 || s > 3600)
                throw EnderecoInvalido(QStringLiteral("Valor inválido de connect_timeout em %1: %2 (segundos, de 1 a 3600).")
                                           .arg(origem, valor));
            opcoes << QStringLiteral("connect_timeout=%1").arg(s);
            comPrazo = true;
        } else if (k == QLatin1String("sslmode")) {
            throw EnderecoInvalido(QStringLiteral("Valor inválido de sslmode em %1: %2 (%3).")
                                       .arg(origem, valor, modos.join(QStringLiteral(", "))));
        } else {
            throw EnderecoInvalido(QStringLiteral("Opção desconhecida no endereço do banco de dados (%1): %2 "
                                                  "(aceitas: sslmode, connect_timeout).")
                                       .arg(origem, chave));
        }
    }
    // A server that does not answer must not hold the workstation forever.
    if (!comPrazo)
        opcoes << QStringLiteral("connect_timeout=10");
    opcoes << QStringLiteral("application_name=kovra-host");
    e.opcoes = opcoes.join(QLatin1Char(';'));
    return e;
}

}  // namespace

QString Endereco::Descricao() const
{
    switch (tipo) {
    case Tipo::Pasta:
        return QDir(pasta).absolutePath();
    case Tipo::Odbc:
        return QStringLiteral("odbc:") + dsn;
    case Tipo::PostgreSQL:
        break;
    }
    QString t = QStringLiteral("postgresql://");
    if (!usuario.isEmpty())
        t += usuario + QLatin1Char('@');
    t += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (porta > 0)
        t += QLatin1Char(':') + QString::number(porta);
    return t + QLatin1Char('/') + base;
}

Endereco InterpretaEndereco(const QString& texto, const QString& origem)
{
    if (texto.startsWith(QLatin1String("odbc:"), Qt::CaseInsensitive))
        return odbc(texto, origem);
    static const QRegularExpression esquema(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch m = esquema.match(texto);
    if (!m.hasMatch()) {
        Endereco e;
        e.pasta = texto;
        return e;
    }
    const QString tipo = m.captured(1).toLower();
    if (tipo != QLatin1String("postgresql") && tipo != QLatin1String("postgres"))
        throw EnderecoInvalido(QStringLiteral("Tipo de banco de dados desconhecido em %1: %2:// (%3).")
                                   .arg(origem, m.captured(1), formas()));
    return postgres(texto, origem);
}

QSqlDatabase OpenServer(const Endereco& e, const QString& connectionName)
{
    if (QSqlDatabase::contains(connectionName))
        throw Error(QStringLiteral("Já existe uma conexão de banco de dados chamada \"%1\".").arg(connectionName));
    const bool pg = e.tipo == Endereco::Tipo::PostgreSQL;
    const QString driver = pg ? QStringLiteral("QPSQL") : QStringLiteral("QODBC");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw Error(pg ? QStringLiteral("O driver PostgreSQL do Qt (QPSQL) não está instalado: instale o pacote "
                                        "libqt6sql6-psql.")
                       : QStringLiteral("O driver ODBC do Qt (QODBC) não está instalado: instale o pacote "
                                        "libqt6sql6-odbc e o driver ODBC do Oracle."));
    QString erro;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
        if (pg) {
            if (!e.host.isEmpty())
                db.setHostName(e.host);
            if (e.porta > 0)
                db.setPort(e.porta);
            if (!e.usuario.isEmpty())
                db.setUserName(e.usuario);
            if (!e.base.isEmpty())
                db.setDatabaseName(e.base);
            db.setConnectOptions(e.opcoes);
        } else {
            // The name was checked to hold no ';', '=' or braces.
            db.setDatabaseName(QStringLiteral("DSN=") + e.dsn);
        }
        // No password is ever set: libpq reads PGPASSWORD or ~/.pgpass, the ODBC
        // driver its data source's definition.
        if (db.open())
            return db;
        erro = db.lastError().text();
    }
    QSqlDatabase::removeDatabase(connectionName);
    QString mensagem = QStringLiteral("Não foi possível conectar ao banco de dados %1.").arg(e.Descricao());
    if (pg && erro.contains(QLatin1String("password"), Qt::CaseInsensitive))
        mensagem += QStringLiteral(" A senha vem da variável PGPASSWORD ou do arquivo ~/.pgpass (nunca do endereço).");
    throw Error(mensagem, erro);
}

bool EsquemaCriado(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT to_regclass('kovra.kovra_esquema') IS NOT NULL")) || !q.next())
        throw DatabaseError(QStringLiteral("Não foi possível ler a estrutura do banco de dados."), q.lastError().text());
    return q.value(0).toBool();
}

TravaDeEnvio::TravaDeEnvio(const QSqlDatabase& db, std::chrono::milliseconds espera,
                           const std::function<void()>& aoEsperar)
    : db_(db)
{
    const QString driver = db.driverName();
    const QString ocupado = QStringLiteral("Outro envio de remessa continua em andamento neste banco de dados depois "
                                           "de %1 s de espera; nada foi enviado. Tente de novo quando ele terminar.")
                                .arg(espera.count() / 1000);
    if (driver == QLatin1String("QSQLITE")) {
        const QString pasta = QFileInfo(db.databaseName()).absolutePath();
        arquivo_ = std::make_unique<QLockFile>(pasta + QStringLiteral("/envio-remessa.lock"));
        // Only a dead process's lock is taken over, never a slow send's.
        arquivo_->setStaleLockTime(0);
        if (arquivo_->tryLock(0))
            return;
        if (arquivo_->error() == QLockFile::LockFailedError) {
            if (aoEsperar)
                aoEsperar();
            if (arquivo_->tryLock(int(espera.count())))
                return;
        }
        const bool permissao = arquivo_->error() == QLockFile::PermissionError;
        arquivo_.reset();
        if (permissao)
            throw Error(QStringLiteral("Não foi possível criar a trava de envio em %1.").arg(pasta));
        throw Error(ocupado);
    }
    if (driver != QLatin1String("QPSQL"))
        return;
    const QDeadlineTimer prazo(espera);
    bool avisou = false;
    for (;;) {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"));
        q.addBindValue(kChaveKovra);
        q.addBindValue(kChaveEnvio);
        if (!q.exec() || !q.next())
            throw DatabaseError(QStringLiteral("Não foi possível obter a trava de envio no banco de dados."),
                                q.lastError().text());
        if (q.value(0).toBool()) {
            postgres_ = true;
            return;
        }
        if (prazo.hasExpired())
            throw Error(ocupado);
        if (!avisou && aoEsperar)
            aoEsperar();
        avisou = true;
        QThread::msleep(200);
    }
}

TravaDeEnvio::~TravaDeEnvio()
{
    if (arquivo_)
        arquivo_->unlock();
    if (postgres_) {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"));
        q.addBindValue(kChaveKovra);
        q.addBindValue(kChaveEnvio);
        q.exec();  // a lost connection has freed it already
    }
}

}  // namespace kovra::hostdb
