// The chart views as a trader uses them, against the demo exchange: Enter on a board row opens
// the candles from the bar history service, the toolbar reloads periods and opens the trend, the
// trend's title button starts five-level depth from the depth link, Esc goes back to the board.
#include "client/ui/CKLineDlg.h"
#include "client/ui/CQuodeskDlg.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/CStatusBar.h"
#include "client/ui/ChartPanes.h"
#include "client/ui/KTrendChartDlg.h"
#include "client/ui/TradeDesk.h"
#include "client/ui/core/BoardGroups.h"
#include "common/TextCodec.h"
#include "extern/login/LoginDialog.h"
#include "extern/orderentry/COrderDlg.h"
#include "plugins/candles/CKChartDlg.h"
#include "plugins/depth/CRealTradeChartDlg.h"
#include "plugins/desk/CBusinessPlatformDlg.h"
#include "plugins/toolbar/CToolBarDlg.h"
#include "plugins/trend/CKTrendDlg.h"
#include "sim/Exchange.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/OffscreenGrab.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TypedLogin.h"
#include "widgets/CTabCtrlEx.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <tuple>

namespace {

using testing_support::pumpUntil;

constexpr int kLimitMs = 20000;

class ChartsEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        window.onLoginShown =
            testing_support::typedLogin(QStringLiteral("charts"), QStringLiteral("analog123"));
        ASSERT_TRUE(window.start());
        ASSERT_TRUE(pumpUntil([&] { return window.tabs().count() == 6; }, kLimitMs));
    }
    void TearDown() override { window.shutDown(); }

    // Shows a tab and clicks a row of it, as a trader does; returns the row's contract code.
    std::string chooseRow(int tab, int row) {
        window.tabs().setCurrentIndex(tab);
        CQuoteBoardDlg* page = window.page(tab);
        EXPECT_TRUE(pumpUntil(
            [&] {
                return page->list().rowCount() > row &&
                       page->list().itemText(row, 1) != QStringLiteral("---");
            },
            kLimitMs));
        QTest::mouseClick(&page->list(), Qt::LeftButton, {}, QPoint(60, 22 + 22 * row + 11));
        EXPECT_EQ(page->selectedIndex(), row);
        return window.board()
            .groups()[static_cast<std::size_t>(tab)]
            .contracts[static_cast<std::size_t>(row)]
            .contract.code;
    }
    QAbstractButton* toolbarButton(int index) {
        const auto buttons = window.findChildren<CToolbarButton*>();
        return buttons.value(index);
    }
    CKChartDlg& candles() {
        return *dynamic_cast<CKChartDlg*>(window.charts().candlePane().chart());
    }
    CKTrendDlg& trend() { return *dynamic_cast<CKTrendDlg*>(window.charts().trendPane().chart()); }
    CRealTradeChartDlg& depthOf(ChartPaneDlg& pane) {
        return *dynamic_cast<CRealTradeChartDlg*>(pane.depth());
    }
    bool candlesShow(const std::string& code, const std::string& period) {
        const candles::ChartModel& model = candles().model();
        return !window.charts().views().fetching() && model.code() == code &&
               model.period() == period && model.count() > 0 && candles().idle();
    }
    QString status() { return window.statusBar().paneText(0); }
    // Between two trading days of the demo market (05:00 to 06:00 on the exchange's clock,
    // which is this machine's; a minute's margin each side).
    static bool inSessionPause() {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const int minute = local.tm_hour * 60 + local.tm_min;
        return minute >= 4 * 60 + 59 && minute <= 6 * 60;
    }

    // The demo market quotes every day: its history and calendar say so, and today's trend
    // runs up to the present whatever the weekday.
    testing_support::ExchangeAndInstallation setup{400, true};
    testing_support::MessageBoxRecorder boxes{platform::kIdOk};
    CQuodeskDlg window{setup.folders};
};

