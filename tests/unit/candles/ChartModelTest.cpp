/*
 * Unit tests of candles::ChartModel and its range statistics, built on synthetic packets.
 * barsPacket() builds a packet through makePacket() and wraps it in PacketOwner, so freePacket()
 * runs at scope end; update() builds one live tick whose four prices are equal. Each test loads a
 * packet, then folds ticks, moves the window or performs navigation actions, and checks the bars,
 * the window edges, the indicators and the text helpers.
 */
#include "plugins/candles/core/ChartModel.h"
#include "plugins/candles/core/RangeStatistics.h"

#include "common/TextCodec.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

namespace {

using candles::ChartModel;

// A packet of `count` bars with closes 10, 11, 12, ... (owned by the returned pointer).
struct PacketOwner {
    StockTradePacket* packet;
    // The destructor frees the packet, so an owner must not be copied; each test keeps the single
    // owner that barsPacket() returns.
    ~PacketOwner() { freePacket(packet); }
};

PacketOwner barsPacket(int count, const std::string& period = "5", int badIdAt = -1) {
    std::vector<StockTradeNode> nodes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        StockTradeNode& node = nodes[static_cast<std::size_t>(i)];
        char label[32];
        // Bar i is labelled 09:00 plus i minutes on one day: for example, i = 61 gives 10:01:00.
        // The hour part cycles through 14 values.
        std::snprintf(label, sizeof label, "20150105 %02d:%02d:00", 9 + i / 60 % 14, i % 60);
        // Daily labels end in i % 10, so bar 0 is 20150100 and bar 1 is 20150101, the date that
        // the daily tests fold onto.
        node.label = period == "0" ? "2015010" + std::to_string(i % 10) : label;
        // Bar 3, for example, has open and low 12.500000, close 13.000000 and high 13.500000, in
        // std::to_string's six-decimal form.
        const double close = 10 + i;
        node.open = node.low = std::to_string(close - 0.5);
        node.close = std::to_string(close);
        node.high = std::to_string(close + 0.5);
        node.volume = "100";
    }
    StockTradePacket* packet = makePacket("CL1612", "Crude", period, nodes);
    // Gives node badIdAt an id equal to count; the ten-node case below expects load() to report an
    // incomplete load there.
    int i = 0;
    for (StockTradeNode* node = packet->first; node != nullptr; node = node->next, ++i)
        if (i == badIdAt) node->id = static_cast<std::uint32_t>(count);
    return {packet};
}

StockTradeNode update(const std::string& label, const std::string& price,
                      const std::string& volume = "10") {
    StockTradeNode node;
    node.label = label;
    node.open = node.high = node.low = node.close = price;
    node.volume = volume;
    return node;
}

TEST(ChartPackets, WindowShowsTheNewest200OrAll) {
    // 1000 bars open on the window 800 to 1000, the newest 200; 150 bars or fewer show whole.
    const struct {
        int count;
        int start, end;
    } cases[] = {{0, 0, 0}, {25, 0, 25}, {150, 0, 150}, {1000, 800, 1000}};
    for (const auto& c : cases) {
        ChartModel chart;
        const auto owner = barsPacket(c.count);
        const auto result = chart.load(*owner.packet);
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(result.period, 5);
        EXPECT_EQ(chart.start(), c.start) << c.count;
        EXPECT_EQ(chart.end(), c.end) << c.count;
        EXPECT_EQ(chart.code(), "CL1612");  // an empty packet still stores code, name and period
    }
    ChartModel chart;
    const auto bad = barsPacket(10, "5", 4);
    EXPECT_FALSE(chart.load(*bad.packet).complete);
    EXPECT_EQ(chart.count(), 4);  // the bars before the bad node stay
}

