// The candlestick chart with 1,000, 100,000 and 1,000,000 bars: loading a packet (to notification 7
// and to the first complete paint), one live fold and its paint, one paint while the mouse moves,
// and the memory held per bar. The 1,000-bar chart is the baseline of the ratios. Also what a
// trader feels at a usual size: 50,000 one-minute bars in a 1100 × 650 chart from the packet to
// the first complete paint (CPU of all threads), one scroll step (busy until painted) and one pan
// drag by the mouse along the time axis (CPU until painted) in the chart's default window. Every
// chart computes its indicators (MACD, KDJ, RSI, BOLL) and shows 50 of the trader's orders and
// fills.
// And the indicators' work for one live tick at the end of 50,000 bars (KDJ, RSI and BOLL of the
// last bar from the bar before), against computing them over the whole series as a chart
// without running state would.
#include "bench/BenchFigures.h"
#include "platform/gui/Fonts.h"
#include "plugins/candles/CKChartDlg.h"
#include "plugins/candles/Candlix.h"
#include "plugins/candles/core/Indicators.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

// The last `bars` bars of a random walk of `bars + skip` one-minute bars.
StockTradePacket* generatedPacket(int bars, int skip = 0) {
    std::vector<StockTradeNode> nodes(static_cast<std::size_t>(bars));
    std::mt19937 random(11);
    double close = 45.0;
    char label[32];
    StockTradeNode skipped;
    for (int i = 0; i < bars + skip; ++i) {
        StockTradeNode& node = i < skip ? skipped : nodes[static_cast<std::size_t>(i - skip)];
        std::snprintf(label, sizeof label, "2015%02d%02d %02d:%02d:00", 1 + i / 40320 % 12,
                      1 + i / 1440 % 28, i / 60 % 24, i % 60);
        const double open = close;
        close = std::max(1.0, open + (static_cast<int>(random() % 21) - 10) * 0.01);
        node.label = label;
        node.open = std::to_string(open);
        node.close = std::to_string(close);
        node.high = std::to_string(std::max(open, close) + 0.02);
        node.low = std::to_string(std::min(open, close) - 0.02);
        node.volume = std::to_string(100 + random() % 900);
    }
    return makePacket("CL1612", "Crude", "1", nodes);
}

class LoadWatcher : public platform::MessageSink {
  public:
    std::atomic<bool> loaded{false};
    platform::LResult send(unsigned message, platform::WParam, platform::LParam) override {
        if (message == 1032) loaded = true;
        return 0;
    }
    bool post(unsigned, platform::WParam, platform::LParam) override { return true; }
};

