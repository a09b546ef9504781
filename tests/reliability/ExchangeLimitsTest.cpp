// The demo exchange at the edge of its resources: a process out of file descriptors keeps its
// ports answering once descriptors are free again; a flood of logins leaves the quotes of the
// clients already in at their rate.
#include "client/net/Commands.h"
#include "client/net/LoginReply.h"
#include "common/Md5.h"
#include "sim/Exchange.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::TestLink;

// Logs the real account in and opens on `link` the first entry that `wanted` picks; true when
// the link's login is accepted.
bool linkLogsIn(const sim::ExchangeOptions& options, TestLink& link,
                const std::function<bool(const net::ServerEntry&)>& wanted) {
    TestLink login;
    if (!login.connect(options.loginRealPort())) return false;
    login.send(net::commands::accountLogin("demo", common::md5hex("demo123")));
    const net::LoginReply reply =
        net::parseLoginReply(login.waitFor("loginresult"), net::ReplyLink::Login);
    for (const net::ServerEntry& entry : reply.entries) {
        if (!wanted(entry)) continue;
        if (!link.connect(static_cast<std::uint16_t>(std::stoi(entry.port())))) return false;
        link.send(net::commands::linkLogin(common::md5hex("demo123"), reply.mark, entry.key(),
                                           "demo", reply.loginRange));
        return link.waitFor("loginresult", 5s).find("status:1") != std::string::npos;
    }
    return false;
}

bool tradeLinkLogsIn(const sim::ExchangeOptions& options) {
    TestLink trade;
    return linkLogsIn(options, trade, [](const auto& entry) { return entry.name() == "TRADE"; });
}

// A plain client socket connected to a loopback port, or -1.
int connectTo(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(ExchangeLimits, APortOutOfDescriptorsAnswersAgainOnceTheyAreFree) {
    testing_support::TempFolder folder;
    sim::ExchangeOptions options;
    options.database = (folder / "exchange.sqlite").string();
    const auto exchange = testing_support::startExchange(options);
    ASSERT_TRUE(tradeLinkLogsIn(options));

    // The process may hold only a few more descriptors: idle clients take them all, so the
    // exchange's accepts fail for want of descriptors.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    std::size_t open = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd"))
        ++open;
    rlimit low = before;
    low.rlim_cur = open + 24;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        const int fd = connectTo(options.tradePort());
        if (fd < 0) break;
        idle.push_back(fd);
    }
    std::this_thread::sleep_for(500ms);  // the exchange meets the limit
    for (const int fd : idle) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    EXPECT_GT(idle.size(), 5u);

    // The TRADE port answers a trader again.
    bool answered = false;
    for (int attempt = 0; attempt < 5 && !answered; ++attempt) {
        answered = tradeLinkLogsIn(options);
        if (!answered) std::this_thread::sleep_for(500ms);
    }
    std::printf("FIGURE ports_dead_after_emfile %d\n", answered ? 0 : 1);
    EXPECT_TRUE(answered);
}

// Opens the market link of the real account's first product; true when it is logged in.
bool marketLinkLogsIn(const sim::ExchangeOptions& options, TestLink& market) {
    return linkLogsIn(options, market,
                      [](const auto& entry) { return entry.is(net::LinkType::Market); });
}

// Quote messages the link received over `window`.
std::size_t quotesOver(TestLink& market, std::chrono::milliseconds window) {
    market.bodies();  // what came before
    std::this_thread::sleep_for(window);
    return market.bodies().size();
}

TEST(ExchangeLimits, ALoginFloodLeavesTheQuotesOfClientsInAtTheirRate) {
    testing_support::TempFolder folder;
    sim::ExchangeOptions options;
    options.database = (folder / "exchange.sqlite").string();
    options.quoteRate = 200;
    const auto exchange = testing_support::startExchange(options);
    TestLink market;
    ASSERT_TRUE(marketLinkLogsIn(options, market));
    const double before = static_cast<double>(quotesOver(market, 3s)) / 3;
    ASSERT_GT(before, 10);

    // A thousand logins a second for fifteen seconds, each of a new simulated account, from
    // sixteen clients that each wait up to a second for their answer.
    constexpr int kClients = 16, kLoginsEach = 15000 / kClients;
    std::atomic<bool> flooding{true};
    std::atomic<int> answered{0}, unanswered{0};
    std::vector<std::thread> flood;
    const auto start = std::chrono::steady_clock::now();
    for (int client = 0; client < kClients; ++client)
        flood.emplace_back([&, client] {
            const std::string digest = common::md5hex("analog123");
            const timeval second{1, 0};
            for (int i = 0; i < kLoginsEach && flooding; ++i) {
                std::this_thread::sleep_until(
                    start + std::chrono::microseconds(1000 * (i * kClients + client)));
                const int fd = connectTo(options.loginSimulatedPort());
                if (fd < 0) continue;
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
                const std::string login = net::commands::accountLogin(
                    "flood" + std::to_string(client) + "x" + std::to_string(i), digest);
                char reply[256];
                const bool got = ::send(fd, login.data(), login.size(), MSG_NOSIGNAL) > 0 &&
                                 ::recv(fd, reply, sizeof reply, 0) > 0;
                ++(got ? answered : unanswered);
                ::close(fd);
            }
        });
    std::this_thread::sleep_for(1s);  // the flood is on
    const double during = static_cast<double>(quotesOver(market, 12s)) / 12;
    flooding = false;
    for (std::thread& client : flood) client.join();
    const double percent = 100.0 * during / before;
    std::printf("FIGURE quote_rate_under_login_flood_pct %.1f\n", percent);
    std::printf("quotes a second: %.1f before, %.1f during the flood; logins answered %d, not %d\n",
                before, during, answered.load(), unanswered.load());
    EXPECT_GE(percent, 80.0);
    // A trader's login still goes through.
    EXPECT_TRUE(tradeLinkLogsIn(options));
}

}  // namespace
