#pragma once

#include "plugins/candles/core/ChartSnapshot.h"

#include <QImage>

#include <array>
#include <cstdint>

namespace candles {

// The pane images of one render, ready to be drawn at the panes' top left corners.
struct ChartImages {
    std::uint64_t generation = 0;
    std::array<QImage, 3> panes;  // a pane the snapshot does not show stays null
};

// Widest pane image drawn at 22 pixels per bar; beyond it a pane is drawn at screen scale with
// the bars of each pixel column gathered.
inline constexpr int kMaxSlotImageWidth = 16384;

// Renders every shown pane of a snapshot: candles and averages, volume bars and averages, MACD
// bars and lines, laid out at 22 pixels a bar and fitted to the pane's width (a pixel that several
// layout columns fold into keeps every line that crossed them). Touches nothing but the snapshot:
// safe on any thread.
ChartImages renderChart(const ChartSnapshot& snapshot);

}  // namespace candles
