/*
 * Drives the trend chart through its exported dll_KTrend* functions and checks both its model (the
 * series' minutes, deviation, highest) and its painted pixels. Each test gets a fresh chart from
 * the fixture, sized 900x600 like its host, so the fixed pixel positions the tests read (title
 * regions, buttons at offsets from the right edge) match. Most tests set the market times and
 * precision, then load a packet from emptyDay, then feed live trade nodes. A live node sent before
 * any packet is ignored. Title buttons are tested by clicks, with a message box recorder catching
 * presses made while no parent window is set.
 */
#include "plugins/trend/CKTrendDlg.h"
#include "plugins/trend/Trendix.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

// Builds a one-day packet with no trade nodes whose high and low both equal the previous close, so
// the day starts with a price range of zero.
TrendTradePacket* emptyDay(const std::string& prevClose) {
    TrendTradePacket header;
    header.code = "EURUSD";
    header.name = "欧元";
    header.date = "20161212";
    header.prevClose = prevClose;
    header.high = prevClose;
    header.low = prevClose;
    return makeTrendPacket(header, {});
}

class TrendixTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host.resize(900, 600);
        // The cast yields null if the exported function returns another widget type, and the
        // ASSERT in SetUp then stops the test before any use of chart.
        chart = dynamic_cast<CKTrendDlg*>(dll_ShowKTrendDlg(&host));
        ASSERT_NE(chart, nullptr);
        // The chart takes the host's size so that TrendLayout::of(900, 600, ...) in the tests
        // computes the same layout the chart paints with.
        chart->resize(900, 600);
        host.show();
    }
    QWidget host;
    CKTrendDlg* chart = nullptr;
};

TEST_F(TrendixTest, AFlatVolumelessDayPaintsAndFoldsLivePrices) {
    dll_KTrendSetOpeMarketTime(chart, "05:15", "05:00");
    const int precision = 4;
    dll_KTrendSetPrecision(chart, &precision);
    TrendTradeNode live;
    live.price = "1.0500";
    live.volume = "0";
    live.time = "10:00:01";
    dll_KTrendAddTradeRealData(chart, &live);  // before any packet: ignored
    EXPECT_TRUE(chart->series().minutes().empty());
    dll_KTrendAddTradePacket(chart, emptyDay("1.0500"));
    dll_KTrendAddTradeRealData(chart, &live);  // the price of the previous close, no volume
    // The second node is 39 seconds after the first and within the same minute, so it folds into
    // that minute rather than adding one; hence exactly one minute below.
    live.time = "10:00:40";
    dll_KTrendAddTradeRealData(chart, &live);
    ASSERT_EQ(chart->series().minutes().size(), 1u);
    // Price, high, low and previous close are all 1.0500, so the deviation is zero.
    EXPECT_EQ(chart->series().deviation(), 0);
    const QImage shown = chart->grab().toImage();  // paints without a range to divide by
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(chart->series().minutes()[0].average, "1.050000");
    // The first hour label is the first time passed to dll_KTrendSetOpeMarketTime, not the second.
    EXPECT_EQ(chart->hours().axisTexts.front(), "05:15");
}

TEST_F(TrendixTest, TitleButtonsReportToTheHostOrSayWhatWasPressed) {
    testing_support::MessageBoxRecorder boxes;
    const int w = chart->width();
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(w - 140, 8));  // 显示五档 without a host
    // With no parent window set, the press is reported in a message box naming the button.
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"买卖5档"});
    testing_support::RecordingSink host;
    dll_KTrendSetParentWnd(chart, &host);
    dll_KTrendRegistMsgID(chart, 4, 1029);
    dll_KTrendRegistMsgID(chart, 5, 1030);
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(w - 220, 8));  // 显示一档
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(w - 140, 8));
    // y = 30 lies below the title buttons, so this click sends nothing; two messages, one per
    // button, in click order, and no further box show the host took over.
    QTest::mouseClick(chart, Qt::LeftButton, {}, QPoint(w - 140, 30));  // below the buttons
    ASSERT_EQ(host.messages().size(), 2u);
    EXPECT_EQ(host.messages()[0].message, 1029u);
    EXPECT_EQ(host.messages()[1].message, 1030u);
    EXPECT_EQ(boxes.texts().size(), 1u);
}

