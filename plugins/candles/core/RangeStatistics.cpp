/*
 * Sums up a dragged range of bars into figures and formats them as the lines of a box;
 * rangeStatistics reads the bar texts through common::leadingNumber, and rangeStatisticsText only
 * formats its result.
 */
#include "plugins/candles/core/RangeStatistics.h"

#include "common/Numbers.h"
#include "common/PriceText.h"

#include <algorithm>
#include <cstdio>

namespace candles {
namespace {

double number(const std::string& text) {
    return common::leadingNumber(text);
}

}  // namespace

std::optional<RangeStatistics> rangeStatistics(const ChartModel& model, int from, int to) {
    if (model.count() == 0) return std::nullopt;
    // The bounds are ordered, then clamped: from 10 and to -3 over 5 bars become 0 to 4, five
    // bars.
    if (from > to) std::swap(from, to);
    from = std::clamp(from, 0, model.count() - 1);
    to = std::clamp(to, from, model.count() - 1);
    const auto& bars = model.kline();
    const KLineItem& first = bars[static_cast<std::size_t>(from)];
    const KLineItem& last = bars[static_cast<std::size_t>(to)];
    RangeStatistics s;
    s.firstLabel = first.label;
    s.lastLabel = last.label;
    s.bars = to - from + 1;
    s.open = number(first.open);
    s.close = number(last.close);
    s.high = number(first.high);
    s.low = number(first.low);
    for (int i = from; i <= to; ++i) {
        const KLineItem& bar = bars[static_cast<std::size_t>(i)];
        s.high = std::max(s.high, number(bar.high));
        s.low = std::min(s.low, number(bar.low));
        // Volumes are read as whole numbers and summed in 64 bits.
        s.volume += common::leadingInteger(bar.volume);
    }
    // At the first bar there is no earlier close, so the range's own open is the reference and the
    // change is close minus open.
    s.reference = from > 0 ? number(bars[static_cast<std::size_t>(from - 1)].close) : s.open;
    s.change = s.close - s.reference;
    // A zero reference leaves both percentages at 0 instead of dividing.
    if (s.reference != 0) {
        s.changePercent = s.change * 100 / s.reference;
        s.amplitudePercent = (s.high - s.low) * 100 / s.reference;
    }
    return s;
}

std::string rangeStatisticsText(const RangeStatistics& s, int precision) {
    char percent[64];
    std::snprintf(percent, sizeof percent, "（%+.2f%%）", s.changePercent);
    char amplitude[32];
    std::snprintf(amplitude, sizeof amplitude, "%.2f%%", s.amplitudePercent);
    // Only a rise gets a plus added; a zero change has no sign.
    const std::string sign = s.change > 0 ? "+" : "";
    return "区间统计\n\n起始：" + s.firstLabel + "\n结束：" + s.lastLabel + "\nK线数：" +
           std::to_string(s.bars) + "\n开盘：" + common::priceText(s.open, precision) + "\n收盘：" +
           common::priceText(s.close, precision) + "\n最高：" +
           common::priceText(s.high, precision) + "\n最低：" + common::priceText(s.low, precision) +
           "\n涨跌：" + sign + common::priceText(s.change, precision) + percent + "\n振幅：" +
           amplitude + "\n成交量：" + std::to_string(s.volume);
}

}  // namespace candles
