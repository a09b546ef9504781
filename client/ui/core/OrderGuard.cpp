/*
 * Reads per-account order limits from the profile and weighs one order against them, returning
 * pass, a confirmation question, or a refusal. guardOrder checks the hard lot limit first and
 * stops there. Otherwise it gathers every soft breach (lots, notional, deviation from the last
 * price) and, if there is any, builds one question listing the breaches and all of the order's
 * figures.
 */
#include "client/ui/core/OrderGuard.h"

#include "common/Numbers.h"
#include "platform/Profile.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace ui {
namespace {

double readNumber(const platform::Profile& config, const char* section, const char* key,
                  double fallback) {
    const std::string text = config.readString(section, key, "");
    const double value = common::leadingNumber(text);
    // An empty, unparsable, zero or negative entry falls back to the default, and so does NaN,
    // since it fails value > 0.
    return text.empty() || !(value > 0) ? fallback : value;
}

// "6,828,000.00": the thousands apart, as a trader reads an amount.
std::string amount(double value) {
    char plain[64];
    std::snprintf(plain, sizeof plain, "%.2f", value);
    std::string text = plain;
    const std::ptrdiff_t first = text.front() == '-' ? 1 : 0;
    // Commas go in every three digits left of the point, but never right after a minus sign.
    // "6828000.00" gets a comma at 4, then at 1, and stops at -2.
    for (auto at = static_cast<std::ptrdiff_t>(text.find('.')) - 3; at > first; at -= 3)
        text.insert(static_cast<std::size_t>(at), ",");
    return text;
}

std::string number(double value) {
    char text[64];
    // Gives at most six significant digits, without trailing zeros.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace

OrderGuardLimits OrderGuardLimits::read(const platform::Profile& config, bool realAccount) {
    const char* section = realAccount ? "OrderGuardReal" : "OrderGuardAnalog";
    const OrderGuardLimits defaults;
    OrderGuardLimits limits;
    // The read value is truncated toward zero to whole lots.
    limits.maxLots = static_cast<std::int64_t>(
        readNumber(config, section, "MaxLots", static_cast<double>(defaults.maxLots)));
    limits.refuseLots = static_cast<std::int64_t>(
        readNumber(config, section, "RefuseLots", static_cast<double>(defaults.refuseLots)));
    limits.maxNotional = readNumber(config, section, "MaxNotional", defaults.maxNotional);
    limits.maxDeviationPercent =
        readNumber(config, section, "MaxPriceDeviationPercent", defaults.maxDeviationPercent);
    return limits;
}

double contractMultiplier(const platform::Profile& config, const std::string& productCode) {
    // An empty product code, or one without a key, has multiplier 1.
    return productCode.empty() ? 1 : readNumber(config, "Multipliers", productCode.c_str(), 1);
}

GuardVerdict guardOrder(const GuardedOrder& order, const OrderGuardLimits& limits) {
    // Past the hard limit nothing else is checked.
    if (order.lots > limits.refuseLots)
        return {GuardVerdict::Refuse, "委托手数 " + std::to_string(order.lots) + " 超过单笔上限 " +
                                          std::to_string(limits.refuseLots) + " 手，委托未发送！"};
    const double notional = static_cast<double>(order.lots) * order.price * order.multiplier;
    std::vector<std::string> reasons;
    if (order.lots > limits.maxLots)
        reasons.push_back("手数 " + std::to_string(order.lots) + " 超过 " +
                          std::to_string(limits.maxLots) + " 手");
    if (notional > limits.maxNotional)
        reasons.push_back("名义金额超过 " + amount(limits.maxNotional) + " 美元");
    // Market orders skip the deviation check, and a last price of 0 skips it as well, which avoids
    // dividing by zero.
    if (order.type != 'M' && order.last > 0) {
        const double deviation = std::abs(order.price - order.last) / order.last * 100;
        if (deviation > limits.maxDeviationPercent)
            reasons.push_back("价格偏离最新价 " + number(std::round(deviation * 10) / 10) +
                              "%（上限 " + number(limits.maxDeviationPercent) + "%）");
    }
    if (reasons.empty()) return {};
    std::string text = "此委托超出限额：";
    for (std::size_t i = 0; i < reasons.size(); ++i) text += (i ? "；" : "") + reasons[i];
    const char* type = order.type == 'M' ? "市价" : order.type == 'L' ? "限价" : "条件止损价";
    text += "\n\n账户：" + std::string(order.realAccount ? "实盘账户" : "模拟账户") + "\n合约：" +
            order.contract + "\n方向：" + (order.buy ? "买入" : "卖出") + "\n手数：" +
            std::to_string(order.lots) + "\n价格：" + type + " " + number(order.price) +
            "\n名义金额：" + amount(notional) + " 美元\n\n确定要发送此委托吗？";
    return {GuardVerdict::Confirm, text};
}

}  // namespace ui
