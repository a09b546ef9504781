#pragma once

#include "client/net/MarketGrammar.h"
#include "client/net/Stamp.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace market {

inline constexpr std::string_view kDefaultSessionStart = "06:00:00";
inline constexpr std::string_view kDefaultSessionStop = "24:00:00";

struct QuoteRecord;

// The numbers of a quote record's compared texts, as common::leadingNumber reads them. The one
// writer of a record keeps them beside it, so its updates compare without reading texts again.
struct QuoteNumbers {
    double last = 0;
    double high = 0;
    double low = 0;
    double volume = 0;
    double prevClose = 0;
};
QuoteNumbers numbersOf(const QuoteRecord& quote);

// The live quote of one contract. Every value is kept as the text that arrived; numbers are
// read only for comparisons and the derived change fields.
struct QuoteRecord {
    net::Stamp stamp;
    std::string code;
    std::string name;
    std::string last;
    std::string bidSize;
    std::string bid;
    std::string askSize;
    std::string ask;
    std::string volume;
    std::string tickVolume;
    std::string high;
    std::string low;
    std::string prevClose;
    std::string open;  // the day's opening price, when the link sends it
    std::string change;
    std::string changePct;
    std::string sessionStart{kDefaultSessionStart};
    std::string sessionStop{kDefaultSessionStop};
    std::uint8_t updated = 0;
    std::int32_t changeBits = 0;  // bit 0: a trade volume, bit 1: the last price moved

    static constexpr std::int32_t kTradedBit = 1;
    static constexpr std::int32_t kLastMovedBit = 2;

    // Applies one field assignment and then the derived change fields (which depend on the last
    // price and the previous close alone). False when the assignment was dropped (a price past
    // its bounds) and the record left as it was.
    bool apply(net::QuoteKey key, std::string_view value);
    // The same with the numbers of this record's texts at hand, kept up to date, and the value's
    // number when the assignment has it.
    bool apply(const net::QuoteAssignment& assignment, QuoteNumbers& numbers);
    void deriveChange();
    void deriveChange(const QuoteNumbers& numbers);
    bool derived = false;  // the change fields are current
};

// An update that followed a cycle's first tick: its value, its message's stamp by its place in
// the cycle's step store, and its key. The value lies in the cycle's messages, which the worker
// keeps until its next cycle, or in the step store when the walk made it.
struct QuoteStep {
    const char* value = nullptr;
    std::uint32_t valueSize = 0;
    std::uint32_t stampAt = 0;
    net::QuoteKey key = net::QuoteKey::Unknown;
};

// The stamps of a cycle's messages, and the values that no message holds as they are.
struct QuoteStepStore {
    std::vector<net::Stamp> stamps;
    std::deque<std::string> madeValues;  // a value keeps its place while more are added
    void clear() {
        stamps.clear();
        madeValues.clear();
    }
};

// What the window gets for a contract with message 11110: the link state, the quote, and this
// cycle's ticks (the records of the updates that set a change bit), in arrival order. The ticks
// are kept as the first one and the updates after it; ticks() makes their records, so only a
// contract whose ticks are used pays for them.
struct QuoteBlock {
    std::int32_t linkDown = 0;
    const void* link = nullptr;
    bool hasTicks = false;
    std::vector<QuoteStep> laterSteps;
    const QuoteStepStore* store = nullptr;  // of `laterSteps`
    QuoteRecord firstTick;

    QuoteRecord quote;

    std::vector<QuoteRecord> ticks() const;
    void clearTicks() {
        hasTicks = false;
        laterSteps.clear();
    }
};

}  // namespace market
