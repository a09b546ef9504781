#include "client/market/MarketFeedWorker.h"
#include "client/market/MarketMessages.h"

#include "tests/support/FakeLink.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using market::QuoteBlock;
using testing_support::FakeLink;
using testing_support::RecordedMessage;

// Copies what the worker hands over during each send, as the window must.
struct Window {
    std::vector<QuoteBlock> blocks;
    std::vector<std::vector<market::QuoteRecord>> ticks;  // of each block, made during the send
    std::vector<net::ContractListHeader> headers;
    std::vector<std::vector<std::string>> tables;
    std::vector<platform::LParam> quiet;  // the silences told, in seconds
    testing_support::RecordingSink sink{[this](const RecordedMessage& m) -> platform::LResult {
        if (m.message == market::kLinkQuietMessage) quiet.push_back(m.lParam);
        if (m.message == market::kQuoteBlockMessage) {
            blocks.push_back(*reinterpret_cast<const QuoteBlock*>(m.wParam));
            ticks.push_back(blocks.back().ticks());
        }
        if (m.message == market::kContractListMessage) {
            headers.push_back(*reinterpret_cast<const net::ContractListHeader*>(m.wParam));
            std::vector<std::string> codes;
            for (const auto& [code, contract] :
                 *reinterpret_cast<const net::ContractTable*>(m.lParam))
                codes.push_back(code);
            tables.push_back(codes);
        }
        return 0;
    }};
};

constexpr const char* kList = "[contractlist|CL|原油-NYMEX][CL1701|Crude|2][CL1612|Crude(主力)|1]";

class MarketFeed : public ::testing::Test {
  protected:
    void SetUp() override {
        link.push(kList);
        worker.runCycle();
        window.blocks.clear();
        window.ticks.clear();
    }
    FakeLink link;
    Window window;
    market::MarketFeedWorker worker{window.sink, link};
};

TEST_F(MarketFeed, ContractListIsAnnouncedInCodeOrder) {
    ASSERT_EQ(window.headers.size(), 1u);
    EXPECT_EQ(window.headers[0].productCode, "CL");
    EXPECT_EQ(window.headers[0].secondCode, "原油");
    EXPECT_EQ(window.headers[0].thirdCode, "NYMEX");
    EXPECT_EQ(window.tables[0], (std::vector<std::string>{"CL1612", "CL1701"}));
}

TEST_F(MarketFeed, TwoQuotesInOneCycleGiveOneBlockWithTwoTicks) {
    link.push("[CL1612][lP=10]@", "20161201 09:30:00");
    link.push("[CL1612][lP=11]@[XX][lP=1]@", "20161201 09:30:01");
    worker.runCycle();
    ASSERT_EQ(window.blocks.size(), 1u);
    const QuoteBlock& block = window.blocks[0];
    EXPECT_EQ(block.quote.last, "11");
    EXPECT_EQ(block.quote.code, "CL1612");
    EXPECT_EQ(block.quote.name, "Crude(主力)");
    EXPECT_EQ(block.quote.stamp, "20161201 09:30:01");
    ASSERT_EQ(window.ticks[0].size(), 2u);
    EXPECT_EQ(window.ticks[0][0].last, "10");
    EXPECT_EQ(window.ticks[0][0].stamp, "20161201 09:30:00");
    EXPECT_EQ(window.ticks[0][1].last, "11");
    EXPECT_EQ(window.ticks[0][1].stamp, "20161201 09:30:01");
    EXPECT_EQ(block.linkDown, 0);
    EXPECT_EQ(worker.lastPublished("CL1612").last, "11");

    worker.runCycle();  // nothing new: nothing sent
    EXPECT_EQ(window.blocks.size(), 1u);
}

TEST_F(MarketFeed, VolumeTicksAndUntouchedValues) {
    link.push("[CL1701][volume=100]@");
    worker.runCycle();
    link.push("[CL1701][volume=130]@[CL1612][openPrice=5]@");
    worker.runCycle();
    ASSERT_EQ(window.blocks.size(), 3u);
    EXPECT_TRUE(window.ticks[0].empty());            // 0 → 100 is no trade
    const QuoteBlock& crude1612 = window.blocks[1];  // table order: CL1612 first
    EXPECT_EQ(crude1612.quote.code, "CL1612");
    EXPECT_TRUE(window.ticks[1].empty());
    EXPECT_EQ(crude1612.quote.last, "");
    const QuoteBlock& crude1701 = window.blocks[2];
    EXPECT_EQ(crude1701.quote.tickVolume, "30");
    ASSERT_EQ(window.ticks[2].size(), 1u);
}

