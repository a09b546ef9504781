// The demo exchange's quote stream to one client at full rate: one market link logged in and
// drained through the client's deframer and quote grammar, against plain loopback TCP carrying
// bytes as fast as it can in the same run.
#include "bench/BenchFigures.h"
#include "client/net/Commands.h"
#include "client/net/Deframer.h"
#include "client/net/LoginReply.h"
#include "client/net/MarketGrammar.h"
#include "common/Md5.h"
#include "sim/Exchange.h"

#include <asio.hpp>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
// Each benchmark reads for this long within its single iteration; the seconds used for the rates
// are measured, and they can run slightly past two because the last read may finish after the
// limit.
constexpr auto kMeasure = std::chrono::seconds(2);

// Blocks until a framed body containing "loginresult" arrives and returns the first one; bodies
// before it are dropped, and so are any bytes that arrived in the same read, since the deframer is
// local.
std::string readReply(tcp::socket& socket) {
    net::Deframer deframer;
    std::array<char, 65536> buffer;
    for (;;) {
        const std::size_t n = socket.read_some(asio::buffer(buffer));
        std::string found;
        deframer.feed(buffer.data(), n, [&](std::string_view body) {
            if (found.empty() && body.find("loginresult") != std::string_view::npos) found = body;
        });
        if (!found.empty()) return found;
    }
}

// Logs the real account in and one typed link of it on (the first entry of that type).
tcp::socket openLink(asio::io_context& io, const sim::ExchangeOptions& options,
                     const std::string& type) {
    // The password goes out only as its MD5 hex digest, and the same digest is reused for the link
    // login below.
    tcp::socket login(io);
    login.connect({asio::ip::make_address("127.0.0.1"), options.loginRealPort()});
    const std::string digest = common::md5hex(options.realPassword);
    const std::string text = net::commands::accountLogin(options.realUser, digest);
    asio::write(login, asio::buffer(text));
    // Callers pick the entry by type: "1" for the market link, "3" for the trade link.
    const auto reply = net::parseLoginReply(readReply(login), net::ReplyLink::Login);
    const auto entry = std::find_if(reply.entries.begin(), reply.entries.end(),
                                    [&](const net::ServerEntry& e) { return e.type() == type; });
    tcp::socket link(io);
    link.connect({asio::ip::make_address("127.0.0.1"),
                  static_cast<std::uint16_t>(std::stoi(entry->port()))});
    // The link login carries the digest together with the login reply's mark and login range and
    // the chosen entry's key.
    const std::string linkLogin = net::commands::linkLogin(digest, reply.mark, entry->key(),
                                                           options.realUser, reply.loginRange);
    asio::write(link, asio::buffer(linkLogin));
    // Returns once the link's own login result has arrived; the login socket is closed when this
    // function returns, while the link stays open.
    readReply(link);
    return link;
}

// The process id in the name keeps concurrent runs from sharing a store file.
std::filesystem::path benchDatabase() {
    return std::filesystem::temp_directory_path() /
           ("bench_exchange_" + std::to_string(::getpid()) + ".sqlite");
}

