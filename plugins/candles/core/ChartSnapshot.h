#pragma once

#include "plugins/candles/core/ChartModel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace candles {

// One visible bar as the renderer draws it: its prices, volume and indicators as numbers.
struct BarPoint {
    float open = 0, high = 0, low = 0, close = 0, volume = 0;
    std::array<float, 5> ma{};
    std::array<float, 2> volumeMa{};
    float diff = 0, dea = 0, macd = 0;
    std::int32_t direction = 0;  // 1 up, 2 down, 0 flat
    // The other indicators' lines: KDJ's K, D, J; RSI 6, 12, 24; BOLL's middle, upper, lower.
    std::array<float, 3> kdj{}, rsi{}, boll{};
};

// What one pane of a render looks like: its size in the window's units and its lines.
struct PaneView {
    int width = 0, height = 0;
    bool shown = true;
    bool linesShown = true;
    bool linesSelected = false;  // the chosen line's selection squares
    double ratio = 1.0;          // device pixels a unit: drawn at the screen's resolution
};

enum PaneIndex : int { kPricePane = 0, kVolumePane = 1, kMacdPane = 2 };

// Everything a render needs, copied from the chart on the window thread: the renderer reads
// nothing else, so it runs with no lock while the window goes on folding ticks.
struct ChartSnapshot {
    std::uint64_t generation = 0;  // later renders have larger numbers
    std::vector<BarPoint> bars;    // the visible bars, oldest first
    int firstIndex = 0;            // the chart's index of bars[0]
    int count = 0;                 // bars loaded in all
    int margin = 0;                // the zoom-out margin right of the bars (image pixels)
    WindowRanges ranges;
    Indicator indicator = Indicator::Macd;
    std::array<PaneView, 3> panes;
};

ChartSnapshot snapshotOf(const ChartModel& model, const std::array<PaneView, 3>& panes,
                         std::uint64_t generation);

}  // namespace candles
