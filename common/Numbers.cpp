#include "common/Numbers.h"

#include <charconv>
#include <cmath>

namespace common {
namespace {

constexpr double kPowersOf10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Reads [blanks][sign]; returns the position after them and whether the sign is minus.
size_t skipSign(std::string_view text, bool& negative) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    return i;
}

}  // namespace

double leadingNumber(std::string_view text) {
    bool negative = false;
    size_t i = skipSign(text, negative);
    // Up to 19 significant digits fit a 64-bit mantissa; further integer digits only scale it.
    std::uint64_t mantissa = 0;
    int significant = 0;
    int scale = 0;  // power of ten to apply to the mantissa
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (significant < 19) {
            mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
            if (mantissa != 0) ++significant;
        } else {
            ++scale;
        }
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i) {
            if (significant >= 19) continue;
            mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
            if (mantissa != 0) ++significant;
            --scale;
        }
    }
    double value = static_cast<double>(mantissa);
    if (scale < 0) {
        value = -scale <= 22 ? value / kPowersOf10[-scale] : value * std::pow(10.0, scale);
    } else if (scale > 0) {
        value = scale <= 22 ? value * kPowersOf10[scale] : value * std::pow(10.0, scale);
    }
    return negative ? -value : value;
}

// "%f": six decimals, fixed, rounded as the C library rounds the exact binary value. Prices fit
// a scaled 64-bit integer; a value near a rounding tie or out of range takes the exact path.
void formatFixed6(double value, std::string& out) {
    char text[64];
    const double scaled = value * 1e6;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(scaled) < 9e15 && std::fabs(fraction - 0.5) > 1e-3) {
        long long units = static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
        const bool negative = units < 0 || (units == 0 && std::signbit(value));
        if (units < 0) units = -units;
        char* end = text + sizeof text;
        char* p = end;
        for (int i = 0; i < 6; ++i, units /= 10) *--p = static_cast<char>('0' + units % 10);
        *--p = '.';
        do {
            *--p = static_cast<char>('0' + units % 10);
            units /= 10;
        } while (units > 0);
        if (negative) *--p = '-';
        out.assign(p, end);
        return;
    }
    char exact[400];  // the largest double has 309 integer digits
    const auto result =
        std::to_chars(exact, exact + sizeof exact, value, std::chars_format::fixed, 6);
    out.assign(exact, result.ptr);
}

std::string_view trimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::int64_t leadingInteger(std::string_view text) {
    bool negative = false;
    size_t i = skipSign(text, negative);
    std::uint64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (value > (UINT64_MAX - 9) / 10) break;  // saturate rather than wrap
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    if (value > static_cast<std::uint64_t>(INT64_MAX)) value = INT64_MAX;
    const auto magnitude = static_cast<std::int64_t>(value);
    return negative ? -magnitude : magnitude;
}

std::uint16_t portNumber(std::string_view text) {
    const std::int64_t port = leadingInteger(text);
    return port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
}

}  // namespace common
