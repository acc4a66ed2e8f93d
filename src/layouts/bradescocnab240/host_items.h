#pragma once
// The reference host's item columns for Bradesco CNAB 240 (the registry's colunasItens).
#include <vector>

#include "kovrabank/layouts.h"

namespace kovra::leiautes::bradescocnab240 {

std::vector<ColunaItem> ColunasItens();

}  // namespace kovra::leiautes::bradescocnab240
