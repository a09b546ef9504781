#include "platform/gui/QtMessageBox.h"
#include "plugins/candles/CKChartDlg.h"
#include "plugins/candles/Candlix.h"
#include "plugins/candles/core/ChartLayout.h"
#include "tests/support/OffscreenGrab.h"
#include "tests/support/RecordingSink.h"

#include "common/Numbers.h"
#include "common/TextCodec.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <random>

namespace {

using testing_support::pumpUntil;

// Bars given as (open, close) pairs; high and low one unit outside the body.
StockTradePacket* packetOf(const std::vector<std::pair<double, double>>& bars,
                           const std::string& period = "5", const std::string& volume = "100") {
    std::vector<StockTradeNode> nodes(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const auto [open, close] = bars[i];
        nodes[i].label =
            "20150105 10:" + std::string(i < 10 ? "0" : "") + std::to_string(i % 60) + ":00";
        nodes[i].open = std::to_string(open);
        nodes[i].close = std::to_string(close);
        nodes[i].high = std::to_string(std::max(open, close) + 1);
        nodes[i].low = std::to_string(std::min(open, close) - 1);
        nodes[i].volume = volume;
    }
    return makePacket("CL1612", "Crude", period, nodes);
}

struct Chart {
    QWidget host;
    CKChartDlg* chart;
    testing_support::RecordingSink sink;
    Chart() {
        host.resize(800, 600);
        chart = static_cast<CKChartDlg*>(dll_ShowKChartDlg(&host));
        chart->resize(800, 600);
        host.show();
    }
    void load(StockTradePacket* packet) {
        dll_KChartAddPacket(chart, packet);
        EXPECT_TRUE(pumpUntil([&] { return chart->idle(); }, 20000));
    }
    QImage grab() { return testing_support::grabWidget(*chart); }
};

TEST(Candlix, UpCandlesAreRedOutlinesWithBlackBodiesAndDownCandlesAreFilledCyan) {
    Chart c;
    // Bar 0 falls, bar 1 rises strongly: unscaled, 22 pixels a bar from the pane's left edge.
    c.load(packetOf({{50, 20}, {20, 80}}));
    const QImage image = c.grab();
    const QRect pane = c.chart->paneRect(CKChartDlg::PricePane);
    const int upper = pane.top() + pane.height() / 4;  // above the averages, inside the up body
    EXPECT_EQ(image.pixelColor(pane.left() + 22 + 0, upper), QColor(255, 60, 57));  // up: outline
    EXPECT_EQ(image.pixelColor(pane.left() + 22 + 10, upper), QColor(0, 0, 0));  // up: black body
    const int downBody = pane.top() + pane.height() * 2 / 3;
    EXPECT_EQ(image.pixelColor(pane.left() + 10, downBody), QColor(0, 255, 255));  // down: filled
}

// The widest volume label with its decimals ("999999.00") is drawn whole inside the left axis,
// in a smaller size, rather than cut at the chart's left edge.
TEST(Candlix, AWideVolumeLabelStaysInsideTheAxis) {
    Chart c;
    c.load(packetOf({{40, 41}, {41, 40}, {40, 42}}, "5", "999999"));
    const QImage image = c.grab();
    const QRect volume = c.chart->paneRect(CKChartDlg::VolumePane);
    // Whole lots, right-aligned in the box from 5 to 80 pixels: ink up to its right end.
    int inBox = 0, atEdge = 0, atRight = 0;
    for (int y = volume.top() - 10; y < volume.top() + 10; ++y) {
        for (int x = 1; x <= 2; ++x) atEdge += image.pixelColor(x, y) != QColor(Qt::black);
        for (int x = 5; x < 80; ++x) inBox += image.pixelColor(x, y) != QColor(Qt::black);
        for (int x = 76; x < 80; ++x) atRight += image.pixelColor(x, y) != QColor(Qt::black);
    }
    EXPECT_EQ(atEdge, 0);
    EXPECT_GT(inBox, 40);
    EXPECT_GT(atRight, 0);
}

// A click on a pixel of an average's colour selects the pane's lines, which then carry white
// squares every fourth bar; a click on the black background clears the selection.
TEST(Candlix, AClickOnALinesColourSelectsItsPaneAndShowsTheSquares) {
    Chart c;
    std::vector<std::pair<double, double>> bars;
    for (int i = 0; i < 40; ++i) bars.push_back({40.0 + i, 41.0 + i});  // averages apart
    c.load(packetOf(bars));
    const QRect pane = c.chart->paneRect(CKChartDlg::PricePane);
    const auto find = [&](const QImage& image, const QColor& colour) {
        int found = 0;
        QPoint at;
        for (int y = pane.top(); y < pane.bottom(); ++y)
            for (int x = pane.left() + 1; x < pane.right(); ++x)
                if (image.pixelColor(x, y) == colour) {
                    at = QPoint(x, y);
                    ++found;
                }
        return std::pair{at, found};
    };
    const QColor ma10(255, 255, 0), square(252, 252, 252);
    const auto [onLine, lineFound] = find(c.grab(), ma10);
    ASSERT_GT(lineFound, 0);
    const int whiteBefore = find(c.grab(), square).second;
    QTest::mouseClick(c.chart, Qt::LeftButton, {}, onLine);
    EXPECT_TRUE(c.chart->linesSelected(CKChartDlg::PricePane));
    EXPECT_FALSE(c.chart->linesSelected(CKChartDlg::VolumePane));
    ASSERT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
    EXPECT_GT(find(c.grab(), square).second, whiteBefore + 40);  // 10 bars x 5 lines of squares
    // Black: the selection goes, and the squares with it.
    QPoint black = pane.topLeft() + QPoint(2, 2);
    for (int x = pane.left() + 2; c.grab().pixelColor(x, black.y()) != Qt::black; ++x)
        black.setX(x + 1);
    QTest::mouseClick(c.chart, Qt::LeftButton, {}, black);
    EXPECT_FALSE(c.chart->linesSelected(CKChartDlg::PricePane));
    ASSERT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
    EXPECT_EQ(find(c.grab(), square).second, whiteBefore);
}

// The keys a host hands over: Left and Right move the keyboard cursor (switching it on at the last
// bar), Up and Down zoom, Esc switches the cursor off; other keys and key-ups do nothing.
TEST(Candlix, KeysMoveTheCursorZoomAndEscapeEndsIt) {
    Chart c;
    std::vector<std::pair<double, double>> bars(40, {50, 51});
    c.load(packetOf(bars));
    const candles::ChartModel& model = c.chart->model();
    // Actions wait while a render runs: each key is followed by the render it starts.
    const auto key = [&](unsigned code, unsigned message = 256) {
        const ChartKeyRecord record{message, code};
        dll_KChartSetKeyDownValue(c.chart, &record);
        EXPECT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
    };
    ASSERT_EQ(model.end(), 40);
    key(37);  // Left
    EXPECT_TRUE(model.cursorOn());
    EXPECT_EQ(model.cursor(), 38);
    key(39);  // Right
    EXPECT_EQ(model.cursor(), 39);
    key(37, 257);  // a key-up
    key(65);       // another key
    EXPECT_EQ(model.cursor(), 39);
    key(27);  // Esc
    EXPECT_FALSE(model.cursorOn());
    // Up zooms in by the step, trunc((end - start + 1) / 10) bars, keeping the last bar; Down
    // zooms out by the step of the narrower window.
    key(38);
    EXPECT_EQ(model.start(), 4);
    EXPECT_EQ(model.end(), 40);
    key(40);
    EXPECT_EQ(model.start(), 1);
    EXPECT_FALSE(model.cursorOn());
}

TEST(Candlix, DoubleClickOnTheVolumePaneGivesItTheLowerArea) {
    Chart c;
    c.load(packetOf({{10, 11}, {11, 12}, {12, 11}}));
    const int H = c.chart->height();
    const candles::ChartLayout all = candles::chartLayout(c.chart->width(), H, 0);
    const int T = all.T, B = all.B;
    QTest::mouseDClick(c.chart, Qt::LeftButton, {}, QPoint(300, T + B / 2));
    EXPECT_EQ(c.chart->paneMode(), 1);
    const QRect volume = c.chart->paneRect(CKChartDlg::VolumePane);
    EXPECT_EQ(volume.top() + volume.height(), H - 16);
    QTest::mouseDClick(c.chart, Qt::LeftButton, {}, QPoint(300, T + 40));
    EXPECT_EQ(c.chart->paneMode(), 0);
    // A packet loaded in the volume-only mode lays every pane out again for all panes.
    QTest::mouseDClick(c.chart, Qt::LeftButton, {}, QPoint(300, T + B / 2));
    ASSERT_EQ(c.chart->paneMode(), 1);
    c.load(packetOf({{10, 11}, {11, 12}}, "15"));
    EXPECT_EQ(c.chart->paneMode(), 0);
    const QRect after = c.chart->paneRect(CKChartDlg::VolumePane);
    EXPECT_EQ(after.top(), all.volume.top);
    EXPECT_EQ(after.height(), all.volume.height);
}

TEST(Candlix, NotificationsGoToRegisteredNumbersOnly) {
    Chart c;
    dll_KChartSetParentWnd(c.chart, &c.sink);
    dll_KChartRegistMsgID(c.chart, 7, 1032);
    dll_KChartRegistMsgID(c.chart, 6, 1031);
    dll_KChartRegistMsgID(c.chart, 9, 5000);  // no such slot
    c.load(packetOf({}, "15"));               // an empty packet still tells its period
    ASSERT_TRUE(pumpUntil([&] { return !c.sink.messagesOf(1032).empty(); }));
    EXPECT_EQ(c.sink.messagesOf(1032)[0].wParam, 15u);

    std::vector<std::pair<double, double>> bars(40, {10, 11});
    c.load(packetOf(bars));
    dll_KChartOperate(c.chart, 1, 2);  // zoom out to the whole series
    pumpUntil([&] { return c.chart->idle(); }, 20000);
    c.chart->send(1026, 0, 0);  // title button 0: scroll left at start 0 wants more history
    ASSERT_TRUE(pumpUntil([&] { return !c.sink.messagesOf(1031).empty(); }));
    EXPECT_FALSE(c.sink.messagesOf(1031)[0].sent);  // posted
    EXPECT_TRUE(c.sink.messagesOf(0).empty());      // index 0 unregistered: nothing
    EXPECT_TRUE(c.sink.messagesOf(5000).empty());
}

bool hasColour(const QImage& image, const QRect& area, const QColor& colour) {
    for (int x = area.left(); x < area.right(); ++x)
        for (int y = area.top(); y < area.bottom(); ++y)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

// The tone of the text drawn in `area`: 'r' red, 'g' green, 'w' grey-white, '-' none.
char toneOf(const QImage& image, const QRect& area) {
    int red = 0, green = 0, grey = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) < 100) continue;  // background, edges
            red += c.red() > c.green() + 60;
            green += c.green() > c.red() + 60;
            grey += std::abs(c.red() - c.green()) < 16 && std::abs(c.green() - c.blue()) < 16;
        }
    if (red + green + grey == 0) return '-';
    return red >= green && red >= grey ? 'r' : (green >= grey ? 'g' : 'w');
}

