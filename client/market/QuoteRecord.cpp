#include "client/market/QuoteRecord.h"

#include "common/Numbers.h"

namespace market {
namespace {

using common::leadingNumber;

void setSize(std::string& field, std::string_view value) {
    if (value.empty() || leadingNumber(value) < 0)
        field.clear();
    else
        field.assign(value);
}

void setPositivePrice(std::string& field, std::string_view value) {
    if (leadingNumber(value) > 0)
        field.assign(value);
    else
        field.clear();
}

}  // namespace

void QuoteRecord::apply(net::QuoteKey key, std::string_view value) {
    using net::QuoteKey;
    switch (key) {
        case QuoteKey::Last: {
            const double price = leadingNumber(value);
            if (price != leadingNumber(last)) changeBits |= kLastMovedBit;
            if (value.empty()) {
                last.clear();
                break;
            }
            last.assign(value);
            if (leadingNumber(high) < price) high = last;
            if (leadingNumber(low) > price) low = last;
            break;
        }
        case QuoteKey::BidSize:
            setSize(bidSize, value);
            break;
        case QuoteKey::AskSize:
            setSize(askSize, value);
            break;
        case QuoteKey::Bid:
            setPositivePrice(bid, value);
            break;
        case QuoteKey::Ask:
            setPositivePrice(ask, value);
            break;
        case QuoteKey::High:
            setPositivePrice(high, value);
            break;
        case QuoteKey::Low:
            setPositivePrice(low, value);
            break;
        case QuoteKey::Volume: {
            const double before = leadingNumber(volume);
            setSize(volume, value);
            const double now = leadingNumber(value);
            if (now < 0)
                tickVolume = "0";
            else if (now != 0 && before != 0 && before < now)
                tickVolume = std::to_string(static_cast<long long>(now - before));
            else
                tickVolume = "0";
            if (tickVolume != "0") changeBits |= kTradedBit;
            break;
        }
        case QuoteKey::PrevClose:
            if (!value.empty() && leadingNumber(value) >= 0)
                prevClose.assign(value);
            else
                prevClose.clear();
            break;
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
    if (!derived || key == QuoteKey::Last || key == QuoteKey::PrevClose) deriveChange();
}

void QuoteRecord::deriveChange() {
    derived = true;
    if (last.empty() || prevClose.empty()) {
        change.clear();
        changePct = "0";
        return;
    }
    const double close = leadingNumber(prevClose);
    const double difference = leadingNumber(last) - close;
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
