#include "plugins/candles/core/ChartRenderer.h"

#include "plugins/candles/core/OrStretch.h"

#include <QLine>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace candles {
namespace {

const QColor kUp(255, 60, 57), kDown(0, 255, 255), kFlat(231, 231, 231);
const QColor kMa[5] = {{252, 252, 252}, {255, 255, 0}, {255, 0, 255}, {0, 255, 0}, {128, 128, 255}};
const QColor kVolumeMa[2] = {{253, 253, 253}, {237, 237, 0}};
const QColor kDiff(252, 252, 252), kDea(238, 238, 0);
// The three lines of KDJ, RSI and BOLL, in the order their values are kept.
const QColor kThreeLines[3] = {{252, 252, 252}, {255, 255, 0}, {255, 0, 255}};

// Maps values of [bottom, top] onto image rows, measured from the bottom edge.
struct Scale {
    double bottom, perPixel;
    int height;
    int y(double v) const {
        const int up = perPixel > 0 ? static_cast<int>((v - bottom) / perPixel) : height / 2;
        return height - 1 - std::clamp(up, 0, height - 1);
    }
};

// Where the bars of one pane image go. Bars are laid out at 22 pixels a bar (20 wide, a 2-pixel
// gap); a layout wider than the pane is drawn straight into the pane's columns, each pane column
// ORing every layout column that falls into it, as shrinking a 22-pixel image column-wise would,
// without the wide image. Beyond the widest layout, every bar takes a share of the pane's columns.
struct Slots {
    bool direct;       // one column per share of bars, at screen scale
    bool mapped;       // layout columns folded onto fewer image columns
    int width;         // of the image
    long long layout;  // layout width (22 a bar) when mapped
    int visible;
    int barWidth;
    // The layout column of a bar's left edge.
    int x(std::size_t bar) const {
        const int i = static_cast<int>(bar);
        return direct ? i * width / std::max(1, visible) : i * ChartModel::kSlot;
    }
    // The image column showing layout column `x`.
    int column(int x) const {
        return mapped ? static_cast<int>((static_cast<long long>(x + 1) * width - 1) / layout) : x;
    }
    // The image columns of layout columns [x, x + w).
    QRect columns(int x, int w, int top, int height) const {
        const int left = column(x);
        return QRect(left, top, column(x + std::max(1, w) - 1) - left + 1, height);
    }
};

// The candles of a pane, gathered by colour and drawn with a few calls: flat candles grey, up
// candles red outlines on black, down candles filled cyan; wicks are 1-pixel lines at the centre.
class Candles {
  public:
    explicit Candles(const Slots& at) : at_(at) {}
    void add(int x, int width, int direction, int yOpen, int yClose, int yHigh, int yLow) {
        const int centre = at_.column(x + width / 2);
        if (direction == 0) {
            flat_.wicks.push_back(QLine(centre, yHigh, centre, yLow));
            flat_.bodies.push_back(at_.columns(x, width, yClose, 1));
            return;
        }
        Batch& batch = direction == 1 ? up_ : down_;
        const int top = std::min(yOpen, yClose), bottom = std::max(yOpen, yClose);
        if (yHigh < top) batch.wicks.push_back(QLine(centre, yHigh, centre, top));
        if (yLow > bottom) batch.wicks.push_back(QLine(centre, bottom, centre, yLow));
        batch.bodies.push_back(at_.columns(x, width, top, std::max(1, bottom - top)));
    }
    void draw(QPainter& p) const {
        p.setPen(kFlat);
        p.drawLines(flat_.wicks);
        for (const QRect& body : flat_.bodies) p.fillRect(body, kFlat);
        p.setPen(kUp);
        p.drawLines(up_.wicks);
        // Hollow: the image is black and no other bar reaches into a body.
        for (const QRect& body : up_.bodies)
            p.drawRect(body.x(), body.y(), body.width() - 1, std::max(0, body.height() - 1));
        p.setPen(kDown);
        p.drawLines(down_.wicks);
        for (const QRect& body : down_.bodies) p.fillRect(body, kDown);
    }

