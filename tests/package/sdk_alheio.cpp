// Stands for a library of another SDK: it refuses the host's check and ends the
// process if a host goes on to DBSync all the same. It has no LibExit either: a
// host that unloads it must not end with an exception out of its destructor.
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

}  // extern "C"