TEST_F(ChartsEndToEnd, EnterPeriodsTrendFiveLevelsAndBack) {
    const std::string crude = chooseRow(0, 0);
    QTest::keyClick(&window.page(0)->list(), Qt::Key_Return);
    EXPECT_EQ(window.charts().views().view(), 1);
    EXPECT_TRUE(window.charts().candlePane().isVisible());
    EXPECT_FALSE(window.tabs().isVisible());
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(crude, "0"); }, kLimitMs));
    EXPECT_EQ(window.charts().candlePane().loadedCode(), crude);
    EXPECT_EQ(depthOf(window.charts().candlePane()).code(), crude);
    // The title follows the live quotes of the charted contract.
    const auto boardLast = [&] { return window.board().groups()[0].contracts[0].quote.last; };
    const std::string firstTitle = candles().title().texts[3];
    EXPECT_TRUE(pumpUntil(
        [&] {
            const ChartTitleInfo& title = candles().title();
            return title.texts[3] != firstTitle && title.texts[3] == boardLast();
        },
        kLimitMs))
        << firstTitle << " / " << boardLast();
    EXPECT_EQ(candles().title().texts[0].find(crude) != std::string::npos, true);

    // Every period button reloads its bars; 3 minutes has no button on the toolbar.
    const std::vector<std::pair<int, std::string>> periods = {{6, "1"},   {8, "5"},   {9, "15"},
                                                              {10, "30"}, {11, "60"}, {5, "0"}};
    for (const auto& [button, period] : periods) {
        QAbstractButton* b = toolbarButton(button);
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(pumpUntil([&] { return candlesShow(crude, period); }, kLimitMs)) << period;
    }

    // The trend: today's minutes, then live prices fold in.
    QTest::mouseClick(toolbarButton(4), Qt::LeftButton);
    EXPECT_TRUE(window.charts().trendPane().isVisible());
    ASSERT_TRUE(pumpUntil(
        [&] {
            return !window.charts().views().fetching() &&
                   window.charts().trendPane().loadedCode() == crude;
        },
        kLimitMs));
    const std::size_t minutes = trend().series().minutes().size();
    EXPECT_GT(minutes, 0u);
    const auto lastMinute = [&] {
        const auto& m = trend().series().minutes();
        return m.empty() ? std::string() : m.back().time + m.back().volume;
    };
    // The demo market's day ends at 05:00 and the next starts at 06:00: in between, no live
    // minute belongs to the trend shown, and none is folded in.
    const std::string before = lastMinute();
    if (!inSessionPause()) {
        EXPECT_TRUE(pumpUntil([&] { return lastMinute() != before; }, kLimitMs));
    }
    EXPECT_GT(depthOf(window.charts().trendPane()).ticks().size(),
              0u);  // the tick list follows too

    // 显示五档 in the trend's title: five levels from the depth link of this contract.
    const int w = trend().width();
    QTest::mouseClick(&trend(), Qt::LeftButton, {}, QPoint(w - 140, 8));
    EXPECT_EQ(window.charts().depthMode(), 1);
    EXPECT_EQ(window.charts().depthLinkCode(), crude);
    CRealTradeChartDlg& panel = depthOf(window.charts().trendPane());
    EXPECT_TRUE(panel.fiveLevels());
    EXPECT_TRUE(pumpUntil([&] { return panel.levels().sellPrices[0] != "---"; }, kLimitMs));
    EXPECT_NE(panel.levels().buyPrices[4], "---");

    // Esc: the board again, and the depth link stops.
    QTest::keyClick(&trend(), Qt::Key_Escape);
    EXPECT_EQ(window.charts().views().view(), 0);
    EXPECT_TRUE(window.tabs().isVisible());
    EXPECT_FALSE(window.charts().trendPane().isVisible());
    EXPECT_EQ(window.charts().depthLinkCode(), "");
    EXPECT_EQ(window.charts().depthMode(), 0);

    // A double-click on a row opens its trend; Enter from the trend goes back to the board.
    QTest::mouseDClick(&window.page(0)->list(), Qt::LeftButton, {}, QPoint(60, 33));
    EXPECT_EQ(window.charts().views().view(), 2);
    ASSERT_TRUE(pumpUntil([&] { return !window.charts().views().fetching(); }, kLimitMs));
    QTest::keyClick(&trend(), Qt::Key_Return);
    EXPECT_EQ(window.charts().views().view(), 0);
}

