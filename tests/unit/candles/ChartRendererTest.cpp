#include "plugins/candles/core/ChartRenderer.h"
#include "plugins/candles/core/OrStretch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using candles::ChartSnapshot;

// Bars of every direction with long wicks, prices in [10, 30], MACD about zero.
ChartSnapshot snapshotOf(int bars, int paneWidth, int margin) {
    ChartSnapshot s;
    s.count = 5000;
    s.margin = margin;
    for (int i = 0; i < bars; ++i) {
        const float open = 20 + 8 * std::sin(i * 0.37f), close = 20 + 8 * std::sin(i * 0.37f + 1);
        const int direction = i % 7 == 0 ? 0 : (close > open ? 1 : 2);
        const float body = direction == 0 ? open : close;
        s.bars.push_back({open,
                          std::max(open, body) + 1.5f,
                          std::min(open, body) - 1.5f,
                          body,
                          static_cast<float>(100 + i % 13 * 40),
                          {},
                          {},
                          0,
                          0,
                          std::sin(i * 0.5f),
                          direction});
    }
    s.ranges.priceTop = 30;
    s.ranges.priceBottom = 10;
    s.ranges.volumeMax = 700;
    s.ranges.lowerMax = 1;
    s.ranges.lowerMin = -1;
    for (auto& pane : s.panes) pane = {paneWidth, 120, true, false, false};
    return s;
}

// Drawing the bars straight into a narrow pane gives the pixels of drawing them 22 pixels a bar
// and shrinking the image, each shrunk pixel the OR of the pixels it covers: same outlines,
// wicks, bodies and MACD bars, at a fraction of the work.
TEST(ChartRenderer, BarsFoldedIntoAPaneAreTheWideImageShrunk) {
    for (const auto [bars, paneWidth, margin] :
         {std::tuple{200, 630, 0}, {200, 777, 2000}, {97, 1000, 0}, {333, 401, 1000}}) {
        SCOPED_TRACE(testing::Message() << bars << " bars into " << paneWidth);
        const int layout = bars * 22;
        const candles::ChartImages wide = candles::renderChart(snapshotOf(bars, layout, 0));
        const candles::ChartImages folded =
            candles::renderChart(snapshotOf(bars, paneWidth, margin));
        const int width =
            static_cast<int>(paneWidth * static_cast<double>(layout) / (layout + margin));
        for (int pane = 0; pane < 3; ++pane) {
            const QImage& source = wide.panes[pane];
            const QImage& image = folded.panes[pane];
            ASSERT_EQ(source.width(), layout);
            ASSERT_EQ(image.size(), QSize(width, 120));
            QImage shrunk(image.size(), QImage::Format_RGB32);
            candles::orStretch(
                {reinterpret_cast<const std::uint32_t*>(source.constBits()), source.width(),
                 source.height(), static_cast<int>(source.bytesPerLine() / 4)},
                {reinterpret_cast<std::uint32_t*>(shrunk.bits()), shrunk.width(), shrunk.height(),
                 static_cast<int>(shrunk.bytesPerLine() / 4)});
            EXPECT_EQ(image, shrunk) << "pane " << pane;
        }
    }
}

}  // namespace
