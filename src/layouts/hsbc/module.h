#pragma once
// The registry's functions of this layout (see src/layouts/module.h).
#include "layouts/module.h"

namespace kovra::leiautes::hsbc {

KOVRA_MODULO_LEIAUTE

}  // namespace kovra::leiautes::hsbc
