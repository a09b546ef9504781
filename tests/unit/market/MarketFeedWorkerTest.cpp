#include "client/market/MarketFeedWorker.h"
#include "client/market/MarketMessages.h"

#include "tests/support/FakeLink.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

using market::QuoteBlock;
using testing_support::FakeLink;
using testing_support::RecordedMessage;

// Copies what the worker hands over during each send, as the window must.
struct Window {
    std::vector<QuoteBlock> blocks;
    std::vector<net::ContractListHeader> headers;
    std::vector<std::vector<std::string>> tables;
    testing_support::RecordingSink sink{[this](const RecordedMessage& m) -> platform::LResult {
        if (m.message == market::kQuoteBlockMessage)
            blocks.push_back(*reinterpret_cast<const QuoteBlock*>(m.wParam));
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
    ASSERT_EQ(block.ticks.size(), 2u);
    EXPECT_EQ(block.ticks[0].last, "10");
    EXPECT_EQ(block.ticks[1].last, "11");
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
    EXPECT_TRUE(window.blocks[0].ticks.empty());     // 0 → 100 is no trade
    const QuoteBlock& crude1612 = window.blocks[1];  // table order: CL1612 first
    EXPECT_EQ(crude1612.quote.code, "CL1612");
    EXPECT_TRUE(crude1612.ticks.empty());
    EXPECT_EQ(crude1612.quote.last, "");
    const QuoteBlock& crude1701 = window.blocks[2];
    EXPECT_EQ(crude1701.quote.tickVolume, "30");
    ASSERT_EQ(crude1701.ticks.size(), 1u);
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

TEST_F(MarketFeed, ALostLinkIsReportedOncePerLoss) {
    link.push("[CL1612][lP=10]@");
    worker.runCycle();
    window.blocks.clear();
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

TEST(MarketFeedStale, ASilentLinkGoesStaleAndAQuietContractDoesNot) {
    FakeLink link;
    Window window;
    auto now = std::chrono::steady_clock::time_point{};
    market::MarketFeedWorker worker{window.sink, link, std::chrono::seconds(30),
                                    [&] { return now; }};
    link.push(kList);
    link.push("[CL1612][lP=10]@");
    worker.runCycle();
    window.blocks.clear();
    // CL1701 never trades, but the link keeps speaking: nothing is stale.
    for (int s = 0; s < 40; ++s) {
        now += std::chrono::seconds(1);
        link.push("[CL1612][lP=1" + std::to_string(s % 10) + "]@");
        worker.runCycle();
    }
    for (const auto& block : window.blocks) EXPECT_EQ(block.linkDown, 0);
    window.blocks.clear();
    // Then the link falls silent while still connected.
    now += std::chrono::seconds(29);
    worker.runCycle();
    EXPECT_TRUE(window.blocks.empty());
    now += std::chrono::seconds(1);
    worker.runCycle();
    worker.runCycle();
    ASSERT_EQ(window.blocks.size(), 2u);  // each contract once, marked down
    for (const auto& block : window.blocks) EXPECT_EQ(block.linkDown, 1);
    window.blocks.clear();
    link.push("[CL1612][lP=20]@");
    worker.runCycle();
    ASSERT_EQ(window.blocks.size(), 2u);
    for (const auto& block : window.blocks) EXPECT_EQ(block.linkDown, 0);
}

TEST_F(MarketFeed, TheThreadPublishesUntilStopped) {
    worker.start();
    link.push("[CL1612][lP=10]@");
    ASSERT_TRUE(window.sink.waitFor(market::kQuoteBlockMessage, 1, std::chrono::seconds(5)));
    worker.stop();
    EXPECT_FALSE(worker.running());
}

}  // namespace
