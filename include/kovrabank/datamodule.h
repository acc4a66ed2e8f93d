#pragma once
// The shared data module: the one connection object every module works through,
// the active language, and the database routines several modules call.

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

#include "kovrabank/db.h"

namespace kovra {

// Keeps the user's active language (1 = Portuguese, the default).
class LangDispatcher {
public:
    QString Language = QStringLiteral("Portuguese");
    int ActiveLanguage() const { return active_; }
    void SetActiveLanguage(int language) { active_ = language; }

private:
    int active_ = 1;
};

class TDataModule_Library {
public:
    TDataModule_Library();
    ~TDataModule_Library();

    db::Database Database1{QStringLiteral("Data_Base")};
    LangDispatcher siLangDispatcher_Main;

    // Steps run when Database1 opens a connection of its own: enable the role
    // KOVRA_USER with the role password from the deployment setting, set the NLS
    // parameters and the default company. Never logs the password.
    void Database1AfterConnect(db::Database& database);

    // Role password of the deployment: the environment variable
    // KOVRABANK_ROLE_PASSWORD, else the setting "database/rolePassword" of the
    // library's settings file (QSettings organisation "kovrabank").
    static QString RolePassword();
};

// The library-wide data module (created at load, freed by LibExit).
extern TDataModule_Library* DataModule_Library;

// Database routines (each on the shared connection, with its own query).
QString LeParametrosSessao();
QDateTime DataHoraServidor();
qint64 ProximoValorSequence(const QString& nomeSequence);
int EmpresaAtual();
QString NomeEmpresa(double codigoEmpresa);
std::optional<QImage> LogotipoEmpresa();
QVariant ValorConfiguracao(const QString& coluna);
QVariant BuscaValor(const QString& tabela, const QString& colunas, const QString& colunaChave,
                    const QVariant& valorChave, const QString& condicao = {});
bool DataSetAlterado(db::Query* query);

}  // namespace kovra