  private:
    struct Batch {
        QVector<QLine> wicks;
        QVector<QRect> bodies;
    };
    const Slots& at_;
    Batch flat_, up_, down_;
};

// A line through one point per bar, in its colour.
void drawSeries(QPainter& p, const QColor& colour, const QPolygon& points) {
    p.setPen(colour);
    p.drawPolyline(points);
}

// The width the bars take in the pane: all of it, less the zoom-out margin's share right of them.
int barsWidth(const ChartSnapshot& s, int layout, const PaneView& pane) {
    if (s.count <= ChartModel::kMinimumBars) return layout;
    const double share = static_cast<double>(layout) / (layout + s.margin);
    return std::max(1, static_cast<int>(pane.width * share));
}

Slots slotsFor(const ChartSnapshot& s, const PaneView& pane) {
    const int visible = static_cast<int>(s.bars.size());
    const int layout = std::max(1, visible * ChartModel::kSlot);
    if (layout > kMaxSlotImageWidth) return {true, false, std::max(1, pane.width), 0, visible, 1};
    const int width = barsWidth(s, layout, pane);
    if (width < layout) return {false, true, width, layout, visible, 20};
    return {false, false, layout, 0, visible, 20};
}

// A selected pane's lines get an 8 x 8 square on every fourth bar of the series. Not at screen
// scale, where the squares would cover the pane.
void drawSelectionSquares(QPainter& p, const ChartSnapshot& s, const PaneView& pane,
                          const Slots& at, std::span<const QPolygon> lines) {
    if (!pane.linesShown || !pane.linesSelected || at.direct) return;
    for (const QPolygon& line : lines)
        for (int i = 1; i < line.size(); ++i)
            if ((s.firstIndex + i) % 4 == 0)
                p.fillRect(at.columns(at.x(static_cast<std::size_t>(i)) + at.barWidth / 2 - 4, 8,
                                      line[i].y() - 4, 8),
                           QColor(252, 252, 252));
}

void drawPrices(QPainter& p, const ChartSnapshot& s, const PaneView& pane, const Slots& at,
                int height) {
    const WindowRanges& r = s.ranges;
    const Scale scale{r.priceBottom, (r.priceTop - r.priceBottom) / height, height};
    const auto& bars = s.bars;
    Candles candles(at);
    // The price lines: the five averages, or BOLL's three bands in their place.
    const bool bands = s.indicator == Indicator::Boll;
    const std::size_t lineCount = bands ? 3 : 5;
    const auto lineValue = [bands](const BarPoint& bar, std::size_t m) {
        return bands ? bar.boll[m] : bar.ma[m];
    };
    std::array<QPolygon, 5> averages;
    if (at.direct) {
        // Screen scale: one candle per pixel column from the bars that fall into it, and the
        // averages one point per column, from its last bar.
        for (std::size_t i = 0; i < bars.size();) {
            const int column = at.x(i);
            float open = bars[i].open, high = bars[i].high, low = bars[i].low,
                  close = bars[i].close;
            for (++i; i < bars.size() && at.x(i) == column; ++i) {
                high = std::max(high, bars[i].high);
                low = std::min(low, bars[i].low);
                close = bars[i].close;
            }
            candles.add(column, 1, close > open ? 1 : (close < open ? 2 : 0), scale.y(open),
                        scale.y(close), scale.y(high), scale.y(low));
            for (std::size_t m = 0; m < lineCount; ++m)
                averages[m].push_back(QPoint(column, scale.y(lineValue(bars[i - 1], m))));
        }
    } else {
        const int half = at.barWidth / 2;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const BarPoint& bar = bars[i];
            const int x = at.x(i);
            candles.add(x, at.barWidth, bar.direction, scale.y(bar.open), scale.y(bar.close),
                        scale.y(bar.high), scale.y(bar.low));
            for (std::size_t m = 0; m < lineCount; ++m)
                averages[m].push_back(QPoint(at.column(x + half), scale.y(lineValue(bar, m))));
        }
    }
    candles.draw(p);
    if (!pane.linesShown) return;
    for (std::size_t m = 0; m < lineCount; ++m)
        drawSeries(p, bands ? kThreeLines[m] : kMa[m], averages[m]);
    drawSelectionSquares(p, s, pane, at, std::span(averages.data(), lineCount));
}

void drawVolumes(QPainter& p, const ChartSnapshot& s, const PaneView& pane, const Slots& at,
                 int height) {
    if (!(s.ranges.volumeMax > 0)) return;
    const Scale scale{0, s.ranges.volumeMax / height, height};
    const int half = at.barWidth / 2;
    QVector<QRect> rising, falling;
    std::array<QPolygon, 2> averages;
    for (std::size_t i = 0; i < s.bars.size(); ++i) {
        const BarPoint& bar = s.bars[i];
        const int x = at.x(i);
        const int top = scale.y(bar.volume);
        (bar.direction == 2 ? falling : rising)
            .push_back(at.columns(x, at.barWidth, top, height - top));
        for (std::size_t m = 0; m < 2; ++m)
            averages[m].push_back(QPoint(at.column(x + half), scale.y(bar.volumeMa[m])));
    }
    for (const QRect& bar : falling) p.fillRect(bar, kDown);
    p.setPen(kUp);
    for (const QRect& bar : rising) p.drawRect(bar.x(), bar.y(), bar.width() - 1, bar.height() - 1);
    if (!pane.linesShown) return;
    for (std::size_t m = 0; m < 2; ++m) drawSeries(p, kVolumeMa[m], averages[m]);
    drawSelectionSquares(p, s, pane, at, averages);
}