void BM_ExchangeQuoteStream(benchmark::State& state) {
    const auto db = benchDatabase();
    sim::ExchangeOptions options;
    // The link is opened with the exchange's own options, not with this local copy that holds the
    // automatic port base.
    options.portBase = sim::ExchangeOptions::kAutoPortBase;
    options.database = db.string();
    options.quoteRate = static_cast<double>(state.range(0));
    std::uint64_t groups = 0, bytes = 0;
    double seconds = 0;
    {
        sim::Exchange exchange(options);
        asio::io_context io;
        tcp::socket market = openLink(io, exchange.options(), "1");

        net::Deframer deframer;
        std::vector<char> buffer(1 << 20);
        for (auto _ : state) {
            const auto start = Clock::now();
            while (Clock::now() - start < kMeasure) {
                const std::size_t n = market.read_some(asio::buffer(buffer));
                bytes += n;
                // Every quote assignment in every body is counted, so quotes_per_s counts
                // assignments, not messages.
                deframer.feed(buffer.data(), n, [&](std::string_view body) {
                    net::forEachQuoteAssignment(
                        body, [&](std::string_view, net::QuoteKey, std::string_view) { ++groups; });
                });
            }
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    // Removes the SQLite store together with its write-ahead-log and shared-memory files.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db.string() + suffix);
    state.counters["quotes_per_s"] = static_cast<double>(groups) / seconds;
    state.counters["mb_per_s"] = static_cast<double>(bytes) / seconds / 1e6;
}

// Market orders on the TRADE link, up to 64 in flight, with the store on disk: each order is one
// transaction. Counted when its "Filled" state comes back.
void BM_ExchangeOrders(benchmark::State& state) {
    const auto db = benchDatabase();
    sim::ExchangeOptions options;
    options.portBase = sim::ExchangeOptions::kAutoPortBase;
    options.database = db.string();
    // A low quote rate next to the 200,000 of the stream benchmark.
    options.quoteRate = 100;
    std::uint64_t acknowledged = 0;
    double seconds = 0;
    {
        sim::Exchange exchange(options);
        asio::io_context io;
        tcp::socket trade = openLink(io, exchange.options(), "3");
        net::Deframer deframer;
        std::vector<char> buffer(1 << 16);
        std::uint64_t sent = 0;
        for (auto _ : state) {
            const auto start = Clock::now();
            while (Clock::now() - start < kMeasure) {
                // Keeps 64 orders outstanding: once 64 have been sent and 10 fills come back, 10
                // more go out before the next read.
                while (sent - acknowledged < 64) {
                    const std::string order = net::commands::newOrder(
                        "CL1612", "0", "1", sent % 2 ? "S" : "B", "M", std::to_string(sent));
                    asio::write(trade, asio::buffer(order));
                    ++sent;
                }
                const std::size_t n = trade.read_some(asio::buffer(buffer));
                deframer.feed(buffer.data(), n, [&](std::string_view body) {
                    // Only bodies containing "st:Filled" free a slot; orders still in flight when
                    // time runs out are not counted.
                    if (body.find("st:Filled") != std::string_view::npos) ++acknowledged;
                });
            }
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db.string() + suffix);
    state.counters["orders_per_s"] = static_cast<double>(acknowledged) / seconds;
}

// Plain loopback TCP: a writer thread sending 1 MiB blocks, the reader only counting bytes.
void BM_LoopbackBaseline(benchmark::State& state) {
    asio::io_context io;
    // Port 0 lets the system choose a free port, and the writer connects to whatever
    // local_endpoint reports.
    tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    std::atomic<bool> stop{false};
    // The writer uses its own io_context on its own thread and stops on the flag or on the first
    // write error.
    std::thread writer([&] {
        asio::io_context writerIo;
        tcp::socket out(writerIo);
        out.connect(acceptor.local_endpoint());
        const std::vector<char> block(1 << 20, 'x');
        asio::error_code error;
        while (!stop && !error) asio::write(out, asio::buffer(block), error);
    });
    // The acceptor is already listening, so the writer's connect succeeds even if it runs before
    // this accept.
    tcp::socket in = acceptor.accept();
    std::vector<char> buffer(1 << 20);
    std::uint64_t bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        while (Clock::now() - start < kMeasure) bytes += in.read_some(asio::buffer(buffer));
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    stop = true;
    // Closing the reader makes a writer blocked in write fail with an error, so the join below can
    // return.
    in.close();
    writer.join();
    state.counters["mb_per_s"] = static_cast<double>(bytes) / seconds / 1e6;
}

BENCHMARK(BM_ExchangeQuoteStream)->Arg(200000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopbackBaseline)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExchangeOrders)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Writing to a peer that has closed then returns an error instead of raising a signal that
    // would end the process.
    std::signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double exchangeMb =
        reporter.value("BM_ExchangeQuoteStream/200000/iterations:1", "mb_per_s");
    const double loopbackMb = reporter.value("BM_LoopbackBaseline/iterations:1", "mb_per_s");
    bench::printFigure("exchange_mb_per_s", exchangeMb);
    bench::printFigure("loopback_mb_per_s", loopbackMb);
    // For example, 300 MB/s from the exchange against 3,000 MB/s over loopback prints 0.1.
    bench::printFigure("exchange_vs_loopback", loopbackMb > 0 ? exchangeMb / loopbackMb : 0);
    bench::printFigure(
        "exchange_quotes_per_s",
        reporter.value("BM_ExchangeQuoteStream/200000/iterations:1", "quotes_per_s"));
    bench::printFigure("exchange_orders_per_s",
                       reporter.value("BM_ExchangeOrders/iterations:1", "orders_per_s"));
    benchmark::Shutdown();
    return 0;
}
