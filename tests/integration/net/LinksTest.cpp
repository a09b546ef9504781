/*
 * Integration tests that run a simulated exchange on local ports and drive the client's networking
 * against it. They cover the login flow through a fake window and server book, the link registry
 * that opens links from the login reply's server list, the feed workers that turn link traffic
 * into messages kept by a recording sink, and single links facing scripted loopback peers that
 * stay silent, refuse, cut a frame short or close. Each test gets a fresh exchange with its
 * database in a temporary folder. Links and workers run on their own threads, so the tests poll
 * with a deadline instead of expecting results at once.
 */
#include "client/market/MarketMessages.h"
#include "client/net/AccountState.h"
#include "client/net/CLoginProcess.h"
#include "client/net/Commands.h"
#include "client/net/LinkRegistry.h"
#include "client/net/LoginFlow.h"
#include "client/net/QueryFeedWorker.h"
#include "client/net/TradeCommands.h"
#include "client/net/TradeFeedWorker.h"
#include "client/net/TradeGrammar.h"
#include "client/net/UserFile.h"
#include "client/ui/core/ClientSession.h"
#include "common/Md5.h"
#include "common/TextCodec.h"
#include "sim/Exchange.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>

namespace {

using namespace std::chrono_literals;
using testing_support::RecordedMessage;
using testing_support::RecordingSink;

// The login window as the test sees it: the texts it was shown and how it ended.
struct FakeLoginWindow : net::LoginWindow {
    // Every status and failure text, in the order shown; the tests read back() as the last word of
    // a flow.
    std::vector<std::string> texts;
    bool over = false;
    // Counts controlsRestored calls; `over` is set only by loginOver.
    int restored = 0;
    // Whether the controls are enabled is not recorded.
    void setControlsEnabled(bool) override {}
    void showStatus(const std::string& text) override { texts.push_back(text); }
    void showFailure(const std::string& text) override { texts.push_back(text); }
    void loginOver() override { over = true; }
    void controlsRestored() override { ++restored; }
};

// One server line pointing at a login server; the user file goes to a temporary folder. For the
// simulated account: the fastest address measured so far, and a speed test that measures
// `measured` (nothing when it is empty, and the test fails).
struct OneServer : net::ServerBook {
    // Set in SetUp to the exchange's real-market login port; a test may point it at a loopback
    // peer instead.
    std::string address;
    std::string userFile;
    std::optional<std::string> fastest;  // none: the line's address
    std::string measured;
    // Counters the tests compare with expected numbers of calls.
    int forcedSimulated = 0;
    int speedTests = 0;
    void forceSimulated() override { ++forcedSimulated; }
    bool realConfiguration() override { return true; }
    std::string fastestAddress() override { return fastest.value_or(address); }
    // A test that measures nothing returns false and leaves `fastest` as it was. A successful one
    // stores the measured address, which later fastestAddress calls then return.
    bool runSpeedTestAndWait() override {
        ++speedTests;
        if (measured.empty()) return false;
        fastest = measured;
        return true;
    }
    // Only index 0 yields a line, so this book holds exactly one server line.
    std::optional<std::pair<std::string, std::string>> serverLine(int index) override {
        if (index != 0) return std::nullopt;
        return std::make_pair(common::gbk("实盘"), address);
    }
    // Hands off to the real writer, so a test can read the file a real login writes, at the
    // fixture's temporary path.
    void writeUserFile(const std::string& user, const std::string& name,
                       const std::string& a) override {
        net::writeUserFile(userFile, user, name, a);
    }
};

// Short link timings, so reconnects and waits finish well inside the tests' deadlines; some tests
// copy and adjust it.
constexpr net::LinkTiming kFast{300ms, 20ms, 5, 3000ms};

// Each test gets its own temporary folder, a running exchange whose database lives there, and a
// server book aimed at that exchange.
class Links : public ::testing::Test {
  protected:
    // startExchange picks free ports and writes the chosen base back into `options`. That is why
    // the restart test can build a new exchange from the same options and reach the same ports.
    void SetUp() override {
        options.database = (folder / "exchange.sqlite").string();
        exchange = testing_support::startExchange(options);
        // The real-market login port; logins through this book reach the real market unless a test
        // changes the address.
        servers.address = "127.0.0.1:" + std::to_string(options.loginRealPort());
        servers.userFile = (folder / "usrcfg.ini").string();
    }

    // Builds a new login process and flow around the caller's session and window, with short
    // timings, and returns what run returns. In these tests that is 1 when accepted and -2 when
    // refused, and the same value lands in loginResult.
    int login(const std::string& password, FakeLoginWindow& window, net::SessionInfo& session) {
        net::CLoginProcess process(session, 10ms);
        net::LoginFlow flow(session, process, servers, window, loginResult);
        flow.setTiming({300, 10ms, 10ms});
        return flow.run({"demo", password, 0});
    }