void drawMacd(QPainter& p, const ChartSnapshot& s, const PaneView& pane, const Slots& at,
              int height) {
    const WindowRanges& r = s.ranges;
    if (!(r.lowerMax > r.lowerMin)) return;
    const double span = r.lowerMax - r.lowerMin;
    const auto y = [&](double v) {
        return static_cast<int>((r.lowerMax - v) / span * (height - 1));
    };
    const int zero = static_cast<int>(height * r.lowerMax / span);
    const int half = at.barWidth / 2;
    QVector<QLine> rising, falling;
    QPolygon diff, dea;
    for (std::size_t i = 0; i < s.bars.size(); ++i) {
        const BarPoint& bar = s.bars[i];
        const int x = at.column(at.x(i) + half);
        (bar.macd >= 0 ? rising : falling).push_back(QLine(x, zero, x, y(bar.macd)));
        diff.push_back(QPoint(x, y(bar.diff)));
        dea.push_back(QPoint(x, y(bar.dea)));
    }
    p.setPen(kUp);
    p.drawLines(rising);
    p.setPen(kDown);
    p.drawLines(falling);
    if (!pane.linesShown) return;
    drawSeries(p, kDiff, diff);
    drawSeries(p, kDea, dea);
    const std::array<QPolygon, 2> lines{diff, dea};
    drawSelectionSquares(p, s, pane, at, lines);
}

// KDJ or RSI: three lines across the lower pane's range.
void drawThreeLines(QPainter& p, const ChartSnapshot& s, const PaneView& pane, const Slots& at,
                    int height, std::array<float, 3> BarPoint::*values) {
    const WindowRanges& r = s.ranges;
    if (!(r.lowerMax > r.lowerMin) || !pane.linesShown) return;
    const double span = r.lowerMax - r.lowerMin;
    const auto y = [&](double v) {
        return static_cast<int>((r.lowerMax - v) / span * (height - 1));
    };
    const int half = at.barWidth / 2;
    std::array<QPolygon, 3> lines;
    for (std::size_t i = 0; i < s.bars.size(); ++i) {
        const int x = at.column(at.x(i) + half);
        for (std::size_t l = 0; l < 3; ++l)
            lines[l].push_back(QPoint(x, y((s.bars[i].*values)[l])));
    }
    for (std::size_t l = 0; l < 3; ++l) drawSeries(p, kThreeLines[l], lines[l]);
    drawSelectionSquares(p, s, pane, at, lines);
}

void drawLowerPane(QPainter& p, const ChartSnapshot& s, const PaneView& pane, const Slots& at,
                   int height) {
    switch (s.indicator) {
        case Indicator::Kdj:
            return drawThreeLines(p, s, pane, at, height, &BarPoint::kdj);
        case Indicator::Rsi:
            return drawThreeLines(p, s, pane, at, height, &BarPoint::rsi);
        default:
            return drawMacd(p, s, pane, at, height);
    }
}

// An image of `width` x `height` units with `ratio` device pixels a unit, its painter in units.
QImage imageAtRatio(int width, int height, double ratio) {
    QImage image(static_cast<int>(std::ceil(width * ratio)),
                 static_cast<int>(std::ceil(height * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

// Widens a narrow layout `layout` units wide to the bars' share of the pane, each image pixel
// taking the layout pixel under it; the empty zoom-out margin lies right of the bars.
QImage fitToPane(const QImage& image, int layout, const ChartSnapshot& s, const PaneView& pane) {
    const int width = barsWidth(s, layout, pane);
    if (width <= layout) return image;
    QImage fitted = imageAtRatio(width, std::max(1, pane.height), image.devicePixelRatio());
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
    QImage image = imageAtRatio(at.width, height, pane.ratio > 0 ? pane.ratio : 1.0);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        // White on black: a pixel several layout columns fold into keeps every line that
        // crossed them.
        if (at.mapped) p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        if (index == kPricePane) drawPrices(p, s, pane, at, height);
        if (index == kVolumePane) drawVolumes(p, s, pane, at, height);
        if (index == kMacdPane) drawLowerPane(p, s, pane, at, height);
    }
    return at.direct || at.mapped ? image : fitToPane(image, at.width, s, pane);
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
