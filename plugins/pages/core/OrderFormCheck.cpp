/*
 * Checks the order form's texts before a command is built from them. Each check returns the first
 * problem it finds as a message, or nothing when the text will do. holdsSeparator finds the
 * characters that split a command's fields.
 */
#include "plugins/pages/core/OrderFormCheck.h"

namespace pages {

bool holdsSeparator(std::string_view text) {
    return text.find_first_of("|@#;,") != std::string_view::npos;
}

// The first failing rule gives the message: empty, then any non-digit (so "-5" and "1.5" fail as
// "须为正整数"), then all zeros, then more than 9 characters. Leading zeros count toward the length, so
// "007" passes and "0000000001" is too large.
std::optional<std::string> quantityProblem(std::string_view quantity) {
    if (quantity.empty()) return "请输入手数";
    bool positive = false;
    for (const char c : quantity) {
        if (c < '0' || c > '9') return "手数须为正整数";
        positive = positive || c != '0';
    }
    if (!positive) return "手数须为正整数";
    if (quantity.size() > 9) return "手数过大";
    return std::nullopt;
}

// "12." and ".5" are both rejected as not positive. With precision 2, "1.234" gives "价格最多2位小数".
// "0.00" passes the digit and decimal checks but has no nonzero digit, so it is rejected. Only
// digits before the point count toward the nine-digit limit.
std::optional<std::string> priceProblem(std::string_view price, int precision) {
    if (price.empty()) return "请输入价格";
    const std::size_t point = price.find('.');
    const std::string_view whole = price.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : price.substr(point + 1);
    const auto digitsOnly = [](std::string_view text) {
        for (const char c : text)
            if (c < '0' || c > '9') return false;
        return true;
    };
    if (whole.empty() || !digitsOnly(whole) || !digitsOnly(fraction) ||
        (point != std::string_view::npos && fraction.empty()))
        return "价格须为正数";
    if (static_cast<int>(fraction.size()) > precision)
        return "价格最多" + std::to_string(precision) + "位小数";
    bool positive = false;
    for (const char c : price) positive = positive || (c >= '1' && c <= '9');
    if (!positive) return "价格须为正数";
    if (whole.size() > 9) return "价格过大";
    return std::nullopt;
}

}  // namespace pages
