#pragma once
// The registry's functions of this layout (see src/layouts/module.h). Citibank
// sends no return file this library reads: the layout gives the writer and its
// record tables only, and exports no return routine.
#include "layouts/module.h"

namespace kovra::leiautes::citibank {

std::unique_ptr<remessa::GeradorBanco> Gerador();
std::vector<DescricaoRegistro> Registros();

}  // namespace kovra::leiautes::citibank
