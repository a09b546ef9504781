#include "sim/CommandScan.h"
#include "sim/ControlPort.h"
#include "sim/HttpService.h"
#include "sim/MarketModel.h"
#include "sim/Store.h"
#include "sim/TradingCalendar.h"
#include "tests/integration/ExchangeHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <sstream>

namespace {

constexpr std::string_view kWords[] = {"login@", "neworder@", "querysummary@"};

// A client that trickles its bytes one at a time costs one look per byte, not a rescan.
TEST(CommandScan, LooksAtEachByteOnceAndFindsWordsAcrossReads) {
    sim::CommandScan scan(kWords);
    std::string buffer;
    const std::string garbage(60000, 'x');
    for (const char c : garbage) {
        buffer += c;
        scan.scan(buffer);
    }
    EXPECT_TRUE(scan.starts().empty());
    EXPECT_EQ(scan.examined(), garbage.size());
    for (const char c : std::string("querysum")) {
        buffer += c;
        scan.scan(buffer);
    }
    EXPECT_TRUE(scan.starts().empty());  // could still become a word: looked at again
    buffer += "mary@login@uName:a#";
    scan.scan(buffer);
    EXPECT_EQ(scan.starts(), (std::vector<std::size_t>{60000, 60013}));
    EXPECT_LT(scan.examined(), garbage.size() + 200);
    scan.dropFront(60013);
    EXPECT_EQ(scan.starts(), std::vector<std::size_t>{0});
    scan.clear();
    scan.scan("neworder@");
    EXPECT_EQ(scan.starts(), std::vector<std::size_t>{0});
}

TEST(TradingCalendar, WeekendsAndHolidaysAreClosed) {
    EXPECT_TRUE(sim::isMarketDay("20160705"));
    EXPECT_FALSE(sim::isMarketDay("20160704"));
    EXPECT_FALSE(sim::isMarketDay("20160703"));
    EXPECT_FALSE(sim::isMarketDay("2016070"));
    EXPECT_FALSE(sim::isMarketDay("20161301"));
    EXPECT_EQ(sim::marketDaysBefore("20160706", 2),
              (std::vector<std::string>{"2016-07-05", "2016-07-01"}));
    EXPECT_TRUE(sim::marketDaysBefore("20160706", 0).empty());
    EXPECT_TRUE(sim::marketDaysBefore("junk", 3).empty());
}

TEST(HttpService, StatisticsUpdateListAndUnknownPaths) {
    EXPECT_EQ(
        sim::HttpService::answer("GET", "/Statistic/insertStatistic?mode=p&mark=0011AA", "", "k")
            .status,
        200);
    EXPECT_NE(sim::HttpService::answer("GET", "/UpdateList.ini", "", "k").body.find("Version="),
              std::string::npos);
    EXPECT_EQ(sim::HttpService::answer("GET", "/../etc/passwd", "", "k").status, 404);
    EXPECT_NE(sim::HttpService::answer("POST", "/services/validateMarketDay", "code=garbage", "k")
                  .body.find("\"N\""),
              std::string::npos);
}

// A clock the test moves: 2026-12-10, a Thursday, from 10:00 local time.
struct TestClock {
    std::time_t at = 0;
    TestClock() {
        std::tm local{};
        local.tm_year = 2026 - 1900;
        local.tm_mon = 11;
        local.tm_mday = 10;
        local.tm_hour = 10;
        local.tm_isdst = -1;
        at = std::mktime(&local);
    }
    sim::MarketModel::Clock clock() {
        return [this] { return at; };
    }
};

struct Bar {
    std::string when;
    double open, close, high, low;
    long long volume;
};

std::vector<Bar> barsOf(const std::string& history) {
    std::vector<Bar> bars;
    std::istringstream lines(history);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Bar bar{};
        std::string date, time;
        fields >> date;
        if (line.find(':') != std::string::npos) fields >> time;
        fields >> bar.open >> bar.close >> bar.high >> bar.low >> bar.volume;
        bar.when = date + " " + time;
        bars.push_back(bar);
    }
    return bars;
}

TEST(MarketModel, TheSameSeedGivesTheSameMarket) {
    TestClock time;
    sim::MarketModel a(7, false, 200, time.clock()), b(7, false, 200, time.clock()),
        c(8, false, 200, time.clock());
    std::string walkA, walkB, walkC;
    for (int i = 0; i < 2000; ++i) {
        walkA += a.tradeBody(a.contracts()[a.step()]);
        walkB += b.tradeBody(b.contracts()[b.step()]);
        walkC += c.tradeBody(c.contracts()[c.step()]);
    }
    EXPECT_EQ(walkA, walkB);
    EXPECT_NE(walkA, walkC);
    EXPECT_EQ(a.barHistory("CL", 15, 20261201, 20261209),
              b.barHistory("CL", 15, 20261201, 20261209));
    EXPECT_FALSE(a.barHistory("CL", 0, 20260401, 20261209).empty());
    EXPECT_TRUE(a.barHistory("CL", 5, 20261205, 20261206).empty());  // a weekend has no bars
    EXPECT_TRUE(a.barHistory("CL", 5, 20261211, 20261212).empty());  // nor has the future
}

