// Fuzz target: the generic CNAB 240 return reader (ex_processar_retorno_cnab240)
// on arbitrary file contents, against the process's embedded database.
#include <dlfcn.h>
#include "fuzz_support.h"
#include "kovrabank/exports.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kovra::fuzz::IniciaQt();
    kovra::fuzz::Banco();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kovra::fuzz::ExecutaRetorno("fuzz_retorno_cnab240", reinterpret_cast<kovra::ExportaRetorno>(dlsym(RTLD_DEFAULT, "ex_processar_retorno_cnab240")), data, size);
    return 0;
}