// A double-click on a bar switches the keyboard cursor on there, where the information box shows
// it: Left goes on to the bar before.
TEST_F(ChartsEndToEnd, LeftAfterADoubleClickOnABarGoesToTheBarBefore) {
    const std::string crude = chooseRow(0, 0);
    QTest::keyClick(&window.page(0)->list(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(crude, "0"); }, kLimitMs));
    const candles::ChartModel& model = candles().model();
    ASSERT_GT(model.end() - model.start(), candles::ChartModel::kMinimumBars);  // keys move
    const QRect pane = candles().paneRect(CKChartDlg::PricePane);
    const double slot =
        22 * (model.count() <= candles::ChartModel::kMinimumBars ? 1.0 : model.scale(pane.width()));
    const int offset = (model.end() - model.start()) / 2;  // a bar in the middle of the window
    const int bar = model.start() + offset;
    const QPoint onBar(pane.left() + static_cast<int>((offset + 0.5) * slot), pane.center().y());
    QTest::mouseDClick(&candles(), Qt::LeftButton, {}, onBar);
    ASSERT_TRUE(model.cursorOn());
    QTest::keyClick(&candles(), Qt::Key_Left);
    EXPECT_TRUE(model.cursorOn());
    EXPECT_EQ(model.cursor(), bar - 1);
}

// The window glyph in a chart's title gives the chart the whole pane, the depth panel hidden;
// pressed again, the depth panel is back at the right, 250 wide, and the chart beside it.
TEST_F(ChartsEndToEnd, TheFullScreenButtonGivesTheChartThePaneAndBack) {
    chooseRow(0, 0);
    QTest::keyClick(&window.page(0)->list(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return !window.charts().views().fetching(); }, kLimitMs));
    const auto press = [](QWidget* chart) {
        const QPoint glyph(chart->width() - 37, 8);
        QTest::mouseMove(chart, glyph);
        QTest::mouseClick(chart, Qt::LeftButton, {}, glyph);
    };
    const struct {
        const char* name;
        QAbstractButton* toolbar;  // what opens the view: 日线 or 分时
    } views[] = {{"candles", toolbarButton(5)}, {"trend", toolbarButton(4)}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        ASSERT_NE(v.toolbar, nullptr);
        QTest::mouseClick(v.toolbar, Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return !window.charts().views().fetching(); }, kLimitMs));
        ChartPaneDlg& pane = window.charts().views().view() == 1
                                 ? static_cast<ChartPaneDlg&>(window.charts().candlePane())
                                 : window.charts().trendPane();
        ASSERT_TRUE(pane.isVisible());
        const QRect whole = pane.rect();
        const QRect beside(0, 0, whole.width() - ChartPaneDlg::kDepthWidth, whole.height());
        ASSERT_EQ(pane.chart()->geometry(), beside);
        press(pane.chart());
        EXPECT_EQ(pane.chart()->geometry(), whole);
        EXPECT_FALSE(pane.depth()->isVisible());
        press(pane.chart());
        EXPECT_EQ(pane.chart()->geometry(), beside);
        EXPECT_TRUE(pane.depth()->isVisible());
        EXPECT_EQ(pane.depth()->geometry(),
                  QRect(beside.width(), 0, ChartPaneDlg::kDepthWidth, whole.height()));
    }
}