TEST_F(MarketFeed, ANewContractListStartsEveryQuoteAgain) {
    link.push("[CL1612][lP=10]@[CL1612][startTime=21:00:00]@");
    worker.runCycle();
    link.push("[contractlist|CL|x][CL1612|Crude|1]");
    worker.runCycle();
    EXPECT_EQ(window.tables.back(), (std::vector<std::string>{"CL1612", "CL1701"}));
    link.push("[CL1612][bS=3]@");
    worker.runCycle();
    const auto& quote = window.blocks.back().quote;
    EXPECT_EQ(quote.last, "");
    EXPECT_EQ(quote.bidSize, "3");
    EXPECT_EQ(quote.sessionStart, "06:00:00");
    EXPECT_EQ(quote.sessionStop, "24:00:00");
    EXPECT_EQ(quote.name, "Crude");
}

// A list far longer than any board, or with absurd texts, takes no more than the cap: the
// contracts already known keep their quotes.
TEST_F(MarketFeed, ContractListsAreCapped) {
    std::string list = "[contractlist|CL|x][CL1612|" + std::string(200, 'n') + "|1][" +
                       std::string(40, 'C') + "|n|1]";
    for (std::size_t i = 0; i < market::MarketFeedWorker::kMaxContracts + 100; ++i)
        list += "[X" + std::to_string(i) + "|n|1]";
    link.push(list);
    worker.runCycle();
    ASSERT_EQ(window.tables.back().size(), market::MarketFeedWorker::kMaxContracts);
    EXPECT_EQ(worker.contractsRefused(), 104u);
    link.push("[CL1612][lP=10]@");
    worker.runCycle();
    EXPECT_EQ(worker.lastPublished("CL1612").last, "10");
    EXPECT_EQ(worker.lastPublished("CL1612").name, "Crude(主力)");
}

// An absurd price or a value past its bound never reaches the board: the day's high stays, and
// the day log hears of what was dropped, once a minute at most.
TEST_F(MarketFeed, ValuesPastTheirBoundsAreDroppedAndLogged) {
    std::vector<std::string> logged;
    worker.setLog([&](std::string_view subject, std::string_view text) {
        logged.push_back(std::string(subject) + ": " + std::string(text));
    });
    const std::string tenMegabytes(10u << 20, '9');
    link.push("[CL1612][lP=45.5]@[CL1612][lP=99999999999999999999.99]@[CL1612][volume=" +
              tenMegabytes + "]@");
    link.push("[CL1612][bP=1000000000]@[CL1612][aP=" + tenMegabytes + "x]@[CL1612][bS=3]@");
    worker.runCycle();
    const market::QuoteRecord quote = worker.lastPublished("CL1612");
    EXPECT_EQ(quote.last, "45.5");
    EXPECT_EQ(quote.high, "45.5");
    EXPECT_EQ(quote.volume, "");
    EXPECT_EQ(quote.bid, "");
    EXPECT_EQ(quote.ask, "");
    EXPECT_EQ(quote.bidSize, "3");
    EXPECT_EQ(worker.quotesDropped(), 4u);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("4 quote values"), std::string::npos) << logged[0];

    link.push("[contractlist|CL|x][CL1612|" + tenMegabytes + "|1]");
    worker.runCycle();
    EXPECT_EQ(worker.contractsRefused(), 1u);
    EXPECT_EQ(worker.lastPublished("CL1612").name, "Crude(主力)");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[1].find("1 contracts left out"), std::string::npos) << logged[1];

    // More absurd values within the minute: counted, told with the next line a minute on.
    link.push("[CL1612][lP=99999999999999999999.99]@");
    worker.runCycle();
    EXPECT_EQ(worker.quotesDropped(), 5u);
    EXPECT_EQ(logged.size(), 2u);
}

// The links of one session draw their new contracts from one budget: past it, each link's lists
// add nothing more, while the contracts known keep their quotes.
TEST(MarketFeedBudget, TheSessionsLinksShareOneContractBudget) {
    std::atomic<std::size_t> left{3};
    FakeLink first, second;
    Window window;
    market::MarketFeedWorker a(window.sink, first), b(window.sink, second);
    a.shareContractBudget(&left);
    b.shareContractBudget(&left);
    first.push("[contractlist|CL|x][CL1612|n|1][CL1701|n|2]");
    a.runCycle();
    second.push("[contractlist|GC|x][GC1612|n|1][GC1701|n|2]");
    b.runCycle();
    EXPECT_EQ(window.tables.at(0).size(), 2u);
    EXPECT_EQ(window.tables.at(1), std::vector<std::string>{"GC1612"});
    EXPECT_EQ(b.contractsRefused(), 1u);
    first.push("[contractlist|CL|x][CL1612|renamed|1]");  // a known contract costs nothing
    a.runCycle();
    EXPECT_EQ(a.contractsRefused(), 0u);
}

