#include "client/market/CodeTable.h"

#include <utility>

namespace market {

std::uint64_t CodeTable::hashOf(std::string_view code) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a: codes are a few bytes
    for (const char c : code) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

std::size_t CodeTable::find(std::string_view code) const {
    if (slots_.empty()) return kAbsent;
    const std::uint64_t hash = hashOf(code);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == kAbsent) return kAbsent;
        if (slot.hash == hash && slot.code == code) return slot.entry;
    }
}

void CodeTable::insert(std::string_view code, std::size_t entry) {
    if ((size_ + 1) * 2 > slots_.size()) grow();  // at most half full: probes stay short
    const std::uint64_t hash = hashOf(code);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].entry != kAbsent) i = (i + 1) & mask;
    slots_[i] = {hash, entry, std::string(code)};
    ++size_;
}

void CodeTable::grow() {
    std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(16, slots_.size() * 2)));
    size_ = 0;
    const std::size_t mask = slots_.size() - 1;
    for (Slot& slot : old) {
        if (slot.entry == kAbsent) continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].entry != kAbsent) i = (i + 1) & mask;
        slots_[i] = std::move(slot);
        ++size_;
    }
}

}  // namespace market
