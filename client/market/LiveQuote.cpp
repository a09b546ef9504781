/*
 * Brings a quote record up to date from the market worker's inline live copy. The stamp and change
 * bits are copied on every call, and each live text writes its field only if it changed since the
 * last update. The derived change fields are recomputed only when last or the previous close
 * moved, or when the record has never derived them.
 */
#include "client/market/LiveQuote.h"

#include <string>
#include <utility>

namespace market {

namespace {

// Each live text and the record's field it stands for.
constexpr std::pair<LiveText LiveQuote::*, std::string QuoteRecord::*> kTexts[] = {
    {&LiveQuote::last, &QuoteRecord::last},
    {&LiveQuote::bidSize, &QuoteRecord::bidSize},
    {&LiveQuote::bid, &QuoteRecord::bid},
    {&LiveQuote::askSize, &QuoteRecord::askSize},
    {&LiveQuote::ask, &QuoteRecord::ask},
    {&LiveQuote::volume, &QuoteRecord::volume},
    {&LiveQuote::tickVolume, &QuoteRecord::tickVolume},
    {&LiveQuote::high, &QuoteRecord::high},
    {&LiveQuote::low, &QuoteRecord::low},
    {&LiveQuote::prevClose, &QuoteRecord::prevClose},
    {&LiveQuote::open, &QuoteRecord::open},
    {&LiveQuote::sessionStart, &QuoteRecord::sessionStart},
    {&LiveQuote::sessionStop, &QuoteRecord::sessionStop},
};

}  // namespace

void LiveQuote::update(QuoteRecord& record) {
    record.stamp = stamp;
    record.changeBits = changeBits;
    for (const auto& [text, field] : kTexts) (this->*text).update(record.*field);
    if (changeStale || !record.derived) record.deriveChange(numbers);
    // Cleared after deriving, so the next update recomputes only if apply() marks a change again.
    changeStale = false;
}

}  // namespace market
