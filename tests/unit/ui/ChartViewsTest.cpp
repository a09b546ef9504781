/*
 * Tests the chart view switch, the feed helpers that turn quotes into depth, info, candle and
 * trend records, the hand-off that passes one packet at a time to a chart, and the follower that
 * tells the window which code to show. RecordingHost stands in for the window: each call
 * ChartViews makes to it is recorded, such as showing a view, checking a toolbar button, setting
 * the status, stopping depth or starting a fetch. A fetch starts only through startFetch, and the
 * test ends it by passing resultOf(job, bars) to fetchDone, so the fetch state in ChartViews spans
 * that pair of calls. The follower tests move time by hand and read the window's messages from a
 * recording sink.
 */
#include "client/ui/core/ChartFeeds.h"
#include "client/ui/core/ChartViews.h"
#include "client/ui/core/PacketHandOff.h"

#include "common/TextCodec.h"

#include <gtest/gtest.h>

namespace {

using namespace ui;

// Records what the view switch asks of the window.
class RecordingHost : public ChartViewHost {
  public:
    // The selection the host reports; the tests change its code or product, or reset it to mean
    // nothing is selected.
    std::optional<services::FetchContract> selected =
        services::FetchContract{"CL1612", "原油1612", "45.00", "46.00", "44.00", "CL", "原油", "N"};
    int shown = -1;
    int checked = -1;
    std::string status;
    int depthStops = 0;
    std::vector<std::string> changes;
    std::vector<services::FetchJob> fetches;
    std::vector<std::string> candles;  // code and bar count of each hand-off
    int trendClears = 0;
    int trendPackets = 0;
    bool failureShown = false;

