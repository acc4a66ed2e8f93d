#pragma once
// The reference host's item columns for PagFor (the registry's colunasItens).
#include <vector>

#include "kovrabank/layouts.h"

namespace kovra::leiautes::pagfor {

std::vector<ColunaItem> ColunasItens();

}  // namespace kovra::leiautes::pagfor
