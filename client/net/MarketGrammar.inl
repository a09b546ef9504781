#pragma once

// Inline walk over a quote update: the market link's hot path, kept free of allocations and
// library calls for the usual "[code][key=number]@" groups.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace net {
namespace detail {

// The assignment's key and value when it is a known key followed by a plain number or time:
// no key text can then hide in the value, so the first-contained-key rule picks this key.
bool quickAssignment(std::string_view assignment, QuoteKey& key, std::string_view& value);

// The key that carries a value whose text, with its "=", starts `text`, and that text's length;
// 0 when no such key starts it.
inline size_t valueKey(std::string_view text, QuoteKey& out) {
    const auto starts = [&](std::string_view key, QuoteKey k) {
        if (text.size() < key.size() || std::memcmp(text.data(), key.data(), key.size()) != 0)
            return false;
        out = k;
        return true;
    };
    if (text.size() < 3) return 0;
    switch (text[0]) {
        case 'l':
            if (text[1] == 'P' && text[2] == '=') {
                out = QuoteKey::Last;
                return 3;
            }
            return starts("lowPrice=", QuoteKey::Low) ? 9 : 0;
        case 'b':
        case 'a':
            if ((text[1] != 'S' && text[1] != 'P') || text[2] != '=') return 0;
            out = text[0] == 'b' ? (text[1] == 'S' ? QuoteKey::BidSize : QuoteKey::Bid)
                                 : (text[1] == 'S' ? QuoteKey::AskSize : QuoteKey::Ask);
            return 3;
        case 'v':
            return starts("volume=", QuoteKey::Volume) ? 7 : 0;
        case 'h':
            return starts("highPrice=", QuoteKey::High) ? 10 : 0;
        case 'c':
            return starts("closePrice=", QuoteKey::PrevClose) ? 11 : 0;
        case 's':
            if (starts("startTime=", QuoteKey::SessionStart)) return 10;
            return starts("stopTime=", QuoteKey::SessionStop) ? 9 : 0;
        default:
            return 0;
    }
}

inline constexpr double kPowersOf10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                         1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                         1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// "[code][key=value]@" from `start`: a known key that carries a value, a plain value (digits,
// ".", "-", "+", ":" or blanks), nothing between the groups and no "@" inside them. The rule
// reads such a group the same way (a "[" inside the code changes nothing), so it is read in one
// forward pass, the value's number with it. `at` is then the index of its "@".
inline bool plainGroup(std::string_view body, size_t start, QuoteAssignment& out, size_t& at) {
    const char* const b = body.data();
    const size_t n = body.size();
    if (start >= n || b[start] != '[') return false;
    size_t i = start + 1;
    while (i < n && b[i] != ']' && b[i] != '@') ++i;
    if (i + 1 >= n || b[i] != ']' || b[i + 1] != '[') return false;
    out.code = std::string_view(b + start + 1, i - start - 1);
    const size_t keySize = valueKey(body.substr(i + 2), out.key);
    if (keySize == 0) return false;
    const size_t valueStart = i + 2 + keySize;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = -1;  // none before the point
    bool numeric = true;
    for (i = valueStart; i < n; ++i) {
        const char c = b[i];
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit < 10) {
            mantissa = mantissa * 10 + digit;
            ++digits;
            if (decimals >= 0) ++decimals;
        } else if (c == ']') {
            break;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else if (c == '.' || c == '-' || c == '+' || c == ':' || c == ' ') {
            numeric = false;
        } else {
            return false;
        }
    }
    if (i + 1 >= n || b[i + 1] != '@') return false;
    out.value = std::string_view(b + valueStart, i - valueStart);
    if (!numeric || digits > 19)
        out.number = std::numeric_limits<double>::quiet_NaN();
    else if (decimals > 0)
        out.number = static_cast<double>(mantissa) / kPowersOf10[decimals];
    else
        out.number = static_cast<double>(mantissa);
    at = i + 1;
    return true;
}

}  // namespace detail

template <typename Callback>
void forEachQuoteUpdate(std::string_view body, Callback&& callback) {
    // Lead-keeping cut at "@", tail dropped: a piece runs from one cut to the next "@" found at
    // least one character later; what follows the last "@" is never delivered. A piece that is
    // one plain group is read in one pass; any other is searched as the rule says.
    std::string owned;
    QuoteAssignment a;
    for (size_t cut = 0;;) {
        const size_t start = cut < body.size() && body[cut] == '@' ? cut + 1 : cut;
        size_t at = 0;
        if (detail::plainGroup(body, start, a, at)) {
            cut = at;
            callback(std::as_const(a));
            continue;
        }
        at = body.find('@', cut + 1);
        if (at == std::string_view::npos) return;
        const std::string_view piece = body.substr(cut, at - cut);
        cut = at;
        size_t from = 0;
        std::string_view assignment;
        if (!nextBracket(piece, from, a.code) || !nextBracket(piece, from, assignment)) continue;
        if (!detail::quickAssignment(assignment, a.key, a.value)) {
            a.key = quoteKeyOf(assignment);
            owned = assignmentValue(assignment, a.key);
            a.value = owned;
        }
        a.number = std::numeric_limits<double>::quiet_NaN();
        callback(std::as_const(a));
    }
}

}  // namespace net
