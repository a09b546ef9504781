#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace market {

// A contract code's bytes as two words and its length: codes of up to 16 bytes compare whole in
// three word compares; a longer code is told apart by its text.
struct PackedCode {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::size_t size = 0;

    static PackedCode of(std::string_view code) {
        PackedCode p;
        p.size = code.size();
        const char* const c = code.data();
        const std::size_t n = code.size();
        // Overlapping loads from both ends: with the length they fix every byte of the code.
        if (n >= 8) {
            std::memcpy(&p.head, c, 8);
            std::memcpy(&p.tail, c + (n < 16 ? n : 16) - 8, 8);
        } else if (n >= 4) {
            std::uint32_t first, last;
            std::memcpy(&first, c, 4);
            std::memcpy(&last, c + n - 4, 4);
            p.head = first | static_cast<std::uint64_t>(last) << 32;
        } else {
            for (std::size_t i = 0; i < n; ++i)
                p.head |= static_cast<std::uint64_t>(static_cast<unsigned char>(c[i])) << (8 * i);
        }
        return p;
    }
    bool sameWords(const PackedCode& other) const {
        return head == other.head && tail == other.tail && size == other.size;
    }
    // Every byte of the code reaches the low bits, which pick the slot.
    std::uint64_t hash() const {
        std::uint64_t x = head ^ (tail * 0x9E3779B97F4A7C15ull) ^ size;
        x = (x ^ (x >> 33)) * 0xFF51AFD7ED558CCDull;
        x = (x ^ (x >> 33)) * 0xC4CEB9FE1A85EC53ull;
        return x ^ (x >> 33);
    }
};

// Contract codes to entry numbers, for the lookup every quote group makes: open addressing on the
// packed code, each slot holding the packed code beside its entry.
class CodeTable {
  public:
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

    // The entry number of `code`, or kAbsent.
    std::size_t find(std::string_view code) const { return find(code, PackedCode::of(code)); }
    std::size_t find(std::string_view code, const PackedCode& packed) const {
        if (slots_.empty()) return kAbsent;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = packed.hash() & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.entry == kAbsent) return kAbsent;
            if (slot.packed.sameWords(packed) && (packed.size <= 16 || slot.code == code))
                return slot.entry;
        }
    }
    // Adds a code that is not in the table yet.
    void insert(std::string_view code, std::size_t entry);
    std::size_t size() const { return size_; }

  private:
    struct Slot {
        PackedCode packed;
        std::size_t entry = kAbsent;  // kAbsent: an empty slot
        std::string code;
    };
    void grow();

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

}  // namespace market
