#pragma once

namespace candles {

struct PaneBox {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PaneBox&) const = default;
};

// The chart window's geometry for a client size and pane mode (0 all panes, 1 volume only,
// 2 MACD only): the price area ends at T, the volume area at T + B, and the three panes. A pane
// the mode hides is empty.
struct ChartLayout {
    int T = 0, B = 0;
    PaneBox price, volume, macd;
};

ChartLayout chartLayout(int width, int height, int mode);

}  // namespace candles