    // Checks the condition once before any sleep, then every 5ms. It returns false once the
    // deadline has passed, so an ASSERT on it fails instead of hanging.
    static bool waitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds limit = 8s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // True when any recorded link event has this link in wParam and this state in lParam. In the
    // tests below, 1 follows a connection, -1 a drop and 2 a forced logout.
    static bool hasEvent(const RecordingSink& sink, int link, int state) {
        for (const auto& m : sink.messagesOf(net::kLinkEventMessage))
            if (m.wParam == static_cast<platform::WParam>(link) && m.lParam == state) return true;
        return false;
    }

    testing_support::TempFolder folder;
    sim::ExchangeOptions options;
    std::unique_ptr<sim::Exchange> exchange;
    OneServer servers;
    // Starts at -2, the value a refusal reports, so the first test's check that it reads 1 shows
    // the accepted login set it.
    std::atomic<int> loginResult{-2};
};

// An accepted login returns 1, ends the window, leaves one trade server in the session and sets
// account mode 1.
TEST_F(Links, LoginAcceptedWritesTheUserFileAndRefusedSaysWhy) {
    FakeLoginWindow window;
    net::SessionInfo session;
    EXPECT_EQ(login("demo123", window, session), 1);
    EXPECT_EQ(loginResult, 1);
    EXPECT_TRUE(window.over);
    EXPECT_EQ(window.texts.back(), "登录成功!");
    EXPECT_EQ(session.servers(net::LinkType::Trade).size(), 1u);
    EXPECT_EQ(session.accountMode(), 1);
    // The first line of the written user file, once unscrambled, must equal the gbk text that
    // carries the user name demo.
    EXPECT_EQ(
        net::unscramble(folder.read("usrcfg.ini").substr(0, folder.read("usrcfg.ini").find('\n'))),
        common::gbk("用户名:demo"));

    // A wrong password, with a fresh window and session, returns -2 and shows a different text.
    FakeLoginWindow refused;
    net::SessionInfo other;
    EXPECT_EQ(login("wrong", refused, other), -2);
    EXPECT_EQ(refused.texts.back(), "用户名或密码错误！");

    FakeLoginWindow empty;  // an empty password sends nothing and says what is missing
    net::SessionInfo none;
    EXPECT_EQ(login("", empty, none), -2);
    EXPECT_EQ(empty.texts.back(), "请输入用户名和密码！");
    // The refused login, not the empty one, must have restored the window's controls exactly once.
    EXPECT_EQ(refused.restored, 1);
}

// A login the exchange refuses because it cannot open the account (its disk is full) shows the
// exchange's reason, not a wrong password.
TEST_F(Links, ARefusalForWantOfRoomShowsTheExchangesReason) {
    exchange->fillDisk(true);
    OneServer book = servers;
    // Logins go to the simulated-market port, set as the fastest address so no speed test runs.
    book.fastest = "127.0.0.1:" + std::to_string(options.loginSimulatedPort());
    std::string shown;  // the pages the file has left fill first
    // Each try uses a new user name, so each one asks the exchange to open a new account. The loop
    // keeps the last text of the first refused try and gives up after 300 tries.
    for (int i = 0; i < 300 && shown.empty(); ++i) {
        FakeLoginWindow window;
        net::SessionInfo session;
        // Zero delays here keep up to 300 full logins short.
        net::CLoginProcess process(session, 0ms);
        net::LoginFlow flow(session, process, book, window, loginResult);
        flow.setTiming({300, 10ms, 0ms});
        if (flow.run({"newcomer" + std::to_string(i), "analog123", net::kSimulatedLine}) != 1)
            shown = window.texts.back();
    }
    // If no try was refused in 300 attempts, `shown` stays empty and this check fails.
    EXPECT_EQ(shown, "交易所暂时无法开户，请稍后再登录");
}

// The simulated account logs in at the fastest measured server, measuring first when none is
// known, and keeps no user file: the last user stays the real account's.
TEST_F(Links, TheSimulatedAccountLogsInAtTheFastestServerAndWritesNoUserFile) {
    // The simulated market's login address, used below either as the known fastest address or as
    // the one a speed test measures.
    const std::string simulated = "127.0.0.1:" + std::to_string(options.loginSimulatedPort());
    // Case one has a known fastest address, so there is no speed test and the login succeeds. Case
    // two knows none, measures once and logs in at the measured address. In case three the
    // measurement finds nothing, so the login fails with -2 after one speed test.
    const struct {
        std::string fastest, measured;
        int result, speedTests;
        std::string text;
    } cases[] = {
        {simulated, "", 1, 0, "登录成功!"},
        {"", simulated, 1, 1, "登录成功!"},
        {"", "", -2, 1, "安装文件被破坏，请重新安装!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " after " + std::to_string(c.speedTests) + " speed tests");
        // A copy of the fixture's book, so each case starts with zero counters.
        OneServer book = servers;
        // An empty string is stored as a present, empty optional, not nullopt, so fastestAddress
        // returns "" rather than the line's address. The expected one speed test shows that the
        // flow measures in that case.
        book.fastest = c.fastest;
        book.measured = c.measured;
        FakeLoginWindow window;
        net::SessionInfo session;
        net::CLoginProcess process(session, 10ms);
        std::atomic<int> result{-2};
        net::LoginFlow flow(session, process, book, window, result);
        flow.setTiming({300, 10ms, 10ms});
        EXPECT_EQ(flow.run({"trader9", "analog123", net::kSimulatedLine}), c.result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(window.texts.back(), c.text);
        // Every case forces the simulated configuration once and ends in account mode 0. No user
        // file is written, so any file left on disk stays the real account's.
        EXPECT_EQ(book.forcedSimulated, 1);
        EXPECT_EQ(book.speedTests, c.speedTests);
        EXPECT_EQ(session.accountMode(), 0);
        EXPECT_FALSE(std::filesystem::exists(book.userFile));
    }
}

// Three cases: a reply with a server entry, a reply with an empty server list, and no reply at
// all. Each returns -2 with its own failure text.
TEST_F(Links, BadRepliesAndSilenceFromTheLoginServer) {
    const struct {
        std::string reply;  // empty: the server never answers
        std::string text;
    } cases[] = {
        {"loginresult@status:1#mark:M#code:C#trademark:T#loginrange:R#markserver:X|a|b|h|1|c|5|d|e|"
         "K&#@",
         "服务器数据错误！"},
        {"loginresult@status:1#mark:M#code:C#trademark:T#loginrange:R#markserver:#@&#@",
         "程序错误！"},
        {"", "服务器超时！"},
    };
    for (const auto& c : cases) {
        // A new peer for each case, so no reply or connection carries over to the next case.
        testing_support::LoopbackPeer peer;
        const std::string reply = c.reply;
        // The reply comes in two reads: a split reply is still read whole.
        peer.setScript([reply](testing_support::LoopbackPeer& p, std::string_view) {
            // Sending nothing leaves the client to give up on its own timer.
            if (reply.empty()) return;
            p.sendToClient(reply.substr(0, 20));
            // The pause makes it likely that the two halves arrive in separate reads.
            std::this_thread::sleep_for(30ms);
            p.sendToClient(reply.substr(20));
        });
        // The book now points at the peer instead of the exchange.
        servers.address = "127.0.0.1:" + std::to_string(peer.port());
        FakeLoginWindow window;
        net::SessionInfo session;
        // The peer ignores what it receives, so any password works.
        EXPECT_EQ(login("x", window, session), -2);
        EXPECT_EQ(window.texts.back(), c.text);
    }
}

TEST_F(Links, TradeLinkLossIsReportedAndTheLinkComesBack) {
    FakeLoginWindow window;
    net::SessionInfo session;
    ASSERT_EQ(login("demo123", window, session), 1);
    // A fixed stamp and fast timings; the count of 22 is what the demo exchange's login reply
    // yields.
    net::LinkRegistry registry([] { return net::Stamp("20161201 09:30:00"); }, kFast);
    registry.build(session);
    EXPECT_EQ(registry.size(), 22u);
    EXPECT_EQ(registry.find(net::LinkType::Depth, "CL1612")->connecting(),
              false);  // depth links wait

    RecordingSink sink;
    net::AccountState state;
    state.tradeState = -1;
    net::CNetwork* trade = registry.find(net::LinkType::Trade, "TRADE");
    net::CNetwork* query = registry.find(net::LinkType::Query, "QUERY");
    ASSERT_TRUE(trade && query);
    // The worker reads the trade link and posts link events to the sink. Its two callbacks stop
    // the trade link and the query link.
    net::TradeFeedWorker worker(
        sink, *trade, state, [&] { trade->stop(); }, [&] { query->stop(); });
    worker.start();
    ASSERT_TRUE(waitFor([&] { return hasEvent(sink, net::kTradeLink, 1); }));

    // The exchange cuts its trade links. The loss must be reported in under a second, and a third
    // event, the reconnection, must follow with state 1.
    exchange->dropLinks(sim::TradeLink);
    const auto dropped = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return hasEvent(sink, net::kTradeLink, -1); }));
    EXPECT_LT(std::chrono::steady_clock::now() - dropped, 1s);
    ASSERT_TRUE(waitFor([&] { return sink.messagesOf(net::kLinkEventMessage).size() >= 3; }));
    EXPECT_EQ(sink.messagesOf(net::kLinkEventMessage).back().lParam, 1);

