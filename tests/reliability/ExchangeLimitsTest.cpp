// The demo exchange at the edge of its resources: a process out of file descriptors keeps every
// port answering once descriptors are free again, without spinning meanwhile; idle connections do
// not lock traders out of a login port; a flood of logins leaves the quotes of the clients
// already in at their rate.
#include "client/net/Commands.h"
#include "client/net/LoginReply.h"
#include "common/Md5.h"
#include "sim/ControlPort.h"
#include "sim/Exchange.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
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

// A port the exchange listens on and a request it answers there: a wrong login on the login
// servers and the typed links, a line on the control port, an HTTP GET elsewhere (the SOAP
// services refuse the method, which is an answer too).
struct ListeningPort {
    const char* name;
    std::uint16_t port;
    std::string request;
};

std::vector<ListeningPort> listeningPorts(const sim::ExchangeOptions& o) {
    const std::string login = "login@uName:nobody#uPwd:x#@";
    const std::string link = "login@mark:x#name:nobody#loginrange:1#@";
    const std::string get = "GET /UpdateList.ini HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    return {{"login simulated", o.loginSimulatedPort(), login},
            {"login real", o.loginRealPort(), login},
            {"market", o.marketPort(), link},
            {"depth", o.depthPort(), link},
            {"TRADE", o.tradePort(), link},
            {"QUERY", o.queryPort(), link},
            {"HTTP", o.httpPort(), get},
            {"control", o.controlPort(), "links 3\n"},
            {"bar history", o.barHistoryPort(), get},
            {"time", o.timePort(), get}};
}

// True when the port answers its request within a second.
bool answers(const ListeningPort& port) {
    const int fd = connectTo(port.port);
    if (fd < 0) return false;
    const timeval second{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
    char reply[64];
    const bool answered = ::send(fd, port.request.data(), port.request.size(), MSG_NOSIGNAL) > 0 &&
                          ::recv(fd, reply, sizeof reply, 0) > 0;
    ::close(fd);
    return answered;
}

double processCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Every listening port meets a process out of descriptors: each has a client waiting while the
// exchange cannot accept it. Once descriptors are free again every port answers, and while they
// were not the exchange waited rather than spun.
TEST(ExchangeLimits, EveryPortOutOfDescriptorsAnswersAgainOnceTheyAreFree) {
    testing_support::TempFolder folder;
    sim::ExchangeOptions options;
    options.database = (folder / "exchange.sqlite").string();
    options.quoteRate = 0;  // the time the process spends is the accepting's
    const auto exchange = testing_support::startExchange(options);
    const sim::ControlPort control(*exchange);
    const std::vector<ListeningPort> ports = listeningPorts(options);
    for (const ListeningPort& port : ports) ASSERT_TRUE(answers(port)) << port.name;

    // A client socket for each port while there are descriptors, then a limit close above what
    // is open and the rest of it used up, and then the clients connect.
    std::vector<int> waiting;
    for (std::size_t i = 0; i < ports.size(); ++i)
        waiting.push_back(::socket(AF_INET, SOCK_STREAM, 0));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    std::size_t open = 0;
    for ([[maybe_unused]] const auto& fd : std::filesystem::directory_iterator("/proc/self/fd"))
        ++open;
    rlimit low = before;
    low.rlim_cur = open + 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) filler.push_back(fd);
    const int exhausted = errno;
    const double cpuBefore = processCpuSeconds();
    int connected = 0;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(ports[i].port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected +=
            ::connect(waiting[i], reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    std::this_thread::sleep_for(1s);  // every port's accept meets the limit, again and again
    const double cpuPercent = 100.0 * (processCpuSeconds() - cpuBefore);
    for (const int fd : filler) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    for (const int fd : waiting) ::close(fd);
    EXPECT_EQ(exhausted, EMFILE);
    EXPECT_EQ(connected, static_cast<int>(ports.size()));

    // The pause after a failed accept is at most a second: each port answers within a few.
    int dead = 0;
    for (const ListeningPort& port : ports) {
        bool answered = false;
        for (int attempt = 0; attempt < 6 && !answered; ++attempt) {
            answered = answers(port);
            if (!answered) std::this_thread::sleep_for(500ms);
        }
        EXPECT_TRUE(answered) << port.name;
        dead += !answered;
    }
    EXPECT_TRUE(tradeLinkLogsIn(options));
    std::printf("FIGURE ports_dead_after_emfile %d\n", dead);
    std::printf("FIGURE cpu_pct_out_of_descriptors %.1f\n", cpuPercent);
    EXPECT_EQ(dead, 0);
    EXPECT_LT(cpuPercent, 30.0);
}

// Connections held open at a login port without a word keep no trader out: at the port's limit
// the oldest idle one makes room for the new.
TEST(ExchangeLimits, IdleConnectionsAtTheLoginPortLockNoTraderOut) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit enough = before;  // the idle clients' and the exchange's ends are in this process
    enough.rlim_cur = std::max<rlim_t>(before.rlim_cur, std::min<rlim_t>(before.rlim_max, 4096));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &enough), 0);
    ASSERT_GE(enough.rlim_cur, 2048u);
    testing_support::TempFolder folder;
    sim::ExchangeOptions options;
    options.database = (folder / "exchange.sqlite").string();
    const auto exchange = testing_support::startExchange(options);

    constexpr int kIdle = 600;
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i)
        if (const int fd = connectTo(options.loginSimulatedPort()); fd >= 0) idle.push_back(fd);
    ASSERT_EQ(idle.size(), static_cast<std::size_t>(kIdle));
    for (int i = 0; i < 100 && exchange->connections(sim::LoginLink) < 512; ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(exchange->connections(sim::LoginLink), 512u);  // the port is at its limit

    int refused = 0;
    for (int trader = 0; trader < 3; ++trader) {
        TestLink login;
        const bool in =
            login.connect(options.loginSimulatedPort()) &&
            login.send(net::commands::accountLogin("trader" + std::to_string(trader),
                                                   common::md5hex("analog123"))) &&
            login.waitFor("loginresult", 3s).find("loginresult@status:1") != std::string::npos;
        refused += !in;
    }
    for (const int fd : idle) ::close(fd);
    std::printf("FIGURE logins_refused_under_idle_flood %d\n", refused);
    EXPECT_EQ(refused, 0);
    ::setrlimit(RLIMIT_NOFILE, &before);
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
