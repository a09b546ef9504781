// The market link's whole receive path: deframe a realistic quote stream for 500 contracts, queue
// it, decode every group and apply it to the quote table, publishing once per cycle. Against two
// baselines on the same bytes: a plain memchr scan for the start marks, and a floor kernel, the
// least code that does what the path must do for every message and quote: deframe with carry
// across reads, test each body for the link's login reply, a refusal and a contract list, split
// the groups, find the contract, check that the value is a plain one, apply the field rules (high
// and low, sizes, the traded volume and its text, the change bits), copy a tick when a bit is
// set, and publish each changed contract under a lock with a send, its change and percentage
// derived then when the last price or the previous close moved.
#include "bench/BenchFigures.h"
#include "client/market/MarketFeedWorker.h"
#include "client/net/LinkInbox.h"
#include "client/net/TextSplit.h"

#include <charconv>
#include <cstring>
#include <mutex>
#include <random>
#include <unordered_map>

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
    const auto frame = [&](const std::string& body) {
        stream.bytes += "^^" + std::to_string(body.size()) + "~~" + body;
        ++stream.frames;
    };
    // Each contract's snapshot first, as the server sends it when the link logs in.
    for (int c = 0; c < kContracts; ++c) {
        const std::string code = "[" + codeOf(c) + "]";
        std::string body;
        for (const char* assignment :
             {"closePrice=44.80", "startTime=06:00:00", "stopTime=24:00:00", "highPrice=45.10",
              "lowPrice=44.70", "volume=1000", "lP=45.00", "bP=44.99", "bS=12", "aP=45.01", "aS=9"})
            body += code + "[" + assignment + "]@";
        stream.updates += 11;
        frame(body);
    }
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
        frame(body);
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
    net::InboundBatch takeInbound() override { return inbox.takeAll(); }
    void recycleInbound(net::InboundBatch&& spent) override { inbox.recycle(std::move(spent)); }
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
    if (worker.lastPublished(codeOf(kContracts - 1)).last.empty())
        state.SkipWithError("the path published no quote");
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

// The floor kernel's contract: numbers in fixed point (1/10000) beside the texts as they came,
// the receipt stamp and the derived texts; a tick is a flat copy of it.
struct FloorText {
    std::uint8_t size = 0;
    char bytes[15] = {};
    void set(std::string_view text) {
        size = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), sizeof bytes));
        std::memcpy(bytes, text.data(), size);
    }
    bool empty() const { return size == 0; }
};
struct FloorTick {
    std::int64_t last, bid, ask, high, low, volume, prevClose;
    std::int32_t bits;
    FloorText lastText, bidText, bidSizeText, askText, askSizeText, highText, lowText, volumeText,
        tradedText, prevCloseText, changeText, changePctText, startText, stopText;
    net::Stamp stamp;
};
struct FloorContract {
    std::string code;
    FloorTick quote{};
    std::vector<FloorTick> ticks{};
    bool updated = false;
    bool changeStale = false;
    FloorTick published{};
};

std::int64_t fixedPoint(std::string_view text) {
    std::int64_t whole = 0, fraction = 0, scale = 10000;
    const char* p = text.data();
    const char* end = p + text.size();
    p = std::from_chars(p, end, whole).ptr;
    if (p < end && *p == '.')
        for (++p; p < end && scale > 1; ++p) fraction = fraction * 10 + (*p - '0'), scale /= 10;
    return whole * 10000 + fraction * scale;
}

// A value the first-contained-key rule reads as it stands: no letter can hide a key in it.
bool plainValue(std::string_view text) {
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ':' || c == ' '))
            return false;
    return true;
}

