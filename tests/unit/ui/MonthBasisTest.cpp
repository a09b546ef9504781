/*
 * Checks how a chart of a month other than the main contract is drawn from the main contract's
 * fetched history. monthBasisOf reads the group's live last prices and the fetched job to choose
 * the kind and the spread. putOnBasis then moves each bar's prices and renames the contract.
 * liveDayVolume joins the basis with a live volume total for today's daily bar. Both monthBasisOf
 * and putOnBasis take the price precision, and the test passes the same one to each.
 */
#include "client/ui/core/MonthBasis.h"

#include "common/TextCodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using common::gbk;
using Kind = ui::MonthBasis::Kind;

// Quote fields stay strings as the board holds them; an empty last price is how a case makes a
// contract without a price.
ui::BoardContract contract(const std::string& code, const std::string& name,
                           const std::string& last, const std::string& volume = "0") {
    ui::BoardContract c;
    c.contract.code = code;
    c.contract.name = gbk(name);
    c.quote.code = code;
    c.quote.last = last;
    c.quote.volume = volume;
    return c;
}

// Crude oil as the board holds it: the main contract 1612, and 1702 at a spread of 0.18.
ui::BoardGroup crude(const std::string& mainLast, const std::string& monthLast) {
    ui::BoardGroup group;
    group.name = gbk("原油");
    // The month comes first and the main contract second, because the main is found by the (主力)
    // mark in its name, not by its place. The month's volume of 45000 is what the basis later
    // takes as the volume at load.
    group.contracts = {contract("CL1702", "原油1702", monthLast, "45000"),
                       contract("CL1612", "原油1612(主力)", mainLast, "9000000")};
    return group;
}

// Builds two equal daily bars of the main contract's history, the second dated today; kFetchBars
// marks the result as holding bars.
services::FetchResult fetched(const std::string& code, const std::string& name, int view,
                              int period) {
    services::FetchResult result;
    result.job.view = view;
    result.job.period = period;
    result.job.today = "20161212";
    result.job.contract.code = code;
    result.job.contract.name = gbk(name);
    result.job.contract.product = "CL";
    for (const char* day : {"20161209", "20161212"}) {
        StockTradeNode bar;
        bar.label = day;
        bar.open = "45.1";
        bar.high = "46.10";
        bar.low = "44.95";
        bar.close = "46.1";
        bar.volume = "10000000";
        result.bars.push_back(bar);
    }
    result.state = services::kFetchBars;
    return result;
}

TEST(MonthBasis, ThePriceHistoryOfAnotherMonthIsTheMainContractsMovedByItsLiveSpread) {
    struct Case {
        const char* what;
        ui::BoardGroup group;
        std::string code, name;
        int view;
        Kind kind;
        std::vector<std::string> bar;  // open, high, low, close of each bar after the move
        std::string shownName;
    };
    const std::vector<std::string> unmoved{"45.1", "46.10", "44.95", "46.1"};
    const std::vector<std::string> moved{"45.28", "46.28", "45.13", "46.28"};
    ui::BoardGroup unmarked = crude("46.10", "46.28");
    unmarked.contracts[1].contract.name = gbk("原油1612");
    const std::vector<Case> cases = {
        {"the main contract", crude("46.10", "46.28"), "CL1612", "原油1612(主力)", 1, Kind::Own,
         unmoved, "原油1612(主力)"},
        {"another month", crude("46.10", "46.28"), "CL1702", "原油1702", 1, Kind::Shifted, moved,
         "原油1702(主力K线+价差)"},
        {"another month's trend", crude("46.10", "46.28"), "CL1702", "原油1702", 2, Kind::Shifted,
         moved, "原油1702(主力分时+价差)"},
        {"a month without a price", crude("46.10", ""), "CL1702", "原油1702", 1, Kind::MainOnly,
         unmoved, "原油1702(主力K线)"},
        {"a main contract without a price", crude("", "46.28"), "CL1702", "原油1702", 2,
         Kind::MainOnly, unmoved, "原油1702(主力分时)"},
        {"a group that marks no main contract", unmarked, "CL1702", "原油1702", 1, Kind::Own,
         unmoved, "原油1702"},
    };
    for (const Case& c : cases) {
        services::FetchResult result = fetched(c.code, c.name, c.view, 0);
        const ui::MonthBasis basis = ui::monthBasisOf(c.group, result, 2);
        ui::putOnBasis(result, basis, 2);
        EXPECT_EQ(basis.kind, c.kind) << c.what;
        EXPECT_EQ(result.job.contract.name, gbk(c.shownName)) << c.what;
        for (const StockTradeNode& bar : result.bars) {
            EXPECT_EQ((std::vector{bar.open, bar.high, bar.low, bar.close}), c.bar) << c.what;
            EXPECT_EQ(bar.volume, "10000000") << c.what;
        }
    }
}

TEST(MonthBasis, TheSpreadIsTakenToThePrecisionOfTheProduct) {
    ui::BoardGroup gold;
    gold.contracts = {contract("GC1612", "黄金1612(主力)", "1280.0"),
                      contract("GC1702", "黄金1702", "1285.13")};
    services::FetchResult result = fetched("GC1702", "黄金1702", 1, 5);
    result.bars.resize(1);
    result.bars[0].close = "1279.9";
    const ui::MonthBasis basis = ui::monthBasisOf(gold, result, 1);
    ui::putOnBasis(result, basis, 1);
    EXPECT_DOUBLE_EQ(basis.spread, 5.1);
    EXPECT_EQ(result.bars[0].close, "1285.0");
}

// A shifted daily chart's bar of today: the history's volume (the main contract's, like every bar
// before it), then the month's lots traded since the load.
TEST(MonthBasis, TodaysDailyBarKeepsTheHistorysVolumeAndAddsTheMonthsLotsSinceTheLoad) {
    services::FetchResult daily = fetched("CL1702", "原油1702", 1, 0);
    daily.bars.back().volume = "9000000";
    const ui::MonthBasis basis = ui::monthBasisOf(crude("46.10", "46.28"), daily, 2);
    ASSERT_EQ(basis.kind, Kind::Shifted);
    // dayVolume is the volume of today's history bar, and loadVolume is the month's board volume
    // when the history loaded.
    EXPECT_EQ(basis.dayVolume, 9000000);
    EXPECT_EQ(basis.loadVolume, 45000);
    const struct {
        const char* day;
        const char* total;
        const char* volume;
    } cases[] = {
        {"20161212", "45792", "9000792"},  // 792 lots since the load
        {"20161212", "44990", "9000000"},  // a tick held while the history loaded
        {"20161213", "792", "792"},        // the next day has no history bar: the month's own
    };
    // On today the volume is the history's 9000000 plus the total less 45000, so 45792 adds 792. A
    // total below the load adds nothing, and another day gives the total alone.
    for (const auto& c : cases) EXPECT_EQ(ui::liveDayVolume(basis, c.day, c.total), c.volume);
    // Without today's bar in the history, today's bar holds the lots since the load alone.
    daily.bars.pop_back();
    EXPECT_EQ(ui::monthBasisOf(crude("46.10", "46.28"), daily, 2).dayVolume, 0);
    // Minute bars give no day volume.
    EXPECT_EQ(
        ui::monthBasisOf(crude("46.10", "46.28"), fetched("CL1702", "原油1702", 1, 5), 2).dayVolume,
        0);
}

}  // namespace