// The keyboard cursor's information box: each price against the previous bar's close, red
// above, green below, grey when equal; Esc puts the box away.
TEST(Candlix, TheInformationBoxColoursEachPriceAgainstThePreviousClose) {
    Chart c;
    c.load(packetOf({{40, 45}, {45, 50}, {50, 55}}));  // each bar opens at the close before it
    const auto key = [&](unsigned code) {
        const ChartKeyRecord record{256, code};
        dll_KChartSetKeyDownValue(c.chart, &record);
        EXPECT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
    };
    key(37);  // Left: the cursor comes on and steps to the middle bar
    QImage image = c.grab();
    // Open 45 (equal), high 51, low 44, close 50 against the close 45 before.
    const int rows[4] = {83, 117, 151, 185};
    std::string tones;
    for (const int y : rows) tones += toneOf(image, QRect(5, y, 73, 18));
    EXPECT_EQ(tones, "wrgr");
    key(27);  // Esc
    EXPECT_EQ(toneOf(c.grab(), QRect(5, 83, 73, 18)), '-');
}

// The last price's tag on the price axis: red above the previous close, green below, at the
// height of the last close.
TEST(Candlix, TheLastPriceTagIsRedAboveThePreviousCloseAndGreenBelow) {
    Chart c;
    c.load(packetOf({{40, 45}, {45, 50}, {50, 55}}));
    const QRect pane = c.chart->paneRect(CKChartDlg::PricePane);
    const candles::WindowRanges& r = c.chart->model().ranges();
    const int y = pane.top() + static_cast<int>((r.priceTop - 55) / (r.priceTop - r.priceBottom) *
                                                pane.height());
    const auto tagAt = [&](const char* previousClose) {
        ChartTitleInfo title;
        title.texts[7] = previousClose;
        dll_KChartSetTitleInfo(c.chart, &title);
        return c.grab().pixelColor(3, y);
    };
    EXPECT_EQ(tagAt("50"), QColor(255, 60, 57));
    EXPECT_EQ(tagAt("60"), QColor(0, 150, 0));
}