    std::optional<services::FetchContract> selectedContract() override { return selected; }
    void showView(int view) override { shown = view; }
    void checkToolbarButton(int button) override { checked = button; }
    void setStatus(const std::string& text) override { status = text; }
    void stopDepth() override { ++depthStops; }
    void clearTrend(const TrendTradePacket&, const std::string&, const std::string&, int) override {
        ++trendClears;
    }
    void contractChanged(const std::string& code) override { changes.push_back(code); }
    void updateTitle(int) override {}
    void showHistoryFailed(bool failed) override { failureShown = failed; }
    void startFetch(services::FetchJob job) override { fetches.push_back(std::move(job)); }
    // Records the code and bar count, then frees the packet, so each hand-off is used up here.
    void handCandles(StockTradePacket* packet, int) override {
        candles.push_back(packet->code + " " + std::to_string(packet->count));
        freePacket(packet);
    }
    // Counts trend packets and frees each one.
    void handTrend(TrendTradePacket* packet, const std::string&, const std::string&, int) override {
        ++trendPackets;
        freeTrendPacket(packet);
    }
};

ViewRequest request(int view, int period, bool forced = false) {
    ViewRequest r;
    r.view = view;
    r.period = period;
    r.forced = forced;
    return r;
}

// One-valued bars dated 20161212. Zero bars gives state kFetchNoBars, which the tests below expect
// ChartViews to treat as a failure.
services::FetchResult resultOf(const services::FetchJob& job, int bars) {
    services::FetchResult result;
    result.job = job;
    for (int i = 0; i < bars; ++i) {
        StockTradeNode bar;
        bar.label = "20161212";
        bar.open = bar.high = bar.low = bar.close = bar.volume = "1";
        result.bars.push_back(bar);
    }
    result.state = bars > 0 ? services::kFetchBars : services::kFetchNoBars;
    return result;
}

TEST(ChartViews, AFailedHistorySaysSoAndARefreshFetchesItAfresh) {
    RecordingHost host;
    ChartViews views(host);
    // A forced switch to the candle view at period 5 starts a fetch. A result with no bars marks
    // the history failed, shows the failure and sets the failed-fetch status.
    views.switchTo(request(kCandleView, 5, true), "20161212");
    views.fetchDone(resultOf(host.fetches.back(), 0), "20161212");
    EXPECT_TRUE(views.historyFailed());
    EXPECT_TRUE(host.failureShown);
    EXPECT_EQ(host.status, common::gbk(kFetchFailedText));
    views.refresh("20161212");  // the toolbar's ⟳
    ASSERT_EQ(host.fetches.size(), 2u);
    // The refresh asks again for the failed fetch's period as a fresh request and clears the
    // failure mark.
    EXPECT_TRUE(host.fetches.back().fresh);
    EXPECT_EQ(host.fetches.back().period, 5);
    EXPECT_FALSE(host.failureShown);
    views.fetchDone(resultOf(host.fetches.back(), 3), "20161212");
    EXPECT_FALSE(views.historyFailed());
    // Nothing to refresh on the board.
    views.switchTo(request(kBoardView, 5), "20161212");
    // On the board a refresh starts nothing, so the fetch count stays 2.
    views.refresh("20161212");
    EXPECT_EQ(host.fetches.size(), 2u);
}

TEST(ChartViews, PeriodButtonChecksItsButtonAndFetchesThatPeriod) {
    RecordingHost host;
    ChartViews views(host);
    // Period 3 checks toolbar button 7, starts one fresh fetch for that period and tells the host
    // once that the contract changed.
    views.switchTo(request(kCandleView, 3, true), "20161212");
    EXPECT_EQ(host.shown, kCandleView);
    EXPECT_EQ(host.checked, 7);
    EXPECT_EQ(host.status, common::gbk(kFetchingText));
    ASSERT_EQ(host.fetches.size(), 1u);
    EXPECT_EQ(host.fetches[0].period, 3);
    EXPECT_TRUE(host.fetches[0].fresh);
    EXPECT_EQ(host.changes, std::vector<std::string>{"CL1612"});
    EXPECT_TRUE(views.fetching());
    views.fetchDone(resultOf(host.fetches[0], 3), "20161212");
    EXPECT_FALSE(views.fetching());
    // The three bars arrive as one hand-off, recorded as "CL1612 3", and the status is cleared.
    EXPECT_EQ(host.candles, std::vector<std::string>{"CL1612 3"});
    EXPECT_EQ(host.status, "");
}

TEST(ChartViews, SwitchesDuringAFetchNeverStartASecondOne) {
    RecordingHost host;
    ChartViews views(host);
    // The period 1 fetch stays in flight for the rest of this test.
    views.switchTo(request(kCandleView, 1, true), "20161212");
    // Back to the board at once; the depth link stops.
    views.switchTo(request(kBoardView, 0), "20161212");
    EXPECT_EQ(host.shown, kBoardView);
    EXPECT_EQ(host.checked, 0);
    // Leaving for the board checks button 0 and stops the depth link once.
    EXPECT_EQ(host.depthStops, 1);
    // Another contract's trend while A's bars are still on their way: kept, not fetched.
    host.selected->code = "GC1612";
    host.selected->product = "GC";
    views.switchTo(request(kTrendView, 0), "20161212");
    // The trend switch for GC1612 starts no fetch while CL1612's is still running.
    EXPECT_EQ(host.fetches.size(), 1u);
    const services::FetchJob first = host.fetches[0];
    EXPECT_EQ(first.contract.code, "CL1612");  // the job holds the contract it asked for
    // Ending the first fetch hands its bars over, then runs the kept trend switch for the
    // selection as it is now.
    views.fetchDone(resultOf(first, 2), "20161212");
    EXPECT_EQ(host.candles, std::vector<std::string>{"CL1612 2"});
    ASSERT_EQ(host.fetches.size(), 2u);  // the kept switch runs now, for the new selection
    EXPECT_EQ(host.fetches[1].contract.code, "GC1612");
    EXPECT_EQ(host.fetches[1].view, kTrendView);
    EXPECT_EQ(host.shown, kTrendView);
}

TEST(ChartViews, FailuresReportAndAFailedWideningKeepsTheBars) {
    RecordingHost host;
    ChartViews views(host);
    views.switchTo(request(kCandleView, 5, true), "20161212");
    services::FetchJob job = host.fetches.back();
    // Swaps in a request filled from 20161209 to 20161212 for product CL at period 5, so the
    // window the views record starts on 20161209.
    job.request = market::MarketClock::fillFromDates("20161209", "20161212", "CL", 5);
    views.fetchDone(resultOf(job, 4), "20161212");
    // After the chart reports period 5, loadOlderBars starts a widening fetch for one older day
    // from the recorded start date.
    views.periodReported(5);
    views.loadOlderBars("20161212");
    ASSERT_EQ(host.fetches.size(), 2u);
    EXPECT_TRUE(host.fetches[1].widening);
    EXPECT_EQ(host.fetches[1].olderDays, 1);
    EXPECT_EQ(host.fetches[1].request.startDate, "20161209");
    // An empty widening result reports failure but hands nothing over, so the candle count stays 1
    // and the window still starts on 20161209.
    views.fetchDone(resultOf(host.fetches[1], 0), "20161212");
    EXPECT_EQ(host.status, common::gbk(kFetchFailedText));
    EXPECT_EQ(host.candles.size(), 1u);  // nothing handed over: the shown bars stay
    EXPECT_EQ(views.lastWindow().startDate, "20161209");
    // A plain failure clears the chart with an empty packet.
    views.switchTo(request(kCandleView, 5, true), "20161212");
    views.fetchDone(resultOf(host.fetches.back(), 0), "20161212");
    // A plain failure hands over an empty packet, recorded as "CL1612 0".
    EXPECT_EQ(host.candles.back(), "CL1612 0");
    EXPECT_FALSE(views.fetching());
}

TEST(ChartViews, ProductsWithoutHistoryOpenEmptyAndNoSelectionDoesNothing) {
    RecordingHost host;
    ChartViews views(host);
    // Product XX has no history: the forced switch starts no fetch and hands over an empty packet
    // straight away.
    host.selected->product = "XX";
    views.switchTo(request(kCandleView, 0, true), "20161212");
    EXPECT_TRUE(host.fetches.empty());
    EXPECT_FALSE(views.fetching());
    EXPECT_EQ(host.candles, std::vector<std::string>{"CL1612 0"});
    // With no selection the switch does nothing, so the candle view stays shown.
    host.selected.reset();
    views.switchTo(request(kTrendView, 0), "20161212");
    EXPECT_EQ(host.shown, kCandleView);
}

TEST(ChartViews, ToolbarButtonsOfViewsAndPeriods) {
    // Candle periods 0, 1, 3, 5, 15, 30 and 60 map to buttons 5 through 11 in that order; trend is
    // button 4 and the board button 0, whatever the period.
    const std::vector<std::pair<int, int>> periods = {{0, 5},  {1, 6},   {3, 7},  {5, 8},
                                                      {15, 9}, {30, 10}, {60, 11}};
    for (const auto& [period, button] : periods)
        EXPECT_EQ(ChartViews::buttonOf(kCandleView, period), button) << period;
    EXPECT_EQ(ChartViews::buttonOf(kTrendView, 5), 4);
    EXPECT_EQ(ChartViews::buttonOf(kBoardView, 5), 0);
    // Loading older bars asks for 45 days at period 0 and for 5 days at period 60.
    EXPECT_EQ(ChartViews::olderBarsDays(0), 45);
    EXPECT_EQ(ChartViews::olderBarsDays(60), 5);
}

TEST(ChartFeeds, DepthRecordsFromQuotesAndBooks) {
    market::QuoteRecord quote;
    quote.code = "CL1612";
    quote.bid = "45.1";
    quote.bidSize = "3";
    quote.ask = "45.125";
    // One-level depth with 2 decimals: the bid fills buy index 0 and the ask fills sell index 4,
    // with 45.125 rounded to 45.13. Values that are missing show ---.
    const DepthLevels best = bestLevelsOf(quote, 2);
    EXPECT_EQ(best.buyPrices[0], "45.10");
    EXPECT_EQ(best.buyVolumes[0], "3");
    EXPECT_EQ(best.sellPrices[4], "45.13");
    EXPECT_EQ(best.sellVolumes[4], "---");
    EXPECT_EQ(best.sellPrices[0], "---");
    market::DepthBook book;
    book.bids[0].price = "45.00";
    book.asks[0].price = "45.02";
    book.asks[4].price = "45.06";
    // From a five-level book the asks are reversed: asks[0] lands at sell index 4, and asks[4] at
    // index 0.
    const DepthLevels five = levelsOfBook(book, 2);
    EXPECT_EQ(five.buyPrices[0], "45.00");
    EXPECT_EQ(five.sellPrices[4], "45.02");  // 卖一 is the last sell index
    EXPECT_EQ(five.sellPrices[0], "45.06");
    quote.last = "46";
    quote.prevClose = "45";
    // Last 46 above close 45 gives direction 1, and with no open the open field shows ---.
    EXPECT_EQ(stockInfoOf(quote).direction, 1);
    EXPECT_EQ(stockInfoOf(quote).texts[kInfoOpen], "---");
    // For CL, depth updates only on a traded tick; for FEC, a moved last price is enough too; for
    // AAPL, bits 3 give false.
    EXPECT_TRUE(tickUpdatesDepth("CL", market::QuoteRecord::kTradedBit));
    EXPECT_FALSE(tickUpdatesDepth("CL", market::QuoteRecord::kLastMovedBit));
    EXPECT_TRUE(tickUpdatesDepth("FEC", market::QuoteRecord::kLastMovedBit));
    EXPECT_FALSE(tickUpdatesDepth("AAPL", 3));
}

TEST(ChartFeeds, TrendDayRoll) {
    // The window runs from 20161212 06:00:00 to 20161213 05:00:00. Ticks inside it feed the chart,
    // and ticks after the close until the next open are dropped. A tick at the next day's open, or
    // days later, reloads, and one before the open on the first day is dropped.
    market::HistoryRequest window;
    window.startDate = "20161212";
    window.endDate = "20161213";
    window.startTime = "06:00:00";
    window.secondEndTime = "05:00:00";
    EXPECT_EQ(trendTickAction("23:00:00", "20161212", window), TrendTick::Feed);
    EXPECT_EQ(trendTickAction("04:59:59", "20161213", window), TrendTick::Feed);
    EXPECT_EQ(trendTickAction("05:00:30", "20161213", window), TrendTick::Feed);  // seconds ignored
    EXPECT_EQ(trendTickAction("05:30:00", "20161213", window), TrendTick::Drop);
    EXPECT_EQ(trendTickAction("06:00:00", "20161213", window), TrendTick::Reload);
    EXPECT_EQ(trendTickAction("05:59:00", "20161212", window), TrendTick::Drop);  // before the day
    EXPECT_EQ(trendTickAction("09:00:00", "20161215", window), TrendTick::Reload);  // days later
}

TEST(ChartFeeds, CandleUpdatesOfTicks) {
    market::QuoteRecord tick;
    tick.stamp = "20161212 10:58:03";
    tick.last = "45.5";
    tick.tickVolume = "2";
    tick.changeBits = market::QuoteRecord::kTradedBit;
    tick.high = "46";
    tick.low = "44";
    tick.volume = "900";
    // A period-5 candle from a traded tick takes the tick's stamp as label, the last price as open
    // and the tick volume as volume.
    std::unique_ptr<StockTradeNode> minute(candleNodeOf(tick, 5, "20161212", ""));
    ASSERT_TRUE(minute);
    EXPECT_EQ(minute->label, "20161212 10:58:03");
    EXPECT_EQ(minute->open, "45.5");
    EXPECT_EQ(minute->volume, "2");
    // A later tick of the same update (its bid moved) keeps the text but traded nothing.
    tick.changeBits = 0;
    // Without the traded bit, both candle and trend nodes carry volume 0.
    EXPECT_EQ(std::unique_ptr<StockTradeNode>(candleNodeOf(tick, 5, "20161212", ""))->volume, "0");
    EXPECT_EQ(trendNodeOf(tick)->volume, "0");
    // Day candles (period 0) need the day's open: an empty one gives nullptr. With 45.0 the label
    // is the date and the volume is the day's 900.
    EXPECT_EQ(candleNodeOf(tick, 0, "20161212", ""), nullptr);  // no open for the day
    std::unique_ptr<StockTradeNode> day(candleNodeOf(tick, 0, "20161212", "45.0"));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->label, "20161212");
    EXPECT_EQ(day->open, "45.0");
    EXPECT_EQ(day->volume, "900");
}

}  // namespace

