// The market link's whole receive path: deframe a realistic quote stream for 500 contracts, queue
// it, decode every group and apply it to the quote table, publishing once per cycle, against a
// plain memchr scan for the start marks of the same bytes.
#include "bench/BenchFigures.h"
#include "client/market/MarketFeedWorker.h"
#include "client/net/LinkInbox.h"

#include <cstring>
#include <random>

namespace {

constexpr int kContracts = 500;
constexpr std::size_t kReadSize = 64 * 1024;  // bytes one TCP read delivers at full rate

struct Stream {
    std::string bytes;
    std::size_t frames = 0;
    std::size_t updates = 0;
    std::string contractList;
};

std::string codeOf(int i) {
    return "CL" + std::to_string(1612 + i);
}

// Frames of two to four groups each, as a market server sends them: last price with its volume,
// bid and ask with their sizes, now and then a high or low.
Stream makeStream(std::size_t targetBytes) {
    Stream stream;
    stream.contractList = "[contractlist|CL|原油-NYMEX]";
    for (int i = 0; i < kContracts; ++i)
        stream.contractList +=
            "[" + codeOf(i) + "|Crude " + std::to_string(i) + "|" + std::to_string(i) + "]";
    std::mt19937 random(42);
    std::vector<double> price(kContracts, 45.0);
    std::vector<long> volume(kContracts, 1000);
    char number[32];
    while (stream.bytes.size() < targetBytes) {
        const int c = static_cast<int>(random() % kContracts);
        const std::string code = "[" + codeOf(c) + "]";
        price[c] += (static_cast<int>(random() % 5) - 2) * 0.01;
        volume[c] += static_cast<long>(random() % 20);
        std::string body;
        const auto group = [&](const char* key, const char* value) {
            body += code + "[" + key + value + "]@";
        };
        std::snprintf(number, sizeof number, "%.2f", price[c]);
        switch (random() % 3) {
            case 0:
                group("lP=", number);
                group("volume=", std::to_string(volume[c]).c_str());
                stream.updates += 2;
                break;
            case 1: {
                std::snprintf(number, sizeof number, "%.2f", price[c] - 0.01);
                group("bP=", number);
                group("bS=", std::to_string(random() % 50 + 1).c_str());
                std::snprintf(number, sizeof number, "%.2f", price[c] + 0.01);
                group("aP=", number);
                group("aS=", std::to_string(random() % 50 + 1).c_str());
                stream.updates += 4;
                break;
            }
            default:
                group("lP=", number);
                group("highPrice=", number);
                group("volume=", std::to_string(volume[c]).c_str());
                stream.updates += 3;
                break;
        }
        stream.bytes += "^^" + std::to_string(body.size()) + "~~" + body;
        ++stream.frames;
    }
    return stream;
}

const Stream& stream() {
    static const Stream s = makeStream(8u << 20);
    return s;
}

class InboxLink : public net::LinkFeed {
  public:
    net::LinkInbox inbox;
    std::vector<net::InboundMessage> takeInbound() override { return inbox.takeAll(); }
    bool isConnected() const override { return true; }
};

class NullWindow : public platform::MessageSink {
  public:
    platform::LResult send(unsigned, platform::WParam, platform::LParam) override { return 0; }
    bool post(unsigned, platform::WParam, platform::LParam) override { return true; }
};

void setCounters(benchmark::State& state) {
    const Stream& s = stream();
    state.counters["bytes_per_s"] = benchmark::Counter(
        static_cast<double>(s.bytes.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["frames_per_s"] = benchmark::Counter(
        static_cast<double>(s.frames), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["updates_per_s"] = benchmark::Counter(
        static_cast<double>(s.updates), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FullPath(benchmark::State& state) {
    const Stream& s = stream();
    NullWindow window;
    InboxLink link;
    market::MarketFeedWorker worker(window, link);
    const std::string list = "^^" + std::to_string(s.contractList.size()) + "~~" + s.contractList;
    link.inbox.receive(list.data(), list.size(), "20161201 09:30:00");
    worker.runCycle();
    const net::Stamp stamp("20161201 09:30:00");
    // One cycle of the worker per 1 MiB received: about what 100 ms brings at full rate.
    for (auto _ : state) {
        std::size_t sinceCycle = 0;
        for (std::size_t at = 0; at < s.bytes.size(); at += kReadSize) {
            const std::size_t n = std::min(kReadSize, s.bytes.size() - at);
            link.inbox.receive(s.bytes.data() + at, n, stamp);
            if ((sinceCycle += n) >= (1u << 20)) {
                worker.runCycle();
                sinceCycle = 0;
            }
        }
        worker.runCycle();
    }
    setCounters(state);
}

void BM_MemchrScan(benchmark::State& state) {
    const Stream& s = stream();
    for (auto _ : state) {
        std::size_t marks = 0;
        const char* p = s.bytes.data();
        const char* end = p + s.bytes.size();
        while (p < end) {
            const void* found = std::memchr(p, '^', static_cast<std::size_t>(end - p));
            if (found == nullptr) break;
            p = static_cast<const char*>(found) + 1;
            if (p < end && *p == '^') {
                ++marks;
                ++p;
            }
        }
        benchmark::DoNotOptimize(marks);
    }
    setCounters(state);
}

BENCHMARK(BM_FullPath)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MemchrScan)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    (void)stream();  // built once, outside the timed runs
    bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double fullBytes = reporter.value("BM_FullPath/min_time:1.000", "bytes_per_s");
    const double scanBytes = reporter.value("BM_MemchrScan/min_time:1.000", "bytes_per_s");
    bench::printFigure("protocol_updates_per_s",
                       reporter.value("BM_FullPath/min_time:1.000", "updates_per_s"));
    bench::printFigure("protocol_frames_per_s",
                       reporter.value("BM_FullPath/min_time:1.000", "frames_per_s"));
    const double framesPerSecond = reporter.value("BM_FullPath/min_time:1.000", "frames_per_s");
    bench::printFigure("protocol_ns_per_frame", framesPerSecond > 0 ? 1e9 / framesPerSecond : 0);
    bench::printFigure("protocol_mb_per_s", fullBytes / 1e6);
    bench::printFigure("memchr_mb_per_s", scanBytes / 1e6);
    bench::printFigure("protocol_vs_memchr", scanBytes > 0 ? fullBytes / scanBytes : 0);
    benchmark::Shutdown();
    return 0;
}
