#include "hostlib.h"

#include <QFileInfo>
#include <dlfcn.h>

#include "kovrabank/error.h"
#include "kovrabank/version.h"

namespace kovra::host {

namespace {

// Installed, the library sits in the install's library folder next to bin/; in
// the build tree that file does not exist and the library just built is used.
QString bibliotecaPadrao()
{
    const QFileInfo programa(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    const QFileInfo instalada(programa.absolutePath() + QStringLiteral("/" KOVRA_LIBRARY_INSTALADA));
    return instalada.exists() ? instalada.absoluteFilePath() : QStringLiteral(KOVRA_LIBRARY_FILE);
}

}  // namespace

HostLibrary::HostLibrary()
{
    const QByteArray env = qgetenv("KOVRABANK_LIBRARY");
    path_ = env.isEmpty() ? bibliotecaPadrao() : QString::fromLocal8Bit(env);
    handle_ = dlopen(path_.toLocal8Bit().constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle_)
        throw Error(QStringLiteral("Não foi possível carregar a biblioteca ") + path_ + QLatin1Char('.'),
                    QString::fromLocal8Bit(dlerror()));
}

HostLibrary::~HostLibrary()
{
    if (handle_)
        dlclose(handle_);
}

bool HostLibrary::Has(const char* name) const
{
    return dlsym(handle_, name) != nullptr;
}

void* HostLibrary::Symbol(const char* name) const
{
    void* sym = dlsym(handle_, name);
    if (!sym)
        throw Error(QStringLiteral("A biblioteca não exporta a rotina ") + QString::fromLatin1(name) +
                        QLatin1Char('.'),
                    path_);
    return sym;
}

void HostLibrary::DBSync(void* handle) const
{
    // A library of another SDK is refused with its own message before it gets
    // the connection.
    const auto confere = reinterpret_cast<ExportaConfereSdk>(Symbol("kovra_confere_sdk"));
    if (const char* recusa = confere(KOVRABANK_SDK_VERSION))
        throw Error(QString::fromUtf8(recusa), path_);
    using Fn = void (*)(void*, void*, void*);
    reinterpret_cast<Fn>(Symbol("DBSync"))(nullptr, handle, nullptr);
}

void HostLibrary::LibExit() const
{
    using Fn = void (*)();
    reinterpret_cast<Fn>(Symbol("LibExit"))();
}

}  // namespace kovra::host
