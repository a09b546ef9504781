/*
 * Tests the intraday trend model: market hours and their time axis, the volume scale and grid,
 * folding live prices into minute nodes, the volume-weighted average line, the mapping between
 * prices and heights, and the price labels around the previous close. packetOf builds a packet
 * that TrendSeries::load takes in, and later calls read the series back. Layout comes from
 * TrendLayout::of and the grid from gridFor(layout.split), and the two are passed together into
 * points, yOfPrice and priceAtY.
 */
#include "plugins/trend/core/TrendModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace trend;

// Each minute is a pair of clock time and price, and each node's time gets the date in front, as
// in "20161212 06:00:00". Every node has volume 10; the header has previous close 100 unless
// given, high 101 and low 99. The tests walk the returned packet through first and next.
TrendTradePacket* packetOf(std::vector<std::pair<std::string, std::string>> minutes,
                           std::string prevClose = "100") {
    TrendTradePacket header;
    header.code = "CL1612";
    header.name = "name";
    header.date = "20161212";
    header.prevClose = std::move(prevClose);
    header.high = "101";
    header.low = "99";
    std::vector<TrendTradeNode> nodes;
    for (auto& [time, price] : minutes) {
        TrendTradeNode node;
        node.time = "20161212 " + time;
        node.price = price;
        node.volume = "10";
        nodes.push_back(node);
    }
    return makeTrendPacket(header, nodes);
}

TEST(TrendModel, MarketHoursAndTheirTimeAxis) {
    // The session runs across midnight, 21:30 (1290) to 05:15. The close counts the next day's
    // minutes on top of 24 h, 315 + 1440 = 1755, so the length is 1755 - 1290 = 465.
    const MarketHours night = marketHours("21:30", "05:15");
    EXPECT_EQ(night.close, 1755);
    EXPECT_EQ(night.length(), 465);
    const TrendLayout layout = TrendLayout::of(1000, 600, night);
    // sessionMinute(60) is 01:00 on that running scale, 1500. Its x is the 210 minutes from the
    // 21:30 open times pixels per minute, shifted by 80.
    EXPECT_EQ(layout.xOfMinute(night.sessionMinute(60), night),
              static_cast<int>((1500 - 1290) * layout.pixelsPerMinute + 80));
    // The labels between open and close are not every half hour: 09:35 to 11:00 shows only 10:30
    // between them, while 09:30 to 10:30 shows 10:00.
    EXPECT_EQ(marketHours("09:35", "11:00").axisTexts,
              (std::vector<std::string>{"09:35", "10:30", "11:00"}));
    EXPECT_EQ(marketHours("09:30", "10:30").axisTexts,
              (std::vector<std::string>{"09:30", "10:00", "10:30"}));
}

TEST(TrendModel, VolumeScaleAndGrids) {
    // The scale top stays above the largest volume: both 95 and 100 give 110, and 0 gives 10.
    EXPECT_EQ(volumeScaleMax(95), 110);
    EXPECT_EQ(volumeScaleMax(0), 10);
    EXPECT_EQ(volumeScaleMax(100), 110);
    EXPECT_EQ(gridFor(400).lines, 12);  // trunc(360/30) = 12, even
    EXPECT_EQ(gridFor(370).lines, 10);  // 11 is odd: one less
    EXPECT_FALSE(gridFor(60).labels);   // too low for labels
    EXPECT_EQ(volumePercentLabel(0, 4), "+100%");
    EXPECT_EQ(volumePercentLabel(2, 4), "+50%");
    EXPECT_EQ(volumePercentLabel(1, 4), "+75%");
    EXPECT_EQ(volumePercentLabel(3, 4), "+25%");
}

TEST(TrendModel, LiveMinutesFoldJoinAndCrossMidnight) {
    // The session runs 06:00 to 05:00 the next day, so 23:59:30 on 20161212 and 00:00:10 on
    // 20161213 fall in one session.
    const MarketHours hours = marketHours("06:00", "05:00");
    TrendSeries series;
    TrendTradeNode update;
    update.price = "100.5";
    update.volume = "3";
    update.time = "10:00:05";
    // addLive refuses updates until a packet has been loaded.
    EXPECT_FALSE(series.addLive(update, "20161212", hours));  // nothing loaded yet
    ASSERT_TRUE(series.load(packetOf({{"09:58:00", "100"}})));
    // 10:00:05 is a later minute than the loaded 09:58 node, so it adds a second node.
    EXPECT_TRUE(series.addLive(update, "20161212", hours));
    update.time = "10:00:50";
    update.price = "100.7";
    series.addLive(update, "20161212", hours);  // same minute: one node, volumes summed
    ASSERT_EQ(series.minutes().size(), 2u);
    EXPECT_EQ(series.minutes().back().volume, "6");
    EXPECT_EQ(series.minutes().back().price, "100.7");
    // The first price after midnight opens its own minute.
    update.time = "23:59:30";
    series.addLive(update, "20161212", hours);
    update.time = "00:00:10";
    // The date passed in is joined to the clock time, so the node after midnight reads 20161213.
    series.addLive(update, "20161213", hours);
    // Four nodes: 09:58, 10:00, 23:59 and the one after midnight.
    EXPECT_EQ(series.minutes().size(), 4u);
    EXPECT_EQ(series.minutes().back().time, "20161213 00:00:10");
}

