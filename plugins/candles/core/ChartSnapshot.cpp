/*
 * Builds the render snapshot. It copies the chart's totals, ranges, chosen indicator and pane
 * views, then turns each visible bar's texts into numbers and joins them with that bar's volume,
 * MACD and indicator values. The renderer then reads only the returned copy.
 */
#include "plugins/candles/core/ChartSnapshot.h"

#include "common/Numbers.h"

#include <algorithm>

namespace candles {
namespace {

// Text prices and volumes become floats through common::leadingNumber, narrowed from its double.
float number(const std::string& text) {
    return static_cast<float>(common::leadingNumber(text));
}

}  // namespace

ChartSnapshot snapshotOf(const ChartModel& model, const std::array<PaneView, 3>& panes,
                         std::uint64_t generation) {
    ChartSnapshot snapshot;
    snapshot.generation = generation;
    snapshot.count = model.count();
    snapshot.margin = model.margin();
    snapshot.ranges = model.ranges();
    snapshot.indicator = model.indicator();
    snapshot.panes = panes;
    // The window is clamped twice so that first <= last always holds and the reserve size is never
    // negative: with count 30, start -5 and end 50 give first 0 and last 30, so 30 bars; start 40
    // gives first 30, last 30 and no bars.
    const int first = std::clamp(model.start(), 0, model.count());
    const int last = std::clamp(model.end(), first, model.count());
    snapshot.firstIndex = first;
    snapshot.bars.reserve(static_cast<std::size_t>(last - first));
    for (int i = first; i < last; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const KLineItem& k = model.kline()[at];
        const VolItem& v = model.volume()[at];
        const MacdItem& m = model.macd()[at];
        const IndicatorPoint& ind = model.indicators()[at];
        snapshot.bars.push_back({number(k.open),
                                 number(k.high),
                                 number(k.low),
                                 number(k.close),
                                 number(v.volume),
                                 k.ma,
                                 v.ma,
                                 m.diff,
                                 m.dea,
                                 m.macd,
                                 k.direction,
                                 {ind.k, ind.d, ind.j},
                                 ind.rsi,
                                 {ind.bollMid, ind.bollUpper, ind.bollLower}});
    }
    return snapshot;
}

}  // namespace candles