    // An order goes out and its state reaches the order-info slot.
    std::vector<std::string> states;
    // A second sink collects the `st` of each order-info record. The record behind wParam is only
    // read during the call, so its state is copied at once. The number 11092 is the slot set on
    // the state just below.
    RecordingSink orders([&](const RecordedMessage& m) -> platform::LResult {
        if (m.message == 11092)
            states.push_back(reinterpret_cast<const net::OrderInfoRecord*>(m.wParam)->st);
        return 0;
    });
    // The first worker stops before the second reads the same link, so only one consumes it.
    // orderWorker is never started; runCycle drives it inside the wait.
    worker.stop();
    net::TradeFeedWorker orderWorker(orders, *trade, state, {}, {});
    state.orderInfoSlot = 11092;
    // Trade commands go to the TRADE link and every other type to QUERY. A missing link or a
    // failed send returns false.
    net::TradeCommands commands([&](net::LinkType type, const std::string& text) {
        net::CNetwork* link = registry.find(type, type == net::LinkType::Trade ? "TRADE" : "QUERY");
        return link != nullptr && link->send(text);
    });
    ASSERT_EQ(
        commands.newOrder("CL1612", "0", "1", "B", "M", net::TradeCommands::newClientOrderId()), 0);
    ASSERT_TRUE(waitFor([&] {
        orderWorker.runCycle();
        return !states.empty() && states.back() == "Filled";
    }));
    // An empty order id is refused with kRefused.
    EXPECT_EQ(commands.cancelOrder(""), net::TradeCommands::kRefused);
}

