#include "client/market/QuoteRecord.h"

#include "client/market/QuoteRules.h"

#include "common/Numbers.h"

#include <limits>

namespace market {
namespace {

using common::leadingNumber;

}  // namespace

QuoteNumbers numbersOf(const QuoteRecord& quote) {
    return {leadingNumber(quote.last), leadingNumber(quote.high), leadingNumber(quote.low),
            leadingNumber(quote.volume), leadingNumber(quote.prevClose)};
}

bool QuoteRecord::apply(net::QuoteKey key, std::string_view value) {
    QuoteNumbers numbers = numbersOf(*this);
    return apply({{}, key, value, std::numeric_limits<double>::quiet_NaN()}, numbers);
}

bool QuoteRecord::apply(const net::QuoteAssignment& assignment, QuoteNumbers& numbers) {
    if (!applyQuoteRules(*this, assignment, numbers)) return false;
    if (!derived || movesChange(assignment.key)) deriveChange(numbers);
    return true;
}

void QuoteRecord::deriveChange() {
    deriveChange(numbersOf(*this));
}

void QuoteRecord::deriveChange(const QuoteNumbers& numbers) {
    derived = true;
    if (last.empty() || prevClose.empty()) {
        change.clear();
        changePct = "0";
        return;
    }
    const double close = numbers.prevClose;
    const double difference = numbers.last - close;
    common::formatFixed6(difference, change);
    if (close == 0)
        changePct = "0";
    else
        common::formatFixed6(difference * 100 / close, changePct);
}

// The updates after the first tick are applied again, as the worker applied them, to a copy of
// it; every one that set a change bit was a tick.
std::vector<QuoteRecord> QuoteBlock::ticks() const {
    std::vector<QuoteRecord> out;
    if (!hasTicks) return out;
    out.push_back(firstTick);
    QuoteRecord quote = firstTick;
    QuoteNumbers numbers = numbersOf(quote);  // kept up to date step by step, as the worker did
    for (const QuoteStep& step : laterSteps) {
        quote.stamp = store->stamps[step.stampAt];
        quote.updated = 1;
        quote.changeBits = 0;
        quote.apply({{},
                     step.key,
                     std::string_view(step.value, step.valueSize),
                     std::numeric_limits<double>::quiet_NaN()},
                    numbers);
        if (quote.changeBits != 0) out.push_back(quote);
    }
    return out;
}

}  // namespace market