// A working order's dashed line lies across the price pane at its price and goes when the
// list no longer has it; a buy's fill is a red ▲ under its price at its bar.
TEST(Candlix, OwnOrderLinesComeAndGoAndFillsMarkTheirBar) {
    Chart c;
    c.load(packetOf({{40, 45}, {45, 50}, {50, 55}}));
    const QRect pane = c.chart->paneRect(CKChartDlg::PricePane);
    const candles::WindowRanges& r = c.chart->model().ranges();
    const auto yOf = [&](double v) {
        return pane.top() +
               static_cast<int>((r.priceTop - v) / (r.priceTop - r.priceBottom) * pane.height());
    };
    const auto redPixels = [&](const QImage& image, int y) {
        int red = 0;
        for (int x = pane.left() + 80; x < pane.left() + 300; ++x)
            if (image.pixelColor(x, y) == QColor(255, 60, 57)) ++red;
        return red;
    };
    const std::vector<ChartOrderMark> marks{
        {ChartOrderMark::WorkingOrder, 0, 47.3, "B 2 @ 47.30", {}}};
    dll_KChartSetOwnMarks(c.chart, &marks);
    EXPECT_GT(redPixels(c.grab(), yOf(47.3)), 40);  // dashed: about half the pixels
    const std::vector<ChartOrderMark> none;
    dll_KChartSetOwnMarks(c.chart, &none);
    EXPECT_EQ(redPixels(c.grab(), yOf(47.3)), 0);
    // A fill within the middle bar (10:01): its ▲'s tip just under the price, at the bar's middle.
    const std::vector<ChartOrderMark> fill{
        {ChartOrderMark::Fill, 0, 47.3, {}, "20150105 10:01:30"}};
    dll_KChartSetOwnMarks(c.chart, &fill);
    const QImage image = c.grab();
    EXPECT_EQ(image.pixelColor(pane.left() + 22 + 11, yOf(47.3) + 8), QColor(255, 60, 57));
}