// The history of a product is its main contract's past: whenever it is fetched, its last bar
// closes where the live price is, every bar holds its open and close, today's daily bar holds the
// day's figures, and a live minute trades about what a history minute does.
TEST(MarketModel, HistoryMeetsTheLivePriceAndLiveBarsLookLikeHistory) {
    TestClock time;
    sim::MarketModel market(7, false, 200, time.clock());
    const sim::ContractState& crude = *market.find("CL1612");
    const double tick = market.groups()[0].tick;
    const auto lastClose = [&](int period) {
        const auto bars = barsOf(market.barHistory("CL", period, 20261201, 20261210));
        return bars.empty() ? -1.0 : bars.back().close;
    };
    for (int minute = 0; minute < 12; ++minute) {
        for (const int period : {0, 1, 5, 60})
            EXPECT_NEAR(lastClose(period), crude.last, 2 * tick + 1e-9)
                << "minute " << minute << " period " << period;
        for (int i = 0; i < 12000; ++i) market.step();  // a minute at 200 updates a second
        time.at += 60;
    }
    for (const int period : {0, 5, 15})
        for (const Bar& bar : barsOf(market.barHistory("CL", period, 20261201, 20261210))) {
            EXPECT_GE(bar.high + 1e-9, std::max(bar.open, bar.close)) << bar.when;
            EXPECT_LE(bar.low - 1e-9, std::min(bar.open, bar.close)) << bar.when;
        }
    const auto daily = barsOf(market.barHistory("CL", 0, 20261210, 20261210));
    ASSERT_EQ(daily.size(), 1u);
    EXPECT_NEAR(daily[0].high, crude.high, 1e-9);
    EXPECT_NEAR(daily[0].low, crude.low, 1e-9);
    EXPECT_EQ(daily[0].volume, crude.volume);
    EXPECT_NEAR(daily[0].open, crude.prevClose, 2 * tick + 1e-9);
    // The quotes' opening price is the daily bar's open.
    EXPECT_NEAR(crude.open, daily[0].open, 1e-9);
    EXPECT_NE(market.snapshotBody(crude).find("[CL1612][openPrice="), std::string::npos);
    // Today's minutes: 240 simulated before 10:00, then 12 live ones.
    const auto minutes = barsOf(market.barHistory("CL", 1, 20261210, 20261210));
    ASSERT_GE(minutes.size(), 250u);
    const auto mean = [&](std::size_t from, std::size_t to, auto field) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += field(minutes[i]);
        return sum / static_cast<double>(to - from);
    };
    const std::size_t live = minutes.size() - 11;  // whole live minutes
    const auto volume = [](const Bar& b) { return static_cast<double>(b.volume); };
    const auto range = [](const Bar& b) { return b.high - b.low; };
    const double historyVolume = mean(0, 240, volume),
                 liveVolume = mean(live, minutes.size() - 1, volume);
    const double historyRange = mean(0, 240, range),
                 liveRange = mean(live, minutes.size() - 1, range);
    EXPECT_LT(std::max(historyVolume, liveVolume) / std::min(historyVolume, liveVolume), 2.0);
    EXPECT_LT(std::max(historyRange, liveRange) / std::min(historyRange, liveRange), 2.0)
        << historyRange << " " << liveRange;
}

// With a store, a restart (a kill included: nothing is kept on the way out) serves every minute as
// it was served and goes on from the day's figures; only the minutes it was down are made anew.
TEST(MarketModel, ARestartKeepsTheServedMinutesAndTheDaysFigures) {
    sim::Store store(":memory:");
    TestClock time;
    std::string served;
    std::int64_t volume = 0;
    double high = 0;
    {
        sim::MarketModel before(7, false, 200, time.clock(), &store);
        for (int minute = 0; minute < 3; ++minute) {
            for (int i = 0; i < 12000; ++i) before.step();
            time.at += 60;
        }
        // 10:03 has begun without an update: 10:02 is kept as it is first served.
        served = before.barHistory("CL", 1, 20261210, 20261210);
        volume = before.find("CL1612")->volume;
        high = before.find("CL1612")->high;
    }
    time.at += 120;  // down through 10:03 and 10:04
    sim::MarketModel after(7, false, 200, time.clock(), &store);
    const std::string again = after.barHistory("CL", 1, 20261210, 20261210);
    ASSERT_GT(again.size(), served.size());
    EXPECT_EQ(again.substr(0, served.size()), served);
    const auto down = barsOf(again.substr(served.size()));
    ASSERT_EQ(down.size(), 2u);
    EXPECT_EQ(down[0].when, "20261210 10:03:00");
    std::int64_t downVolume = 0;
    double downHigh = high;
    for (const Bar& bar : down) {
        downVolume += bar.volume;
        downHigh = std::max(downHigh, bar.high);
    }
    const sim::ContractState& crude = *after.find("CL1612");
    EXPECT_EQ(crude.volume, volume + downVolume);
    EXPECT_NEAR(crude.high, downHigh, 1e-9);
    EXPECT_NEAR(crude.last, down.back().close, 1e-9);
}

