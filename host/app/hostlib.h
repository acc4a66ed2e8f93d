#pragma once
// The library as the ERP sees it: a file loaded with dlopen whose routines are
// found by name.
#include <QString>

namespace kovra::host {

class HostLibrary {
public:
    // Loads the library file (KOVRABANK_LIBRARY overrides the built-in path).
    // Raises kovra::Error when it cannot be loaded.
    HostLibrary();
    ~HostLibrary();
    HostLibrary(const HostLibrary&) = delete;
    HostLibrary& operator=(const HostLibrary&) = delete;

    // The address of an export; raises kovra::Error when the library lacks it.
    void* Symbol(const char* name) const;
    bool Has(const char* name) const;
    const QString& Path() const { return path_; }

    // Typed calls of the exports used by the host.
    void DBSync(void* handle) const;
    void LibExit() const;

private:
    void* handle_ = nullptr;
    QString path_;
};

}  // namespace kovra::host
