#include "sim/ControlPort.h"
#include "sim/Exchange.h"
#include "sim/Store.h"
#include "tests/integration/ExchangeHarness.h"

#include "client/market/DepthBook.h"
#include "client/market/MarketFeedWorker.h"
#include "client/market/MarketMessages.h"
#include "client/net/Commands.h"
#include "client/net/LoginReply.h"
#include "client/net/TradeGrammar.h"
#include "client/services/MarketCalendarClient.h"
#include "common/Md5.h"
#include "common/Numbers.h"
#include "common/TextCodec.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLink.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <random>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;
using common::md5hex;
using testing_support::TestLink;

class ExchangeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Orders here are whole writes on loopback: a short quiet period keeps the many orders
        // of these tests quick (the quiet period's own test sets a long one).
        options.commandQuietPeriod = 50ms;
        start();
    }

    // On the test's database, or on one in the temporary folder.
    void start() {
        if (options.database == sim::ExchangeOptions{}.database)
            options.database = (folder / "exchange.sqlite").string();
        options.quoteRate = 400;
        exchange = testing_support::startExchange(options);
    }

    // Logs in on a login server and returns the parsed reply ("" body when refused).
    net::LoginReply login(const std::string& user, const std::string& password, bool real,
                          std::string* body = nullptr) {
        TestLink link;
        EXPECT_TRUE(link.connect(real ? options.loginRealPort() : options.loginSimulatedPort()));
        link.send(net::commands::accountLogin(user, md5hex(password)));
        const std::string reply = link.waitFor("loginresult");
        if (body) *body = reply;
        return net::parseLoginReply(reply, net::ReplyLink::Login);
    }

    const net::ServerEntry& entry(const net::LoginReply& reply, const std::string& name) {
        for (const auto& e : reply.entries)
            if (e.name() == name) return e;
        ADD_FAILURE() << "no entry " << name;
        return reply.entries.front();
    }

    // Connects a typed link and logs it in; true when the server accepted.
    bool linkLogin(TestLink& link, const net::LoginReply& reply, const std::string& name,
                   const std::string& user, const std::string& password) {
        const net::ServerEntry& e = entry(reply, name);
        if (!link.connect(static_cast<std::uint16_t>(std::stoi(e.port())))) return false;
        link.send(net::commands::linkLogin(md5hex(password), reply.mark, e.key(), user,
                                           reply.loginRange));
        return link.waitFor("loginresult", 3s).find("loginresult@status:1") != std::string::npos;
    }

    testing_support::TempFolder folder;
    sim::ExchangeOptions options;
    std::unique_ptr<sim::Exchange> exchange;
};

TEST_F(ExchangeFixture, AccountLoginAcceptsRefusesAndOpensSimulatedAccounts) {
    const auto real = login("demo", "demo123", true);
    EXPECT_EQ(real.mark.size(), 32u);
    EXPECT_EQ(real.loginRange, "1");
    ASSERT_EQ(real.entries.size(), 5u + 15u + 2u);
    EXPECT_EQ(entry(real, "CL").type(), "1");
    EXPECT_EQ(entry(real, "CL").fields[10], "06:00");
    EXPECT_EQ(entry(real, "GC1701").type(), "2");
    EXPECT_EQ(entry(real, "TRADE").type(), "3");
    EXPECT_EQ(entry(real, "QUERY").type(), "4");

    std::string refused;
    EXPECT_TRUE(login("demo", "wrong", true, &refused).entries.empty());
    EXPECT_NE(refused.find("loginresult@status:-1"), std::string::npos);
    EXPECT_TRUE(
        login("demo", "demo123", false).entries.empty());  // a real account on the simulated server
    EXPECT_TRUE(login("nobody", "x", true).entries.empty());

    EXPECT_EQ(login("张三", "analog123", false).entries.size(), 22u);  // opened on first login
    EXPECT_EQ(login("张三", "analog123", false).entries.size(), 22u);
    EXPECT_TRUE(login("李四", "guess", false).entries.empty());
}

TEST_F(ExchangeFixture, SessionMarksAreUnpredictableAndNamesBounded) {
    const std::string first = login("demo", "demo123", true).mark;
    exchange.reset();
    start();  // the same seed again
    EXPECT_NE(login("demo", "demo123", true).mark, first);
    EXPECT_TRUE(login(std::string(65, 'a'), "analog123", false).entries.empty());
    EXPECT_EQ(login(std::string(64, 'a'), "analog123", false).entries.size(), 22u);
}