// CPU time of every thread of the process so far.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Waits in the event loop (asleep, not spinning, so the CPU figures are the chart's own).
void pumpUntil(const std::function<bool()>& done) {
    while (!done()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// 40 working orders across the walk's prices and 10 fills.
std::vector<ChartOrderMark> ownOrders() {
    std::vector<ChartOrderMark> marks;
    for (int i = 0; i < 40; ++i)
        marks.push_back({ChartOrderMark::WorkingOrder,
                         i % 2,
                         44.0 + i * 0.05,
                         "B " + std::to_string(i + 1) + " @ " + std::to_string(44.0 + i * 0.05),
                         {}});
    for (int i = 0; i < 10; ++i)
        marks.push_back({ChartOrderMark::Fill,
                         i % 2,
                         45.0,
                         {},
                         "201512" + std::to_string(10 + i) + " 10:00:00"});
    return marks;
}

struct Chart {
    QWidget host;
    CKChartDlg* chart;
    LoadWatcher watcher;
    double loadMs = 0, paintMs = 0, paintCpuMs = 0, bytesPerBar = 0;

    explicit Chart(int bars, QSize size = QSize(1200, 800), int skip = 0) {
        host.resize(size);
        chart = static_cast<CKChartDlg*>(dll_ShowKChartDlg(&host));
        chart->resize(size);
        host.show();
        dll_KChartSetParentWnd(chart, &watcher);
        dll_KChartRegistMsgID(chart, 7, 1032);
        const std::vector<ChartOrderMark> marks = ownOrders();
        dll_KChartSetOwnMarks(chart, &marks);
        pumpUntil([&] { return chart->idle(); });
        const auto held = [] {  // bytes in use, including the large blocks malloc maps directly
            const struct mallinfo2 info = mallinfo2();
            return info.uordblks + info.hblkhd;
        };
        const std::size_t before = held();
        StockTradePacket* packet = generatedPacket(bars, skip);
        const auto start = Clock::now();
        const double cpuStart = processCpuMs();
        dll_KChartAddPacket(chart, packet);
        pumpUntil([&] { return watcher.loaded.load(); });
        loadMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        pumpUntil([&] { return chart->idle(); });
        chart->repaint();
        paintMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        paintCpuMs = processCpuMs() - cpuStart;
        // The packet is freed by now: what is left is the chart's own series.
        const std::size_t after = held();
        bytesPerBar = after > before ? static_cast<double>(after - before) / bars : 0;
    }

    void foldOnce(int n) {
        auto* node = new StockTradeNode;
        node->label = "20151231 23:59:00";
        node->open = node->high = node->low = node->close = std::to_string(45.0 + n % 7 * 0.01);
        node->volume = "3";
        dll_KChartAddData(chart, node);
        pumpUntil([&] { return chart->idle(); });
        chart->repaint();
    }

    void moveMouse(int n) {
        const QPointF point(200 + n % 600, 300);
        QMouseEvent move(QEvent::MouseMove, point, chart->mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        chart->repaint();
    }
};

void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        Chart chart(static_cast<int>(state.range(0)));
        state.SetIterationTime(chart.paintMs / 1000);
        state.counters["load_ms"] = chart.loadMs;
        state.counters["first_paint_ms"] = chart.paintMs;
        state.counters["bytes_per_bar"] = chart.bytesPerBar;
    }
}

// 50,000 one-minute bars at 1100 × 650: packet to the first paint with MA, VOL and MACD.
void BM_FirstPaintAtWindowSize(benchmark::State& state) {
    for (auto _ : state) {
        Chart chart(50000, QSize(1100, 650));
        state.SetIterationTime(chart.paintMs / 1000);
        state.counters["first_paint_ms"] = chart.paintMs;
        state.counters["first_paint_cpu_ms"] = chart.paintCpuMs;
    }
}

// One scroll step (title buttons: a tenth left, a tenth right) until the chart is painted again,
// in the window the chart opens with (800 × 600).
void BM_PanStep(benchmark::State& state) {
    Chart chart(50000, QSize(800, 600));
    int n = 0;
    for (auto _ : state) {
        chart.chart->send(++n % 2 != 0 ? 1026 : 1027, 0, 0);
        pumpUntil([&] { return chart.chart->idle(); });
        chart.chart->repaint();
    }
}

// A drag along the time axis by one bar's width, to one side and back, as a trader pans: from the
// mouse move until the chart is painted again, in CPU time of all threads (800 × 600, 50,000 bars).
void BM_PanDrag(benchmark::State& state) {
    Chart chart(50000, QSize(800, 600));
    CKChartDlg& c = *chart.chart;
    const auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF point(x, c.height() - 10);
        QMouseEvent event(type, point, c.mapToGlobal(point), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&c, &event);
    };
    const int slot =
        std::max(1, static_cast<int>(std::ceil(22 * c.paneRect(CKChartDlg::PricePane).width() /
                                               (22.0 * (c.model().end() - c.model().start())))));
    mouse(QEvent::MouseButtonPress, 400, Qt::LeftButton);
    int n = 0;
    for (auto _ : state) {
        const double cpu = processCpuMs();
        mouse(QEvent::MouseMove, ++n % 2 != 0 ? 400 - slot - 1 : 400 + slot + 1, Qt::LeftButton);
        pumpUntil([&] { return c.idle(); });
        c.repaint();
        state.SetIterationTime((processCpuMs() - cpu) / 1000);
    }
    mouse(QEvent::MouseButtonRelease, 400, Qt::NoButton);
}

// A live tick folded into a chart of 1,000 bars and one of 1,000,000 whose last 1,000 are the
// same, turn about, so that the machine's drifts fall on both alike; CPU time of every thread
// (the fold, its render and paint).
void BM_FoldSmallAndLarge(benchmark::State& state) {
    Chart small(1000, QSize(1200, 800), 999000), large(1000000);
    // The first tick opens the bar the others fold into (the series' one growth is not a fold).
    small.foldOnce(0);
    large.foldOnce(0);
    double smallMs = 0, largeMs = 0;
    int n = 0;
    for (auto _ : state) {
        double iterationMs = 0;
        for (auto [chart, total] : {std::pair{&small, &smallMs}, std::pair{&large, &largeMs}}) {
            const double cpu = processCpuMs();
            chart->foldOnce(++n);
            const double ms = processCpuMs() - cpu;
            *total += ms;
            iterationMs += ms;
        }
        state.SetIterationTime(iterationMs / 1000);
    }
    const double folds = std::max(1, n / 2);
    state.counters["small_ms"] = smallMs / folds;
    state.counters["large_ms"] = largeMs / folds;
}

