// The demo exchange on a disk that fills up in the middle of an order burst, is restarted while
// still full, and then gets its space back: it must stay up, refuse what it cannot store (with
// the reason), keep every order it answered as taken, and take orders again once there is room.
#include "client/net/TradeGrammar.h"
#include "sim/Store.h"
#include "tests/reliability/ExchangeProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

using namespace std::chrono_literals;
using testing_support::ExchangeProcess;
using testing_support::logIn;
using testing_support::TestLink;

// A small tmpfs at `folder`, seen by this process and its children only.
bool mountSmallDisk(const std::filesystem::path& folder) {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") == 0;
}

// Writes to `path` until the disk has no room left.
void fillUp(const std::filesystem::path& path) {
    std::ofstream filler(path, std::ios::binary);
    const std::string block(64 * 1024, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
    // The last partial blocks: byte by byte is too slow, so halve down to one byte.
    for (std::size_t size = block.size() / 2; size > 0; size /= 2) {
        filler.clear();
        while (filler.write(block.data(), static_cast<std::streamsize>(size)) && filler.flush()) {
        }
    }
}

// One market order and its final state: "Filled", "Inactive" (with its reason) or "" when the
// exchange did not answer.
struct Answer {
    std::string state, reason;
};
Answer orderOnce(TestLink& trade, const std::string& cid) {
    trade.send(net::commands::newOrder("CL1612", "0", "1", "B", "M", cid));
    for (int i = 0; i < 4; ++i) {
        const auto infos = net::parseTradePushes(trade.waitFor("cid:" + cid + "#")).orderInfos;
        if (infos.empty()) return {};
        const auto& last = infos.back();
        if (last.st == "Filled" || last.st == "Inactive") return {last.st, last.mg};
    }
    return {};
}

TEST(Reliability, AFullDiskRefusesOrdersAndLosesNoneTaken) {
    testing_support::TempFolder folder;
    const std::filesystem::path disk = folder / "disk";
    std::filesystem::create_directory(disk);
    if (!mountSmallDisk(disk)) GTEST_SKIP() << "a private tmpfs needs root";
    const std::string db = (disk / "exchange.sqlite").string();

    std::set<std::string> taken;
    int crashes = 0, refused = 0, cid = 5000;
    const auto burst = [&](ExchangeProcess& exchange, TestLink& trade, int orders) {
        for (int i = 0; i < orders; ++i) {
            const std::string id = std::to_string(++cid);
            const Answer answer = orderOnce(trade, id);
            if (answer.state == "Filled") taken.insert(id);
            if (answer.state == "Inactive") ++refused;
            if (answer.state.empty()) break;
        }
        if (!exchange.alive()) ++crashes;
    };
    {
        ExchangeProcess exchange(db);
        ASSERT_NE(exchange.base, 0);
        TestLink trade;
        ASSERT_TRUE(logIn(exchange, trade, "TRADE"));
        burst(exchange, trade, 50);
        EXPECT_EQ(refused, 0);
        fillUp(disk / "filler");
        burst(exchange, trade, 300);
        EXPECT_GT(refused, 0);  // the disk did fill
        TestLink query;         // logins and queries go on
        EXPECT_TRUE(logIn(exchange, query, "QUERY"));
        query.send(net::commands::summary());
        EXPECT_FALSE(query.waitFor("SummaryResult").empty());
        exchange.kill();
    }
    {
        // Restarted on the still-full disk: it serves and refuses.
        ExchangeProcess exchange(db);
        ASSERT_NE(exchange.base, 0);
        TestLink trade;
        ASSERT_TRUE(logIn(exchange, trade, "TRADE"));
        const int before = refused;
        burst(exchange, trade, 20);
        EXPECT_GT(refused, before);
        std::filesystem::remove(disk / "filler");
        const std::size_t takenBefore = taken.size();
        burst(exchange, trade, 20);
        EXPECT_EQ(taken.size(), takenBefore + 20);  // room again: every order is taken
        exchange.kill();
    }
    sim::Store store(db);
    std::set<std::string> stored;
    for (const sim::OrderRow& order : store.orders(testing_support::kUser))
        if (order.state == "Filled") stored.insert(order.cid);
    int lost = 0;
    for (const std::string& id : taken) lost += stored.count(id) == 0;
    std::printf("FIGURE exchange_crashes_on_disk_full %d\nFIGURE acked_orders_lost %d\n", crashes,
                lost);
    std::printf("orders taken %zu, refused %d\n", taken.size(), refused);
    EXPECT_EQ(crashes, 0);
    EXPECT_EQ(lost, 0);
}

// The control command that fills the disk is named in the program's usage with the others.
TEST(Reliability, TheUsageNamesTheFullDiskControl) {
    const std::string command = "\"" + platform::runningProgramFolder() + "demo_exchange\" --help";
    const std::unique_ptr<FILE, decltype(&::pclose)> out(::popen(command.c_str(), "r"), &::pclose);
    ASSERT_TRUE(out);
    std::string usage;
    char chunk[512];
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, out.get()))
        usage.append(chunk, n);
    EXPECT_NE(usage.find("diskfull on|off"), std::string::npos) << usage;
}

}  // namespace
