#include "client/market/QuoteRecord.h"

#include "common/Numbers.h"

#include <charconv>

namespace market {
namespace {

using common::leadingNumber;

// "%f" without the C library's locale: six decimals, fixed.
std::string fixed6(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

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
            if (leadingNumber(value) != leadingNumber(last)) changeBits |= kLastMovedBit;
            if (value.empty()) {
                last.clear();
                break;
            }
            last.assign(value);
            const double price = leadingNumber(last);
            if (leadingNumber(high) < price) high = last;
            if (leadingNumber(low) > price) low = last;
            break;
        }
        case QuoteKey::BidSize: setSize(bidSize, value); break;
        case QuoteKey::AskSize: setSize(askSize, value); break;
        case QuoteKey::Bid: setPositivePrice(bid, value); break;
        case QuoteKey::Ask: setPositivePrice(ask, value); break;
        case QuoteKey::High: setPositivePrice(high, value); break;
        case QuoteKey::Low: setPositivePrice(low, value); break;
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
        case QuoteKey::SessionStart: sessionStart = value.empty() ? kDefaultSessionStart : value; break;
        case QuoteKey::SessionStop: sessionStop = value.empty() ? kDefaultSessionStop : value; break;
        case QuoteKey::Ignored:
        case QuoteKey::Unknown: break;
    }
    deriveChange();
}

void QuoteRecord::deriveChange() {
    if (last.empty() || prevClose.empty()) {
        change.clear();
        changePct = "0";
        return;
    }
    const double close = leadingNumber(prevClose);
    const double difference = leadingNumber(last) - close;
    change = fixed6(difference);
    changePct = close == 0 ? "0" : fixed6(difference * 100 / close);
}

}  // namespace market
