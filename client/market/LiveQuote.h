#pragma once

#include "client/market/QuoteRecord.h"
#include "client/market/QuoteRules.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace market {

// A text of the market worker's live quote, kept inline and marked when it changes, so that the
// quote record it stands for is brought up to date with the changed texts only.
class LiveText {
  public:
    static constexpr std::size_t kCapacity = 22;

    LiveText() = default;
    explicit LiveText(std::string_view text) { copy(text); }

    // `text` is at most kCapacity bytes: longer ones are kept by the record itself.
    void assign(std::string_view text) {
        copy(text);
        changed_ = true;
    }
    void clear() {
        size_ = 0;
        changed_ = true;
    }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {bytes_, size_}; }

    // The record's field takes the text when it changed since the last time.
    void update(std::string& field) {
        if (!changed_) return;
        field.assign(view());
        changed_ = false;
    }

  private:
    // Copies of fixed sizes from both ends, overlapping: no call for a few bytes.
    void copy(std::string_view text) {
        assert(text.size() <= kCapacity);
        const char* const from = text.data();
        const std::size_t n = text.size();
        if (n >= 8) {
            const std::size_t half = n >= 16 ? 16 : 8;
            chunk(0, from, half);
            chunk(n - half, from + n - half, half);
        } else if (n >= 4) {
            chunk(0, from, 4);
            chunk(n - 4, from + n - 4, 4);
        } else if (n > 0) {
            bytes_[0] = from[0];
            bytes_[n / 2] = from[n / 2];
            bytes_[n - 1] = from[n - 1];
        }
        size_ = static_cast<std::uint8_t>(n);
    }
    void chunk(std::size_t at, const char* from, std::size_t size) {
        std::memcpy(bytes_ + at, from, size);
    }

    char bytes_[kCapacity] = {};
    std::uint8_t size_ = 0;
    bool changed_ = false;
};

// The market worker's own copy of a contract's quote between publishes: the texts inline and the
// numbers beside them. The record handed on is made from it when a block needs one.
struct LiveQuote {
    net::Stamp stamp;
    LiveText last;
    LiveText bidSize;
    LiveText bid;
    LiveText askSize;
    LiveText ask;
    LiveText volume;
    LiveText tickVolume;
    LiveText high;
    LiveText low;
    LiveText prevClose;
    LiveText open;
    LiveText sessionStart{kDefaultSessionStart};
    LiveText sessionStop{kDefaultSessionStop};
    QuoteNumbers numbers;
    std::int32_t changeBits = 0;
    bool changeStale = false;  // last or the previous close changed since the record was made

    // Whether an assignment's value fits the inline texts.
    static bool fits(const net::QuoteAssignment& assignment) {
        return assignment.value.size() <= LiveText::kCapacity;
    }
    // Inline: the market worker's hot path. False when the assignment was dropped (a price past
    // its bounds).
    bool apply(const net::QuoteAssignment& assignment) {
        if (!applyQuoteRules(*this, assignment, numbers)) return false;
        if (movesChange(assignment.key)) changeStale = true;
        return true;
    }
    // Brings `record` up to date: stamp, change bits, the changed texts and the change fields.
    void update(QuoteRecord& record);
};

}  // namespace market
