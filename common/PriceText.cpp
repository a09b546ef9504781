#include "common/PriceText.h"

#include "common/Numbers.h"

#include <algorithm>

namespace common {
namespace {

// Adds one to a string of decimal digits that starts with a spare "0".
void incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
}

}  // namespace

std::string roundPriceText(std::string_view raw, int decimals) {
    const std::string_view text = trimBlanks(raw);
    // One pass over the characters settles the plain cases: a foreign character or "--" shows
    // the text unchanged, and so does a plain unsigned price that already has `decimals`
    // decimals, as the servers usually send them.
    size_t point = std::string_view::npos;
    size_t points = 0;
    bool signs = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.') {
            if (points++ == 0) point = i;
        } else if (c == '+' || c == '-') {
            signs = true;
            if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') return std::string(text);
        } else {
            return std::string(text);
        }
    }
    const size_t integerDigits = point == std::string_view::npos ? text.size() : point;
    const size_t decimalsGiven = point == std::string_view::npos ? 0 : text.size() - point - 1;
    if (text.empty() ||
        (!signs && points <= 1 && integerDigits > 0 && static_cast<int>(decimalsGiven) == decimals))
        return std::string(text);

    // Every "+" is ignored; texts without one (nearly all) are read in place.
    std::string withoutPlus;
    std::string_view plain = text;
    if (text.find('+') != std::string_view::npos) {
        std::remove_copy(text.begin(), text.end(), std::back_inserter(withoutPlus), '+');
        plain = withoutPlus;
    }
    const bool negative = !plain.empty() && plain.front() == '-';
    const std::string_view body = plain.substr(negative ? 1 : 0);
    const size_t bodyPoint = body.find('.');
    const std::string_view integer = body.substr(0, bodyPoint);
    const std::string_view fraction =
        bodyPoint == std::string_view::npos ? std::string_view() : body.substr(bodyPoint + 1);
    // A sign or point in the wrong place is not a price; show it as it came.
    if (integer.find_first_of("-.") != std::string_view::npos ||
        fraction.find_first_of("-.") != std::string_view::npos)
        return std::string(text);

    const size_t keep = static_cast<size_t>(std::max(decimals, 0));
    const size_t kept = std::min(keep, fraction.size());
    const bool roundUp = fraction.size() > keep && fraction[keep] >= '5';
    // A spare leading "0" takes a carry out of the first digit; the digits are placed, not
    // appended one piece at a time.
    const std::string_view whole = integer.empty() ? std::string_view("0") : integer;
    std::string digits(1 + whole.size() + keep, '0');
    whole.copy(digits.data() + 1, whole.size());
    fraction.copy(digits.data() + 1 + whole.size(), kept);
    if (roundUp) incrementDigits(digits);

    const size_t first = digits.front() == '0' ? 1 : 0;
    const size_t integerEnd = digits.size() - keep;
    const bool minus = negative && digits.find_first_not_of('0') != std::string::npos;
    std::string result(minus + (integerEnd - first) + (keep > 0 ? 1 + keep : 0), '-');
    char* out = result.data() + minus;
    out += digits.copy(out, integerEnd - first, first);
    if (keep > 0) {
        *out++ = '.';
        digits.copy(out, keep, integerEnd);
    }
    return result;
}

std::string priceText(double value, int decimals) {
    std::string text;
    formatFixed6(value, text);
    return roundPriceText(text, decimals);
}

}  // namespace common