TEST_F(Links, ASecondLoginForcesBothAccountLinksOutForGood) {
    FakeLoginWindow window;
    net::SessionInfo session;
    ASSERT_EQ(login("demo123", window, session), 1);
    // A default-built stamp; this test does not depend on the time.
    net::LinkRegistry registry([] { return net::Stamp(); }, kFast);
    registry.build(session);
    net::CNetwork* trade = registry.find(net::LinkType::Trade, "TRADE");
    net::CNetwork* query = registry.find(net::LinkType::Query, "QUERY");
    RecordingSink sink;
    net::AccountState state;
    state.tradeState = -1;
    net::TradeFeedWorker worker(
        sink, *trade, state, [&] { trade->stop(); }, [&] { query->stop(); });
    worker.start();
    ASSERT_TRUE(waitFor([&] { return hasEvent(sink, net::kTradeLink, 1); }));
    state.queryState = 1;

    FakeLoginWindow again;
    net::SessionInfo second;
    // The same account logs in again. Building the second registry logs its links in, which forces
    // the first session's links out: the query and trade links each report state 2.
    ASSERT_EQ(login("demo123", again, second), 1);
    net::LinkRegistry other([] { return net::Stamp(); }, kFast);
    other.build(second);
    ASSERT_TRUE(waitFor([&] { return hasEvent(sink, net::kQueryLink, 2); }));
    std::this_thread::sleep_for(600ms);  // longer than a retry: nothing reconnects
    worker.stop();
    EXPECT_EQ(sink.messagesOf(net::kLinkEventMessage).size(), 3u);  // (3,1), (3,2), (4,2)
    EXPECT_TRUE(hasEvent(sink, net::kTradeLink, 2));
    // The forced-out trade link is neither connecting nor connected, even after a retry interval
    // has passed.
    EXPECT_FALSE(trade->connecting());
    EXPECT_FALSE(trade->isConnected());
    EXPECT_FALSE(query->isConnected());
}

TEST_F(Links, InitialQueriesAreAnsweredOnTheQueryLink) {
    FakeLoginWindow window;
    net::SessionInfo session;
    ASSERT_EQ(login("demo123", window, session), 1);
    net::LinkRegistry registry([] { return net::Stamp(); }, kFast);
    registry.build(session);
    net::CNetwork* query = registry.find(net::LinkType::Query, "QUERY");
    RecordingSink sink;
    net::AccountState state;
    // The worker sends its queries through the query link and posts what comes back to the sink.
    net::QueryFeedWorker worker(sink, *query, state,
                                [&](const std::string& text) { return query->send(text); });
    worker.start();
    // Waits up to 10s for the initial order list, then expects one summary and a position message
    // marking the end.
    ASSERT_TRUE(sink.waitFor(net::kInitialOrderListMessage, 1, 10s));
    EXPECT_EQ(sink.messagesOf(net::kInitialSummaryMessage).size(), 1u);
    EXPECT_EQ(sink.messagesOf(net::kInitialPositionMessage).back().wParam, 0u);  // the end mark
    EXPECT_TRUE(hasEvent(sink, net::kQueryLink, 1));
}

