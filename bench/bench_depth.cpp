// The depth panel's tick list: appending one tick when the list holds a busy day's ticks (it is
// at its bound, so the oldest goes) against a list of 1,000 ticks that also drops its oldest, and
// the memory held per tick.
#include "bench/BenchFigures.h"
#include "plugins/depth/core/TickList.h"

#include <malloc.h>

#include <string>

namespace {

// Treats n as seconds since midnight, wrapping at 24 hours, so 3725 gives "01:02:05"; the price
// runs through 37 values from 4500.25 and the volume from 1 to 50, so consecutive ticks differ.
DepthTick tickOf(int n) {
    DepthTick tick;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", n / 3600 % 24, n / 60 % 60, n % 60);
    tick.time = time;
    tick.price = std::to_string(4500 + n % 37) + ".25";
    tick.volume = std::to_string(1 + n % 50);
    tick.sideText = "\xc2\xf2 \xc8\xeb";  // 买 入 in GBK
    return tick;
}

// Fills the list up to its bound before timing starts, so every timed append lands on a full list;
// n keeps counting, so the timed ticks continue the same sequence.
void appendAtBound(benchmark::State& state) {
    const auto bound = static_cast<std::size_t>(state.range(0));
    depth::TickList list(bound);
    int n = 0;
    while (list.size() < bound) list.append(tickOf(++n), "4510.00", 2);
    for (auto _ : state) list.append(tickOf(++n), "4510.00", 2);
    benchmark::DoNotOptimize(list.size());
}

void BM_BytesPerTick(benchmark::State& state) {
    for (auto _ : state) {
        // Bytes malloc has in use: its ordinary chunks plus the large blocks it maps directly.
        const auto held = [] {
            const struct mallinfo2 info = mallinfo2();
            return info.uordblks + info.hblkhd;
        };
        const std::size_t before = held();
        {
            depth::TickList list;
            for (int n = 0; n < static_cast<int>(depth::TickList::kMaxTicks); ++n)
                list.append(tickOf(n), "4510.00", 2);
            // Read while the list is still alive and after each tickOf temporary has been
            // destroyed, so the difference is what the list itself keeps.
            const std::size_t after = held();
            state.counters["bytes_per_tick"] =
                static_cast<double>(after - before) / static_cast<double>(list.size());
        }
    }
}

void BM_AppendAtBound(benchmark::State& state) {
    appendAtBound(state);
}

BENCHMARK(BM_AppendAtBound)->Arg(1000)->Arg(depth::TickList::kMaxTicks)->MinTime(1.0);
BENCHMARK(BM_BytesPerTick)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Set before any benchmark allocates, so every allocation the byte count sees comes from a
    // single arena.
    mallopt(M_ARENA_MAX, 1);
    benchmark::Initialize(&argc, argv);
    bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names follow the registration, argument then minimum time; a missing run reads as 0, and
    // the guard then prints 0 instead of dividing by it.
    const double small = reporter.value("BM_AppendAtBound/1000/min_time:1.000", "real_ns");
    const double full = reporter.value(
        "BM_AppendAtBound/" + std::to_string(depth::TickList::kMaxTicks) + "/min_time:1.000",
        "real_ns");
    bench::printFigure("depth_tick_append_full_vs_1k", small > 0 ? full / small : 0);
    bench::printFigure("depth_bytes_per_tick",
                       reporter.value("BM_BytesPerTick/iterations:1", "bytes_per_tick"));
    benchmark::Shutdown();
    return 0;
}