void BM_PaintWhileMouseMoves(benchmark::State& state) {
    Chart chart(static_cast<int>(state.range(0)));
    int n = 0;
    for (auto _ : state) chart.moveMouse(++n);
}

std::vector<candles::BarPrices> walk(int bars) {
    std::mt19937 random(5);
    std::vector<candles::BarPrices> prices;
    float close = 45;
    for (int i = 0; i < bars; ++i) {
        close += static_cast<float>(static_cast<int>(random() % 21) - 10) * 0.01f;
        prices.push_back({close + 0.05f, close - 0.05f, close});
    }
    return prices;
}

void BM_IndicatorTick(benchmark::State& state) {
    std::vector<candles::BarPrices> prices = walk(50000);
    std::vector<candles::IndicatorPoint> points(prices.size());
    for (std::size_t i = 0; i < prices.size(); ++i)
        points[i] = candles::indicatorsAt(prices, i, i ? &points[i - 1] : nullptr);
    const std::size_t last = prices.size() - 1;
    int tick = 0;
    for (auto _ : state) {
        prices[last].close = 45 + static_cast<float>(++tick % 7) * 0.01f;
        points[last] = candles::indicatorsAt(prices, last, &points[last - 1]);
        benchmark::DoNotOptimize(points[last]);
    }
}

void BM_IndicatorsOverTheSeries(benchmark::State& state) {
    const std::vector<candles::BarPrices> prices = walk(50000);
    std::vector<candles::IndicatorPoint> points(prices.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < prices.size(); ++i)
            points[i] = candles::indicatorsAt(prices, i, i ? &points[i - 1] : nullptr);
        benchmark::DoNotOptimize(points.back());
    }
}

BENCHMARK(BM_Load)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_FirstPaintAtWindowSize)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanStep)->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanDrag)->MinTime(1.0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldSmallAndLarge)->MinTime(2.0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndicatorTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndicatorsOverTheSeries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintWhileMouseMoves)
    ->Arg(1000)
    ->Arg(1000000)
    ->MinTime(1.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    mallopt(M_ARENA_MAX, 1);  // one arena, so that the loader thread's allocations are counted too
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto time = [&](const char* name) { return reporter.value(name, "real_ns"); };
    bench::printFigure("candles_load_1m_ms",
                       reporter.value("BM_Load/1000000/iterations:1/manual_time", "load_ms"));
    bench::printFigure(
        "candles_first_paint_1m_ms",
        reporter.value("BM_Load/1000000/iterations:1/manual_time", "first_paint_ms"));
    const std::string fold = "BM_FoldSmallAndLarge/min_time:2.000/manual_time";
    const double fold1k = reporter.value(fold, "small_ms");
    const double paint1k = time("BM_PaintWhileMouseMoves/1000/min_time:1.000");
    bench::printFigure("candles_fold_1m_vs_1k",
                       fold1k > 0 ? reporter.value(fold, "large_ms") / fold1k : 0);
    bench::printFigure(
        "candles_paint_1m_vs_1k",
        paint1k > 0 ? time("BM_PaintWhileMouseMoves/1000000/min_time:1.000") / paint1k : 0);
    bench::printFigure(
        "candles_first_paint_50k_ms",
        reporter.value("BM_FirstPaintAtWindowSize/iterations:3/manual_time", "first_paint_cpu_ms"));
    bench::printFigure("candles_pan_step_ms", time("BM_PanStep/min_time:1.000"));  // in ms
    bench::printFigure("candles_pan_drag_ms", time("BM_PanDrag/min_time:1.000/manual_time"));
    const double tick = time("BM_IndicatorTick"), series = time("BM_IndicatorsOverTheSeries");
    bench::printFigure("indicator_tick_us", tick);  // in µs
    bench::printFigure("indicator_tick_vs_whole_series", series > 0 ? tick / series : 0);
    bench::printFigure("candles_bytes_per_bar",
                       reporter.value("BM_Load/1000000/iterations:1/manual_time", "bytes_per_bar"));
    benchmark::Shutdown();
    return 0;
}
