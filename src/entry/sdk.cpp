// Versions a host can ask for, and the check of the SDK it was compiled with.
#include <QByteArray>

#include "kovrabank/exports.h"
#include "kovrabank/version.h"
#include "sdk.h"

namespace kovra {

namespace {

QString& recusa()
{
    static QString texto;
    return texto;
}

}  // namespace

QString RecusaDoSdk()
{
    return recusa();
}

}  // namespace kovra

extern "C" {

KOVRA_EXPORT const char* kovra_versao()
{
    return KOVRABANK_VERSION_STRING;
}

KOVRA_EXPORT int kovra_sdk_versao()
{
    return KOVRABANK_SDK_VERSION;
}

KOVRA_EXPORT const char* kovra_confere_sdk(int versaoDoHost)
{
    // The host's objects and the SDK classes it shares with the library have the
    // layout of the headers it was compiled with: nothing but an exact match is safe.
    static QByteArray texto;
    if (versaoDoHost == KOVRABANK_SDK_VERSION) {
        kovra::recusa().clear();
        return nullptr;
    }
    kovra::recusa() =
        QStringLiteral("O sistema foi compilado com o SDK %1 da kovrabank, mas a biblioteca carregada "
                       "(kovrabank %2) é do SDK %3: os dois não podem trabalhar juntos. Instale a versão da "
                       "biblioteca que acompanha o sistema ou recompile o sistema com os cabeçalhos desta "
                       "biblioteca.")
            .arg(versaoDoHost)
            .arg(QStringLiteral(KOVRABANK_VERSION_STRING))
            .arg(KOVRABANK_SDK_VERSION);
    texto = kovra::recusa().toUtf8();
    return texto.constData();
}

}  // extern "C"
