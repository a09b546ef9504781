#include "common/PriceText.h"

#include <algorithm>

namespace common {
namespace {

std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool isPriceCharacter(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// Adds one to a string of decimal digits, growing it on a carry out of the first digit.
void incrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

// True when the text already is a plain unsigned price with exactly `decimals` decimals, as the
// servers usually send them: it then shows as it is.
bool alreadyRounded(std::string_view text, int decimals) {
    const size_t point = text.find('.');
    const size_t integerDigits = point == std::string_view::npos ? text.size() : point;
    if (integerDigits == 0) return false;
    const size_t fraction = point == std::string_view::npos ? 0 : text.size() - point - 1;
    if (static_cast<int>(fraction) != decimals || (decimals > 0 && point == std::string_view::npos)) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (i != point && (text[i] < '0' || text[i] > '9')) return false;
    return true;
}

std::string roundPriceText(std::string_view raw, int decimals) {
    const std::string_view text = trim(raw);
    if (alreadyRounded(text, decimals)) return std::string(text);
    if (text.empty() || text.find("--") != std::string_view::npos ||
        !std::all_of(text.begin(), text.end(), isPriceCharacter))
        return std::string(text);

    std::string plain;
    std::remove_copy(text.begin(), text.end(), std::back_inserter(plain), '+');
    const bool negative = !plain.empty() && plain.front() == '-';
    const std::string_view body = std::string_view(plain).substr(negative ? 1 : 0);
    const size_t point = body.find('.');
    std::string integer(body.substr(0, point));
    std::string fraction(point == std::string_view::npos ? std::string_view() : body.substr(point + 1));
    // A sign or point in the wrong place is not a price; show it as it came.
    if (integer.find_first_of("-.") != std::string::npos ||
        fraction.find_first_of("-.") != std::string::npos)
        return std::string(text);
    if (integer.empty()) integer.push_back('0');

    const size_t keep = static_cast<size_t>(std::max(decimals, 0));
    const bool roundUp = fraction.size() > keep && fraction[keep] >= '5';
    fraction.resize(keep, '0');
    std::string digits = integer + fraction;
    if (roundUp) incrementDigits(digits);

    const size_t integerLength = digits.size() - keep;
    std::string result;
    if (negative && digits.find_first_not_of('0') != std::string::npos) result.push_back('-');
    result.append(digits, 0, integerLength);
    if (keep > 0) result.append(".").append(digits, integerLength, keep);
    return result;
}

}  // namespace common