TEST_F(TrendixTest, DoubleClickTogglesTheCrossHairInsideTheChartOnly) {
    dll_KTrendAddTradePacket(chart, emptyDay("45.00"));
    QTest::mouseDClick(chart, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_TRUE(chart->crossHair());
    EXPECT_FALSE(chart->grab().toImage().isNull());  // the information box with no minute
    // x = 20 lies on the price labels, outside the plot, so the double click leaves the cross hair
    // on.
    QTest::mouseDClick(chart, Qt::LeftButton, {}, QPoint(20, 200));  // on the price labels
    EXPECT_TRUE(chart->crossHair());
    QTest::mouseDClick(chart, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_FALSE(chart->crossHair());
}

// The title's change in percent and the last price's tag follow the last minute: red above the
// previous close, green below.
TEST_F(TrendixTest, TheTitlesPercentAndThePriceTagTakeTheColourOfTheMove) {
    dll_KTrendSetOpeMarketTime(chart, "05:15", "05:00");
    const int precision = 4;
    dll_KTrendSetPrecision(chart, &precision);
    dll_KTrendAddTradePacket(chart, emptyDay("1.0500"));
    QColor tag;
    // Sends one live node at the given price, grabs the chart, counts strongly red and strongly
    // green pixels in the title's percent area (x 272 to 321, y 4 to 19), stores the colour at x =
    // 3 on the price's row (the price tag) and returns (only red, only green).
    const auto colours = [&](const char* price) {
        TrendTradeNode live;
        live.price = price;
        live.volume = "5";
        live.time = "10:00:01";
        dll_KTrendAddTradeRealData(chart, &live);
        const QImage shown = chart->grab().toImage();
        int red = 0, green = 0;
        for (int y = 4; y < 20; ++y)
            for (int x = 272; x < 322; ++x) {
                const QColor c = shown.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 120;
                green += c.green() > 180 && c.red() < 80;
            }
        // Recomputes the chart's layout for 900x600 so yOfPrice gives the same row the chart
        // painted the tag on.
        const trend::TrendLayout layout = trend::TrendLayout::of(900, 600, chart->hours());
        const int y =
            chart->series().yOfPrice(std::stod(price), layout, trend::gridFor(layout.split));
        tag = shown.pixelColor(3, y);
        return std::make_pair(red > 0 && green == 0, green > 0 && red == 0);
    };
    // 1.0600 is above the previous close of 1.0500, so the percent is red only and the tag takes
    // the red colour.
    EXPECT_EQ(colours("1.0600"), std::make_pair(true, false));
    EXPECT_EQ(tag, QColor(255, 60, 57));
    // Same time, so the same minute now ends at 1.0400, below the close: green only.
    EXPECT_EQ(colours("1.0400"), std::make_pair(false, true));
    EXPECT_EQ(tag, QColor(0, 150, 0));
}

// The title's high and low are the packet's: a live price beyond them moves the chart's range,
// not the two title values.
TEST_F(TrendixTest, TheTitlesHighAndLowAreThePackets) {
    dll_KTrendSetOpeMarketTime(chart, "05:15", "05:00");
    const int precision = 4;
    dll_KTrendSetPrecision(chart, &precision);
    dll_KTrendAddTradePacket(chart, emptyDay("1.0500"));
    // Crops the title's high and low text (x 447, y 4, 145x16) so the two grabs can be compared as
    // images.
    const auto highAndLow = [&] { return chart->grab().toImage().copy(447, 4, 145, 16); };
    const QImage before = highAndLow();
    TrendTradeNode live;
    live.volume = "5";
    // Two nodes a minute apart, 1.0700 and 1.0300, both outside the packet's 1.0500 high and low.
    for (const auto& [time, price] : {std::pair{"10:00:01", "1.0700"}, {"10:01:01", "1.0300"}}) {
        live.time = time;
        live.price = price;
        dll_KTrendAddTradeRealData(chart, &live);
    }
    ASSERT_EQ(chart->series().minutes().size(), 2u);
    // The series' highest follows the live price while the cropped title stays pixel for pixel as
    // before.
    EXPECT_EQ(chart->series().highest(), 1.07);
    EXPECT_EQ(highAndLow(), before);
}

}  // namespace