TEST_F(Links, AnUnansweredLinkLoginFallsBackToTheLoginServer) {
    // The entry's server takes the connection but never answers; the login server hands out a
    // fresh entry that points at a server that does.
    testing_support::LoopbackPeer silent, loginServer, answering;
    // The key this link login must carry: the MD5 hex of the password "d" followed by the fresh
    // mark and key. The answering peer therefore accepts only a login built from the new entry.
    const std::string expectedKey =
        "login@mark:" + common::md5hex("d" + std::string("MARK2") + "KEY2") + "#";
    answering.setScript([expectedKey](testing_support::LoopbackPeer& p, std::string_view text) {
        if (text.find(expectedKey) != std::string_view::npos)
            p.sendToClient("^^20~~loginresult@status:1");
    });
    // The login server's fresh reply: mark MARK2 and a TRADE entry pointing at the answering peer
    // with key KEY2.
    const std::string fresh =
        "loginresult@status:1#mark:MARK2#code:C#trademark:T#loginrange:R2#markserver:TRADE|a|b|127."
        "0.0.1|" +
        std::to_string(answering.port()) + "|c|3|d|e|KEY2&#@";
    // The login server answers only a request naming the TRADE entry; anything else gets no reply.
    loginServer.setScript([fresh](testing_support::LoopbackPeer& p, std::string_view text) {
        if (text.find("uContract:TRADE#") != std::string_view::npos)
            p.sendToClient("^^" + std::to_string(fresh.size()) + "~~" + fresh);
    });
    net::ServerEntry entry = net::parseServerEntry("TRADE|a|b|127.0.0.1|" +
                                                   std::to_string(silent.port()) + "|c|3|d|e|KEY1");
    // The credentials start with the old mark MARK1 and name the login server's address. The last
    // four timing values are the ones that differ from kFast.
    net::CNetwork link(entry, {"demo", "d", "MARK1", "R1", "127.0.0.1", loginServer.port()}, {},
                       {100ms, 20ms, 3, 300ms, 10ms, 2000ms});
    link.start();
    // Requires both the exact success reply and a live connection, so the silent server's accepted
    // connection alone does not pass.
    ASSERT_TRUE(waitFor(
        [&] { return link.lastLoginReply() == "loginresult@status:1" && link.isConnected(); }));
    EXPECT_EQ(link.credentials().mark, "MARK2");
    EXPECT_EQ(link.entry().key(), "KEY2");
    // The silent peer did get a login first, so the fallback followed an unanswered login and not
    // a skipped connection.
    EXPECT_NE(silent.received().find("login@mark:"), std::string::npos);
    link.stop();
}

TEST_F(Links, RefusedLinkLoginsAreRetriedThroughTheLoginServerUntilAccepted) {
    FakeLoginWindow window;
    net::SessionInfo session;
    ASSERT_EQ(login("demo123", window, session), 1);
    // From here the exchange refuses every link login until this is turned off again.
    exchange->failLinkLogins(true);
    net::LinkRegistry registry([] { return net::Stamp(); }, {300ms, 20ms, 5, 800ms, 10ms, 2000ms});
    registry.build(session);
    RecordingSink sink;
    net::AccountState state;
    state.tradeState = -1;
    net::TradeFeedWorker worker(sink, *registry.find(net::LinkType::Trade, "TRADE"), state, {}, {});
    worker.start();
    // A reply wait, a re-login and a retry: a second attempt, and still no connection.
    ASSERT_TRUE(waitFor(
        [&] { return registry.find(net::LinkType::Trade, "TRADE")->connectAttempts() > 1; }));
    // No connection event while logins are refused.
    EXPECT_FALSE(hasEvent(sink, net::kTradeLink, 1));
    // Once logins are accepted again, the same link connects without any restart.
    exchange->failLinkLogins(false);
    EXPECT_TRUE(waitFor([&] { return hasEvent(sink, net::kTradeLink, 1); }));
}

