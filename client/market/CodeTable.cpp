/*
 * Fills the open-addressed code table: insert probes linearly from the packed code's hash to the
 * first empty slot, and grow doubles the slots and reinserts each occupied one.
 */
#include "client/market/CodeTable.h"

#include <algorithm>
#include <utility>

namespace market {

void CodeTable::insert(std::string_view code, std::size_t entry) {
    // The first insert finds no slots, since (0+1)*2 > 0, and grows to 16; slot counts stay powers
    // of two, so the mask wraps the probe.
    if ((size_ + 1) * 2 > slots_.size()) grow();  // at most half full: probes stay short
    const PackedCode packed = PackedCode::of(code);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = packed.hash() & mask;
    while (slots_[i].entry != kAbsent) i = (i + 1) & mask;
    slots_[i] = {packed, entry, std::string(code)};
    ++size_;
}

void CodeTable::grow() {
    std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(16, slots_.size() * 2)));
    size_ = 0;
    const std::size_t mask = slots_.size() - 1;
    for (Slot& slot : old) {
        if (slot.entry == kAbsent) continue;
        std::size_t i = slot.packed.hash() & mask;
        while (slots_[i].entry != kAbsent) i = (i + 1) & mask;
        slots_[i] = std::move(slot);
        ++size_;
    }
}

}  // namespace market
