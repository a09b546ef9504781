#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace candles {

// The indicators the lower pane switches between, and BOLL on the price pane.
enum class Indicator : int { Macd = 0, Kdj = 1, Rsi = 2, Boll = 3 };
inline constexpr int kIndicatorCount = 4;

// A bar's prices as numbers, kept beside its texts so that indicators never parse again.
struct BarPrices {
    float high = 0, low = 0, close = 0;
};

// One bar's KDJ (9,3,3), RSI (6,12,24) and BOLL (20,2), with the smoothed sums the next bar
// starts from. KDJ: RSV over the last 9 highs and lows (50 when they are equal), K and D smoothed
// by 1/3 starting at 50, J = 3K - 2D. RSI: the rises and the moves smoothed as SMA(x, N, 1),
// 100 × rises / moves (50 while nothing moved). BOLL: the mean of the last 20 closes, plus and
// minus twice their sample standard deviation (fewer at the start).
struct IndicatorPoint {
    float k = 50, d = 50, j = 50;
    std::array<float, 3> rsi{50, 50, 50};
    float bollMid = 0, bollUpper = 0, bollLower = 0;
    std::array<double, 3> rises{}, moves{};  // the smoothed sums behind `rsi`
};

inline constexpr int kKdjBars = 9;
inline constexpr std::array<int, 3> kRsiBars{6, 12, 24};
inline constexpr int kBollBars = 20;

// The indicators of bar `i` from the bars up to it and bar i−1's point: a constant amount of work
// (at most 20 bars read), so a live tick's bar is recomputed without going over the series.
IndicatorPoint indicatorsAt(const std::vector<BarPrices>& bars, std::size_t i,
                            const IndicatorPoint* previous);

}  // namespace candles
