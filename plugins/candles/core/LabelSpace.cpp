/*
 * Keeps the boxes already drawn and finds each new box a free place, searching heights outward
 * from the wanted top.
 */
#include "plugins/candles/core/LabelSpace.h"

#include <algorithm>

namespace candles {

bool LabelSpace::isFree(const Box& box) const {
    return std::none_of(boxes_.begin(), boxes_.end(),
                        [&](const Box& taken) { return taken.overlaps(box); });
}

std::optional<Box> LabelSpace::place(Box wanted, int top, int bottom) {
    const int highest = top, lowest = bottom - wanted.height;
    // A box taller than the range fits nowhere.
    if (lowest < highest) return std::nullopt;
    const int from = std::clamp(wanted.top, highest, lowest);
    for (int step = 0; step <= lowest - highest; ++step) {
        // Below is tried before above, so of two equally near places the lower one wins.
        for (const int at : {from + step, from - step}) {
            if (at < highest || at > lowest) continue;
            Box moved = wanted;
            moved.top = at;
            if (isFree(moved)) {
                reserve(moved);
                return moved;
            }
        }
    }
    return std::nullopt;
}

}  // namespace candles