void setFixed6(FloorText& text, double value) {
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    text.set(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
}

class FloorKernel {
  public:
    explicit FloorKernel(platform::MessageSink& window) : window_(window) {
        for (int i = 0; i < kContracts; ++i) contracts_.push_back({codeOf(i)});
        // Keyed by views of the codes in their final places.
        for (std::size_t i = 0; i < contracts_.size(); ++i) index_.emplace(contracts_[i].code, i);
    }
    std::size_t applied() const { return applied_; }
    // Bytes as one read brings them; a frame cut by the read end waits in the carry. Each body is
    // tested for the link's login reply and queued (its bytes in one store, with its place and
    // stamp) for the cycle.
    void receive(const char* data, std::size_t size, const net::Stamp& stamp) {
        carry_.append(data, size);
        std::size_t at = 0;
        while (carry_.size() - at >= 5) {
            const std::size_t tilde = carry_.find("~~", at + 2);
            if (tilde == std::string::npos) break;
            std::size_t length = 0;
            std::from_chars(carry_.data() + at + 2, carry_.data() + tilde, length);
            if (carry_.size() < tilde + 2 + length) break;
            const std::string_view body(carry_.data() + tilde + 2, length);
            if (net::containsAround(body, "loginresult@status:", 18))
                loginReplies_.emplace_back(body);
            queued_.push_back({store_.size(), length, stamp});
            store_.append(body);
            at = tilde + 2 + length;
        }
        carry_.erase(0, at);
    }
    void cycle() {
        for (const Queued& q : queued_) {
            const std::string_view text = std::string_view(store_).substr(q.at, q.size);
            if (net::containsAround(text, "status:-1", 6)) continue;
            if (net::containsAround(text, "contractlist", 2)) continue;  // none in this stream
            body(text, q.stamp);
        }
        queued_.clear();
        store_.clear();
        for (FloorContract& c : contracts_) {
            if (!c.updated) continue;
            c.updated = false;
            if (c.changeStale) derive(c.quote);
            c.changeStale = false;
            {
                std::lock_guard lock(mutex_);
                c.published = c.quote;
            }
            window_.send(1, reinterpret_cast<platform::WParam>(&c), 0);
            c.ticks.clear();
        }
    }

  private:
    struct Queued {
        std::size_t at, size;
        net::Stamp stamp;
    };
    void body(std::string_view text, const net::Stamp& stamp) {
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t codeEnd = text.find(']', at);
            const std::size_t valueEnd = text.find(']', codeEnd + 1);
            if (codeEnd == std::string_view::npos || valueEnd == std::string_view::npos ||
                valueEnd + 1 >= text.size() || text[valueEnd + 1] != '@')
                return;
            const std::string_view code = text.substr(at + 1, codeEnd - at - 1);
            const std::string_view assignment = text.substr(codeEnd + 2, valueEnd - codeEnd - 2);
            at = valueEnd + 2;
            const auto found = index_.find(code);
            if (found == index_.end()) continue;
            apply(contracts_[found->second], assignment, stamp);
        }
    }
    // The change texts, made where a record is handed on: a tick keeps the numbers they come from.
    static void derive(FloorTick& q) {
        if (q.lastText.empty() || q.prevCloseText.empty()) {
            q.changeText.set({});
            q.changePctText.set("0");
            return;
        }
        const double change = static_cast<double>(q.last - q.prevClose) / 10000;
        setFixed6(q.changeText, change);
        if (q.prevClose == 0)
            q.changePctText.set("0");
        else
            setFixed6(q.changePctText, change * 1000000 / static_cast<double>(q.prevClose));
    }
    void apply(FloorContract& c, std::string_view assignment, const net::Stamp& stamp) {
        const std::size_t equals = assignment.find('=');
        const std::string_view key = assignment.substr(0, equals);
        const std::string_view text = assignment.substr(equals + 1);
        if (!plainValue(text)) return;  // the general rule: not in this stream
        const std::int64_t value = fixedPoint(text);
        FloorTick& q = c.quote;
        q.bits = 0;
        q.stamp = stamp;
        const auto keepIf = [&](FloorText& field, std::int64_t& number, bool kept) {
            number = kept ? value : 0;
            field.set(kept ? text : std::string_view());
        };
        bool derive = false;
        if (key == "lP") {
            if (value != q.last) q.bits |= 2;
            q.last = value;
            q.lastText.set(text);
            if (value > q.high) q.high = value, q.highText = q.lastText;
            if (q.low != 0 && value < q.low) q.low = value, q.lowText = q.lastText;
            derive = true;
        } else if (key == "volume") {
            const std::int64_t traded = q.volume != 0 && value > q.volume ? value - q.volume : 0;
            keepIf(q.volumeText, q.volume, value >= 0);
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, traded / 10000);
            q.tradedText.set(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
            if (traded != 0) q.bits |= 1;
        } else if (key == "bP") {
            std::int64_t number = 0;
            keepIf(q.bidText, number, value > 0);
            q.bid = number;
        } else if (key == "aP") {
            std::int64_t number = 0;
            keepIf(q.askText, number, value > 0);
            q.ask = number;
        } else if (key == "bS") {
            q.bidSizeText.set(value >= 0 ? text : std::string_view());
        } else if (key == "aS") {
            q.askSizeText.set(value >= 0 ? text : std::string_view());
        } else if (key == "highPrice") {
            keepIf(q.highText, q.high, value > 0);
        } else if (key == "lowPrice") {
            keepIf(q.lowText, q.low, value > 0);
        } else if (key == "closePrice") {
            keepIf(q.prevCloseText, q.prevClose, value >= 0);
            derive = true;
        } else if (key == "startTime") {
            q.startText.set(text);
        } else if (key == "stopTime") {
            q.stopText.set(text);
        }
        c.changeStale |= derive;
        c.updated = true;
        ++applied_;
        if (q.bits != 0) c.ticks.push_back(q);
    }

    platform::MessageSink& window_;
    std::string carry_;
    std::string store_;
    std::vector<Queued> queued_;
    std::vector<std::string> loginReplies_;
    std::vector<FloorContract> contracts_;
    std::unordered_map<std::string_view, std::size_t> index_;
    std::mutex mutex_;
    std::size_t applied_ = 0;
};

void BM_Floor(benchmark::State& state) {
    const Stream& s = stream();
    NullWindow window;
    FloorKernel floor(window);
    const net::Stamp stamp("20161201 09:30:00");
    for (auto _ : state) {
        std::size_t sinceCycle = 0;
        for (std::size_t at = 0; at < s.bytes.size(); at += kReadSize) {
            const std::size_t n = std::min(kReadSize, s.bytes.size() - at);
            floor.receive(s.bytes.data() + at, n, stamp);
            if ((sinceCycle += n) >= (1u << 20)) {
                floor.cycle();
                sinceCycle = 0;
            }
        }
        floor.cycle();
    }
    // A floor that skipped quotes would flatter every ratio against it.
    if (floor.applied() != s.updates * static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("the floor kernel did not apply every update");
    setCounters(state);
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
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
    // Time of the path over time of the floor kernel: the goal is at most 2.
    const double floorBytes = reporter.value("BM_Floor/min_time:1.000", "bytes_per_s");
    bench::printFigure("protocol_vs_floor", fullBytes > 0 ? floorBytes / fullBytes : 0);
    benchmark::Shutdown();
    return 0;
}
