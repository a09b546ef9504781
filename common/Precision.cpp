/*
 * Maps a product code to its price decimals by exact comparison; any unlisted code gets 5.
 */
#include "common/Precision.h"

namespace common {

int precisionOf(std::string_view productCode) {
    if (productCode == "CL") return 2;
    if (productCode == "GC") return 1;
    if (productCode == "SI") return 3;
    if (productCode == "ASM") return 2;
    return 5;
}

}  // namespace common