// A login server that forgot the session (it restarted) refuses the re-login: the link logs the
// account in afresh with the kept digest and takes its entry from the new session.
TEST_F(Links, ARefusedReloginIsFollowedByAFreshAccountLogin) {
    testing_support::LoopbackPeer forgetful, loginServer, answering;
    const std::string expectedKey =
        "login@mark:" + common::md5hex("d" + std::string("MARK3") + "KEY3") + "#";
    answering.setScript([expectedKey](testing_support::LoopbackPeer& p, std::string_view text) {
        if (text.find(expectedKey) != std::string_view::npos)
            p.sendToClient("^^20~~loginresult@status:1");
    });
    // The entry's own server refuses every login; "^^21~~" frames the 21-byte
    // "loginresult@status:-1".
    forgetful.setScript([](testing_support::LoopbackPeer& p, std::string_view) {
        p.sendToClient("^^21~~loginresult@status:-1");
    });
    // The new session lists a QUERY entry and a TRADE entry; the TRADE link must take the one
    // pointing at the answering peer.
    const std::string fresh =
        "loginresult@status:1#mark:MARK3#code:C#trademark:T#loginrange:R3#markserver:"
        "QUERY|a|b|127.0.0.1|7004|c|4|d|e|KQ&TRADE|a|b|127.0.0.1|" +
        std::to_string(answering.port()) + "|c|3|d|e|KEY3&#@";
    // Built with the same command builder the client uses, so the script recognises the exact text
    // the link sends.
    const std::string accountLogin = net::commands::accountLogin("demo", "d");
    // A re-login naming an entry is refused with -1; only a full account login receives the fresh
    // session.
    loginServer.setScript(
        [fresh, accountLogin](testing_support::LoopbackPeer& p, std::string_view text) {
            if (text.find("uContract:") != std::string_view::npos)
                p.sendToClient("^^21~~loginresult@status:-1");
            else if (text.find(accountLogin) != std::string_view::npos)
                p.sendToClient("^^" + std::to_string(fresh.size()) + "~~" + fresh);
        });
    net::CNetwork link(net::parseServerEntry("TRADE|a|b|127.0.0.1|" +
                                             std::to_string(forgetful.port()) + "|c|3|d|e|KEY1"),
                       {"demo", "d", "MARK1", "R1", "127.0.0.1", loginServer.port()}, {},
                       {100ms, 20ms, 3, 300ms, 50ms, 200ms});
    link.start();
    ASSERT_TRUE(waitFor(
        [&] { return link.lastLoginReply() == "loginresult@status:1" && link.isConnected(); }));
    EXPECT_EQ(link.credentials().mark, "MARK3");
    EXPECT_EQ(link.credentials().loginRange, "R3");
    EXPECT_EQ(link.entry().key(), "KEY3");
    // The entry keeps its port as text, so the comparison is with the port's decimal string.
    EXPECT_EQ(link.entry().port(), std::to_string(answering.port()));
    link.stop();
}

// A connection cut in the middle of a frame, or one that sent a bad length, leaves nothing
// behind: the login server's reply and the next connection's login reply are read as they come.
TEST_F(Links, ANewConnectionStartsANewStream) {
    // The first frame announces 99999 bytes but sends nine before the close. The second has a
    // non-digit length.
    for (const std::string& poison :
         {std::string("^^99999~~loginres"), std::string("^^12x4~~ab")}) {
        testing_support::LoopbackPeer server, loginServer;
        server.setScript([poison](testing_support::LoopbackPeer& p, std::string_view) {
            // The first connection gets the broken frame and is closed; every later one gets a
            // well-formed success reply.
            if (p.connections() == 1) {
                p.sendToClient(poison);
                p.closeClient();
            } else {
                p.sendToClient("^^20~~loginresult@status:1");
            }
        });
        const std::string entry =
            "TRADE|a|b|127.0.0.1|" + std::to_string(server.port()) + "|c|3|d|e|K";
        const std::string fresh =
            "loginresult@status:1#mark:M2#code:C#trademark:T#loginrange:R#"
            "markserver:" +
            entry + "&#@";
        // The login server answers any request with mark M2 and the same entry. Seeing M2 shows
        // the link went through the login server before reconnecting.
        loginServer.setScript([fresh](testing_support::LoopbackPeer& p, std::string_view) {
            p.sendToClient("^^" + std::to_string(fresh.size()) + "~~" + fresh);
        });
        net::CNetwork link(net::parseServerEntry(entry),
                           {"demo", "d", "M", "R", "127.0.0.1", loginServer.port()}, {},
                           {100ms, 20ms, 3, 500ms, 50ms, 200ms});
        link.start();
        // Passes only once the link holds M2, a second connection was made, and that connection is
        // logged in.
        EXPECT_TRUE(waitFor(
            [&] {
                return link.credentials().mark == "M2" && server.connections() >= 2 &&
                       link.isConnected();
            },
            5s))
            << poison;
        link.stop();
    }
}