// After a restart the exchange knows no session: a link's re-login whose credentials check out
// opens one, so the client's links come back without a new account login.
TEST_F(ExchangeFixture, AReloginAfterARestartIsAccepted) {
    const auto before = login("demo", "demo123", true);
    exchange.reset();
    start();
    TestLink relogin;
    ASSERT_TRUE(relogin.connect(options.loginRealPort()));
    relogin.send(net::commands::linkRelogin("demo", md5hex("demo123"), "TRADE"));
    const std::string body = relogin.waitFor("loginresult");
    EXPECT_NE(body.find("loginresult@status:1"), std::string::npos);
    const auto again = net::parseLoginReply(body, net::ReplyLink::Typed);
    ASSERT_EQ(again.entries.size(), 1u);
    EXPECT_NE(again.mark, before.mark);
    // The link logs in with the new mark and key.
    TestLink trade;
    ASSERT_TRUE(trade.connect(static_cast<std::uint16_t>(std::stoi(again.entries[0].port()))));
    trade.send(net::commands::linkLogin(md5hex("demo123"), again.mark, again.entries[0].key(),
                                        "demo", again.loginRange));
    EXPECT_NE(trade.waitFor("loginresult").find("loginresult@status:1"), std::string::npos);
    // A wrong password opens nothing.
    TestLink wrong;
    ASSERT_TRUE(wrong.connect(options.loginRealPort()));
    wrong.send(net::commands::linkRelogin("demo", md5hex("nope"), "TRADE"));
    EXPECT_NE(wrong.waitFor("loginresult").find("status:-1"), std::string::npos);
}

