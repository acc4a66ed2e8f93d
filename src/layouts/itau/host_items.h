#pragma once
// The reference host's item columns for Itaú SISPAG (the registry's colunasItens).
#include <vector>

#include "kovrabank/layouts.h"

namespace kovra::leiautes::itau {

std::vector<ColunaItem> ColunasItens();

}  // namespace kovra::leiautes::itau
