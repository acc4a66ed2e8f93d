#pragma once
// The routines a host calls by name (dlsym). Arguments marked ignored are accepted
// and not read. None returns a value.

#include <QtGlobal>

#if defined(_WIN32)
#define KOVRA_EXPORT __declspec(dllexport)
#else
#define KOVRA_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Adopts the host's open connection: `handle` is a QSqlDatabase* of the host.
KOVRA_EXPORT void DBSync(void* ignored1, void* handle, void* ignored2);
// Frees everything the library created at load.
KOVRA_EXPORT void LibExit();

}  // extern "C"