namespace {

// due returns the packet to hand over at a given time. After a hand-off it returns nothing until
// the packet counts as loaded or kPatience passes. A packet offered in the meantime replaces the
// waiting one, so only the newest is handed over once the earlier one is in.
TEST(PacketHandOff, OnePacketOnItsWayNewestWinsRefusedOnesGoAgain) {
    using ui::PacketHandOff;
    PacketHandOff handOff;
    const auto t0 = PacketHandOff::Clock::now();
    handOff.offer({"CL1612", "a", "0", {}, 2});
    ASSERT_TRUE(handOff.due(t0));
    EXPECT_FALSE(handOff.due(t0 + std::chrono::milliseconds(100)));  // on its way
    handOff.offer({"GC1612", "b", "0", {}, 1});                      // the trader moved on
    EXPECT_FALSE(handOff.due(t0 + std::chrono::milliseconds(200)));
    EXPECT_EQ(handOff.loaded(), "CL1612");  // the first one arrived
    const auto next = handOff.due(t0 + std::chrono::milliseconds(300));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->code, "GC1612");
    // Not reported in time: taken as refused and handed again, then reported.
    EXPECT_FALSE(handOff.due(t0 + std::chrono::milliseconds(400)));
    ASSERT_TRUE(handOff.due(t0 + std::chrono::milliseconds(300) + PacketHandOff::kPatience));
    EXPECT_EQ(handOff.loaded(), "GC1612");
    EXPECT_FALSE(handOff.busy());
    // A chart that never takes a packet is given up on.
    handOff.offer({"SI1612", "c", "0", {}, 3});
    auto t = t0;
    int handed = 0;
    for (int i = 0; i < 100; ++i, t += PacketHandOff::kPatience)
        if (handOff.due(t)) ++handed;
    // The first hand-off plus kMaxAttempts repeats, one per kPatience step; after that the packet
    // is dropped and busy() turns false.
    EXPECT_EQ(handed, PacketHandOff::kMaxAttempts + 1);
    EXPECT_FALSE(handOff.busy());
}

}  // namespace