TEST_F(MarketFeed, ABodyHoldingContractListAnywhereIsAList) {
    // Near misses are quotes: the letters in other places, or cut short at the end.
    link.push("[CL1612][lP=10]@nn contract list contractlis");
    worker.runCycle();
    ASSERT_EQ(window.tables.size(), 1u);
    EXPECT_EQ(window.blocks.back().quote.last, "10");
    link.push("ncontractlist[contractlist|CL|x][CL1612|Crude|1]");
    worker.runCycle();
    ASSERT_EQ(window.tables.size(), 2u);
}

TEST_F(MarketFeed, ALostLinkIsReportedOncePerLoss) {
    link.push("[CL1612][lP=10]@");
    worker.runCycle();
    window.blocks.clear();
    window.ticks.clear();
    link.setConnected(false);
    worker.runCycle();
    worker.runCycle();
    ASSERT_EQ(window.blocks.size(), 2u);
    for (const auto& block : window.blocks) EXPECT_EQ(block.linkDown, 1);
    EXPECT_EQ(window.blocks[0].quote.last, "10");

    link.setConnected(true);
    link.push("loginresult@status:1#mark:M");
    link.push("[CL1612][lP=12]@");
    worker.runCycle();
    // Back: every contract is sent live again, the quiet one too.
    ASSERT_EQ(window.blocks.size(), 4u);
    EXPECT_EQ(window.blocks[2].linkDown, 0);
    EXPECT_EQ(window.blocks[2].quote.last, "12");
    EXPECT_EQ(window.blocks[3].linkDown, 0);
    EXPECT_EQ(window.blocks[3].quote.code, "CL1701");
    link.setConnected(false);
    worker.runCycle();
    EXPECT_EQ(window.blocks.size(), 6u);  // the second loss is reported again
}

// A link that is up but silent keeps its prices live and says how long it has been silent; a
// quiet contract on a speaking link is not silent.
TEST(MarketFeedStale, ASilentLinkIsQuietNotDown) {
    FakeLink link;
    Window window;
    auto now = std::chrono::steady_clock::time_point{};
    market::MarketFeedWorker worker{window.sink, link, std::chrono::seconds(30),
                                    [&] { return now; }};
    link.push(kList);
    link.push("[CL1612][lP=10]@");
    worker.runCycle();
    window.blocks.clear();
    window.ticks.clear();
    // CL1701 never trades, but the link keeps speaking: nothing is silent.
    for (int s = 0; s < 40; ++s) {
        now += std::chrono::seconds(1);
        link.push("[CL1612][lP=1" + std::to_string(s % 10) + "]@");
        worker.runCycle();
    }
    for (const auto& block : window.blocks) EXPECT_EQ(block.linkDown, 0);
    EXPECT_TRUE(window.quiet.empty());
    window.blocks.clear();
    window.ticks.clear();
    // Then the link falls silent while still connected: told once a second, nothing greyed.
    now += std::chrono::seconds(29);
    worker.runCycle();
    EXPECT_TRUE(window.quiet.empty());
    now += std::chrono::seconds(1);
    worker.runCycle();
    now += std::chrono::milliseconds(500);
    worker.runCycle();
    now += std::chrono::milliseconds(500);
    worker.runCycle();
    EXPECT_EQ(window.quiet, (std::vector<platform::LParam>{30, 31}));
    EXPECT_TRUE(window.blocks.empty());
    link.push("[CL1612][lP=20]@");
    worker.runCycle();
    EXPECT_EQ(window.quiet.back(), 0);
    ASSERT_EQ(window.blocks.size(), 1u);
    EXPECT_EQ(window.blocks[0].linkDown, 0);
    // A silent link that is then lost is down, and no longer called silent.
    now += std::chrono::seconds(45);
    worker.runCycle();
    EXPECT_EQ(window.quiet.back(), 45);
    link.setConnected(false);
    worker.runCycle();
    EXPECT_EQ(window.quiet.back(), 0);
    ASSERT_EQ(window.blocks.size(), 3u);
    EXPECT_EQ(window.blocks[1].linkDown, 1);
    // Back up and still silent before its first message: down until it speaks, not silent.
    link.setConnected(true);
    now += std::chrono::seconds(5);
    worker.runCycle();
    EXPECT_EQ(window.quiet.back(), 0);
}

// A quiet link is not called silent while its product does not trade; while it trades, it is.
TEST(MarketFeedStale, ASilentLinkOutsideTradingHoursIsNotQuiet) {
    FakeLink link;
    Window window;
    auto now = std::chrono::steady_clock::time_point{};
    bool trading = false;
    std::string asked;
    market::MarketFeedWorker worker{window.sink, link, std::chrono::seconds(30),
                                    [&] { return now; }};
    worker.setTradingHours([&](std::string_view product) {
        asked = product;
        return trading;
    });
    link.push(kList);
    link.push("[CL1612][lP=10]@");
    worker.runCycle();
    window.blocks.clear();
    now += std::chrono::minutes(10);
    worker.runCycle();
    EXPECT_TRUE(window.quiet.empty());
    EXPECT_EQ(asked, "CL");
    trading = true;
    worker.runCycle();
    EXPECT_EQ(window.quiet, (std::vector<platform::LParam>{600}));
    EXPECT_TRUE(window.blocks.empty());
}