// Every text the trader reads over the panes has a place of its own: the cost line's and a stop
// order's labels at the day's high, both price tags with the information box shown, and an order
// beyond the price scale, which shows as a mark at the pane's lower edge.
TEST(Candlix, NoTextIsDrawnOverAnother) {
    Chart c;
    c.load(packetOf({{40, 45}, {45, 50}, {50, 55}}));  // the high, 56, in the last bar
    ChartTitleInfo title;
    title.texts[7] = "50";
    dll_KChartSetTitleInfo(c.chart, &title);
    const std::vector<ChartOrderMark> marks{
        {ChartOrderMark::WorkingOrder, 1, 56, "S 1 @ 56.00 stop", {}},
        {ChartOrderMark::AverageCost, 0, 55.9, "cost 55.90", {}},
        {ChartOrderMark::WorkingOrder, 0, 30, "B 2 @ 30.00", {}}};
    dll_KChartSetOwnMarks(c.chart, &marks);
    const ChartKeyRecord left{256, 37};
    dll_KChartSetKeyDownValue(c.chart, &left);  // the information box comes on
    ASSERT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
    const QRect pane = c.chart->paneRect(CKChartDlg::PricePane);
    const candles::WindowRanges& r = c.chart->model().ranges();
    const int yLast = pane.top() + static_cast<int>((r.priceTop - 55) /
                                                    (r.priceTop - r.priceBottom) * pane.height());
    QTest::mouseMove(c.chart, QPoint(300, yLast + 4));  // the cross-hair's tag by the last's
    const QImage image = c.grab();
    testing_support::keepPicture(*c.chart, "chart-labels.png");
    const std::vector<candles::Box>& boxes = c.chart->labelBoxes();
    ASSERT_GE(boxes.size(), 8u);  // the box, two tags, two markers, three own labels
    for (std::size_t a = 0; a < boxes.size(); ++a)
        for (std::size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_FALSE(boxes[a].overlaps(boxes[b])) << boxes[a].left << "," << boxes[a].top << " "
                                                      << boxes[b].left << "," << boxes[b].top;
    // Both tags stand right of the information box: the cross-hair's where it points, the last
    // price's (in the colour of a rise) moved just clear of it.
    EXPECT_EQ(image.pixelColor(84, yLast + 4), QColor(0, 97, 255));
    int rise = 0;
    for (int y = yLast - 30; y <= yLast + 30; ++y)
        rise += image.pixelColor(84, y) == QColor(255, 60, 57);
    EXPECT_GE(rise, 15);
    // The order at 30, below the scale, is a red label at the pane's lower edge.
    int red = 0;
    for (int y = pane.bottom() - 16; y <= pane.bottom(); ++y)
        for (int x = pane.center().x(); x <= pane.right(); ++x)
            red += image.pixelColor(x, y) == QColor(255, 60, 57);
    EXPECT_GT(red, 20);
}

// The title's texts end before the buttons: at the places they have on a wide chart, packed by
// their widths on one beside the depth panel of a 1024-pixel screen.
TEST(Candlix, TheTitleEndsBeforeTheButtonsAtAnyWidth) {
    Chart c;
    c.load(packetOf({{40, 45}, {45, 50}, {50, 55}}));
    ChartTitleInfo title;
    title.texts = {common::gbk("原油1702"), "5", "", "46.15", "46.10", "46.65", "45.80", "46.00"};
    dll_KChartSetTitleInfo(c.chart, &title);
    for (const int width : {1200, 754}) {
        c.chart->resize(width, 600);
        c.grab();
        EXPECT_LE(c.chart->titleEnd(), width - 280) << width;
        if (width == 1200) EXPECT_GT(c.chart->titleEnd(), 627);  // 昨收's value at its place
    }
}

std::vector<std::pair<double, double>> wideSeries() {
    std::vector<std::pair<double, double>> bars;
    for (int i = 0; i < 3000; ++i) bars.push_back({10.0 + i % 7, 10.5 + i % 5});
    return bars;
}

TEST(Candlix, ZoomingInAtTheOldestBarsNeverShowsMore) {
    Chart c;
    c.load(packetOf(wideSeries()));
    for (int i = 0; i < 200 && c.chart->model().start() > 0; ++i) {
        c.chart->send(1026, 0, 0);
        ASSERT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
    }
    ASSERT_EQ(c.chart->model().start(), 0);
    const int before = c.chart->model().end();
    dll_KChartOperate(c.chart, 1, 1);
    ASSERT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
    EXPECT_EQ(c.chart->model().start(), 0);
    EXPECT_LT(c.chart->model().end(), before);
}

TEST(Candlix, EveryBarOfAWideSeriesShowsAtScreenScaleWithItsAverages) {
    Chart c;
    c.host.resize(2400, 600);
    c.chart->resize(2400, 600);
    c.load(packetOf(wideSeries()));
    // Zoomed out as far as it goes: more bars than the widest slot image holds.
    for (int i = 0; i < 100; ++i) {
        const int shown = c.chart->model().end() - c.chart->model().start();
        dll_KChartOperate(c.chart, 1, 2);
        ASSERT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
        if (c.chart->model().end() - c.chart->model().start() == shown) break;
    }
    ASSERT_GT(c.chart->model().end() - c.chart->model().start(),
              CKChartDlg::kMaxSlotImageWidth / 22);
    const QImage image = c.grab();
    const QRect pane = c.chart->paneRect(CKChartDlg::PricePane);
    int lit = 0;
    for (int x = pane.left(); x < pane.right(); ++x)
        for (int y = pane.top(); y < pane.bottom(); y += 3)
            lit += image.pixelColor(x, y) != QColor(Qt::black);
    EXPECT_GT(lit, pane.width());  // candles across the width
    // The series repeats every 35 bars, so every average is one flat line; MA60 is drawn last.
    EXPECT_TRUE(hasColour(image, pane, QColor(128, 128, 255)));
}

// At the default 200 bars the panes are shrunk: up candles (outlines), MACD bars and the
// averages, all one pixel wide at 22 pixels a bar, must survive it.
TEST(Candlix, ShrunkPanesKeepTheirOnePixelLines) {
    Chart c;
    std::vector<std::pair<double, double>> bars;
    for (int i = 0; i < 300; ++i)
        bars.push_back(i % 2 ? std::pair{10.0, 14.0} : std::pair{14.0, 10.0});
    c.load(packetOf(bars));
    ASSERT_EQ(c.chart->model().end() - c.chart->model().start(), 200);
    const QImage image = c.grab();
    const QRect price = c.chart->paneRect(CKChartDlg::PricePane);
    const QRect macd = c.chart->paneRect(CKChartDlg::MacdPane);
    int upColumns = 0;
    for (int x = price.left(); x < price.right(); ++x) {
        bool up = false;
        for (int y = price.top(); y < price.bottom() && !up; ++y)
            up = image.pixelColor(x, y) == QColor(255, 60, 57);
        upColumns += up;
    }
    EXPECT_GE(upColumns, 90);  // about one in three of 630 columns holds an up outline
    EXPECT_TRUE(hasColour(image, price, QColor(252, 252, 252)));  // MA5
    EXPECT_TRUE(hasColour(image, macd, QColor(238, 238, 0)));     // DEA
}

TEST(Candlix, APacketWhileLoadingIsDroppedAndUpdatesMeanwhileFollowIt) {
    Chart c;
    dll_KChartAddPacket(c.chart, packetOf({{10, 11}}));
    dll_KChartAddPacket(c.chart, packetOf({{10, 11}, {11, 12}, {12, 13}}));  // still loading: freed
    auto* live = new StockTradeNode;
    live->label = "20150105 10:07:00";
    live->open = live->high = live->low = live->close = "12";
    live->volume = "3";
    dll_KChartAddData(c.chart, live);  // during the load: applied after it
    ASSERT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
    EXPECT_EQ(c.chart->model().count(), 2);
    EXPECT_EQ(c.chart->model().kline().back().close, "12");
}

// The indicator chosen stays through every load: another period, another contract, a reload.
TEST(Candlix, TheChosenIndicatorStaysThroughEveryLoad) {
    Chart c;
    for (const candles::Indicator chosen :
         {candles::Indicator::Kdj, candles::Indicator::Rsi, candles::Indicator::Boll}) {
        dll_KChartSetIndicator(c.chart, static_cast<int>(chosen));
        c.load(packetOf({{10, 11}, {11, 12}, {12, 13}}, "15"));
        EXPECT_EQ(c.chart->model().indicator(), chosen);
        c.load(packetOf({{20, 21}, {21, 22}}, "0"));
        EXPECT_EQ(c.chart->model().indicator(), chosen);
    }
}

// Ten thousand ticks of one five-minute bar, while renders run back to back and a load runs at
// the start: the bar's volume is their sum and its high and low their extremes.
TEST(Candlix, NoTickIsLostWhileTheChartLoadsAndRenders) {
    Chart c;
    dll_KChartAddPacket(c.chart, packetOf({{40, 41}, {41, 42}}));
    std::mt19937 random(7);
    double price = 45, high = 0, low = 1e9;
    std::int64_t volume = 0;
    const std::uint64_t rendersBefore = c.chart->rendersDone();
    for (int i = 0; i < 10000; ++i) {
        price += (static_cast<int>(random() % 5) - 2) * 0.01;
        high = std::max(high, price);
        low = std::min(low, price);
        const int lots = 1 + static_cast<int>(random() % 20);
        volume += lots;
        auto* tick = new StockTradeNode;
        tick->label = "20150105 10:06:00";
        tick->open = tick->high = tick->low = tick->close = std::to_string(price);
        tick->volume = std::to_string(lots);
        dll_KChartAddData(c.chart, tick);
        if (i % 1000 == 999) {  // a render finishes and the next starts, ticks still coming
            const std::uint64_t done = c.chart->rendersDone();
            ASSERT_TRUE(pumpUntil([&] { return c.chart->rendersDone() > done; }, 20000));
        }
    }
    ASSERT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
    const auto& bar = c.chart->model().kline().back();
    EXPECT_EQ(bar.label, "20150105 10:05:00");
    const std::int64_t counted = common::leadingInteger(bar.volume);
    EXPECT_EQ(counted, volume);
    EXPECT_NEAR(common::leadingNumber(bar.high), high, 1e-6);
    EXPECT_NEAR(common::leadingNumber(bar.low), std::min(low, 40.0 + 2), 1e-6);
    EXPECT_GT(c.chart->rendersDone() - rendersBefore, 10u);
    std::printf("FIGURE candle_ticks_lost_pct %.2f\n",
                100.0 * static_cast<double>(volume - counted) / static_cast<double>(volume));
}

// The title's buttons tell the host; boxes of their own appear only when the chart has no host.
TEST(Candlix, TitleButtonsShowNoBoxInAHost) {
    testing_support::MessageBoxRecorder boxes;
    Chart c;
    c.load(packetOf({{10, 11}, {11, 12}}));
    const int W = c.chart->width();
    const auto click = [&](int x) {
        QTest::mouseMove(c.chart, QPoint(x, 8));
        QTest::mouseClick(c.chart, Qt::LeftButton, {}, QPoint(x, 8));
    };
    click(W - 13);  // 3: maximise, without a host
    ASSERT_EQ(boxes.texts(), std::vector<std::string>{"Max 按下!"});
    dll_KChartSetParentWnd(c.chart, &c.sink);
    dll_KChartRegistMsgID(c.chart, 5, 1030);
    click(W - 13);   // 3 is not registered by this host: nothing
    click(W - 150);  // 5: five depth levels, registered
    EXPECT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(c.sink.messagesOf(1030).size(), 1u);
}

// A drag over bars and 区间统计: a box with the figures of the chosen bars.
TEST(Candlix, RangeStatisticsOfADraggedBand) {
    platform::ScopedMessageBoxPresenter dialogs(platform::qtMessageBoxPresenter());
    Chart c;
    std::vector<std::pair<double, double>> bars;
    for (int i = 0; i < 60; ++i) bars.push_back({40.0 + i % 9, 40.5 + i % 7});
    const int decimals = 2;
    dll_KChartSetPrecision(c.chart, &decimals);
    c.load(packetOf(bars));
    const QRect pane = c.chart->paneRect(CKChartDlg::PricePane);
    QString said;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("区间统计")) menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said = box->text();
            testing_support::keepPicture(*box, "chart-range-stats.png");
            box->accept();
            answer.stop();
        }
    });
    answer.start(50);
    const int y = pane.top() + pane.height() / 2;
    QTest::mousePress(c.chart, Qt::LeftButton, {}, QPoint(pane.left() + 100, y));
    const QPointF to(pane.left() + 400, y);
    QMouseEvent drag(QEvent::MouseMove, to, c.chart->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(c.chart, &drag);
    QTest::mouseRelease(c.chart, Qt::LeftButton, {}, QPoint(pane.left() + 400, y));
    ASSERT_TRUE(pumpUntil([&] { return !said.isEmpty(); }, 10000));
    for (const char* part : {"区间统计", "K线数：", "开盘：", "收盘：", "最高：", "最低：",
                             "涨跌：", "振幅：", "成交量："})
        EXPECT_TRUE(said.contains(QString::fromUtf8(part))) << part << said.toStdString();
}

