/*
 * Tests the two account feed workers. TradeFeedWorker turns trade-link bodies into link events and
 * pushes, and handles being forced out. QueryFeedWorker runs the initial summary, position and
 * order queries on the query link and routes each answer to a window message. Each test pushes
 * bodies into a FakeLink, calls runCycle by hand and reads the posts from a RecordingSink.
 * AccountState is shared by the test and the worker, so slots and link states can be set and
 * checked directly between cycles.
 */
#include "client/net/QueryFeedWorker.h"
#include "client/net/TradeFeedWorker.h"
#include "client/net/TradeGrammar.h"

#include "tests/support/FakeLink.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using testing_support::FakeLink;
using testing_support::RecordedMessage;
using testing_support::RecordingSink;

// Keeps only link-event messages, as (wParam, lParam) pairs in posting order. Here wParam 3 comes
// with trade-link events and 4 with query-link events.
std::vector<std::pair<platform::WParam, platform::LParam>> linkEvents(const RecordingSink& sink) {
    std::vector<std::pair<platform::WParam, platform::LParam>> events;
    for (const auto& m : sink.messagesOf(net::kLinkEventMessage))
        events.emplace_back(m.wParam, m.lParam);
    return events;
}

TEST(TradeFeedWorker, LinkEventsAndForcedOut) {
    RecordingSink window;
    FakeLink trade;
    net::AccountState state;
    // The trade link starts as lost, so the first connected cycle is a change and gets reported.
    state.tradeState = net::kLinkLost;
    int stoppedTrade = 0, stoppedQuery = 0;
    // The two callbacks count how often the worker stops each link.
    net::TradeFeedWorker worker(
        window, trade, state, [&] { ++stoppedTrade; }, [&] { ++stoppedQuery; });

    // Each step: the link's state and what it brings, then the events the cycle reports.
    using Events = std::vector<std::pair<platform::WParam, platform::LParam>>;
    const struct {
        const char* what;
        bool connected, queryUp;
        std::vector<const char*> bodies;
        Events events;
    } steps[] = {
        {"logged in (twice)",
         true,
         false,
         {"loginresult@status:1#mark:M", "loginresult@status:1#mark:M"},
         {{3, net::kLinkConnected}}},
        {"lost", false, false, {}, {{3, net::kLinkLost}}},
        {"still lost", false, false, {}, {}},
        {"back, then the same account logs in elsewhere (twice)",
         true,
         true,
         {"loginresult@status:1", "SameLogin", "SameLogin"},
         {{3, net::kLinkConnected}, {3, net::kLinkForcedOut}, {4, net::kLinkForcedOut}}},
    };
    // seen is the number of events earlier steps produced, so each step compares only the events
    // its own cycle added.
    std::size_t seen = 0;
    for (const auto& step : steps) {
        trade.setConnected(step.connected);
        for (const char* body : step.bodies) trade.push(body);
        // The query link is marked connected, so the forced-out step also reports it and stops the
        // query side.
        if (step.queryUp) state.queryState = net::kLinkConnected;
        worker.runCycle();
        const Events all = linkEvents(window);
        EXPECT_EQ(Events(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end()), step.events)
            << step.what;
        seen = all.size();
    }
    // SameLogin came twice, yet each link was stopped only once.
    EXPECT_EQ(stoppedTrade, 1);
    EXPECT_EQ(stoppedQuery, 1);
    EXPECT_EQ(state.tradeState, net::kLinkForcedOut);
    EXPECT_EQ(state.queryState, net::kLinkForcedOut);
}

TEST(TradeFeedWorker, PushesGoToTheirMessages) {
    std::vector<net::OrderInfoRecord> infos;
    std::vector<std::string> positions;
    // The handler reads the records through wParam while the message is being handled.
    RecordingSink window([&](const RecordedMessage& m) -> platform::LResult {
        if (m.message == 11092)
            infos.push_back(*reinterpret_cast<const net::OrderInfoRecord*>(m.wParam));
        if (m.message == net::kPositionPushMessage)
            positions.push_back(reinterpret_cast<const net::PositionRecord*>(m.wParam)->texts[0]);
        return 0;
    });
    FakeLink trade;
    net::AccountState state;
    net::TradeFeedWorker worker(window, trade, state, {}, {});
    trade.push(
        "OrderInfo@cid:C1#fnum:1#mg:#oid:O1#ps:1#st:Filled##@PositionResult@[CL1612|a|b#0#1#45#"
        "1000#USD]#@");
    // The same cycle still delivers the position push, so positions ends with exactly one entry.
    worker.runCycle();  // no slot stored yet: the order info has nowhere to go
    // The stored slot number becomes the message id for order info; the handler above listens for
    // 11092.
    state.orderInfoSlot = 11092;
    trade.push("OrderInfo@cid:C2#fnum:0#mg:#oid:O2#ps:1#st:Submitted##@");
    worker.runCycle();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].oid, "O2");
    EXPECT_EQ(positions, std::vector<std::string>{"CL1612"});
}

class QueryWorker : public ::testing::Test {
  protected:
    std::vector<std::string> commands;
    std::mutex commandsMutex;
    RecordingSink window;
    FakeLink query;
    net::AccountState state;
    // The send callback records each command under the mutex, so sent() gets a consistent copy.
    net::QueryFeedWorker worker{window, query, state,
                                [this](const std::string& text) {
                                    std::lock_guard lock(commandsMutex);
                                    commands.push_back(text);
                                    return true;
                                },
                                5ms};