TEST_F(MarketFeed, TheThreadPublishesUntilStopped) {
    worker.start();
    link.push("[CL1612][lP=10]@");
    ASSERT_TRUE(window.sink.waitFor(market::kQuoteBlockMessage, 1, std::chrono::seconds(5)));
    worker.stop();
    EXPECT_FALSE(worker.running());
}

}  // namespace

namespace {

std::vector<std::string> fieldsOf(const market::QuoteRecord& q) {
    return {q.stamp.str(),  q.code,        q.name,
            q.last,         q.bidSize,     q.bid,
            q.askSize,      q.ask,         q.volume,
            q.tickVolume,   q.high,        q.low,
            q.prevClose,    q.change,      q.changePct,
            q.sessionStart, q.sessionStop, std::to_string(q.changeBits)};
}

// Random quote streams over several cycles: the ticks each block hands over (made from the first
// tick and the updates after it) and the published quotes equal a copy of the record taken at
// every update that set a change bit, as the updates are applied one by one.
TEST(MarketFeedTicks, TicksEqualARecordCopiedAtEveryChangingUpdate) {
    const char* const keys[] = {"lP=", "volume=",    "bP=",       "aP=",         "bS=",
                                "aS=", "highPrice=", "lowPrice=", "closePrice=", "startTime="};
    // The last two are the longest value the live quote keeps inline and one byte more.
    const char* const values[] = {"10",
                                  "10.5",
                                  "11",
                                  "0",
                                  "-1",
                                  "",
                                  "120",
                                  "130",
                                  "9.99",
                                  "x",
                                  "00000000000000000012.5",
                                  "000000000000000000012.5"};
    const std::vector<std::pair<std::string, std::string>> contracts{{"CL1612", "Crude(主力)"},
                                                                     {"CL1701", "Crude"}};
    std::mt19937 random(11);
    FakeLink link;
    Window window;
    market::MarketFeedWorker worker{window.sink, link};
    link.push(kList);
    worker.runCycle();
    std::map<std::string, market::QuoteRecord> reference;
    const auto startAfresh = [&] {
        for (const auto& [code, name] : contracts) {
            reference[code] = market::QuoteRecord{};
            reference[code].code = code;
            reference[code].name = name;
        }
    };
    startAfresh();
    for (int cycle = 0; cycle < 400; ++cycle) {
        window.blocks.clear();
        window.ticks.clear();
        if (cycle % 25 == 24) {  // a contract list starts every quote afresh
            link.push(kList);
            startAfresh();
        }
        std::map<std::string, std::vector<market::QuoteRecord>> expected;
        const int messages = 1 + static_cast<int>(random() % 4);
        for (int m = 0; m < messages; ++m) {
            std::string body;
            for (int g = 1 + static_cast<int>(random() % 6); g > 0; --g)
                body += "[" + contracts[random() % 2].first + "][" + keys[random() % 10] +
                        values[random() % std::size(values)] + "]@";
            const std::string stamp = "20161201 09:30:" + std::to_string(10 + m);
            link.push(body, stamp);
            net::forEachQuoteAssignment(
                body, [&](std::string_view code, net::QuoteKey key, std::string_view value) {
                    market::QuoteRecord& quote = reference[std::string(code)];
                    market::QuoteRecord next = quote;
                    next.stamp = stamp;
                    next.updated = 1;
                    next.changeBits = 0;
                    // A price past its bounds leaves the quote as it was, its stamp too.
                    if (!next.apply(key, value)) return;
                    quote = next;
                    if (quote.changeBits != 0) expected[std::string(code)].push_back(quote);
                });
        }
        worker.runCycle();
        for (std::size_t b = 0; b < window.blocks.size(); ++b) {
            const std::string& code = window.blocks[b].quote.code;
            std::vector<std::vector<std::string>> got, want;
            for (const auto& tick : window.ticks[b]) got.push_back(fieldsOf(tick));
            for (const auto& tick : expected[code]) want.push_back(fieldsOf(tick));
            ASSERT_EQ(got, want) << "cycle " << cycle << " contract " << code;
            EXPECT_EQ(fieldsOf(window.blocks[b].quote), fieldsOf(reference[code]));
            EXPECT_EQ(fieldsOf(worker.lastPublished(code)), fieldsOf(reference[code]));
        }
    }
}

}  // namespace