// A press, a move with the button held and a release: the trader's drag.
void drag(QWidget* widget, const QPoint& from, const QPoint& to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    const QPointF at(to);
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// Three hundred bars of an 800-pixel chart: the last 200 shown, 630 / 200 = 3.15 pixels a bar.
void loadThreeHundredBars(Chart& c) {
    std::vector<std::pair<double, double>> bars;
    for (int i = 0; i < 300; ++i) bars.push_back({40.0 + i % 9, 40.5 + i % 7});
    c.load(packetOf(bars));
    ASSERT_EQ(c.chart->paneRect(CKChartDlg::PricePane).width(), 630);
    ASSERT_EQ(c.chart->model().start(), 100);
    ASSERT_EQ(c.chart->model().end(), 300);
}

// A drag over bars and 区间放大: the window becomes the bars from the one under the band's left
// edge to the one under its right edge, at least 30 of them, never past the last bar.
TEST(Candlix, IntervalZoomShowsTheDraggedBars) {
    Chart c;
    const struct {
        int from, to;  // pixels right of the price pane's left edge
        int start, end;
    } cases[] = {
        {100, 400, 131, 227},  // trunc(100 / 3.15) = 31 and trunc(400 / 3.15) = 126, included
        {400, 100, 131, 227},  // dragged leftwards: the same bars
        {100, 130, 131, 161},  // eleven bars widen to thirty to the right
        {610, 625, 270, 300},  // near the last bar: the thirty end there
    };
    for (const auto& z : cases) {
        SCOPED_TRACE(z.from);
        ASSERT_NO_FATAL_FAILURE(loadThreeHundredBars(c));
        const QRect pane = c.chart->paneRect(CKChartDlg::PricePane);
        bool chosen = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("区间放大")) menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            chosen = true;
            answer.stop();
        });
        answer.start(50);
        const int y = pane.center().y();
        drag(c.chart, QPoint(pane.left() + z.from, y), QPoint(pane.left() + z.to, y));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(c.chart->model().start(), z.start);
        EXPECT_EQ(c.chart->model().end(), z.end);
        ASSERT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
    }
}