TEST(TrendModel, FlatDayAndVolumelessPricesStayFinite) {
    const MarketHours hours = marketHours("06:00", "05:00");
    TrendSeries series;
    ASSERT_TRUE(series.load(packetOf({{"06:00:00", "100"}, {"06:01:00", "100"}})));
    // Both prices equal the close, so the deviation is 0, and every point and average must still
    // land on the centre line.
    EXPECT_EQ(series.deviation(), 0);
    const TrendLayout layout = TrendLayout::of(800, 600, hours);
    const Grid grid = gridFor(layout.split);
    for (const TrendPoint& point : series.points(layout, hours, grid)) {
        EXPECT_EQ(point.y, layout.centre);
        EXPECT_EQ(point.averageY, layout.centre);
    }
    // Previous close 1.15, between the two prices.
    TrendTradePacket* silent = packetOf({{"06:00:00", "1.1"}, {"06:01:00", "1.2"}}, "1.15");
    // All volumes cleared, so the weighted average has no weight to divide by.
    for (TrendTradeNode* n = silent->first; n; n = n->next) n->volume = "0";
    ASSERT_TRUE(series.load(silent));
    series.points(layout, hours, grid);
    EXPECT_EQ(series.minutes()[1].average, "1.200000");  // no volume: the price itself
}

// The average line is the day's volume-weighted price so far, minute by minute, drawn at the
// height of that price.
TEST(TrendModel, TheAverageLineWeighsEachMinutesPriceByItsVolume) {
    const MarketHours hours = marketHours("06:00", "05:00");
    TrendSeries series;
    TrendTradePacket* packet =
        packetOf({{"06:00:00", "100"}, {"06:01:00", "102"}, {"06:02:00", "101"}});
    const char* volumes[] = {"10", "30", "60"};
    int i = 0;
    // Replaces the default volume 10 node by node; the walk relies on exactly three nodes.
    for (TrendTradeNode* n = packet->first; n; n = n->next) n->volume = volumes[i++];
    ASSERT_TRUE(series.load(packet));
    const TrendLayout layout = TrendLayout::of(800, 600, hours);
    const Grid grid = gridFor(layout.split);
    const auto points = series.points(layout, hours, grid);
    // Worked by hand: 100, then (1000 + 3060) / 40 = 101.5, then (1000 + 3060 + 6060) / 100 =
    // 101.2.
    const double expected[] = {100.0, (100.0 * 10 + 102.0 * 30) / 40,
                               (100.0 * 10 + 102.0 * 30 + 101.0 * 60) / 100};
    for (std::size_t m = 0; m < 3; ++m) {
        EXPECT_NEAR(std::stod(series.minutes()[m].average), expected[m], 1e-6) << m;
        EXPECT_EQ(points[m].averageY, series.yOfPrice(expected[m], layout, grid)) << m;
    }
}

// The cross-hair's price tag reads a height of the price area back into a price.
TEST(TrendModel, AHeightReadsBackAsThePriceDrawnThere) {
    const MarketHours hours = marketHours("06:00", "05:00");
    TrendSeries series;
    // Prices 100 and 104 around a close of 101.
    ASSERT_TRUE(series.load(packetOf({{"06:00:00", "100"}, {"06:01:00", "104"}}, "101")));
    const TrendLayout layout = TrendLayout::of(800, 600, hours);
    const Grid grid = gridFor(layout.split);
    for (const double price : {97.0, 99.5, 101.0, 103.0, 104.0}) {
        const int y = series.yOfPrice(price, layout, grid);
        // yOfPrice returns a whole pixel, so reading it back may be off by up to a fiftieth of the
        // deviation.
        EXPECT_NEAR(series.priceAtY(y, layout, grid), price, series.deviation() / 50) << price;
    }
    // The centre height reads back exactly as the previous close.
    EXPECT_DOUBLE_EQ(series.priceAtY(layout.centre, layout, grid), 101.0);
}

TEST(TrendModel, PacketsWithoutCodeAreIgnoredAndEmptyOnesTakeTheHeaderRange) {
    TrendSeries series;
    // A packet with an empty code is refused and leaves the series unloaded.
    TrendTradePacket* anonymous = packetOf({{"06:00:00", "100"}});
    anonymous->code.clear();
    EXPECT_FALSE(series.load(anonymous));
    EXPECT_FALSE(series.loaded());
    // A packet with no minutes still loads. The range then comes from the header, high 101 against
    // close 100, which gives a deviation of 1.
    ASSERT_TRUE(series.load(packetOf({})));
    EXPECT_TRUE(series.minutes().empty());
    EXPECT_EQ(series.highest(), 101);
    EXPECT_EQ(series.deviation(), 1);
}

TEST(TrendModel, PriceLabelsAroundThePreviousClose) {
    // D = 2 over a close of 100 with 4 lines: 1% a line.
    EXPECT_EQ(priceLabel(0, 4, 100, 2, 2).left, "100.00");
    EXPECT_EQ(priceLabel(0, 4, 100, 2, 2).right, "+0.00%");
    const GridLabel up = priceLabel(2, 4, 100, 2, 2);
    EXPECT_EQ(up.left, "102.00");
    EXPECT_EQ(up.right, "+2.00%");
    EXPECT_EQ(up.colour, 1);
    const GridLabel down = priceLabel(-1, 4, 100, 2, 2);
    EXPECT_EQ(down.left, "99.00");
    EXPECT_EQ(down.right, "-1.00%");
    EXPECT_EQ(priceLabel(1, 4, 0, 2, 2).left, "0.00");  // no previous close
    // A deviation wider than the close: below the centre the line stands for no price, above
    // it still does.
    EXPECT_EQ(priceLabel(-2, 4, 100, 300, 2).left, "0.00");
    EXPECT_EQ(priceLabel(-2, 4, 100, 300, 2).right, "-300.00%");
    EXPECT_EQ(priceLabel(2, 4, 100, 300, 2).left, "400.00");
    EXPECT_EQ(priceLabel(-2, 4, 100, 100, 2).right, "0.00%");  // the line at a price of 0
    EXPECT_EQ(priceLabel(2, 4, 200000, 1000000, 2).left, "1200000.00");
}

}  // namespace
