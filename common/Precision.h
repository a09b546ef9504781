#pragma once

#include <string_view>

namespace common {

// Decimals shown for a product's prices: CL 2, GC 1, SI 3, ASM 2, every other product 5.
int precisionOf(std::string_view productCode);

}  // namespace common