// A login whose session never opens a link is let go after a while, however many accounts log
// in; a session with a link stays.
TEST_F(ExchangeFixture, SessionsThatNeverOpenALinkAreLetGo) {
    exchange.reset();
    options.unlinkedSessionLife = 300ms;
    start();
    const auto reply = login("demo", "demo123", true);
    TestLink trade;
    ASSERT_TRUE(linkLogin(trade, reply, "TRADE", "demo", "demo123"));
    for (int i = 0; i < 40; ++i) login("visitor" + std::to_string(i), "analog123", false);
    EXPECT_EQ(exchange->keptSessions(), 41u);
    for (int i = 0; i < 50 && exchange->keptSessions() != 1; ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(exchange->keptSessions(), 1u);
    trade.send(net::commands::newOrder("CL1612", "0", "1", "B", "M", "1400"));
    EXPECT_NE(trade.waitFor("cid:1400#fnum:1").find("Filled"), std::string::npos);
}

TEST_F(ExchangeFixture, LinkLoginChecksTheKeyOfEachEntry) {
    const auto reply = login("demo", "demo123", true);
    TestLink good, wrongPassword, failing;
    EXPECT_TRUE(linkLogin(good, reply, "TRADE", "demo", "demo123"));
    EXPECT_FALSE(linkLogin(wrongPassword, reply, "QUERY", "demo", "nope"));
    exchange->failLinkLogins(true);
    EXPECT_FALSE(linkLogin(failing, reply, "QUERY", "demo", "demo123"));

    // A link re-login through the login server gives the entry again.
    TestLink relogin;
    ASSERT_TRUE(relogin.connect(options.loginRealPort()));
    relogin.send(net::commands::linkRelogin("demo", md5hex("demo123"), "TRADE"));
    const auto again = net::parseLoginReply(relogin.waitFor("loginresult"), net::ReplyLink::Typed);
    ASSERT_EQ(again.entries.size(), 1u);
    EXPECT_EQ(again.entries[0].key(), entry(reply, "TRADE").key());
}

TEST_F(ExchangeFixture, MarketLinkFeedsTheClientsWorker) {
    const auto reply = login("demo", "demo123", true);
    TestLink market;
    ASSERT_TRUE(linkLogin(market, reply, "GC", "demo", "demo123"));
    std::vector<std::string> codes;
    std::string lastPrice;
    testing_support::RecordingSink window(
        [&](const testing_support::RecordedMessage& m) -> platform::LResult {
            if (m.message == market::kContractListMessage)
                for (const auto& [code, contract] :
                     *reinterpret_cast<const net::ContractTable*>(m.lParam))
                    codes.push_back(code);
            if (m.message == market::kQuoteBlockMessage)
                lastPrice = reinterpret_cast<const market::QuoteBlock*>(m.wParam)->quote.last;
            return 0;
        });
    market::MarketFeedWorker worker(window, market);
    worker.start();
    ASSERT_TRUE(window.waitFor(market::kQuoteBlockMessage, 3, 5s));
    worker.stop();
    EXPECT_EQ(codes, (std::vector<std::string>{"GC1612", "GC1701", "GC1702"}));
    EXPECT_EQ(worker.header().productCode, "GC");
    EXPECT_EQ(worker.header().secondCode, common::gbk("黄金"));
    EXPECT_GT(common::leadingNumber(lastPrice), 1000);
    EXPECT_EQ(lastPrice.find('.'), lastPrice.size() - 2);  // one decimal for gold
}

TEST_F(ExchangeFixture, DepthLinkGivesFiveLevelsAroundTheQuote) {
    const auto reply = login("demo", "demo123", true);
    TestLink depth;
    ASSERT_TRUE(linkLogin(depth, reply, "CL1612", "demo", "demo123"));
    market::DepthBook book;
    book.apply(depth.waitFor("[4][1][2]"));
    for (int level = 0; level < 5; ++level) {
        EXPECT_FALSE(book.bids[level].price.empty());
        EXPECT_FALSE(book.asks[level].size.empty());
    }
    EXPECT_LT(common::leadingNumber(book.bids[0].price), common::leadingNumber(book.asks[0].price));
    EXPECT_GT(common::leadingNumber(book.bids[0].price), common::leadingNumber(book.bids[4].price));
}

TEST_F(ExchangeFixture, OrdersFillCancelAndRejectWithTheirStates) {
    const auto reply = login("demo", "demo123", true);
    TestLink trade;
    ASSERT_TRUE(linkLogin(trade, reply, "TRADE", "demo", "demo123"));

    trade.send(net::commands::newOrder("CL1612", "0", "2", "B", "M", "1001"));
    const auto filled = net::parseTradePushes(trade.waitFor("Filled"));
    ASSERT_EQ(filled.orderInfos.size(), 1u);
    EXPECT_EQ(filled.orderInfos[0].cid, "1001");
    EXPECT_EQ(filled.orderInfos[0].fnum, "2");
    const auto position = net::parseTradePushes(trade.waitFor("PositionResult"));
    ASSERT_EQ(position.positions.size(), 1u);
    EXPECT_EQ(position.positions[0].code(), "CL1612");
    EXPECT_EQ(position.positions[0].quantity(), "2");
    EXPECT_EQ(net::parseTradePushes(trade.waitFor("SummaryResult")).summaries.size(), 1u);

    trade.send(net::commands::newOrder("CL1612", "1.00", "1", "B", "L", "1002"));
    const auto working = net::parseTradePushes(trade.waitFor("st:Submitted"));
    ASSERT_EQ(working.orderInfos.size(), 1u);
    trade.send(net::commands::cancelOrder(working.orderInfos[0].oid));
    EXPECT_EQ(net::parseTradePushes(trade.waitFor("Cancelled")).orderInfos[0].oid,
              working.orderInfos[0].oid);

    for (const std::string bad : {"neworder@XX9999|1|1|B|L|1003", "neworder@CL1612|1|0|B|L|1004",
                                  "neworder@CL1612|1|1|Q|L|1005"}) {
        trade.send(bad);
        EXPECT_FALSE(trade.waitFor("st:Inactive").empty()) << bad;
    }
    // Too few fields: refused once the next command (or a quiet link) shows the order ended.
    trade.send("neworder@CL1612|1|1");
    trade.send("nonsense@1");
    trade.send(net::commands::newOrder("CL1612", "0", "1", "S", "M", "1006"));
    EXPECT_NE(trade.waitFor("st:Inactive").find("cid:#"), std::string::npos);
    EXPECT_NE(trade.waitFor("cid:1006#fnum:1").find("Filled"), std::string::npos);  // still serving
}

// An order counts only when its six fields are all there, each within its length: an id of
// 20,000 bytes is no order.
TEST_F(ExchangeFixture, OversizedOrdersAreNoOrders) {
    const auto reply = login("demo", "demo123", true);
    TestLink trade;
    ASSERT_TRUE(linkLogin(trade, reply, "TRADE", "demo", "demo123"));
    trade.send("neworder@CL1612|0|1|B|M|" + std::string(20000, '7'));
    const auto refused = net::parseTradePushes(trade.waitFor("st:Inactive")).orderInfos;
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].cid, "");
    EXPECT_EQ(refused[0].mg, common::gbk("委托格式错误"));
    trade.send("neworder@" + std::string(100, 'C') + "|0|1|B|M|1102");
    EXPECT_NE(trade.waitFor("cid:1102#").find("Inactive"), std::string::npos);
}

