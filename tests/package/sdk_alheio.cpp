// Stands for a library of another SDK: it refuses the host's check, ends the
// process if a host goes on to DBSync all the same, and has nothing to free.
#include <cstdlib>

extern "C" {

__attribute__((visibility("default"))) const char* kovra_confere_sdk(int)
{
    return "Biblioteca de outro SDK (teste): recusa.";
}

__attribute__((visibility("default"))) void DBSync(void*, void*, void*)
{
    std::abort();
}

__attribute__((visibility("default"))) void LibExit() {}

}  // extern "C"