TEST_F(Links, AfterAnExchangeRestartTheLinksComeBackOnTheirOwn) {
    FakeLoginWindow window;
    net::SessionInfo session;
    ASSERT_EQ(login("demo123", window, session), 1);
    net::LinkTiming timing = kFast;
    // Shorter fallback timings, so the retries during the exchange's absence fit inside the waits
    // below.
    timing.fallbackFirst = 100ms;
    timing.fallbackMost = 400ms;
    net::LinkRegistry registry([] { return net::Stamp(); }, timing);
    registry.build(session);
    RecordingSink sink;
    net::AccountState state;
    state.tradeState = -1;
    net::TradeFeedWorker worker(sink, *registry.find(net::LinkType::Trade, "TRADE"), state, {}, {});
    worker.start();
    ASSERT_TRUE(waitFor([&] { return hasEvent(sink, net::kTradeLink, 1); }));

    exchange.reset();  // the exchange ends and forgets every session
    ASSERT_TRUE(waitFor([&] { return hasEvent(sink, net::kTradeLink, -1); }));
    // Counts the events so far, so the wait needs a new event, and the newest event must have
    // state 1.
    const std::size_t before = sink.messagesOf(net::kLinkEventMessage).size();
    // `options.portBase` was written back by startExchange, so the new exchange listens on the
    // same ports.
    exchange = std::make_unique<sim::Exchange>(options);  // same ports, same database
    EXPECT_TRUE(waitFor(
        [&] {
            const auto events = sink.messagesOf(net::kLinkEventMessage);
            return events.size() > before && events.back().lParam == 1;
        },
        10s));
    // The first market link is drained once, so the wait below only counts data that arrives after
    // the restart.
    net::CNetwork* market = registry.linksOfType(net::LinkType::Market).front();
    market->takeInbound();
    EXPECT_TRUE(waitFor([&] { return !market->takeInbound().empty(); }, 10s));
    worker.stop();
    registry.stopAll();
}

// A login reply listing thousands of servers, some twice, opens a bounded number of links, each
// key once, and none on a port that does not exist.
TEST_F(Links, AHugeServerListOpensABoundedNumberOfLinks) {
    // 7000 market entries with 5000 distinct names (i % 5000), all on port 7001, followed by an
    // entry on port 70001 and a TRADE entry.
    std::string reply = "loginresult@status:1#mark:M#code:C#trademark:T#loginrange:R#markserver:";
    for (int i = 0; i < 7000; ++i)
        reply += "M" + std::to_string(i % 5000) + "|a|b|127.0.0.1|7001|c|1|d|e|K&";
    reply += "BAD|a|b|127.0.0.1|70001|c|3|d|e|K&TRADE|a|b|127.0.0.1|7003|c|3|d|e|K&#@";
    net::SessionInfo session;
    std::string message;
    // parse returns 1 for an accepted reply.
    ASSERT_EQ(session.parse(reply, message), 1);
    net::LinkRegistry registry([] { return net::Stamp(); }, kFast);
    registry.build(session);
    // Though 5000 distinct names are listed, the market links stop at the registry's per-type
    // limit.
    EXPECT_EQ(registry.linksOfType(net::LinkType::Market).size(),
              net::LinkRegistry::kMaxLinksPerType);
    EXPECT_EQ(registry.linksOfType(net::LinkType::Trade).size(),
              1u);  // port 70001 is refused, not wrapped
    // The entry whose port is out of range gets no link at all.
    EXPECT_EQ(registry.find(net::LinkType::Trade, "BAD"), nullptr);
    // A name listed again: the later entry is the link (M0 came at 0 and at 5000).
    EXPECT_NE(registry.find(net::LinkType::Market, "M0"), nullptr);
    registry.stopAll();
}

// An entry listed twice under one key: the later one replaces the earlier.
TEST_F(Links, TheLaterEntryOfAKeyReplacesTheEarlier) {
    // Two TRADE entries, on ports 7003 with K1 and 7013 with K2.
    net::SessionInfo session;
    std::string message;
    ASSERT_EQ(session.parse("loginresult@status:1#mark:M#code:C#trademark:T#loginrange:R#"
                            "markserver:TRADE|a|b|127.0.0.1|7003|c|3|d|e|K1&"
                            "TRADE|a|b|127.0.0.1|7013|c|3|d|e|K2&#@",
                            message),
              1);
    net::LinkRegistry registry([] { return net::Stamp(); }, kFast);
    registry.build(session);
    // A single trade link, built from the later entry.
    ASSERT_EQ(registry.linksOfType(net::LinkType::Trade).size(), 1u);
    EXPECT_EQ(registry.find(net::LinkType::Trade, "TRADE")->entry().port(), "7013");
    EXPECT_EQ(registry.find(net::LinkType::Trade, "TRADE")->entry().key(), "K2");
    registry.stopAll();
}