// An order's client order id runs to the end of the client's write, with nothing after it: an
// order split across two reads is taken whole once the link has been quiet for a while, never cut
// at the end of the first read, and a part whose rest never comes is refused.
TEST_F(ExchangeFixture, AnOrderSplitAcrossReadsIsTakenWholeOrRefused) {
    exchange.reset();
    options.commandQuietPeriod = 1s;  // far above the gap below, however loaded the machine
    start();
    const auto reply = login("demo", "demo123", true);
    TestLink trade;
    ASSERT_TRUE(linkLogin(trade, reply, "TRADE", "demo", "demo123"));
    const struct {
        std::string first, rest;  // the rest follows 200 ms later; never when empty
        std::string cid;          // the whole client order id; empty when the order is refused
    } cases[] = {
        {"neworder@CL1612|46|1|B|L|69094", "68507", "6909468507"},
        {"neworder@CL1612|46|1|B|L|", "6909468508", "6909468508"},
        {"neworder@CL1612|46|1", "|B|L|6909468509", "6909468509"},
        {"neworder@CL1612|46|1|B|L|", "", ""},
    };
    std::set<std::string> whole;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " + " + c.rest);
        trade.send(c.first);
        if (!c.rest.empty()) {
            std::this_thread::sleep_for(200ms);
            trade.send(c.rest);
        }
        if (c.cid.empty()) {
            EXPECT_NE(trade.waitFor("st:Inactive").find(common::gbk("委托格式错误")),
                      std::string::npos);
            continue;
        }
        whole.insert(c.cid);
        EXPECT_FALSE(trade.waitFor("cid:" + c.cid + "#").empty());
    }
    int cut = 0;
    for (const sim::OrderRow& order : sim::Store(options.database).orders("demo")) {
        if (order.state == "Inactive") continue;
        EXPECT_EQ(whole.count(order.cid), 1u) << order.cid;
        cut += whole.count(order.cid) == 0;
        whole.erase(order.cid);
    }
    EXPECT_TRUE(whole.empty());  // every whole order was taken, once
    std::printf("FIGURE split_commands_accepted %d\n", cut);
    EXPECT_EQ(cut, 0);
}

// A connection to a login server that sends no whole request in time is closed, so that idle
// connections cannot hold the port's places; one that logged in stays.
TEST_F(ExchangeFixture, ALoginConnectionWithoutARequestIsClosed) {
    exchange.reset();
    options.loginIdleLimit = 300ms;
    start();
    TestLink silent, partial, loggedIn;
    ASSERT_TRUE(silent.connect(options.loginSimulatedPort()));
    ASSERT_TRUE(partial.connect(options.loginRealPort()));
    partial.send("login@uName:demo#uPw");
    ASSERT_TRUE(loggedIn.connect(options.loginRealPort()));
    loggedIn.send(net::commands::accountLogin("demo", md5hex("demo123")));
    EXPECT_NE(loggedIn.waitFor("loginresult").find("status:1"), std::string::npos);
    for (int i = 0; i < 50 && !(silent.closedByPeer() && partial.closedByPeer()); ++i)
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(silent.closedByPeer());
    EXPECT_TRUE(partial.closedByPeer());
    EXPECT_FALSE(loggedIn.closedByPeer());
    EXPECT_EQ(exchange->connections(sim::LoginLink), 1u);
}

// A store that cannot take a new simulated account refuses its login with the reason, not as a
// wrong password; accounts already there log in, and new ones once there is room again.
TEST_F(ExchangeFixture, AFullDiskRefusesANewAccountWithTheReason) {
    exchange->fillDisk(true);
    std::string refusal;  // the pages the file has left fill first
    for (int i = 0; i < 500 && refusal.empty(); ++i) {
        std::string body;
        if (login("newcomer" + std::to_string(i), "analog123", false, &body).entries.empty())
            refusal = body;
    }
    EXPECT_NE(refusal.find("loginresult@status:-1#mg:" +
                           common::gbk("交易所暂时无法开户，请稍后再登录") + "#"),
              std::string::npos)
        << refusal;
    EXPECT_EQ(login("demo", "demo123", true).entries.size(), 22u);
    exchange->fillDisk(false);
    EXPECT_EQ(login("newcomer", "analog123", false).entries.size(), 22u);
}