// The main contract's five-minute bars run into its live bar: the history's last close is the live
// price and the live bar opens near it.
TEST_F(ChartsEndToEnd, TheMainContractsHistoryRunsIntoItsLiveBar) {
    const std::string main = chooseRow(0, 2);
    ASSERT_NE(main.find("1612"), std::string::npos);
    QTest::keyClick(&window.page(0)->list(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(main, "0"); }, kLimitMs));
    QTest::mouseClick(toolbarButton(8), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(main, "5"); }, kLimitMs));
    QTest::qWait(3000);  // live ticks fold into the last bar
    ASSERT_TRUE(pumpUntil([&] { return candles().idle(); }, kLimitMs));
    const auto& bars = candles().model().kline();
    ASSERT_GE(bars.size(), 2u);
    const double live = std::atof(window.board().groups()[0].contracts[2].quote.last.c_str());
    const double last = std::atof(bars.back().close.c_str());
    const double before = std::atof(bars[bars.size() - 2].close.c_str());
    EXPECT_NEAR(last, live, 0.02 + 1e-9);
    EXPECT_NEAR(before, last, 0.30) << "the bar before the live one ends far from it";
    // The live bar's volume grows as the board's 总手 does, lot for lot.
    const auto sample = [&] {
        const auto& bar = candles().model().kline().back();
        return std::tuple{bar.label, std::atoll(bar.volume.c_str()),
                          std::atoll(window.board().groups()[0].contracts[2].quote.volume.c_str())};
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto [label0, bar0, board0] = sample();
        QTest::qWait(2000);
        const auto [label1, bar1, board1] = sample();
        if (label1 != label0) continue;  // a new bar began meanwhile: look again
        EXPECT_GT(board1, board0);
        EXPECT_EQ(bar1 - bar0, board1 - board0);
        break;
    }
    testing_support::keepPicture(window.charts().candlePane(), "chart-candles.png");
}