#include "client/ui/core/ChartFollower.h"
#include "client/ui/core/MainWindowMessages.h"
#include "tests/support/RecordingSink.h"

namespace {

// A follower on the window's timer, with the time in the test's hand.
struct Follower {
    testing_support::RecordingSink window;
    bool fetching = false, loaded = false, fiveLevels = false;
    std::chrono::steady_clock::time_point now{};
    // The three lambdas give the follower whether a fetch runs, whether a code is loaded and
    // whether five-level depth is on, and the last gives it the clock. pass() moves time and
    // polls, as the window's timer would.
    ui::ChartFollower follower{
        window,
        {[this] { return fetching; }, [this](const std::string&) { return loaded; },
         [this] { return fiveLevels; }},
        [this] { return now; }};
    // Message ids in the order the sink received them.
    std::vector<unsigned> sent() {
        std::vector<unsigned> order;
        for (const auto& m : window.messages()) order.push_back(m.message);
        return order;
    }
    void pass(std::chrono::milliseconds time) {
        now += time;
        follower.poll();
    }
};

TEST(ChartFollower, ShowsTheCodeStopsFiveLevelDepthMeanwhileAndGivesUpOnAChartThatNeverLoads) {
    Follower f;
    f.fiveLevels = true;  // and the chart never loads: a product without history
    // With five-level depth on and a chart that never loads, the expected messages are:
    // follow-depth, one-level with wParam 1, the code plus three retries, then five levels again.
    f.follower.follow("CL1612", ui::kCandleView, 5);
    EXPECT_TRUE(f.sent().empty());  // shown at the next poll, not inside the caller's message
    // The code once, then at most kMaxRetries again a second apart, then the depth link again.
    for (int i = 0; i < 100 && !f.follower.idle(); ++i) f.pass(std::chrono::milliseconds(100));
    const std::vector<unsigned> expected = {ui::kFollowDepthMessage,
                                            ui::kOneLevelMessage,
                                            ui::kFollowCodeMessage,
                                            ui::kFollowCodeMessage,
                                            ui::kFollowCodeMessage,
                                            ui::kFollowCodeMessage,
                                            ui::kFiveLevelsMessage};
    EXPECT_EQ(f.sent(), expected);
    EXPECT_EQ(f.window.messagesOf(ui::kOneLevelMessage)[0].wParam, 1u);  // the panels keep their mode
    EXPECT_TRUE(f.follower.idle());
}

TEST(ChartFollower, WaitsForTheFetchAndFollowsEachNewCodeOnce) {
    Follower f;
    // While a fetch runs, five seconds of polls send no code.
    f.fetching = true;
    f.loaded = true;
    f.follower.follow("GC1612", ui::kTrendView, 0);
    f.pass(std::chrono::seconds(5));
    EXPECT_TRUE(f.window.messagesOf(ui::kFollowCodeMessage).empty());
    EXPECT_FALSE(f.follower.idle());
    f.fetching = false;
    // Once the fetch ends, one poll sends the code, and since the chart reports it loaded, the
    // follower goes idle.
    f.pass(std::chrono::milliseconds(50));
    EXPECT_EQ(f.window.messagesOf(ui::kFollowCodeMessage).size(), 1u);
    EXPECT_TRUE(f.follower.idle());
    f.follower.follow("GC1612", ui::kTrendView, 0);
    EXPECT_TRUE(f.follower.idle());  // shown already
    // A new code on the candle view is sent at the next poll; with five-level depth off, no
    // one-level message is sent.
    f.follower.follow("SI1612", ui::kCandleView, 0);
    f.pass(std::chrono::milliseconds(50));  // shown, and the candle chart holds it
    f.pass(std::chrono::milliseconds(50));
    EXPECT_EQ(f.window.messagesOf(ui::kFollowCodeMessage).size(), 2u);
    EXPECT_TRUE(f.window.messagesOf(ui::kOneLevelMessage).empty());
    EXPECT_TRUE(f.follower.idle());
}

}  // namespace
