#include "sim/CommandScan.h"
#include "sim/ControlPort.h"
#include "sim/HttpService.h"
#include "sim/MarketModel.h"
#include "sim/TradingCalendar.h"
#include "tests/integration/ExchangeHarness.h"

#include <gtest/gtest.h>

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

TEST(MarketModel, TheSameSeedGivesTheSameMarket) {
    sim::MarketModel a(7), b(7), c(8);
    std::string walkA, walkB, walkC;
    for (int i = 0; i < 200; ++i) {
        walkA += a.tradeBody(a.contracts()[a.step()]);
        walkB += b.tradeBody(b.contracts()[b.step()]);
        walkC += c.tradeBody(c.contracts()[c.step()]);
    }
    EXPECT_EQ(walkA, walkB);
    EXPECT_NE(walkA, walkC);
    EXPECT_EQ(a.barHistory("CL", 15, 20160705, 20160705),
              b.barHistory("CL", 15, 20160705, 20160705));
    EXPECT_EQ(a.barHistory("CL", 0, 20160401, 20160705).size() > 0, true);
    EXPECT_TRUE(a.barHistory("CL", 5, 20160709, 20160710).empty());  // a weekend has no bars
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