// The bar history is asked per product, and its bars are the main contract's past: the chart of
// another month shows them moved by the month's live spread and says so in its title, so that the
// series runs into the month's own prices; today's daily bar keeps the history's volume. Gold's
// months lie 51 ticks apart, far more than the market moves in a few minutes.
TEST_F(ChartsEndToEnd, AnotherMonthShowsTheMainContractsBarsMovedByItsSpread) {
    window.tabs().setCurrentIndex(1);
    CQuoteBoardDlg& gold = *window.page(1);
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (int row = 0; row < 3; ++row)
                if (gold.list().rowCount() < 3 ||
                    gold.list().itemText(row, 1) == QStringLiteral("---"))
                    return false;
            return true;
        },
        kLimitMs));
    gold.list().setFocus();
    QTest::keyClick(&gold.list(), Qt::Key_PageUp);  // the first row
    const std::string month = gold.selectedCode();
    const auto quoteOf = [&](auto matches) -> const market::QuoteRecord* {
        for (const ui::BoardContract& c : window.board().groups()[1].contracts)
            if (matches(c)) return &c.quote;
        return nullptr;
    };
    const market::QuoteRecord* monthQuote =
        quoteOf([&](const ui::BoardContract& c) { return c.contract.code == month; });
    const market::QuoteRecord* mainQuote =
        quoteOf([](const ui::BoardContract& c) { return ui::isMainContract(c.contract.name); });
    ASSERT_NE(monthQuote, nullptr);
    ASSERT_NE(mainQuote, nullptr);
    ASSERT_NE(monthQuote, mainQuote) << "the first row is the main contract";
    const auto live = [](const market::QuoteRecord* quote) {
        return std::atof(quote->last.c_str());
    };
    ASSERT_GT(std::abs(live(monthQuote) - live(mainQuote)), 3.0);
    // Within 25 ticks of the month's live price: the main contract's lie 51 ticks away.
    const auto nearTheMonth = [&](const std::string& price) {
        return std::abs(std::atof(price.c_str()) - live(monthQuote)) < 2.5;
    };
    const std::string whose = common::gbk("(主力K线+价差)");

    QTest::keyClick(&gold.list(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(month, "0"); }, kLimitMs));
    EXPECT_NE(candles().title().texts[0].find(whose), std::string::npos)
        << candles().title().texts[0];
    const int minute = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_hour * 60 + local.tm_min;
    }();
    if (minute >= 6 * 60 + 10) {  // the main contract has traded a while today
        QTest::qWait(1000);       // live ticks fold into today's bar
        ASSERT_TRUE(pumpUntil([&] { return candles().idle(); }, kLimitMs));
        const long long day = std::atoll(candles().model().kline().back().volume.c_str());
        const long long lots = std::atoll(monthQuote->volume.c_str());
        EXPECT_GT(day, 3 * lots) << day << " lots today, " << lots << " of them the month's: "
                                 << "the bar holds the month's lots alone, against the main "
                                    "contract's before it";
    }

    QTest::mouseClick(toolbarButton(6), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(month, "1"); }, kLimitMs));
    QTest::qWait(2000);  // live ticks fold into the last bar
    ASSERT_TRUE(pumpUntil([&] { return candles().idle(); }, kLimitMs));
    const auto& bars = candles().model().kline();
    ASSERT_GE(bars.size(), 2u);
    EXPECT_NEAR(std::atof(bars.back().close.c_str()), live(monthQuote), 0.3 + 1e-9);
    for (std::size_t i = bars.size() - std::min<std::size_t>(5, bars.size()); i < bars.size(); ++i)
        EXPECT_TRUE(nearTheMonth(bars[i].close)) << bars[i].label << " " << bars[i].close;
    EXPECT_NE(candles().title().texts[0].find(whose), std::string::npos);

    // The trend the same way.
    QTest::mouseClick(toolbarButton(4), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil(
        [&] {
            return !window.charts().views().fetching() &&
                   window.charts().trendPane().loadedCode() == month;
        },
        kLimitMs));
    const auto& minutes = trend().series().minutes();
    ASSERT_GE(minutes.size(), 2u);
    for (std::size_t i = minutes.size() - std::min<std::size_t>(5, minutes.size());
         i < minutes.size(); ++i)
        EXPECT_TRUE(nearTheMonth(minutes[i].price)) << minutes[i].time << " " << minutes[i].price;
    EXPECT_NE(trend().series().header().name.find(common::gbk("(主力分时+价差)")),
              std::string::npos);
}

// Trades made while the contract's history is on its way (the service answers late) are folded
// into the last bar once the history is shown: the bar keeps step with the board's 总手 across the
// reload, give or take the trades between the ask and the service's answer.
TEST_F(ChartsEndToEnd, TradesWhileTheHistoryLoadsFoldIntoTheLastBar) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int minute = local.tm_hour * 60 + local.tm_min;
    if (minute < 6 * 60 + 1 || minute > 23 * 60 + 58)
        GTEST_SKIP() << "the demo market keeps no minutes between midnight and 06:00";
    const std::string main = chooseRow(0, 2);
    QTest::keyClick(&window.page(0)->list(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(main, "0"); }, kLimitMs));
    QTest::mouseClick(toolbarButton(11), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(main, "60"); }, kLimitMs));
    // The last bar's lots less the board's: what the chart lacks of the day, the same until a
    // trade is lost or counted twice.
    const auto sample = [&] {
        const auto& bar = candles().model().kline().back();
        const long long board =
            std::atoll(window.board().groups()[0].contracts[2].quote.volume.c_str());
        return std::tuple{bar.label, std::atoll(bar.volume.c_str()) - board, board};
    };
    ASSERT_TRUE(setup.exchange->soapFaults().command("stall", 1500));
    bool compared = false;
    for (int attempt = 0; attempt < 3 && !compared; ++attempt) {
        const auto [label0, lacking0, board0] = sample();
        QTest::mouseClick(toolbarButton(11), Qt::LeftButton);  // the same period, fetched afresh
        ASSERT_TRUE(window.charts().views().fetching());
        ASSERT_TRUE(pumpUntil(
            [&] {
                return !window.charts().views().fetching() &&
                       window.charts().candlePane().loadedCode() == main && candles().idle();
            },
            kLimitMs));
        const auto [label1, lacking1, board1] = sample();
        if (label1 != label0) continue;  // a new bar began meanwhile: again
        ASSERT_GT(board1, board0);       // the market traded while the history was on its way
        EXPECT_LT(std::llabs(lacking1 - lacking0) * 4, board1 - board0)
            << "lots traded " << board1 - board0 << ", lost (-) or doubled (+) "
            << lacking1 - lacking0;
        compared = true;
    }
    EXPECT_TRUE(compared) << "a new bar began during every reload";
    ASSERT_TRUE(setup.exchange->soapFaults().command("ok", 0));
}

