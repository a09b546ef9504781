// Hostile market data against the client's whole market side (links, deframing, the market
// workers): five market servers each send a contract whose name is 10 MB, two quote updates
// whose value is 10 MB (150 MB of absurd fields in all) and a list of 200,000 contracts. A frame
// longer than any a market link needs is dropped unread; its memory must stay bounded while they
// stream in, and the feed must go on after them.
#include "client/market/MarketMessages.h"
#include "client/market/QuoteRecord.h"
#include "client/net/SessionInfo.h"
#include "client/ui/core/ClientSession.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kLinks = 5;
constexpr std::size_t kHugeField = 10u << 20;
constexpr std::size_t kListContracts = 200000;
constexpr double kPeakLimitMb = 150;
// Under a sanitizer its shadow memory and quarantine count in the resident set: the figure is
// printed, the limit holds for the program as shipped.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kShippedBuild = false;
#else
constexpr bool kShippedBuild = true;
#endif

std::string frame(const std::string& body) {
    return "^^" + std::to_string(body.size()) + "~~" + body;
}

// A quote of the contract every link keeps: the ordinary feed around the attack.
const std::string kHeartbeat = frame("[H][lP=100.5]@");
// The quote after a link's hostile frames: once it is published the link has read them all. It
// sets the bid, which the heartbeats leave alone, so a heartbeat in the same cycle cannot hide it.
const std::string kMarkerPrice = "200.5";
const std::string kMarker = frame("[H][bP=" + kMarkerPrice + "]@");

// What one market server sends after the link login, in a server's order: its product's
// contracts, a contract with a 10 MB name, a list of 200,000 contracts, then two quotes with a
// 10 MB value (digits, then letters: both walks of the quote grammar). The contract that the
// heartbeats quote comes first, ahead of every link's huge frames, so the session's contract
// budget holds it on every link.
std::vector<std::string> hostileFrames(int link) {
    const std::string product = "P" + std::to_string(link);
    std::vector<std::string> frames;
    frames.push_back(frame("loginresult@status:1"));
    frames.push_back(frame("[contractlist|" + product + "|G-V][H|Heart|1|V]"));
    frames.push_back(
        frame("[contractlist|" + product + "|G-V][W|" + std::string(kHugeField, 'n') + "|2|V]"));
    std::string list = "[contractlist|" + product + "|G-V]";
    list.reserve(kListContracts * 24);
    for (std::size_t i = 0; i < kListContracts; ++i) {
        const std::string n = std::to_string(100000 + i);
        list += "[C" + n + "|N" + n + "|3|V]";
    }
    frames.push_back(frame(list));
    frames.push_back(frame("[H][lP=" + std::string(kHugeField, '7') + "]@"));
    frames.push_back(frame("[H][lP=" + std::string(kHugeField, 'x') + "]@"));
    frames.push_back(kMarker);
    return frames;
}

// A line of /proc/self/status in MB ("VmHWM": the peak resident set, "VmRSS": the current one).
double statusMb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return -1;
}

struct Measured {
    double baselineMb = -1;  // before the session started
    double peakMb = -1;      // VmHWM once every hostile frame was parsed
    double heldMb = -1;      // VmRSS after the ordinary feed ran on a while
    bool finished = false;   // every hostile frame was read and the feed ran on
};

