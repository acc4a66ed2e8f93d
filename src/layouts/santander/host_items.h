#pragma once
// The reference host's item columns for Santander (the registry's colunasItens).
#include <vector>

#include "kovrabank/layouts.h"

namespace kovra::leiautes::santander {

std::vector<ColunaItem> ColunasItens();

}  // namespace kovra::leiautes::santander
