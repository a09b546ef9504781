#pragma once

#include "plugins/candles/core/ChartModel.h"

#include <cstdint>
#include <optional>
#include <string>

namespace candles {

// The figures of a run of bars that the trader dragged over.
struct RangeStatistics {
    std::string firstLabel, lastLabel;
    int bars = 0;
    double open = 0, close = 0, high = 0, low = 0;
    double reference = 0;  // the close before the range (its first open at the first bar)
    double change = 0;     // close − reference
    double changePercent = 0;
    double amplitudePercent = 0;  // (high − low) / reference
    std::int64_t volume = 0;
};

// The bars `from` to `to` (both included, in either order, clamped to the series); nothing when
// the series is empty.
std::optional<RangeStatistics> rangeStatistics(const ChartModel& model, int from, int to);
// The figures as lines of a box (UTF-8), prices with `precision` decimals.
std::string rangeStatisticsText(const RangeStatistics& statistics, int precision);

}  // namespace candles