TEST(ChartFolding, MinutePeriods) {
    ChartModel chart;
    const auto owner = barsPacket(0, "5");
    chart.load(*owner.packet);
    // A tick at 10:57:12 in a five-minute chart opens the bar labelled 10:55:00.
    ASSERT_TRUE(chart.fold(update("20150105 10:57:12", "10.0")));
    EXPECT_EQ(chart.kline()[0].label, "20150105 10:55:00");
    ASSERT_TRUE(chart.fold(update("20150105 10:58:30", "10.4", "5")));
    EXPECT_EQ(chart.count(), 1);  // folded
    // high comes back in to_string form, while close keeps the tick's own text; the volume is 10 +
    // 5.
    EXPECT_EQ(chart.kline()[0].high, "10.400000");
    EXPECT_EQ(chart.kline()[0].close, "10.4");
    EXPECT_EQ(chart.kline()[0].volume, "15");
    ASSERT_TRUE(chart.fold(update("20150105 11:00:05", "10.2")));
    ASSERT_EQ(chart.count(), 2);
    EXPECT_EQ(chart.kline()[1].label, "20150105 11:00:00");
    EXPECT_EQ(chart.kline()[1].open, "10.4");  // the previous close
    // Direction 2 goes with a close of 10.2 below its open of 10.4, whereas the daily test pairs
    // direction 1 with a close of 11 above an open of 10.
    EXPECT_EQ(chart.kline()[1].direction, 2);

    ChartModel hourly;
    const auto sixty = barsPacket(0, "60");
    hourly.load(*sixty.packet);
    // Both ticks fall within the 10:00 hour, so they make one bar; the tick at 11:00:00 starts a
    // second.
    for (const char* label : {"20150105 10:01:00", "20150105 10:59:00"})
        hourly.fold(update(label, "1"));
    EXPECT_EQ(hourly.count(), 1);
    EXPECT_EQ(hourly.kline()[0].label, "20150105 10:00:00");
    hourly.fold(update("20150105 11:00:00", "1"));
    EXPECT_EQ(hourly.count(), 2);

    ChartModel twoHours;
    const auto long120 = barsPacket(0, "120");
    twoHours.load(*long120.packet);
    for (const char* label : {"20150105 10:01:00", "20150105 13:59:00", "20150106 09:00:00"})
        twoHours.fold(update(label, "1"));
    EXPECT_EQ(twoHours.count(), 1);  // a 120-minute bar never opens another
}

TEST(ChartFolding, DailyReplacesOrAppendsAndBadPricesAreRefused) {
    ChartModel chart;
    const auto owner = barsPacket(2, "0");
    chart.load(*owner.packet);
    StockTradeNode day = update("20150101", "11");
    day.open = "10";
    ASSERT_TRUE(chart.fold(day));
    EXPECT_EQ(chart.count(), 2);  // same date as the last bar: replaced
    EXPECT_EQ(chart.kline()[1].close, "11");
    EXPECT_EQ(chart.kline()[1].direction, 1);
    ASSERT_TRUE(chart.fold(update("20150102", "12")));
    EXPECT_EQ(chart.count(), 3);

    // A high that does not parse as a number gets the tick refused, while an empty high is
    // accepted.
    StockTradeNode bad = update("20150102", "12");
    bad.high = "12.5a";
    EXPECT_FALSE(chart.fold(bad));
    bad.high = "";
    EXPECT_TRUE(chart.fold(bad));
    ChartModel empty;
    EXPECT_FALSE(empty.fold(update("20150102", "12")));  // nothing loaded yet
}

TEST(ChartFolding, ABarsRangeAlwaysHoldsItsOpenAndClose) {
    ChartModel chart;
    const auto owner = barsPacket(2, "0");
    chart.load(*owner.packet);
    StockTradeNode day = update("20150101", "45.50");  // the day's open above its reported high
    day.open = "45.58";
    day.high = "45.57";
    day.low = "45.40";
    ASSERT_TRUE(chart.fold(day));
    // The high is widened to the open of 45.58 although the tick reported 45.57; the low of 45.40
    // already lies below both.
    EXPECT_DOUBLE_EQ(std::stod(chart.kline()[1].high), 45.58);
    EXPECT_DOUBLE_EQ(std::stod(chart.kline()[1].low), 45.40);
    // A new minute bar opens at the close before it, under its first update's low.
    ChartModel minutes;
    const auto fives = barsPacket(1);  // closes at 10
    minutes.load(*fives.packet);
    ASSERT_TRUE(minutes.fold(update("20150105 09:07:00", "12")));
    EXPECT_EQ(minutes.count(), 2);
    // The bar opens at the previous close of 10, which is below the tick price of 12, so its low
    // is 10.
    EXPECT_DOUBLE_EQ(std::stod(minutes.kline()[1].low), 10);
}

