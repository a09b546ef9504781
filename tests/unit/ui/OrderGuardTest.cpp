/*
 * Checks the order guard, which weighs an order's lots, notional and distance from the last price
 * against limits and answers pass, confirm with a question naming the order, or refuse. The limits
 * come per account kind from the configuration, with defaults where a key is missing or
 * unreadable.
 */
#include "client/ui/core/OrderGuard.h"
#include "common/TextCodec.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Notional is lots times price times the multiplier of 1000. The last price defaults to 45.50, so
// price deviation is measured from there.
ui::GuardedOrder order(char type, std::int64_t lots, double price, double last = 45.50) {
    ui::GuardedOrder o;
    o.contract = "原油1612 (CL1612)";
    o.type = type;
    o.lots = lots;
    o.price = price;
    o.last = last;
    o.multiplier = 1000;
    return o;
}

// For example, 100 lots at 45.52 is 4,552,000, under both limits, so it passes; 1000 lots is
// 45,520,000. A price of 47.80 is 2.30 above 45.50, which is 5.05 %, shown as 5.1%.
TEST(OrderGuard, OrdersWithinTheLimitsPassAndOthersAreAskedOrRefused) {
    const ui::OrderGuardLimits limits;  // 100 lots, refused past 1000, 5,000,000, 5 %
    const struct {
        ui::GuardedOrder order;
        ui::GuardVerdict::Kind kind;
        const char* says;
    } cases[] = {
        {order('M', 100, 45.52), ui::GuardVerdict::Pass, ""},
        {order('M', 101, 45.52), ui::GuardVerdict::Confirm, "手数 101 超过 100 手"},
        {order('M', 1000, 45.52), ui::GuardVerdict::Confirm, "名义金额：45,520,000.00 美元"},
        {order('M', 1001, 45.52), ui::GuardVerdict::Refuse, "超过单笔上限 1000 手，委托未发送！"},
        {order('M', 10'000'000, 45.52), ui::GuardVerdict::Refuse, "委托手数 10000000"},
        // Notional alone: 110 lots of 45.52 x 1000 is over five million, 109 is not.
        {order('L', 110, 45.52), ui::GuardVerdict::Confirm, "名义金额超过 5,000,000.00 美元"},
        // 5 % of 45.50 is 2.275: 47.77 is within, 47.80 and 43.20 beyond; a market order and a
        // contract without a last price are not weighed by their price.
        {order('L', 1, 47.77), ui::GuardVerdict::Pass, ""},
        {order('L', 1, 47.80), ui::GuardVerdict::Confirm, "价格偏离最新价 5.1%（上限 5%）"},
        {order('S', 1, 43.20), ui::GuardVerdict::Confirm, "价格：条件止损价 43.2"},
        {order('M', 1, 60.00), ui::GuardVerdict::Pass, ""},
        {order('L', 1, 60.00, 0), ui::GuardVerdict::Pass, ""},
    };
    for (const auto& c : cases) {
        const ui::GuardVerdict verdict = ui::guardOrder(c.order, limits);
        EXPECT_EQ(verdict.kind, c.kind) << c.order.lots << " @ " << c.order.price;
        // An empty expected text is found in any verdict, so the pass cases check the kind alone.
        EXPECT_NE(verdict.text.find(c.says), std::string::npos) << verdict.text;
    }
}

TEST(OrderGuard, TheQuestionNamesAccountContractSideLotsPriceAndNotional) {
    ui::GuardedOrder o = order('M', 150, 45.52);
    o.buy = false;
    o.realAccount = true;
    // 150 × 45.52 × 1000 is 6,828,000, shown with thousands separators and two decimals; the empty
    // braces give the default limits.
    const std::string text = ui::guardOrder(o, {}).text;
    for (const char* part : {"账户：实盘账户", "合约：原油1612 (CL1612)", "方向：卖出", "手数：150",
                             "价格：市价 45.52", "名义金额：6,828,000.00 美元"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    o.realAccount = false;
    EXPECT_NE(ui::guardOrder(o, {}).text.find("账户：模拟账户"), std::string::npos);
}

// Keys that are not written keep their defaults, so the real account still refuses past 1000 lots
// and the analog one still confirms past 100. A product with no multiplier gets 1.
TEST(OrderGuard, LimitsAndMultipliersComeFromTheConfigurationPerAccountKind) {
    testing_support::TempFolder folder;
    const platform::Profile config(folder / "Config.ini");
    config.writeString("OrderGuardReal", "MaxLots", "5");
    config.writeString("OrderGuardReal", "MaxPriceDeviationPercent", "2.5");
    config.writeString("OrderGuardAnalog", "RefuseLots", "100000000");
    config.writeString("OrderGuardAnalog", "MaxNotional", "junk");
    config.writeString("Multipliers", "CL", "1000");
    const auto real = ui::OrderGuardLimits::read(config, true);
    EXPECT_EQ(real.maxLots, 5);
    EXPECT_EQ(real.refuseLots, 1000);
    EXPECT_DOUBLE_EQ(real.maxDeviationPercent, 2.5);
    const auto analog = ui::OrderGuardLimits::read(config, false);
    EXPECT_EQ(analog.maxLots, 100);
    EXPECT_EQ(analog.refuseLots, 100'000'000);
    EXPECT_DOUBLE_EQ(analog.maxNotional,
                     ui::OrderGuardLimits{}.maxNotional);  // unreadable: default
    EXPECT_DOUBLE_EQ(ui::contractMultiplier(config, "CL"), 1000);
    EXPECT_DOUBLE_EQ(ui::contractMultiplier(config, "XX"), 1);
}

}  // namespace
