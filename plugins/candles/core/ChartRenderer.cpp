#include "plugins/candles/core/ChartRenderer.h"

#include "plugins/candles/core/OrStretch.h"

#include <QPainter>

#include <algorithm>
#include <utility>
#include <vector>

namespace candles {
namespace {

const QColor kUp(255, 60, 57), kDown(0, 255, 255), kFlat(231, 231, 231);
const QColor kMa[5] = {{252, 252, 252}, {255, 255, 0}, {255, 0, 255}, {0, 255, 0}, {128, 128, 255}};
const QColor kVolumeMa[2] = {{253, 253, 253}, {237, 237, 0}};
const QColor kDiff(252, 252, 252), kDea(238, 238, 0);

// Maps values of [bottom, top] onto image rows, measured from the bottom edge.
struct Scale {
    double bottom, perPixel;
    int height;
    int y(double v) const {
        const int up = perPixel > 0 ? static_cast<int>((v - bottom) / perPixel) : height / 2;
        return height - 1 - std::clamp(up, 0, height - 1);
    }
};

void drawCandle(QPainter& p, int x, int width, int direction, int yOpen, int yClose, int yHigh,
                int yLow) {
    const int centre = x + width / 2;
    if (direction == 0) {
        p.setPen(kFlat);
        p.drawLine(centre, yHigh, centre, yLow);
        p.fillRect(x, yClose, width, 1, kFlat);
        return;
    }
    const bool up = direction == 1;
    const int top = std::min(yOpen, yClose), bottom = std::max(yOpen, yClose);
    const int height = std::max(1, bottom - top);
    p.setPen(up ? kUp : kDown);
    if (yHigh < top) p.drawLine(centre, yHigh, centre, top);
    if (yLow > bottom) p.drawLine(centre, bottom, centre, yLow);
    if (up) {
        p.fillRect(x, top, width, height, Qt::black);
        p.drawRect(x, top, width - 1, std::max(0, height - 1));
    } else {
        p.fillRect(x, top, width, height, kDown);
    }
}

// Where the bars of one pane image go: 22 pixels a bar, or every bar a share of the pane's
// pixel columns when that image would be too wide.
struct Slots {
    bool direct;
    int width;
    int visible;
    int barWidth;
    int x(std::size_t bar) const {
        const int i = static_cast<int>(bar);
        return direct ? i * width / std::max(1, visible) : i * ChartModel::kSlot;
    }
};

Slots slotsFor(const ChartSnapshot& s, const PaneView& pane) {
    const int visible = static_cast<int>(s.bars.size());
    const bool direct = visible * ChartModel::kSlot > kMaxSlotImageWidth;
    return {direct, direct ? std::max(1, pane.width) : std::max(1, visible * ChartModel::kSlot),
            visible, direct ? 1 : 20};
}

void drawPrices(QPainter& p, const ChartSnapshot& s, const PaneView& pane, const Slots& at,
                int height) {
    const WindowRanges& r = s.ranges;
    const Scale scale{r.priceBottom, (r.priceTop - r.priceBottom) / height, height};
    const auto& bars = s.bars;
    if (at.direct) {
        // Screen scale: one candle per pixel column from the bars that fall into it, and the
        // averages one point per column, from its last bar.
        std::vector<std::pair<int, std::size_t>> columnBars;
        for (std::size_t i = 0; i < bars.size();) {
            const int column = at.x(i);
            float open = bars[i].open, high = bars[i].high, low = bars[i].low,
                  close = bars[i].close;
            for (++i; i < bars.size() && at.x(i) == column; ++i) {
                high = std::max(high, bars[i].high);
                low = std::min(low, bars[i].low);
                close = bars[i].close;
            }
            drawCandle(p, column, 1, close > open ? 1 : (close < open ? 2 : 0), scale.y(open),
                       scale.y(close), scale.y(high), scale.y(low));
            columnBars.emplace_back(column, i - 1);
        }
        for (std::size_t c = 1; c < columnBars.size() && pane.linesShown; ++c) {
            const auto& [x0, i0] = columnBars[c - 1];
            const auto& [x1, i1] = columnBars[c];
            for (std::size_t m = 0; m < 5; ++m) {
                p.setPen(kMa[m]);
                p.drawLine(x0, scale.y(bars[i0].ma[m]), x1, scale.y(bars[i1].ma[m]));
            }
        }
        return;
    }
    const int half = at.barWidth / 2;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const BarPoint& bar = bars[i];
        const int x = at.x(i);
        drawCandle(p, x, at.barWidth, bar.direction, scale.y(bar.open), scale.y(bar.close),
                   scale.y(bar.high), scale.y(bar.low));
        if (!pane.linesShown || i == 0) continue;
        for (std::size_t m = 0; m < 5; ++m) {
            p.setPen(kMa[m]);
            p.drawLine(at.x(i - 1) + half, scale.y(bars[i - 1].ma[m]), x + half,
                       scale.y(bar.ma[m]));
            if (pane.linesSelected && (s.firstIndex + static_cast<int>(i)) % 4 == 0)
                p.fillRect(x + half - 4, scale.y(bar.ma[m]) - 4, 8, 8, QColor(252, 252, 252));
        }
    }
}

void drawVolumes(QPainter& p, const ChartSnapshot& s, const PaneView& pane, const Slots& at,
                 int height) {
    if (!(s.ranges.volumeMax > 0)) return;
    const Scale scale{0, s.ranges.volumeMax / height, height};
    const int half = at.barWidth / 2;
    for (std::size_t i = 0; i < s.bars.size(); ++i) {
        const BarPoint& bar = s.bars[i];
        const int x = at.x(i);
        const int top = scale.y(bar.volume);
        if (bar.direction == 2) {
            p.fillRect(x, top, at.barWidth, height - top, kDown);
        } else {
            p.fillRect(x, top, at.barWidth, height - top, Qt::black);
            p.setPen(kUp);
            p.drawRect(x, top, at.barWidth - 1, height - top - 1);
        }
        if (!pane.linesShown || i == 0) continue;
        for (std::size_t m = 0; m < 2; ++m) {
            p.setPen(kVolumeMa[m]);
            p.drawLine(at.x(i - 1) + half, scale.y(s.bars[i - 1].volumeMa[m]), x + half,
                       scale.y(bar.volumeMa[m]));
        }
    }
}

void drawMacd(QPainter& p, const ChartSnapshot& s, const PaneView& pane, const Slots& at,
              int height) {
    const WindowRanges& r = s.ranges;
    if (!(r.macdMax > r.macdMin)) return;
    const double span = r.macdMax - r.macdMin;
    const auto y = [&](double v) {
        return static_cast<int>((r.macdMax - v) / span * (height - 1));
    };
    const int zero = static_cast<int>(height * r.macdMax / span);
    const int half = at.barWidth / 2;
    for (std::size_t i = 0; i < s.bars.size(); ++i) {
        const BarPoint& bar = s.bars[i];
        const int x = at.x(i) + half;
        p.setPen(bar.macd >= 0 ? kUp : kDown);
        p.drawLine(x, zero, x, y(bar.macd));
        if (!pane.linesShown || i == 0) continue;
        const int px = at.x(i - 1) + half;
        p.setPen(kDiff);
        p.drawLine(px, y(s.bars[i - 1].diff), x, y(bar.diff));
        p.setPen(kDea);
        p.drawLine(px, y(s.bars[i - 1].dea), x, y(bar.dea));
    }
}

// Shrinks a slot image to the pane; the empty zoom-out margin lies right of the bars, which take
// their share of the width. White on black: a shrunk pixel keeps every line that crossed it.
QImage fitToPane(const QImage& image, const ChartSnapshot& s, const PaneView& pane) {
    if (s.count <= ChartModel::kMinimumBars || image.width() == pane.width) return image;
    const double share = static_cast<double>(image.width()) / (image.width() + s.margin);
    const int width = std::max(1, static_cast<int>(pane.width * share));
    QImage fitted(width, std::max(1, pane.height), QImage::Format_RGB32);
    orStretch({reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(),
               image.height(), static_cast<int>(image.bytesPerLine() / 4)},
              {reinterpret_cast<std::uint32_t*>(fitted.bits()), fitted.width(), fitted.height(),
               static_cast<int>(fitted.bytesPerLine() / 4)});
    return fitted;
}

QImage renderPane(const ChartSnapshot& s, int index) {
    const PaneView& pane = s.panes[static_cast<std::size_t>(index)];
    const Slots at = slotsFor(s, pane);
    const int height = std::max(1, pane.height);
    QImage image(at.width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        if (index == kPricePane) drawPrices(p, s, pane, at, height);
        if (index == kVolumePane) drawVolumes(p, s, pane, at, height);
        if (index == kMacdPane) drawMacd(p, s, pane, at, height);
    }
    return fitToPane(image, s, pane);
}

}  // namespace

ChartImages renderChart(const ChartSnapshot& snapshot) {
    ChartImages images;
    images.generation = snapshot.generation;
    for (int pane = 0; pane < 3; ++pane)
        if (snapshot.panes[static_cast<std::size_t>(pane)].shown)
            images.panes[static_cast<std::size_t>(pane)] = renderPane(snapshot, pane);
    return images;
}

}  // namespace candles
