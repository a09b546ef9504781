#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace market {

// Contract codes to entry numbers, for the lookup every quote group makes: open addressing on the
// code's bytes, probing slots that hold the hash and the code side by side.
class CodeTable {
  public:
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

    // The entry number of `code`, or kAbsent.
    std::size_t find(std::string_view code) const;
    // Adds a code that is not in the table yet.
    void insert(std::string_view code, std::size_t entry);
    std::size_t size() const { return size_; }

  private:
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t entry = kAbsent;  // kAbsent: an empty slot
        std::string code;
    };
    static std::uint64_t hashOf(std::string_view code);
    void grow();

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

}  // namespace market
