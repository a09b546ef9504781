#pragma once

// Inline walk over a quote update: the market link's hot path, kept free of allocations and
// library calls for the usual "[code][key=number]@" groups.

#include <bit>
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
[[gnu::always_inline]] inline size_t valueKey(std::string_view text, QuoteKey& out) {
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
        case 'o':
            return starts("openPrice=", QuoteKey::Open) ? 10 : 0;
        default:
            return 0;
    }
}

inline constexpr double kPowersOf10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                         1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                         1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

inline bool plainCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ':' || c == ' ';
}

// The index of the first "]" or "@" at or after `from`, or the body's size. Eight bytes at a time
// while eight remain: a byte equal to either mark makes a high bit in `marks`, the lowest of
// which is exact.
inline size_t codeEndFrom(std::string_view body, size_t from) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const auto zeroBytes = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    size_t i = from;
    for (; i + 8 <= body.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, body.data() + i, 8);
        const std::uint64_t marks = zeroBytes(word ^ (ones * ']')) | zeroBytes(word ^ (ones * '@'));
        if (marks != 0) return i + static_cast<size_t>(__builtin_ctzll(marks)) / 8;
    }
    while (i < body.size() && body[i] != ']' && body[i] != '@') ++i;
    return i;
}

// "[code][key=value]@" from `start`: a known key that carries a value, a plain value (digits,
// ".", "-", "+", ":" or blanks), nothing between the groups and no "@" inside them. The rule
// reads such a group the same way (a "[" inside the code changes nothing), so it is read in one
// forward pass, the value's number with it. `at` is then the index of its "@".
[[gnu::always_inline]] inline bool plainGroup(std::string_view body, size_t start,
                                              QuoteAssignment& out, size_t& at) {
    const char* const b = body.data();
    const size_t n = body.size();
    if (start >= n || b[start] != '[') return false;
    const size_t codeEnd = codeEndFrom(body, start + 1);
    if (codeEnd + 1 >= n || b[codeEnd] != ']' || b[codeEnd + 1] != '[') return false;
    out.code = std::string_view(b + start + 1, codeEnd - start - 1);
    const size_t keySize = valueKey(body.substr(codeEnd + 2), out.key);
    if (keySize == 0) return false;
    const size_t valueStart = codeEnd + 2 + keySize;
    // The usual value: digits, perhaps a point and more digits, then "]".
    std::uint64_t mantissa = 0;
    size_t i = valueStart;
    const auto digits = [&] {
        for (unsigned digit; i < n && (digit = static_cast<unsigned char>(b[i]) - '0') < 10; ++i)
            mantissa = mantissa * 10 + digit;
    };
    digits();
    size_t decimals = 0;
    bool point = false;
    if (i < n && b[i] == '.') {
        point = true;
        const size_t fraction = ++i;
        digits();
        decimals = i - fraction;
    }
    bool numeric = i - valueStart - point <= 19;
    if (i < n && b[i] != ']') {
        numeric = false;  // a sign, a blank, a colon or a second point: still a plain value
        for (; i < n && b[i] != ']'; ++i)
            if (!plainCharacter(b[i])) return false;
    }
    if (i + 1 >= n || b[i + 1] != '@') return false;
    out.value = std::string_view(b + valueStart, i - valueStart);
    if (!numeric)
        out.number = std::numeric_limits<double>::quiet_NaN();
    else if (decimals > 0)
        out.number = static_cast<double>(mantissa) / kPowersOf10[decimals];
    else
        out.number = static_cast<double>(mantissa);
    at = i + 1;
    return true;
}

// Whether a group's code and value are within their bounds.
inline bool withinBounds(const QuoteAssignment& a) {
    return a.code.size() <= kMaxQuoteCodeBytes && a.value.size() <= kMaxQuoteValueBytes;
}

// The longest assignment whose value may still be within its bound once its key text is removed:
// checked before the value is made, so that an absurd one is never copied.
inline constexpr size_t kMaxQuoteAssignmentBytes = kMaxQuoteValueBytes + 16;

}  // namespace detail

template <typename Callback>
std::size_t forEachQuoteUpdate(std::string_view body, Callback&& callback) {
    // Lead-keeping cut at "@", tail dropped: a piece runs from one cut to the next "@" found at
    // least one character later; what follows the last "@" is never delivered. A piece that is
    // one plain group is read in one pass; any other is searched as the rule says.
    std::string owned;
    QuoteAssignment a;
    std::size_t dropped = 0;
    for (size_t cut = 0;;) {
        const size_t start = cut < body.size() && body[cut] == '@' ? cut + 1 : cut;
        size_t at = 0;
        if (detail::plainGroup(body, start, a, at)) {
            cut = at;
            if (detail::withinBounds(a))
                callback(std::as_const(a));
            else
                ++dropped;
            continue;
        }
        at = body.find('@', cut + 1);
        if (at == std::string_view::npos) return dropped;
        const std::string_view piece = body.substr(cut, at - cut);
        cut = at;
        size_t from = 0;
        std::string_view assignment;
        if (!nextBracket(piece, from, a.code) || !nextBracket(piece, from, assignment)) continue;
        if (a.code.size() > kMaxQuoteCodeBytes ||
            assignment.size() > detail::kMaxQuoteAssignmentBytes) {
            ++dropped;
            continue;
        }
        if (!detail::quickAssignment(assignment, a.key, a.value)) {
            a.key = quoteKeyOf(assignment);
            owned = assignmentValue(assignment, a.key);
            a.value = owned;
        }
        if (!detail::withinBounds(a)) {
            ++dropped;
            continue;
        }
        a.number = std::numeric_limits<double>::quiet_NaN();
        callback(std::as_const(a));
    }
}

}  // namespace net
