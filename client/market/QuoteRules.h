#pragma once

#include "client/market/QuoteRecord.h"
#include "common/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace market {

// Whether an assignment of this key can change the derived change fields, which depend on the
// last price and the previous close alone.
inline bool movesChange(net::QuoteKey key) {
    return key == net::QuoteKey::Last || key == net::QuoteKey::PrevClose;
}

// Prices a contract can hold: no traded contract is quoted at a billion or with more than 16
// characters, and one absurd price would otherwise become the day's high or low and stay.
inline constexpr std::size_t kMaxPriceText = 16;
inline constexpr double kMaxPrice = 1e9;

inline bool isPriceKey(net::QuoteKey key) {
    using net::QuoteKey;
    return key == QuoteKey::Last || key == QuoteKey::Bid || key == QuoteKey::Ask ||
           key == QuoteKey::High || key == QuoteKey::Low || key == QuoteKey::PrevClose ||
           key == QuoteKey::Open;
}

// Whether a price text and its number are within what a contract can hold.
inline bool priceWithinBounds(std::string_view text, double number) {
    return text.size() <= kMaxPriceText && std::isfinite(number) && std::fabs(number) < kMaxPrice;
}

// Whether an assignment is one a quote takes: anything but a price past its bounds.
inline bool quoteWithinBounds(const net::QuoteAssignment& assignment) {
    if (!isPriceKey(assignment.key)) return true;
    const double number =
        std::isnan(assignment.number) ? common::leadingNumber(assignment.value) : assignment.number;
    return priceWithinBounds(assignment.value, number);
}

// The field rules of one assignment, for a quote whose texts take assign, clear and empty: the
// record, and the market worker's live quote. `numbers` are those of the quote's texts; every
// text that they mirror is set together with its number. False when the assignment is a price
// past its bounds: it is dropped and the quote is left as it was.
template <typename Quote>
bool applyQuoteRules(Quote& quote, const net::QuoteAssignment& assignment, QuoteNumbers& numbers) {
    using net::QuoteKey;
    const std::string_view value = assignment.value;
    const auto number = [&] {
        return std::isnan(assignment.number) ? common::leadingNumber(value) : assignment.number;
    };
    if (!quoteWithinBounds(assignment)) return false;
    // A size that reads as a number of zero or more is kept; an empty one or a negative one
    // clears the field.
    const auto setSize = [&](auto& field) {
        if (value.empty() || number() < 0)
            field.clear();
        else
            field.assign(value);
    };
    const auto setPositivePrice = [&](auto& field) {
        if (number() > 0)
            field.assign(value);
        else
            field.clear();
    };
    // The value and its number `v` are kept when `keeps`; otherwise the field is cleared.
    const auto keep = [&](auto& field, double& kept, double v, bool keeps) {
        kept = keeps ? v : 0;
        if (keeps)
            field.assign(value);
        else
            field.clear();
    };
    // A price above zero is kept, anything else clears the field.
    const auto setPositive = [&](auto& field, double& kept) {
        const double v = number();
        keep(field, kept, v, v > 0);
    };
    switch (assignment.key) {
        case QuoteKey::Last: {
            const double price = number();
            if (price != numbers.last) quote.changeBits |= QuoteRecord::kLastMovedBit;
            numbers.last = price;  // 0 for an empty text too
            if (value.empty()) {
                quote.last.clear();
                break;
            }
            quote.last.assign(value);
            if (numbers.high < price) {
                quote.high.assign(value);
                numbers.high = price;
            }
            if (numbers.low > price) {
                quote.low.assign(value);
                numbers.low = price;
            }
            break;
        }
        case QuoteKey::BidSize:
            setSize(quote.bidSize);
            break;
        case QuoteKey::AskSize:
            setSize(quote.askSize);
            break;
        case QuoteKey::Bid:
            setPositivePrice(quote.bid);
            break;
        case QuoteKey::Ask:
            setPositivePrice(quote.ask);
            break;
        case QuoteKey::High:
            setPositive(quote.high, numbers.high);
            break;
        case QuoteKey::Low:
            setPositive(quote.low, numbers.low);
            break;
        case QuoteKey::Volume: {
            const double before = numbers.volume;
            const double now = number();
            keep(quote.volume, numbers.volume, now, !value.empty() && now >= 0);
            // "%d" of the traded volume, or "0"
            char text[24] = "0";
            std::string_view traded(text, 1);
            if (now >= 0 && now != 0 && before != 0 && before < now) {
                const auto end =
                    std::to_chars(text, text + sizeof text, static_cast<long long>(now - before));
                traded = std::string_view(text, static_cast<std::size_t>(end.ptr - text));
            }
            quote.tickVolume.assign(traded);
            if (traded != "0") quote.changeBits |= QuoteRecord::kTradedBit;
            break;
        }
        case QuoteKey::PrevClose: {
            const double close = number();
            keep(quote.prevClose, numbers.prevClose, close, !value.empty() && close >= 0);
            break;
        }
        case QuoteKey::Open:
            setPositivePrice(quote.open);
            break;
        case QuoteKey::SessionStart:
            quote.sessionStart.assign(value.empty() ? kDefaultSessionStart : value);
            break;
        case QuoteKey::SessionStop:
            quote.sessionStop.assign(value.empty() ? kDefaultSessionStop : value);
            break;
        case QuoteKey::Ignored:
        case QuoteKey::Unknown:
            break;
    }
    return true;
}

}  // namespace market
