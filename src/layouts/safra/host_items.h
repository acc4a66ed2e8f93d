#pragma once
// The reference host's item columns for Safra (the registry's colunasItens).
#include <vector>

#include "kovrabank/layouts.h"

namespace kovra::leiautes::safra {

std::vector<ColunaItem> ColunasItens();

}  // namespace kovra::leiautes::safra