// A drag along the time strip at the bottom moves the window a bar for every 3.15 pixels: to the
// older bars when dragged right, to the newer when dragged left, never past the first or the last
// bar, the window keeping its width.
TEST(Candlix, ADragAlongTheTimeStripMovesTheWindow) {
    Chart c;
    ASSERT_NO_FATAL_FAILURE(loadThreeHundredBars(c));
    const QRect pane = c.chart->paneRect(CKChartDlg::PricePane);
    const int strip = c.chart->height() - 10;
    const struct {
        int from, to;  // pixels right of the price pane's left edge
        int start;
    } drags[] = {
        {300, 333, 90},   // 33 / 3.15 = 10.5: ten bars older
        {300, 285, 94},   // 15 / 3.15 = 4.8: four bars newer
        {300, 200, 100},  // 31 bars newer, held at the last bar
        {10, 610, 0},     // 190 bars older, held at the first bar
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.to);
        drag(c.chart, QPoint(pane.left() + d.from, strip), QPoint(pane.left() + d.to, strip));
        EXPECT_EQ(c.chart->model().start(), d.start);
        EXPECT_EQ(c.chart->model().end(), d.start + 200);
        ASSERT_TRUE(pumpUntil([&] { return c.chart->idle(); }, 20000));
    }
}

// A chart closed with a load queued frees the packet and tells its host nothing afterwards.
TEST(Candlix, ClosingWithWorkQueuedCallsNoOneAfterwards) {
    testing_support::RecordingSink sink;
    {
        QWidget host;
        auto* chart = static_cast<CKChartDlg*>(dll_ShowKChartDlg(&host));
        dll_KChartSetParentWnd(chart, &sink);
        dll_KChartRegistMsgID(chart, 7, 1032);
        std::vector<std::pair<double, double>> bars(200000, {10, 11});
        dll_KChartAddPacket(chart, packetOf(bars));
    }
    QTest::qWait(300);
    EXPECT_TRUE(sink.messagesOf(1032).empty());
}

}  // namespace