// While the market link is down, everything it feeds is dimmed: the depth panel, the order form's
// ask and bid, and the notice stays when the trader goes back to the board.
TEST_F(ChartsEndToEnd, AnOutageDimsWhatItFeedsAndItsNoticeStays) {
    const std::string crude = chooseRow(0, 2);
    QTest::keyClick(&window.page(0)->list(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(crude, "0"); }, kLimitMs));
    CRealTradeChartDlg& panel = depthOf(window.charts().candlePane());
    auto& desk = *window.tradeDesk().desk();
    auto& form = *dynamic_cast<COrderDlg*>(desk.page(desk::kEntryPage));
    setup.exchange->refuseConnections(std::chrono::seconds(8));
    setup.exchange->dropLinks(sim::MarketLink);
    const QString notice = QStringLiteral("行情中断：灰色报价不是实时价格");
    ASSERT_TRUE(pumpUntil([&] { return panel.stale() && status() == notice; }, kLimitMs));
    EXPECT_TRUE(
        pumpUntil([&] { return form.askText().contains(QStringLiteral("行情中断")); }, kLimitMs));
    QTest::keyClick(&candles(), Qt::Key_Escape);  // back to the board
    EXPECT_EQ(window.charts().views().view(), 0);
    EXPECT_EQ(status(), notice);
    // The link is back: live again, and the notice goes.
    EXPECT_TRUE(pumpUntil(
        [&] {
            return !panel.stale() && status().isEmpty() &&
                   !form.askText().contains(QStringLiteral("行情中断"));
        },
        30000));
}

TEST_F(ChartsEndToEnd, AnotherContractDuringAFetchNeverMixesAndAStallFailsResponsively) {
    // Crude's bars are held back by the service; meanwhile the trader picks gold.
    const std::string crude = chooseRow(0, 0);
    ASSERT_TRUE(setup.exchange->soapFaults().command("stall", 1500));
    QTest::keyClick(&window.page(0)->list(), Qt::Key_Return);
    EXPECT_TRUE(window.charts().views().fetching());
    QTest::keyClick(&candles(), Qt::Key_Escape);
    const std::string gold = chooseRow(1, 0);
    QTest::keyClick(&window.page(1)->list(), Qt::Key_Return);
    ASSERT_TRUE(setup.exchange->soapFaults().command("ok", 0));
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(gold, "0"); }, kLimitMs));
    // Gold trades above 1000 and crude below 100: no bar of the chart is crude's.
    const candles::ChartModel& shown = candles().model();
    for (const candles::KLineItem& bar : shown.kline())
        EXPECT_GT(std::atof(bar.close.c_str()), 1000) << bar.label;
    EXPECT_NE(crude, gold);

    // A service that does not answer: the window keeps running and reports the failure.
    ASSERT_TRUE(setup.exchange->soapFaults().command("stall", 6000));
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
    beat.start(50);
    QTest::mouseClick(toolbarButton(8), Qt::LeftButton);
    EXPECT_EQ(status(), QStringLiteral("正在请求WebService,稍后再试！"));
    EXPECT_TRUE(
        pumpUntil([&] { return status() == QStringLiteral("WebService失败！"); }, kLimitMs));
    EXPECT_GT(ticks, 10);  // the window thread ran all along
    EXPECT_FALSE(window.charts().views().fetching());
    // The chart says so and makes no bars of live prices alone.
    EXPECT_TRUE(window.charts().candlePane().historyFailedShown());
    QTest::qWait(1500);
    EXPECT_EQ(candles().model().count(), 0);
    // Once the service answers again, ⟳ loads the chart.
    ASSERT_TRUE(setup.exchange->soapFaults().command("ok", 0));
    QTest::mouseClick(toolbarButton(1), Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return candlesShow(gold, "5"); }, kLimitMs));
    EXPECT_FALSE(window.charts().candlePane().historyFailedShown());
}

