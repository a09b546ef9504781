#include "client/market/QuoteRecord.h"

#include "common/Numbers.h"

#include <cmath>
#include <limits>

namespace market {
namespace {

using common::leadingNumber;

}  // namespace

QuoteNumbers numbersOf(const QuoteRecord& quote) {
    return {leadingNumber(quote.last), leadingNumber(quote.high), leadingNumber(quote.low),
            leadingNumber(quote.volume), leadingNumber(quote.prevClose)};
}

void QuoteRecord::apply(net::QuoteKey key, std::string_view value) {
    QuoteNumbers numbers = numbersOf(*this);
    apply({{}, key, value, std::numeric_limits<double>::quiet_NaN()}, numbers);
}

// Every text that `numbers` mirrors is set together with its number.
void QuoteRecord::apply(const net::QuoteAssignment& assignment, QuoteNumbers& numbers) {
    using net::QuoteKey;
    const QuoteKey key = assignment.key;
    const std::string_view value = assignment.value;
    const auto number = [&] {
        return std::isnan(assignment.number) ? leadingNumber(value) : assignment.number;
    };
    // A size that reads as a number of zero or more is kept; an empty one or a negative one
    // clears the field.
    const auto setSize = [&](std::string& field) {
        if (value.empty() || number() < 0)
            field.clear();
        else
            field.assign(value);
    };
    const auto setPositivePrice = [&](std::string& field) {
        if (number() > 0)
            field.assign(value);
        else
            field.clear();
    };
    // The value and its number `v` are kept when `keeps`; otherwise the field is cleared.
    const auto keep = [&](std::string& field, double& kept, double v, bool keeps) {
        kept = keeps ? v : 0;
        if (keeps)
            field.assign(value);
        else
            field.clear();
    };
    // A price above zero is kept, anything else clears the field.
    const auto setPositive = [&](std::string& field, double& kept) {
        const double v = number();
        keep(field, kept, v, v > 0);
    };
    switch (key) {
        case QuoteKey::Last: {
            const double price = number();
            if (price != numbers.last) changeBits |= kLastMovedBit;
            numbers.last = price;  // 0 for an empty text too
            if (value.empty()) {
                last.clear();
                break;
            }
            last.assign(value);
            if (numbers.high < price) {
                high = last;
                numbers.high = price;
            }
            if (numbers.low > price) {
                low = last;
                numbers.low = price;
            }
            break;
        }
        case QuoteKey::BidSize:
            setSize(bidSize);
            break;
        case QuoteKey::AskSize:
            setSize(askSize);
            break;
        case QuoteKey::Bid:
            setPositivePrice(bid);
            break;
        case QuoteKey::Ask:
            setPositivePrice(ask);
            break;
        case QuoteKey::High:
            setPositive(high, numbers.high);
            break;
        case QuoteKey::Low:
            setPositive(low, numbers.low);
            break;
        case QuoteKey::Volume: {
            const double before = numbers.volume;
            const double now = number();
            keep(volume, numbers.volume, now, !value.empty() && now >= 0);
            if (now < 0)
                tickVolume = "0";
            else if (now != 0 && before != 0 && before < now)
                tickVolume = std::to_string(static_cast<long long>(now - before));
            else
                tickVolume = "0";
            if (tickVolume != "0") changeBits |= kTradedBit;
            break;
        }
        case QuoteKey::PrevClose: {
            const double close = number();
            keep(prevClose, numbers.prevClose, close, !value.empty() && close >= 0);
            break;
        }
        case QuoteKey::SessionStart:
            sessionStart = value.empty() ? kDefaultSessionStart : value;
            break;
        case QuoteKey::SessionStop:
            sessionStop = value.empty() ? kDefaultSessionStop : value;
            break;
        case QuoteKey::Ignored:
        case QuoteKey::Unknown:
            break;
    }
    if (!derived || key == QuoteKey::Last || key == QuoteKey::PrevClose) deriveChange(numbers);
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
    for (const QuoteStep& step : laterSteps) {
        quote.stamp = store->stamps[step.stampAt];
        quote.updated = 1;
        quote.changeBits = 0;
        quote.apply(step.key, std::string_view(store->values).substr(step.valueAt, step.valueSize));
        if (quote.changeBits != 0) out.push_back(quote);
    }
    return out;
}

}  // namespace market