// Every name that logs in with the opening password gets an account: one that never traded is
// let go a day after it was opened, at the start and then on schedule. Accounts with orders or
// positions, with their own password, real ones and ones logged in stay; a file from before
// accounts had an opening time counts from its migration.
TEST_F(ExchangeFixture, AccountsThatNeverTradedAreLetGoADayOn) {
    exchange.reset();
    options.database = (folder / "older.sqlite").string();
    const std::string opening = md5hex("analog123");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(options.database.c_str(), &db), SQLITE_OK);
        const std::string older =
            "CREATE TABLE accounts(user TEXT PRIMARY KEY, digest TEXT NOT NULL, real INTEGER NOT "
            "NULL, cash REAL NOT NULL); INSERT INTO accounts VALUES('older', '" +
            opening + "', 0, 1000000);";
        EXPECT_EQ(sqlite3_exec(db, older.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const std::int64_t now = std::time(nullptr), dayAgo = now - 86400 - 60;
    {
        sim::Store store(options.database);
        ASSERT_TRUE(store.account("older"));
        EXPECT_GE(store.account("older")->opened, now);
        for (const char* user : {"idle", "traded", "holder"})
            store.putAccount({user, opening, false, 1e6, dayAgo});
        store.putAccount({"recent", opening, false, 1e6, now - 3600});
        store.putAccount({"ownpassword", md5hex("mine123"), false, 1e6, dayAgo});
        store.putAccount({"realidle", md5hex("x"), true, 1e6, dayAgo});
        sim::OrderRow order;
        order.oid = "O1";
        order.user = "traded";
        order.cid = "1";
        order.state = "Cancelled";
        order.sequence = 1;
        store.putOrder(order);
        store.putPosition({"holder", "CL1612", 1, 45});
    }
    start();
    {
        sim::Store store(options.database);
        EXPECT_FALSE(store.account("idle"));
        for (const char* user : {"older", "traded", "holder", "recent", "ownpassword", "realidle"})
            EXPECT_TRUE(store.account(user)) << user;
    }
    EXPECT_EQ(login("idle", "analog123", false).entries.size(), 22u);  // opened anew

    // On schedule: a visitor goes, a trader logged in stays.
    exchange.reset();
    options.untradedAccountLife = 1s;
    options.accountPruneInterval = 200ms;
    options.unlinkedSessionLife = 200ms;
    start();
    const auto keeper = login("keeper", "analog123", false);
    TestLink trade;
    ASSERT_TRUE(linkLogin(trade, keeper, "TRADE", "keeper", "analog123"));
    EXPECT_EQ(login("visitor", "analog123", false).entries.size(), 22u);
    sim::Store store(options.database);
    for (int i = 0; i < 80 && store.account("visitor"); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(store.account("visitor"));
    EXPECT_TRUE(store.account("keeper"));
}

// A store that cannot grow (a full disk) refuses orders with the reason and changes nothing,
// while quotes and queries go on; once it can grow again, orders are taken.
TEST_F(ExchangeFixture, AFullDiskRefusesOrdersAndTheExchangeGoesOn) {
    const auto reply = login("demo", "demo123", true);
    TestLink trade, query;
    ASSERT_TRUE(linkLogin(trade, reply, "TRADE", "demo", "demo123"));
    ASSERT_TRUE(linkLogin(query, reply, "QUERY", "demo", "demo123"));
    trade.send(net::commands::newOrder("CL1612", "1.00", "1", "B", "L", "1200"));
    const auto resting = net::parseTradePushes(trade.waitFor("st:Submitted")).orderInfos;
    ASSERT_EQ(resting.size(), 1u);
    const auto ordersInStore = [&] { return sim::Store(options.database).orders("demo").size(); };
    const std::size_t before = ordersInStore();

    exchange->fillDisk(true);
    // The pages the file has left fill first; then every order is refused.
    std::string refusal;
    std::size_t taken = 0;
    for (int i = 0; i < 300 && refusal.empty(); ++i) {
        const std::string cid = std::to_string(1300 + i);
        trade.send(net::commands::newOrder("CL1612", "0", "1", "B", "M", cid));
        const auto infos = net::parseTradePushes(trade.waitFor("cid:" + cid + "#")).orderInfos;
        ASSERT_FALSE(infos.empty()) << cid;
        if (infos.back().st == "Inactive")
            refusal = infos.back().mg;
        else
            ++taken;
    }
    EXPECT_EQ(refusal, common::gbk("交易所暂时无法记录委托，未受理，请稍后再下单"));
    const std::size_t refusedAt = ordersInStore();
    EXPECT_EQ(refusedAt, before + taken);  // every order taken is kept
    trade.send(net::commands::newOrder("CL1612", "0", "1", "B", "M", "1299"));
    EXPECT_NE(trade.waitFor("cid:1299#").find("Inactive"), std::string::npos);
    EXPECT_EQ(ordersInStore(), refusedAt);  // a refused order is nowhere
    query.send(net::commands::summary());
    EXPECT_FALSE(query.waitFor("SummaryResult").empty());

    exchange->fillDisk(false);
    trade.send(net::commands::newOrder("CL1612", "0", "1", "B", "M", "1298"));
    EXPECT_NE(trade.waitFor("cid:1298#fnum:1").find("Filled"), std::string::npos);
    trade.send(net::commands::cancelOrder(resting[0].oid));
    EXPECT_NE(trade.waitFor("oid:" + resting[0].oid).find("Cancelled"), std::string::npos);
}

TEST_F(ExchangeFixture, OrdersBeyondTheFundsAreRefusedAndFundsNeverGoNegative) {
    const auto reply = login("demo", "demo123", true);
    TestLink trade, query;
    ASSERT_TRUE(linkLogin(trade, reply, "TRADE", "demo", "demo123"));
    ASSERT_TRUE(linkLogin(query, reply, "QUERY", "demo", "demo123"));
    const auto available = [&] {
        query.send(net::commands::summary());
        const auto summary = net::parseSummaryResult(query.waitFor("SummaryResult"));
        return summary ? common::leadingNumber(summary->texts[3]) : -1.0;
    };
    const double before = available();
    ASSERT_GT(before, 0);
    // A slip of the keyboard and an order that would take the funds of two: refused, with the
    // reason, and nothing moves. A limit order far below the market reserves its margin: 12,000
    // lots at 1.00 tie up 600,000 of the 1,000,000, so the same order again is too much.
    const struct {
        std::string order, cid;
        bool refused;
    } cases[] = {
        {net::commands::newOrder("CL1612", "0", "10000000", "B", "M", "6001"), "6001", true},
        {net::commands::newOrder("GC1612", "0", "99999999", "S", "M", "6002"), "6002", true},
        {net::commands::newOrder("CL1612", "1.00", "12000", "B", "L", "6003"), "6003", false},
        {net::commands::newOrder("CL1612", "1.00", "12000", "B", "L", "6004"), "6004", true},
    };
    for (const auto& c : cases) {
        trade.send(c.order);
        const auto infos =
            net::parseTradePushes(trade.waitFor(c.refused ? "cid:" + c.cid + "#fnum:0#mg:"
                                                          : "cid:" + c.cid + "#fnum:0#mg:#oid"))
                .orderInfos;
        ASSERT_EQ(infos.size(), 1u) << c.cid;
        EXPECT_EQ(infos[0].st, c.refused ? "Inactive" : "Received") << c.cid;
        EXPECT_EQ(infos[0].mg, c.refused ? common::gbk("资金不足") : "") << c.cid;
    }
    EXPECT_EQ(available(), before);  // a working order holds margin only once it fills
    query.send(net::commands::position());
    EXPECT_TRUE(net::parsePositionList(query.waitFor("PositionResult")).rows.empty());
}

TEST_F(ExchangeFixture, QueriesPageOrdersAndAnswerPositionsSummaryAndPassword) {
    const auto reply = login("demo", "demo123", true);
    TestLink trade, query;
    ASSERT_TRUE(linkLogin(trade, reply, "TRADE", "demo", "demo123"));
    ASSERT_TRUE(linkLogin(query, reply, "QUERY", "demo", "demo123"));
    for (int i = 0; i < 25; ++i) {
        trade.send(
            net::commands::newOrder("SI1612", "1.000", "1", "B", "L", std::to_string(2000 + i)));
        ASSERT_FALSE(trade
                         .waitFor("cid:" + std::to_string(2000 + i) + "#fnum:0#mg:#oid:O" +
                                  std::to_string(i + 1) + "#ps:1#st:Submitted")
                         .empty());
    }
    // Kind 2 is the working (cancellable) orders, 1 the filled, 3 those ended without a fill.
    query.send(net::commands::ordersByState(2, 1));
    auto page = net::parseOrderList(query.waitFor("SubmittedOrdersResult"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), 20u);
    EXPECT_EQ((*page)[0].code(), "SI1612");
    EXPECT_EQ((*page)[0].orderId(), "O1");
    EXPECT_EQ((*page)[0].state(), "Submitted");
    query.send(net::commands::ordersByState(2, 2));
    page = net::parseOrderList(query.waitFor("SubmittedOrdersResult"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), 5u);
    query.send(net::commands::ordersByState(2, 3));
    EXPECT_FALSE(
        net::parseOrderList(query.waitFor("SubmittedOrdersResult")));  // the empty page ends
    query.send(net::commands::ordersByState(1, 1));
    EXPECT_FALSE(
        net::parseOrderList(query.waitFor("SubmittedOrdersResult")));  // nothing filled yet
    trade.send(net::commands::cancelOrder("O1"));
    trade.waitFor("st:Cancelled");
    query.send(net::commands::ordersByState(3, 1));
    page = net::parseOrderList(query.waitFor("SubmittedOrdersResult"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 1u);
    EXPECT_EQ((*page)[0].state(), "Cancelled");

    query.send(net::commands::position());
    const auto empty = net::parsePositionList(query.waitFor("PositionResult"));
    EXPECT_TRUE(empty.endMark);
    EXPECT_TRUE(empty.rows.empty());
    trade.send(net::commands::newOrder("SI1612", "0", "3", "S", "M", "2100"));
    trade.waitFor("Filled");
    query.send(net::commands::position());
    const auto held = net::parsePositionList(query.waitFor("PositionResult"));
    EXPECT_TRUE(held.endMark);
    ASSERT_EQ(held.rows.size(), 1u);
    EXPECT_EQ(held.rows[0].side(), "1");  // short
    EXPECT_EQ(held.rows[0].quantity(), "3");

    query.send(net::commands::summary());
    EXPECT_TRUE(net::parseSummaryResult(query.waitFor("SummaryResult")));

    // "-2" the current password is wrong, "-1" the new one's form is.
    query.send(net::commands::changePassword(md5hex("wrong"), md5hex("newpass1")));
    EXPECT_EQ(net::parseEditPwdResult(query.waitFor("EditPwdResult")), "-2");
    query.send(net::commands::changePassword(md5hex("demo123"), md5hex("demo123")));
    EXPECT_EQ(net::parseEditPwdResult(query.waitFor("EditPwdResult")), "-1");
    query.send(net::commands::changePassword(md5hex("demo123"), md5hex("newpass1")));
    EXPECT_EQ(net::parseEditPwdResult(query.waitFor("EditPwdResult")), "1");
    EXPECT_EQ(login("demo", "newpass1", true).entries.size(), 22u);
}

TEST_F(ExchangeFixture, ASecondLoginForcesTheOlderTradeLinkOut) {
    const auto first = login("demo", "demo123", true);
    TestLink older;
    ASSERT_TRUE(linkLogin(older, first, "TRADE", "demo", "demo123"));
    const auto second = login("demo", "demo123", true);
    TestLink newer;
    ASSERT_TRUE(linkLogin(newer, second, "TRADE", "demo", "demo123"));
    EXPECT_EQ(older.waitFor("SameLogin"), "SameLogin");
    newer.send(net::commands::newOrder("GC1612", "0", "1", "B", "M", "3000"));
    EXPECT_FALSE(newer.waitFor("Filled").empty());
    EXPECT_TRUE(older.waitFor("Filled", 300ms).empty());
}

TEST_F(ExchangeFixture, EverythingSurvivesARestart) {
    {
        const auto reply = login("demo", "demo123", true);
        TestLink trade;
        ASSERT_TRUE(linkLogin(trade, reply, "TRADE", "demo", "demo123"));
        trade.send(net::commands::newOrder("ASM1612", "0", "10", "B", "M", "4000"));
        trade.waitFor("Filled");
        trade.send(net::commands::newOrder("ASM1612", "1.00", "1", "B", "L", "4001"));
        trade.waitFor("Submitted");
    }
    exchange.reset();
    start();
    const auto reply = login("demo", "demo123", true);
    TestLink query;
    ASSERT_TRUE(linkLogin(query, reply, "QUERY", "demo", "demo123"));
    query.send(net::commands::position());
    const auto positions = net::parsePositionList(query.waitFor("PositionResult"));
    ASSERT_EQ(positions.rows.size(), 1u);
    EXPECT_EQ(positions.rows[0].quantity(), "10");
    query.send(net::commands::ordersByState(2, 1));
    const auto working = net::parseOrderList(query.waitFor("SubmittedOrdersResult"));
    ASSERT_TRUE(working);
    ASSERT_EQ(working->size(), 1u);
    EXPECT_EQ((*working)[0].state(), "Submitted");
}

// What the client's order views rely on: "Received" comes first with the order id, and the traded
// value of a row divided by its filled lots is the average fill price, not times the multiplier.
TEST_F(ExchangeFixture, OrdersAreReceivedFirstAndTradedValuesArePrices) {
    const auto reply = login("demo", "demo123", true);
    TestLink trade, query;
    ASSERT_TRUE(linkLogin(trade, reply, "TRADE", "demo", "demo123"));
    ASSERT_TRUE(linkLogin(query, reply, "QUERY", "demo", "demo123"));
    trade.send(net::commands::newOrder("CL1612", "0", "2", "B", "M", "5000"));
    const std::string received = trade.waitFor("st:Received");
    EXPECT_NE(received.find("cid:5000#fnum:0#mg:#oid:O"), std::string::npos);
    EXPECT_FALSE(trade.waitFor("st:PendingSubmit").empty());  // after "Received", not before
    EXPECT_FALSE(trade.waitFor("cid:5000#fnum:2").empty());
    query.send(net::commands::ordersByState(1, 1));
    const auto filled = net::parseOrderList(query.waitFor("SubmittedOrdersResult"));
    ASSERT_TRUE(filled);
    ASSERT_EQ(filled->size(), 1u);
    const double average = common::leadingNumber((*filled)[0].tradedValue()) /
                           common::leadingNumber((*filled)[0].filled());
    EXPECT_GT(average, 10);
    EXPECT_LT(average, 200);  // a crude oil price, not a thousand times it
}

TEST_F(ExchangeFixture, FaultsReachTheClientAndTheServerKeepsServing) {
    const auto reply = login("demo", "demo123", true);
    TestLink trade, query;
    ASSERT_TRUE(linkLogin(trade, reply, "TRADE", "demo", "demo123"));
    ASSERT_TRUE(linkLogin(query, reply, "QUERY", "demo", "demo123"));

    // Garbage and an absurd length are dropped by the client's deframer; later replies arrive. A
    // reply that lands in the same read as the absurd length goes with it, so ask again then.
    exchange->sendGarbage(sim::QueryLink);
    exchange->sendOversizedLength(sim::QueryLink);
    bool answered = false;
    for (int i = 0; i < 5 && !answered; ++i) {
        query.send(net::commands::summary());
        answered = !query.waitFor("SummaryResult", 1s).empty();
    }
    EXPECT_TRUE(answered);

    exchange->dropLinks(sim::TradeLink);
    for (int i = 0; i < 100 && !trade.closedByPeer(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(trade.closedByPeer());
    EXPECT_EQ(exchange->loggedInLinks(sim::TradeLink), 0u);

    exchange->refuseConnections(300ms);
    TestLink refused;
    ASSERT_TRUE(linkLogin(refused, reply, "TRADE", "demo", "demo123") == false);
    // Once the refusal ends a link logs in again.
    auto again = std::make_unique<TestLink>();
    bool back = false;
    for (int i = 0; i < 50 && !(back = linkLogin(*again, reply, "TRADE", "demo", "demo123")); ++i) {
        again = std::make_unique<TestLink>();
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(back);

    // A huge line without a command is dropped; others are still served.
    TestLink flood;
    ASSERT_TRUE(flood.connect(options.tradePort()));
    flood.send(std::string(100000, 'x'));
    for (int i = 0; i < 100 && !flood.closedByPeer(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(flood.closedByPeer());
    again->send(net::commands::newOrder("FEC1612", "0", "1", "B", "M", "5000"));
    EXPECT_FALSE(again->waitFor("Filled").empty());
}

// The HTTP services fail on demand: an error status, a stall the other clients do not feel, an
// empty and a malformed body, each for the number of answers asked.
TEST_F(ExchangeFixture, HttpFaultsOnDemand) {
    services::MarketCalendarClient client(
        {"http://127.0.0.1:" + std::to_string(options.httpPort()), options.calendarKey});
    for (const char* fault : {"http fail 1", "http empty 1", "http garbage 1"}) {
        ASSERT_EQ(sim::ControlPort::execute(*exchange, fault), "ok");
        EXPECT_FALSE(client.isMarketDay("20160705", "")) << fault;
        EXPECT_TRUE(client.isMarketDay("20160705", "")) << fault << ": only once";
    }
    ASSERT_EQ(sim::ControlPort::execute(*exchange, "http stall 700"), "ok");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.isMarketDay("20160705", ""));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 700ms);
    // Quotes keep flowing while an HTTP answer is held back.
    ASSERT_EQ(sim::ControlPort::execute(*exchange, "http ok"), "ok");
    EXPECT_EQ(sim::ControlPort::execute(*exchange, "http explode"), "error: unknown command");
}

TEST_F(ExchangeFixture, CalendarAnswersWithTheSharedKey) {
    services::MarketCalendarClient client(
        {"http://127.0.0.1:" + std::to_string(options.httpPort()), options.calendarKey});
    EXPECT_TRUE(client.isMarketDay("20160705", ""));
    EXPECT_FALSE(client.isMarketDay("20160704", ""));  // a holiday
    EXPECT_FALSE(client.isMarketDay("20160709", ""));  // a Saturday
    EXPECT_EQ(client.marketDaysBefore("20160705", 3, ""),
              (std::vector<std::string>{"2016-07-01", "2016-06-30", "2016-06-29"}));
    services::MarketCalendarClient wrongKey(
        {"http://127.0.0.1:" + std::to_string(options.httpPort()), "SomeOtherKey"});
    EXPECT_FALSE(wrongKey.isMarketDay("20160705", ""));
    EXPECT_TRUE(wrongKey.marketDaysBefore("20160705", 3, "").empty());
}

}  // namespace