    std::vector<std::string> sent() {
        std::lock_guard lock(commandsMutex);
        return commands;
    }
    // Runs cycles until `n` commands went out (the initial queries advance once a cycle).
    bool cyclesUntilSent(std::size_t n) {
        // Bounded at 100 cycles, so a stalled query sequence makes the check fail instead of
        // looping.
        for (int i = 0; i < 100 && sent().size() < n; ++i) worker.runCycle();
        return sent().size() >= n;
    }
};

TEST_F(QueryWorker, InitialQueriesRepeatUntilAnsweredAndRoute) {
    query.push("loginresult@status:1");
    query.push("loginresult@status:1");  // the state is 1 already: not started again
    worker.runCycle();
    // One login reply changes the state to 1 and reports one link event.
    EXPECT_EQ(state.queryState, 1);
    EXPECT_EQ(linkEvents(window).size(), 1u);
    ASSERT_TRUE(cyclesUntilSent(1));
    // A five-field summary answers nothing: the summary is asked again, not the positions.
    query.push("SummaryResult@1#2#3#4#5");
    worker.runCycle();
    EXPECT_TRUE(window.messagesOf(net::kInitialSummaryMessage).empty());
    ASSERT_TRUE(cyclesUntilSent(2));
    EXPECT_EQ(sent()[0], "querysummary@");
    EXPECT_EQ(sent()[1], "querysummary@");

    // Blanks around the body are trimmed before matching; six fields answer the summary.
    query.push("  SummaryResult@1#2#3#4#5#6  ");
    worker.runCycle();
    EXPECT_EQ(window.messagesOf(net::kInitialSummaryMessage).size(), 1u);
    ASSERT_TRUE(cyclesUntilSent(3));
    EXPECT_EQ(sent().back(), "queryposition@");
    // An empty position list still ends that step, with wParam 0.
    query.push("PositionResult@#");
    worker.runCycle();
    const auto ends = window.messagesOf(net::kInitialPositionMessage);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].wParam, 0u);
    ASSERT_TRUE(cyclesUntilSent(4));
    // Positions are followed by the query for orders by state.
    EXPECT_EQ(sent().back(), "querystateorders@2#1#");
    query.push("SubmittedOrdersResult@#");
    worker.runCycle();
    const auto none = window.messagesOf(net::kInitialOrderListMessage);
    ASSERT_EQ(none.size(), 1u);
    // lParam 0: no order rows.
    EXPECT_EQ(none[0].lParam, 0);
    EXPECT_FALSE(worker.initialQueriesRunning());

    query.setConnected(false);
    worker.runCycle();
    // A dropped query link reports wParam 4 with lParam -1.
    EXPECT_EQ(linkEvents(window).back(), (std::pair<platform::WParam, platform::LParam>{4, -1}));
}

// A page of a desk query that a drop cut off may come after the link logged in again: it goes
// where the desk's query routes it, and the initial query of today's orders is still asked and
// answered, else the desk would wait for its first list for good.
TEST_F(QueryWorker, ALatePageDoesNotAnswerTheInitialOrders) {
    state.orderListSlot = 11095;
    query.push("loginresult@status:1");
    // It arrives before any order query was sent, so it goes to the desk's slot 11095, not to the
    // initial order message.
    query.push("SubmittedOrdersResult@#");
    worker.runCycle();
    EXPECT_EQ(window.messagesOf(11095).size(), 1u);
    ASSERT_TRUE(cyclesUntilSent(1));
    query.push("SummaryResult@1#2#3#4#5#6");
    // Both answers go in at once; the loop keeps cycling until the order query is sent.
    query.push("PositionResult@#");
    ASSERT_TRUE(cyclesUntilSent(2));
    EXPECT_EQ(sent().back(), "querystateorders@2#1#");
    query.push("SubmittedOrdersResult@#");
    worker.runCycle();
    EXPECT_EQ(window.messagesOf(net::kInitialOrderListMessage).size(), 1u);
    EXPECT_FALSE(worker.initialQueriesRunning());
}

TEST_F(QueryWorker, PasswordResultAndOrderRows) {
    std::string password;
    std::size_t rows = 0;
    RecordingSink inspecting([&](const RecordedMessage& m) -> platform::LResult {
        if (m.message == net::kEditPasswordMessage)
            password = *reinterpret_cast<const std::string*>(m.wParam);
        if (m.message == 11095) rows = static_cast<std::size_t>(m.lParam);
        return 0;
    });
    // A second worker on its own sink, so the handler can read the posted values.
    net::QueryFeedWorker inspector(inspecting, query, state,
                                   [](const std::string&) { return true; });
    state.orderListSlot = 11095;
    // The password result text "-2" comes through wParam as a std::string.
    query.push("EditPwdResult@-2#");
    query.push(
        "SubmittedOrdersResult@[A|b|c#1#0#1#1#d#t#1#1#L#0#Submitted][A|b|c#2#0#1#1#d#t#1#1#L#0#"
        "Submitted]#");
    inspector.runCycle();
    EXPECT_EQ(password, "-2");
    // Two bracketed rows give lParam 2.
    EXPECT_EQ(rows, 2u);
}

}  // namespace
