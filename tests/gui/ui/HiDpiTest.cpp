// The window at a device pixel ratio of 2, as on a high-density screen: laid out as at 1, with
// text, lines and the chart's bars drawn at the screen's own pixels instead of doubled ones.
#include "client/ui/CCaptionBar.h"
#include "client/ui/CKLineDlg.h"
#include "client/ui/CQuodeskDlg.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/CStatusBar.h"
#include "client/ui/ChartPanes.h"
#include "client/ui/core/ChartViews.h"
#include "plugins/candles/CKChartDlg.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/OffscreenGrab.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TypedLogin.h"
#include "widgets/CTabCtrlEx.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using testing_support::pumpUntil;

constexpr int kLimitMs = 20000;

// Aligned 2 x 2 blocks of `image` inside `area` (in the widget's units) whose four pixels are not
// all the same. A picture drawn at half the resolution and doubled has none.
int finerThanDoubled(const QImage& image, const QRect& area) {
    int blocks = 0;
    const QRect pixels(area.topLeft() * 2, area.size() * 2);
    for (int y = pixels.top(); y + 1 <= pixels.bottom(); y += 2)
        for (int x = pixels.left(); x + 1 <= pixels.right(); x += 2) {
            const QRgb p = image.pixel(x, y);
            if (image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p ||
                image.pixel(x + 1, y + 1) != p)
                ++blocks;
        }
    return blocks;
}

QRect areaIn(QWidget& window, QWidget& child) {
    return QRect(child.mapTo(&window, QPoint(0, 0)), child.size());
}

TEST(HiDpi, TheBoardAndTheChartsAreDrawnAtTheScreensPixels) {
    testing_support::ExchangeAndInstallation setup{400, true};
    testing_support::MessageBoxRecorder boxes{platform::kIdOk};
    CQuodeskDlg window{setup.folders};
    window.onLoginShown =
        testing_support::typedLogin(QStringLiteral("hidpi"), QStringLiteral("analog123"));
    ASSERT_TRUE(window.start());
    ASSERT_EQ(window.devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    ASSERT_TRUE(pumpUntil([&] { return window.tabs().count() == 6; }, kLimitMs));
    window.showNormal();
    window.resize(1100, 720);
    CQuoteBoardDlg& crude = *window.page(0);
    ASSERT_TRUE(pumpUntil(
        [&] {
            return crude.list().rowCount() > 0 &&
                   crude.list().itemText(0, 1) != QStringLiteral("---") &&
                   window.statusBar().paneText(1) == QStringLiteral("交易服务器：连接成功") &&
                   window.statusBar().paneText(2) == QStringLiteral("查询服务器：连接成功");
        },
        kLimitMs));

    // Laid out in the same units as at a ratio of 1; the picture has twice the pixels each way.
    EXPECT_EQ(window.tabs().geometry().topLeft(), QPoint(20, 25));
    const QImage board = testing_support::grabWidget(window);
    ASSERT_EQ(board.size(), window.size() * 2);
    const QRect tabs = areaIn(window, window.tabs());
    EXPECT_GT(finerThanDoubled(board, QRect(tabs.topLeft(), QSize(tabs.width(), 20))), 50);
    EXPECT_GT(finerThanDoubled(board, areaIn(window, crude.list())), 50);
    QWidget* caption = window.findChild<CCaptionBar*>();
    ASSERT_NE(caption, nullptr);
    EXPECT_GT(finerThanDoubled(board, areaIn(window, *caption)), 50);
    testing_support::keepPicture(window, "hidpi-board.png");

    // The candles: each pane image has the screen's pixels, and the composed chart keeps them.
    QTest::mouseClick(&crude.list(), Qt::LeftButton, {}, QPoint(60, 33));
    QTest::keyClick(&crude.list(), Qt::Key_Return);
    auto& chart = *dynamic_cast<CKChartDlg*>(window.charts().candlePane().chart());
    ASSERT_TRUE(pumpUntil(
        [&] {
            return !window.charts().views().fetching() && chart.model().count() > 0 && chart.idle();
        },
        kLimitMs));
    const QImage& prices = chart.paneImage(CKChartDlg::PricePane);
    EXPECT_EQ(prices.devicePixelRatio(), 2.0);
    EXPECT_EQ(prices.height(), chart.paneRect(CKChartDlg::PricePane).height() * 2);
    const QImage charted = testing_support::grabWidget(chart);
    EXPECT_GT(finerThanDoubled(charted, chart.paneRect(CKChartDlg::PricePane)), 200);
    const QRect title(0, 0, chart.width(), 20);
    EXPECT_GT(finerThanDoubled(charted, title), 50);
}

}  // namespace