// A day's minutes trade most as the session opens and on wide moves, least through the middle.
TEST(MarketModel, MinuteVolumesHaveTheShapeOfATradingDay) {
    TestClock time;
    sim::MarketModel market(7, false, 200, time.clock());
    const double tick = market.groups()[0].tick;
    const auto day = barsOf(market.barHistory("CL", 1, 20261209, 20261209));
    ASSERT_EQ(day.size(), 18u * 60);
    const auto byVolume = [](const Bar& a, const Bar& b) { return a.volume < b.volume; };
    const auto [least, most] = std::minmax_element(day.begin(), day.end(), byVolume);
    ASSERT_GT(least->volume, 0);
    EXPECT_GT(static_cast<double>(most->volume) / static_cast<double>(least->volume), 3.0);
    const auto mean = [&](std::size_t from, std::size_t to, auto take) {
        double sum = 0, n = 0;
        for (std::size_t i = from; i < to; ++i)
            if (take(day[i])) {
                sum += static_cast<double>(day[i].volume);
                ++n;
            }
        return n > 0 ? sum / n : 0.0;
    };
    const auto every = [](const Bar&) { return true; };
    EXPECT_GT(mean(0, 15, every), 2 * mean(480, 600, every));  // 06:00 against 14:00 to 16:00
    // Through the middle of the day, wide minutes against narrow ones.
    const auto ticks = [&](const Bar& b) { return std::lround((b.high - b.low) / tick); };
    const double wide = mean(300, 900, [&](const Bar& b) { return ticks(b) >= 6; });
    const double narrow = mean(300, 900, [&](const Bar& b) { return ticks(b) <= 3; });
    EXPECT_GT(wide, 1.2 * narrow);
}

// Exchanges that pick their own ports take a base each whose every port lies below the range the
// system hands out for outgoing connections (32768 up), and hold all of them: an exchange told to
// start on a base taken so fails.
TEST(Exchange, PicksAFreePortBaseBelowTheOutgoingRange) {
    sim::ExchangeOptions first, second;
    first.database = second.database = ":memory:";
    const auto one = testing_support::startExchange(first);
    const auto two = testing_support::startExchange(second);
    for (const sim::ExchangeOptions* options : {&first, &second}) {
        EXPECT_GT(options->portBase, 0);
        EXPECT_GT(options->loginSimulatedPort(), 1024);
        EXPECT_LT(options->timePort(), sim::ExchangeOptions::kFirstEphemeralPort);
    }
    EXPECT_NE(first.portBase, second.portBase);
    EXPECT_THROW(sim::Exchange{first}, std::exception);
}

TEST(ControlPort, RefusesUnknownCommands) {
    sim::ExchangeOptions options;
    options.database = ":memory:";
    auto running = testing_support::startExchange(options);
    sim::Exchange& exchange = *running;
    EXPECT_EQ(sim::ControlPort::execute(exchange, "drop 9"), "error: unknown command");
    EXPECT_EQ(sim::ControlPort::execute(exchange, "launch missiles"), "error: unknown command");
    EXPECT_EQ(sim::ControlPort::execute(exchange, "links 3"), "0");
    EXPECT_EQ(sim::ControlPort::execute(exchange, "linklogin fail"), "ok");
    EXPECT_EQ(sim::ControlPort::execute(exchange, "stall 10"), "ok");
    EXPECT_EQ(sim::ControlPort::execute(exchange, "repeat 2"), "ok");
    EXPECT_EQ(sim::ControlPort::execute(exchange, "repeat"), "error: unknown command");
    EXPECT_EQ(sim::ControlPort::execute(exchange, "login drop 1"), "ok");
    EXPECT_EQ(sim::ControlPort::execute(exchange, "login drop 0"), "ok");
    EXPECT_EQ(sim::ControlPort::execute(exchange, "login drop"), "error: unknown command");
    EXPECT_EQ(sim::ControlPort::execute(exchange, "login drop -1"), "error: unknown command");
}

}  // namespace