// The session without a window: its links come up, its workers report through the sink, and
// the stop ends workers and links within its bound.
TEST_F(Links, AClientSessionRunsAndStopsWithoutAWindow) {
    FakeLoginWindow window;
    net::SessionInfo info;
    ASSERT_EQ(login("demo123", window, info), 1);
    // The links whose quotes came in each hand-over (a block is only valid during its call).
    std::mutex linksMutex;
    // For each non-zero hand-over id, the set of links whose quote blocks it carried.
    std::map<int, std::set<const void*>> linksByHandOver;
    // The block pointer is read only inside the callback, so its link is copied at once. The mutex
    // guards the map, because the callback and the waiting test may run on different threads.
    RecordingSink sink([&](const RecordedMessage& m) -> platform::LResult {
        if (m.message == market::kQuoteBlockMessage && m.handOver != 0) {
            const auto* block = reinterpret_cast<const market::QuoteBlock*>(m.wParam);
            std::lock_guard lock(linksMutex);
            linksByHandOver[m.handOver].insert(block->link);
        }
        return 0;
    });
    ui::ClientSession::Settings settings;
    settings.timing = kFast;
    ui::ClientSession session(
        sink, [] { return net::Stamp(); }, settings);
    // Before start, the account's trade state is -2.
    EXPECT_EQ(session.account().tradeState, -2);
    session.start(info);
    // Starting with the demo login's session gives five market workers, and five contract lists
    // are expected below.
    EXPECT_EQ(session.marketWorkers(), 5u);
    ASSERT_TRUE(waitFor(
        [&] { return hasEvent(sink, net::kTradeLink, 1) && hasEvent(sink, net::kQueryLink, 1); }));
    EXPECT_TRUE(waitFor([&] { return sink.messagesOf(market::kContractListMessage).size() == 5; }));
    EXPECT_TRUE(waitFor([&] { return !sink.messagesOf(market::kQuoteBlockMessage).empty(); }));
    // Every market link's quotes of a cycle reach the window in one hand-over: one wake of the
    // window a cycle, whatever the number of links.
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard lock(linksMutex);
        return std::any_of(linksByHandOver.begin(), linksByHandOver.end(),
                           [](const auto& handOver) { return handOver.second.size() > 1; });
    }));

    // stop calls back through two counters. The test expects it to finish within 3s, with the
    // abandon callback called exactly once.
    int pumped = 0, abandoned = 0;
    const auto start = std::chrono::steady_clock::now();
    session.stop([&] { ++pumped; }, [&] { ++abandoned; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(abandoned, 1);
    // After stop, no market link is still trying to connect.
    for (net::CNetwork* link : session.links()->linksOfType(net::LinkType::Market))
        EXPECT_FALSE(link->connecting());
    // Counts quote blocks now; after 300ms the count must be unchanged, so nothing was posted
    // after stop.
    const std::size_t quotes = sink.messagesOf(market::kQuoteBlockMessage).size();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(sink.messagesOf(market::kQuoteBlockMessage).size(), quotes);  // nothing after
}

TEST_F(Links, StoppingLinksWhileTheirThreadsWaitReturnsPromptly) {
    testing_support::LoopbackPeer closing;
    // The peer closes each connection as soon as the client sends anything, so every link keeps
    // failing.
    closing.setScript([](testing_support::LoopbackPeer& p, std::string_view) { p.closeClient(); });
    std::vector<std::unique_ptr<net::CNetwork>> links;
    for (int i = 0; i < 4; ++i) {
        // Four links with the default timing and an empty stamp source.
        links.push_back(std::make_unique<net::CNetwork>(
            net::parseServerEntry("Q|a|b|127.0.0.1|" + std::to_string(closing.port()) +
                                  "|c|4|d|e|K"),
            net::LinkCredentials{"u", "d", "m", "r", "127.0.0.1", closing.port()},
            net::CNetwork::StampSource{}));
        links.back()->start();
    }
    // Every thread is inside a wait once its link has tried to connect.
    ASSERT_TRUE(waitFor([&] {
        return std::all_of(links.begin(), links.end(),
                           [](const auto& link) { return link->connectAttempts() > 0; });
    }));
    // All four stops together must take under a second, even though each link's thread was inside
    // a wait.
    const auto start = std::chrono::steady_clock::now();
    for (auto& link : links) link->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    for (auto& link : links) EXPECT_FALSE(link->connecting());
}

}  // namespace
