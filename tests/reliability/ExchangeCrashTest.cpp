// The demo exchange killed (SIGKILL) in the middle of order bursts, twenty times: after each kill
// its store must agree with itself (every filled order has its fill and no fill lacks its order,
// positions are the sums of the fills, cash is what the fills and fees make it), and the orders it
// filled must be in its QUERY answers after the restart, so that a client can learn of them.
#include "client/net/Commands.h"
#include "client/net/LoginReply.h"
#include "client/net/TradeGrammar.h"
#include "common/Md5.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "sim/MarketModel.h"
#include "sim/Store.h"
#include "sim/TradingDesk.h"
#include "tests/reliability/ExchangeProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLink.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing_support::TestLink;

constexpr int kKills = 20;
using testing_support::ExchangeProcess;
using testing_support::kUser;
using testing_support::logIn;
const char* const kCodes[] = {"CL1612", "GC1612", "SI1612", "ASM1612", "FEC1612"};

// What the store holds does not agree with itself: a description, or "" when it does.
std::string tornIn(sim::Store& store, const sim::MarketModel& market) {
    std::map<std::string, int> fillsOfOrder;
    std::map<std::string, int> held;
    double cash = sim::TradingDesk::kStartingCash;
    std::map<std::string, std::pair<int, double>> open;  // code: quantity, average price
    for (const sim::FillRow& f : store.fills(kUser)) {
        ++fillsOfOrder[f.oid];
        const int signedQuantity = f.side == "B" ? f.quantity : -f.quantity;
        held[f.code] += signedQuantity;
        // The exchange's own arithmetic, replayed: realised gains on closing, fees per lot.
        auto& [quantity, average] = open[f.code];
        const double multiplier = market.groups()[market.find(f.code)->group].multiplier;
        const bool closing = quantity != 0 && (quantity > 0) != (signedQuantity > 0);
        if (closing) {
            const int closed = std::min(std::abs(quantity), std::abs(signedQuantity));
            cash += (f.price - average) * (quantity > 0 ? 1 : -1) * closed * multiplier;
        }
        const int after = quantity + signedQuantity;
        if (after == 0) {
            average = 0;
        } else if (!closing || (after > 0) != (quantity > 0)) {
            const int opened = closing ? after : signedQuantity;
            const int before = closing ? 0 : quantity;
            average = (average * std::abs(before) + f.price * std::abs(opened)) /
                      (std::abs(before) + std::abs(opened));
        }
        quantity = after;
        cash -= sim::TradingDesk::kFeePerLot * f.quantity;
    }
    for (const sim::OrderRow& o : store.orders(kUser)) {
        const int fills = fillsOfOrder[o.oid];
        fillsOfOrder.erase(o.oid);
        if ((o.state == "Filled") != (fills == 1))
            return "order " + o.oid + " " + o.state + " with " + std::to_string(fills) + " fills";
    }
    if (!fillsOfOrder.empty()) return "a fill without its order: " + fillsOfOrder.begin()->first;
    for (const sim::PositionRow& p : store.positions(kUser))
        if (p.quantity != held[p.code])
            return "position " + p.code + " " + std::to_string(p.quantity) + " against fills " +
                   std::to_string(held[p.code]);
    const auto account = store.account(kUser);
    if (!account || std::abs(account->cash - cash) > 1e-6 * std::max(1.0, std::abs(cash)))
        return "cash " + std::to_string(account ? account->cash : 0) + " against " +
               std::to_string(cash);
    return {};
}

std::size_t filledInStore(sim::Store& store) {
    std::size_t n = 0;
    for (const sim::OrderRow& o : store.orders(kUser)) n += o.state == "Filled";
    return n;
}

// Every page of kind 1 (filled) of the QUERY answers.
std::size_t filledInAnswers(TestLink& query) {
    std::size_t n = 0;
    for (int page = 1; page < 1000; ++page) {
        query.send(net::commands::ordersByState(1, page));
        const auto rows = net::parseOrderList(query.waitFor("SubmittedOrdersResult"));
        if (!rows || rows->empty()) break;
        n += rows->size();
    }
    return n;
}

TEST(Reliability, KilledInAnOrderBurstTheStoreStaysWhole) {
    testing_support::TempFolder folder;
    const std::string db = (folder / "exchange.sqlite").string();
    std::mt19937 random(20161213);
    const sim::MarketModel market(1);  // contracts and multipliers; prices do not matter here
    int torn = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        ExchangeProcess exchange(db);
        ASSERT_NE(exchange.base, 0) << "start " << kill;
        TestLink trade;
        ASSERT_TRUE(logIn(exchange, trade, "TRADE")) << "start " << kill;
        // A burst of market orders on a thread of its own; the kill comes in the middle of it.
        std::atomic<bool> going{true};
        std::thread burst([&, seed = random()] {
            std::mt19937 orders(seed);
            for (int i = 0; going && i < 5000; ++i) {
                const char* code = kCodes[orders() % 5];
                trade.send(net::commands::newOrder(code, "0", std::to_string(1 + orders() % 3),
                                                   orders() % 2 ? "B" : "S", "M",
                                                   std::to_string(kill * 10000 + i)));
                std::this_thread::sleep_for(200us);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 250));
        exchange.kill();
        going = false;
        burst.join();
        {
            sim::Store store(db);
            const std::string fault = tornIn(store, market);
            EXPECT_EQ(fault, "") << "kill " << kill;
            torn += !fault.empty();
        }
        // After the restart the exchange answers with every order it filled.
        ExchangeProcess again(db);
        ASSERT_NE(again.base, 0) << "restart " << kill;
        TestLink query;
        ASSERT_TRUE(logIn(again, query, "QUERY"));
        std::size_t stored = 0;
        {
            sim::Store store(db);
            stored = filledInStore(store);
        }
        EXPECT_EQ(filledInAnswers(query), stored) << "kill " << kill;
        again.kill();
    }
    std::printf("FIGURE torn_fills %d\n", torn);
}

}  // namespace
