/*
 * Computes one bar's KDJ, RSI and BOLL from the bar prices up to it and the previous bar's point:
 * kdj and rsi carry smoothed values forward from that point, while boll rereads up to 20 closes.
 */
#include "plugins/candles/core/Indicators.h"

#include <algorithm>
#include <cmath>

namespace candles {
namespace {

// The first index of the window of `bars` bars ending at i, clamped at 0: with bars 9, i 3 gives 0
// and i 10 gives 2.
std::size_t firstOf(std::size_t i, int bars) {
    return i + 1 < static_cast<std::size_t>(bars) ? 0 : i + 1 - static_cast<std::size_t>(bars);
}

void kdj(const std::vector<BarPrices>& bars, std::size_t i, const IndicatorPoint* previous,
         IndicatorPoint& point) {
    float high = bars[i].high, low = bars[i].low;
    for (std::size_t b = firstOf(i, kKdjBars); b < i; ++b) {
        high = std::max(high, bars[b].high);
        low = std::min(low, bars[b].low);
    }
    // With high 12, low 8 and close 11, RSV is 75 and, from K 50, K becomes (100 + 75) / 3 =
    // 58.33.
    const float rsv = high > low ? (bars[i].close - low) / (high - low) * 100 : 50;
    const float k0 = previous ? previous->k : 50, d0 = previous ? previous->d : 50;
    point.k = (2 * k0 + rsv) / 3;
    point.d = (2 * d0 + point.k) / 3;
    point.j = 3 * point.k - 2 * point.d;
}

void rsi(const std::vector<BarPrices>& bars, std::size_t i, const IndicatorPoint* previous,
         IndicatorPoint& point) {
    // The first bar has no close before it, so its change is 0; the sums are kept in double.
    const double change = i == 0 ? 0 : static_cast<double>(bars[i].close) - bars[i - 1].close;
    for (std::size_t n = 0; n < kRsiBars.size(); ++n) {
        const double length = kRsiBars[n];
        const double rise0 = previous ? previous->rises[n] : 0;
        const double move0 = previous ? previous->moves[n] : 0;
        // With length 6, a rise of 0.6 from zero sums gives rises 0.1 and moves 0.1, so RSI is
        // 100.
        point.rises[n] = (std::max(change, 0.0) + (length - 1) * rise0) / length;
        point.moves[n] = (std::abs(change) + (length - 1) * move0) / length;
        point.rsi[n] =
            point.moves[n] > 0 ? static_cast<float>(point.rises[n] / point.moves[n] * 100) : 50.0f;
    }
}

void boll(const std::vector<BarPrices>& bars, std::size_t i, IndicatorPoint& point) {
    const std::size_t first = firstOf(i, kBollBars);
    const double n = static_cast<double>(i - first + 1);
    double sum = 0;
    for (std::size_t b = first; b <= i; ++b) sum += bars[b].close;
    const double mean = sum / n;
    double squares = 0;
    for (std::size_t b = first; b <= i; ++b)
        squares += (bars[b].close - mean) * (bars[b].close - mean);
    // A window of one close has no sample deviation, so all three lines equal that close.
    const double deviation = n > 1 ? std::sqrt(squares / (n - 1)) : 0;
    point.bollMid = static_cast<float>(mean);
    point.bollUpper = static_cast<float>(mean + 2 * deviation);
    point.bollLower = static_cast<float>(mean - 2 * deviation);
}

}  // namespace

IndicatorPoint indicatorsAt(const std::vector<BarPrices>& bars, std::size_t i,
                            const IndicatorPoint* previous) {
    IndicatorPoint point;
    kdj(bars, i, previous, point);
    rsi(bars, i, previous, point);
    boll(bars, i, point);
    return point;
}

}  // namespace candles
