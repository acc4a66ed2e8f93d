#include "hostlib.h"

#include <dlfcn.h>

#include "kovrabank/error.h"

namespace kovra::host {

HostLibrary::HostLibrary()
{
    const QByteArray env = qgetenv("KOVRABANK_LIBRARY");
    path_ = env.isEmpty() ? QStringLiteral(KOVRA_LIBRARY_FILE) : QString::fromLocal8Bit(env);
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
    using Fn = void (*)(void*, void*, void*);
    reinterpret_cast<Fn>(Symbol("DBSync"))(nullptr, handle, nullptr);
}

void HostLibrary::LibExit() const
{
    using Fn = void (*)();
    reinterpret_cast<Fn>(Symbol("LibExit"))();
}

}  // namespace kovra::host