// A right click on the candles opens the chart's menu: the period shown is checked, another
// period reloads the bars, 返回报价 goes back to the board.
TEST_F(ChartsEndToEnd, TheChartMenuSwitchesPeriodsAndGoesBack) {
    const std::string crude = chooseRow(0, 0);
    QTest::keyClick(&window.page(0)->list(), Qt::Key_Return);
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(crude, "0"); }, kLimitMs));
    const auto openMenu = [&]() -> QMenu* {
        QWidget* chart = window.charts().candlePane().chart();
        QTest::mouseClick(chart, Qt::RightButton, {}, QPoint(300, 200));
        QMenu* menu = nullptr;
        pumpUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
                  2000);
        return menu;
    };
    const auto item = [](QMenu* menu, const QString& text) -> QAction* {
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        return nullptr;
    };
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(item(menu, QStringLiteral("日线")), nullptr);
    EXPECT_TRUE(item(menu, QStringLiteral("日线"))->isChecked());
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(item(menu, QStringLiteral("5分钟"))).center());
    EXPECT_TRUE(pumpUntil([&] { return candlesShow(crude, "5"); }, kLimitMs));
    // 指标: KDJ in the lower pane; F7 steps on to RSI.
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(item(menu, QStringLiteral("5分钟"))->isChecked());
    QAction* indicators = item(menu, QStringLiteral("指标 (F7)"));
    ASSERT_NE(indicators, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(indicators).center());
    QMenu* choices = indicators->menu();
    ASSERT_TRUE(pumpUntil([&] { return choices->isVisible(); }, 2000));
    EXPECT_TRUE(item(choices, QStringLiteral("MACD"))->isChecked());
    QTest::mouseClick(choices, Qt::LeftButton, {},
                      choices->actionGeometry(item(choices, QStringLiteral("KDJ"))).center());
    EXPECT_EQ(candles().model().indicator(), candles::Indicator::Kdj);
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    QTest::keyClick(window.charts().candlePane().chart(), Qt::Key_F7);
    EXPECT_EQ(candles().model().indicator(), candles::Indicator::Rsi);
    EXPECT_EQ(window.charts().indicator(), 2);
    // Another period loads with RSI still shown, and F7 steps on from it to BOLL.
    QTest::mouseClick(toolbarButton(9), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return candlesShow(crude, "15"); }, kLimitMs));
    EXPECT_EQ(candles().model().indicator(), candles::Indicator::Rsi);
    QTest::keyClick(window.charts().candlePane().chart(), Qt::Key_F7);
    EXPECT_EQ(candles().model().indicator(), candles::Indicator::Boll);
    EXPECT_EQ(window.charts().indicator(), 3);
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(item(menu, QStringLiteral("返回报价 (Esc)"))).center());
    EXPECT_TRUE(pumpUntil([&] { return window.tabs().isVisible(); }, kLimitMs));
}

}  // namespace
