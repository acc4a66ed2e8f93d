#include "kovrabank/datamodule.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSettings>

#include "kovrabank/error.h"
#include "kovrabank/text.h"

namespace kovra {

TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library()
{
    Database1.AfterConnect = [this](db::Database& database) { Database1AfterConnect(database); };
}

TDataModule_Library::~TDataModule_Library() = default;

QString TDataModule_Library::RolePassword()
{
    const QByteArray fromEnv = qgetenv("KOVRABANK_ROLE_PASSWORD");
    if (!fromEnv.isEmpty())
        return QString::fromUtf8(fromEnv);
    QSettings settings(QStringLiteral("kovrabank"), QStringLiteral("kovrabank"));
    return settings.value(QStringLiteral("database/rolePassword")).toString();
}

void TDataModule_Library::Database1AfterConnect(db::Database& database)
{
    // Roles with a password are Oracle's; the embedded engines have no such thing.
    if (database.dialect().engine() == db::Engine::Oracle) {
        const QString password = RolePassword();
        // The password cannot be bound as a parameter in SET ROLE, so it is checked
        // to be a plain word before it goes into the text.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
        if (!plain.match(password).hasMatch())
            throw Error(QStringLiteral("A senha do papel KOVRA_USER não está configurada."),
                        QStringLiteral("KOVRABANK_ROLE_PASSWORD / database/rolePassword"));
        try {
            database.Execute(QStringLiteral("SET ROLE KOVRA_USER IDENTIFIED BY ") + password);
        } catch (const Error& e) {
            // Never let the password reach a message or a log.
            QString detail = e.Detail();
            detail.replace(password, QStringLiteral("********"));
            QString message = e.Message();
            message.replace(password, QStringLiteral("********"));
            throw DatabaseError(message, detail);
        }
    }
    database.Execute(QStringLiteral("BEGIN KOVRA.SET_NLS_PARAMETERS; END;"));

    bool ok = false;
    int empresa = database.ParamValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toInt(&ok);
    if (!ok)
        empresa = 1;
    database.Execute(QStringLiteral("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;"),
                     {{QStringLiteral("empresa"), empresa}});
}

QString LeParametrosSessao()
{
    db::Query q;
    q.SQLAdd(QStringLiteral("select * from kovra.kovra_session where name like '*BDE*%' order by n_value"));
    q.Open();
    QString lines;
    for (q.First(); !q.Eof(); q.Next()) {
        QString name = q.FieldByName(QStringLiteral("name")).AsString();
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines += name + QLatin1Char('=') + q.FieldByName(QStringLiteral("c_value")).AsString() +
                 QLatin1Char('\n');
    }
    q.Close();
    q.SQLClear();
    q.SQLAdd(QStringLiteral("delete kovra.kovra_session where name like '*BDE*%'"));
    q.ExecSQL();
    return lines;
}

QDateTime DataHoraServidor()
{
    db::Query q;
    q.SQLAdd(QStringLiteral("SELECT SYSDATE Data FROM DUAL"));
    q.Open();
    return q.FieldByName(QStringLiteral("Data")).AsDateTime();
}

qint64 ProximoValorSequence(const QString& nomeSequence)
{
    const QString nome = Trim(nomeSequence);
    try {
        db::Query q;
        q.SQLAdd(QStringLiteral("SELECT ") + nome + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q.Open();
        return q.FieldByName(QStringLiteral("SEQUENCIAL")).AsInteger();
    } catch (...) {
        throw Error(QStringLiteral("Sequence ") + nome + QStringLiteral(" não existe!"));
    }
}

int EmpresaAtual()
{
    db::Query q;
    q.SQLAdd(QStringLiteral("select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual"));
    q.Open();
    return int(q.FieldByName(QStringLiteral("EMPRESA")).AsInteger());
}

QString NomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query q;
    q.SQLAdd(QStringLiteral("select RAZAO_SOCIAL NOME from KOVRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.ParamByName(QStringLiteral("empresa")).SetValue(codigoEmpresa);
    q.Open();
    if (q.IsEmpty())
        return {};
    return q.FieldByName(QStringLiteral("NOME")).AsString().toUpper();
}

std::optional<QImage> LogotipoEmpresa()
{
    try {
        db::Query q;
        q.SQLAdd(QStringLiteral("SELECT LOGOTIPO FROM KOVRA_FIS.EMPRESA"));
        q.SQLAdd(QStringLiteral(" WHERE CODIGO_EMPRESA = KOVRA.PKG_KOVRA.GET_EMPRESA"));
        q.Open();
        if (q.IsEmpty() || q.FieldByName(QStringLiteral("LOGOTIPO")).IsNull())
            return std::nullopt;
        QImage image;
        if (!image.loadFromData(q.FieldByName(QStringLiteral("LOGOTIPO")).AsBytes()))
            return std::nullopt;
        return image;
    } catch (...) {
        return std::nullopt;
    }
}

QVariant ValorConfiguracao(const QString& coluna)
{
    db::Query q;
    q.SQLAdd(QStringLiteral("SELECT ") + coluna + QStringLiteral(" FROM KOVRA.CONFIG_KOVRA"));
    q.Open();
    if (q.IsEmpty())
        return {};
    return q.Fields(0).Value();
}

QVariant BuscaValor(const QString& tabela, const QString& colunas, const QString& colunaChave,
                    const QVariant& valorChave, const QString& condicao)
{
    db::Query q;
    q.SQLAdd(QStringLiteral("SELECT ") + colunas + QStringLiteral(" FROM ") + tabela +
             QStringLiteral(" WHERE ") + colunaChave + QStringLiteral(" = :1"));
    if (!condicao.isEmpty())
        q.SQLAdd(QStringLiteral("AND (") + condicao + QLatin1Char(')'));
    q.ParamByName(QStringLiteral("1")).SetValue(valorChave.isNull() ? QVariant() : QVariant(valorChave.toString()));
    q.Open();
    if (q.IsEmpty())
        return {};
    return q.Fields(0).Value();
}

bool DataSetAlterado(db::Query* query)
{
    if (!query || !query->Active() || query->IsEmpty())
        return false;
    const db::DataSetState state = query->State();
    if (state == db::DataSetState::Browse)
        return false;
    for (int i = 0; i < query->FieldCount(); ++i) {
        const db::Field f = query->Fields(i);
        if (f.IsBlob() && f.Modified())
            return true;
        if (state == db::DataSetState::Edit) {
            // Compared as text, as the field editors show them (Null reads as "").
            if (f.Value().toString() != f.OldValue().toString())
                return true;
        } else if (state == db::DataSetState::Insert) {
            if (!f.IsNull())
                return true;
        }
    }
    return false;
}

}  // namespace kovra
