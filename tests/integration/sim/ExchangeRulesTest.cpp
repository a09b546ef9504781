#include "sim/CommandScan.h"
#include "sim/ControlPort.h"
#include "sim/HttpService.h"
#include "sim/MarketModel.h"
#include "sim/TradingCalendar.h"
#include "tests/integration/ExchangeHarness.h"

#include <gtest/gtest.h>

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
}

}  // namespace