bool waitUntil(const std::function<bool()>& condition, Clock::time_point deadline) {
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The client: the session's market side against the five servers, in a process of its own.
Measured runClient(const std::array<std::uint16_t, kLinks>& ports) {
    Measured measured;
    measured.baselineMb = statusMb("VmRSS");
    std::string reply = "loginresult@status:1#mark:M#code:C#trademark:T#loginrange:R#markserver:";
    for (int i = 0; i < kLinks; ++i)
        reply += "M" + std::to_string(i) + "|1|-|127.0.0.1|" + std::to_string(ports[i]) +
                 "|-|1|-|-|K" + std::to_string(i) + "&";
    reply += "#@";
    net::SessionInfo info;
    info.setUser("u", "d");
    info.setLoginServer("127.0.0.1", ports[0]);
    std::string message;
    if (info.parse(reply, message) != 1) return measured;

    std::mutex heartbeatsMutex;
    std::map<const void*, int> heartbeats;  // quotes of "H" published, by link
    std::map<const void*, bool> marked;     // links whose marker quote was published
    testing_support::RecordingSink window([&](const testing_support::RecordedMessage& m) {
        if (m.message != market::kQuoteBlockMessage) return platform::LResult{0};
        const auto* block = reinterpret_cast<const market::QuoteBlock*>(m.wParam);
        if (block->quote.code == "H") {
            std::lock_guard lock(heartbeatsMutex);
            ++heartbeats[block->link];
            if (block->quote.bid == kMarkerPrice) marked[block->link] = true;
        }
        return platform::LResult{0};
    });
    ui::ClientSession::Settings settings;
    // Loopback keeps a link's receive window small when it is read only every 100 ms (about a
    // megabyte a second per link, a 40 s test); a long-distance feed's window grows to megabytes.
    // Reads every 10 ms give the links such a pace; the workers still run every 100 ms, so a
    // cycle takes as much as it would from a fast network.
    settings.timing.feedReadPause = 10ms;
    ui::ClientSession session(
        window, [] { return net::Stamp(); }, settings);
    session.start(info);

    const auto deadline = Clock::now() + 40s;
    const bool parsed = waitUntil(
        [&] {
            std::lock_guard lock(heartbeatsMutex);
            return marked.size() == kLinks;
        },
        deadline);
    measured.peakMb = statusMb("VmHWM");
    // The ordinary feed runs on: five more quotes of every link, so every link has read again
    // since its huge frames and every worker has run its cycles past them.
    std::map<const void*, int> before;
    {
        std::lock_guard lock(heartbeatsMutex);
        before = heartbeats;
    }
    const bool ranOn = waitUntil(
        [&] {
            std::lock_guard lock(heartbeatsMutex);
            if (heartbeats.size() < kLinks) return false;
            for (const auto& [link, count] : heartbeats)
                if (count < before[link] + 5) return false;
            return true;
        },
        deadline);
    measured.heldMb = statusMb("VmRSS");
    measured.finished = parsed && ranOn;
    session.stop([] {}, [] {});
    return measured;
}

bool readAll(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The client runs in a child process forked before anything else is made, so that its VmHWM is
// the client's own peak: the servers, their 175 MB of frames and the test's harness live in the
// parent. (A growth over a baseline in one process would count the servers' copies with the
// client's.) The child's baseline is what it inherited: the test program with nothing made yet.
TEST(Reliability, HostileMarketFieldsKeepTheClientsMemoryBounded) {
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(toChild[1]);
        ::close(toParent[0]);
        std::array<std::uint16_t, kLinks> ports{};
        if (!readAll(toChild[0], ports.data(), sizeof ports)) ::_exit(2);
        const Measured measured = runClient(ports);
        const bool written = ::write(toParent[1], &measured, sizeof measured) == sizeof measured;
        ::_exit(written ? 0 : 3);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);

    std::vector<std::unique_ptr<testing_support::LoopbackPeer>> servers;
    std::array<std::uint16_t, kLinks> ports{};
    for (int i = 0; i < kLinks; ++i) {
        servers.push_back(std::make_unique<testing_support::LoopbackPeer>());
        ports[i] = servers.back()->port();
        auto frames = std::make_shared<const std::vector<std::string>>(hostileFrames(i));
        auto sent = std::make_shared<std::atomic<bool>>(false);
        servers.back()->setScript(
            [frames, sent](testing_support::LoopbackPeer& peer, std::string_view received) {
                if (received.find("login@") == std::string_view::npos || sent->exchange(true))
                    return;
                for (const std::string& f : *frames) peer.sendToClient(f);
            });
    }
    const bool told = ::write(toChild[1], ports.data(), sizeof ports) == sizeof ports;
    ::close(toChild[1]);

    // The ordinary feed goes on every 100 ms until the client reports (bounded by the limit).
    Measured measured;
    bool reported = false;
    const auto deadline = Clock::now() + 50s;
    pollfd result{toParent[0], POLLIN, 0};
    while (told && !reported && Clock::now() < deadline) {
        for (const auto& server : servers) server->sendToClient(kHeartbeat);
        if (::poll(&result, 1, 100) > 0)
            reported = readAll(toParent[0], &measured, sizeof measured);
    }
    if (!reported) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(toParent[0]);
    ASSERT_TRUE(reported);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::printf("client baseline %.1f MB\n", measured.baselineMb);
    std::printf("FIGURE client_rss_mb_hostile_fields %.1f\n", measured.peakMb);
    std::printf("FIGURE client_rss_mb_hostile_fields_held %.1f\n", measured.heldMb);
    EXPECT_TRUE(measured.finished);
    EXPECT_GT(measured.peakMb, 0);
    if (kShippedBuild) EXPECT_LE(measured.peakMb, kPeakLimitMb);
}

}  // namespace
