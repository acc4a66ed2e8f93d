#pragma once
// The reference host's item columns for HSBC (the registry's colunasItens).
#include <vector>

#include "kovrabank/layouts.h"

namespace kovra::leiautes::hsbc {

std::vector<ColunaItem> ColunasItens();

}  // namespace kovra::leiautes::hsbc