TEST(RangeStatistics, FiguresOfTheDraggedBars) {
    ChartModel chart;
    const auto owner = barsPacket(10);  // bar i: open 9.5 + i, close 10 + i, high 10.5 + i
    chart.load(*owner.packet);
    // Given as 5 and 2, the bounds cover bars 2, 3, 4 and 5.
    const auto s = candles::rangeStatistics(chart, 5, 2);  // either order
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bars, 4);
    EXPECT_EQ(s->firstLabel, "20150105 09:02:00");
    EXPECT_EQ(s->lastLabel, "20150105 09:05:00");
    // The open of bar 2 is 9.5 + 2; the low is that same bar's low, also 11.5, and the high is the
    // high of bar 5, 15.5.
    EXPECT_DOUBLE_EQ(s->open, 11.5);
    EXPECT_DOUBLE_EQ(s->close, 15);
    EXPECT_DOUBLE_EQ(s->high, 15.5);
    EXPECT_DOUBLE_EQ(s->low, 11.5);
    EXPECT_DOUBLE_EQ(s->reference, 11);  // the close before the range
    // The change is 15 - 11; the text's +36.36% is 4 / 11, and the amplitude matches (15.5 - 11.5)
    // / 11.
    EXPECT_DOUBLE_EQ(s->change, 4);
    EXPECT_EQ(s->volume, 400);
    const std::string text = candles::rangeStatisticsText(*s, 2);
    for (const char* line : {"K线数：4", "开盘：11.50", "收盘：15.00", "涨跌：+4.00（+36.36%）",
                             "振幅：36.36%", "成交量：400"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // A range from -5 to 0 holds only bar 0, which has no close before it.
    EXPECT_DOUBLE_EQ(candles::rangeStatistics(chart, -5, 0)->reference, 9.5);  // its own open
    // An empty model yields no statistics.
    EXPECT_FALSE(candles::rangeStatistics(ChartModel{}, 0, 1));
}

TEST(ChartFolding, WindowRulesForNewBars) {
    // A window ending at the last bar takes in the new bar, so 0 to 25 of 25 becomes 0 to 26; a
    // window ending earlier, such as 50 to 250 of 300, stays where it is.
    const struct {
        int count, start, end;
        int newStart, newEnd;
    } cases[] = {{25, 0, 25, 0, 26}, {300, 100, 300, 100, 301}, {300, 50, 250, 50, 250}};
    for (const auto& c : cases) {
        ChartModel chart;
        const auto owner = barsPacket(c.count, "1");
        chart.load(*owner.packet);
        chart.setWindow(c.start, c.end);
        // Day 20150106 comes after every label barsPacket() made, so this tick opens a new
        // one-minute bar.
        ASSERT_TRUE(chart.fold(update("20150106 23:59:00", "50")));
        EXPECT_EQ(chart.start(), c.newStart) << c.count << " " << c.start;
        EXPECT_EQ(chart.end(), c.newEnd) << c.count << " " << c.start;
    }
}

TEST(ChartIndicators, AveragesAndMacd) {
    ChartModel chart;
    const auto owner = barsPacket(3);
    chart.load(*owner.packet);
    EXPECT_FLOAT_EQ(chart.kline()[2].ma[4], 11.0f);  // MA60 of three bars: their mean
    EXPECT_FLOAT_EQ(chart.kline()[0].ma[0], 10.0f);
    // Both averages are seeded with the first close (10): no spike from zero.
    EXPECT_EQ(chart.macd()[0].ema12, 10.0f);
    EXPECT_EQ(chart.macd()[0].ema26, 10.0f);
    EXPECT_EQ(chart.macd()[0].macd, 0.0f);
    // The factors are 2/13 and 2/27, which give about 10.154 and 10.074 after the second close;
    // the two averages differ by about 0.08, hence the loose bound below.
    EXPECT_FLOAT_EQ(chart.macd()[1].ema12, (2.0f * 11 + 11 * 10) / 13);
    EXPECT_FLOAT_EQ(chart.macd()[1].ema26, (2.0f * 11 + 25 * 10) / 27);
    EXPECT_LT(std::abs(chart.macd()[1].diff), 0.1f);
    EXPECT_FLOAT_EQ(chart.volume()[2].ma[1], 100.0f);
    // The highest high is 12 + 0.5 from bar 2, and the lowest low is 10 - 0.5 from bar 0.
    EXPECT_FLOAT_EQ(chart.ranges().highestHigh, 12.5f);
    EXPECT_FLOAT_EQ(chart.ranges().lowestLow, 9.5f);
    EXPECT_EQ(chart.highestBar(2), 2);
    EXPECT_EQ(chart.lowestBar(2), 0);
    // 2,500,000 divided by ten thousand gives 250.00, followed by the GBK-encoded unit character.
    EXPECT_EQ(candles::volumeAxisText(2'500'000), "250.00" + common::gbk("万"));
    // Volumes are whole lots: an average of lots is rounded.
    EXPECT_EQ(candles::volumeAxisText(800'000), "800000");
    EXPECT_EQ(candles::volumeAxisText(507'335.4), "507335");
    EXPECT_EQ(candles::lotsText(8'774'716.5), "8774716");  // halves round to even
    EXPECT_EQ(candles::lotsText(8'774'716.6), "8774717");
}

TEST(ChartNavigation, EdgesOfEveryAction) {
    // One action from a window of 300 bars, and where the window is after it.
    const struct {
        const char* what;
        int start, end;
        candles::Action action;
        double scale;
        // times repeats the action: zooming in four times from 265 to 300 narrows 35 bars to 30
        // and then stops. Zooming in from 0 to 100 drops the right tenth, giving 0 to 90, and
        // scrolling right shifts both edges by 10, a tenth of the width.
        int times;
        bool performed, wantsHistory;
        int newStart, newEnd;
    } cases[] = {
        {"zoom out at full view changes nothing", 0, 300, candles::kZoomOut, 1.0, 1, true, false, 0,
         300},
        {"zoom in at the right edge keeps 30 bars", 265, 300, candles::kZoomIn, 1.0, 4, true, false,
         270, 300},
        {"zoom in at the oldest bars narrows", 0, 100, candles::kZoomIn, 1.0, 1, true, false, 0,
         90},
        {"zoom in never widens 30 bars", 0, 30, candles::kZoomIn, 1.0, 1, true, false, 0, 30},
        {"scroll left at bar 0 wants history", 0, 100, candles::kScrollLeft, 1.0, 1, true, true, 0,
         100},
        {"zoom out refused below 2.4 px a slot", 200, 300, candles::kZoomOut, 0.1, 1, false, false,
         200, 300},
        {"scroll right by a tenth", 100, 200, candles::kScrollRight, 1.0, 1, true, false, 110, 210},
    };
    const auto owner = barsPacket(300);
    for (const auto& c : cases) {
        ChartModel chart;
        chart.load(*owner.packet);
        chart.setWindow(c.start, c.end);
        const int marginBefore = chart.margin();
        ChartModel::ActionResult result;
        for (int i = 0; i < c.times; ++i) result = chart.perform(c.action, c.scale);
        EXPECT_EQ(result.performed, c.performed) << c.what;
        EXPECT_EQ(result.wantsHistory, c.wantsHistory) << c.what;
        EXPECT_EQ(chart.start(), c.newStart) << c.what;
        EXPECT_EQ(chart.end(), c.newEnd) << c.what;
        // No navigation action may change the margin.
        EXPECT_EQ(chart.margin(), marginBefore) << c.what;
    }

    ChartModel chart;
    chart.load(*owner.packet);
    chart.setWindow(0, 100);
    chart.setCursorOn(true);
    chart.setCursor(0);
    chart.perform(candles::kCursorLeft, 1.0);
    EXPECT_EQ(chart.cursor(), 0);  // the cursor stops at bar 0
    chart.setWindow(0, 300);
    // At full view 300 bars share 630 px, so each slot is 2.1 px.
    EXPECT_NEAR(chart.scale(630) * ChartModel::kSlot, 630.0 / 300, 1e-9);

    ChartModel few;
    const auto small = barsPacket(20);
    few.load(*small.packet);
    EXPECT_TRUE(
        few.perform(candles::kScrollLeft, 1.0).wantsHistory);  // 30 bars or fewer: only history
    // With only 20 bars, fewer than the 30 that zooming in keeps, zoom in is refused and the scale
    // stays at 1.0.
    EXPECT_FALSE(few.perform(candles::kZoomIn, 1.0).performed);
    EXPECT_DOUBLE_EQ(few.scale(630), 1.0);
}

}  // namespace
