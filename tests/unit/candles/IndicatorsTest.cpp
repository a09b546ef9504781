// KDJ, RSI and BOLL of a loaded series and of a live bar, against the textbook formulas computed
// here over the whole series, bar by bar, without the chart's code.
#include "plugins/candles/core/ChartModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using candles::ChartModel;
using candles::Indicator;

struct Bar {
    double high, low, close;
};

std::vector<Bar> randomBars(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> step(-0.4, 0.4), wick(0, 0.3);
    std::vector<Bar> bars;
    double close = 45;
    for (int i = 0; i < count; ++i) {
        const double open = close;
        close = std::round((close + step(random)) * 100) / 100;
        // A flat stretch: highs equal lows, where KDJ's RSV and RSI's moves have nothing to divide.
        if (i >= 30 && i < 42) close = open;
        const double wickUp = i >= 30 && i < 42 ? 0 : wick(random);
        const double wickDown = i >= 30 && i < 42 ? 0 : wick(random);
        bars.push_back({std::max(open, close) + wickUp, std::min(open, close) - wickDown, close});
    }
    return bars;
}

std::string text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

// Loads the bars into the chart as a history packet does.
void load(ChartModel& chart, const std::vector<Bar>& bars) {
    std::vector<StockTradeNode> nodes(bars.size());
    for (std::size_t i = 0; i < bars.size(); ++i) {
        nodes[i].label = "2016" + std::to_string(1000 + i);
        nodes[i].open = text(i == 0 ? bars[i].close : bars[i - 1].close);
        nodes[i].high = text(bars[i].high);
        nodes[i].low = text(bars[i].low);
        nodes[i].close = text(bars[i].close);
        nodes[i].volume = "100";
    }
    StockTradePacket* packet = makePacket("CL1612", "Crude", "0", nodes);
    chart.load(*packet);
    freePacket(packet);
}

struct Reference {
    double k, d, j, rsi6, rsi12, rsi24, mid, upper, lower;
};

// KDJ(9,3,3): RSV = (C − LLV(L,9)) / (HHV(H,9) − LLV(L,9)) × 100 (50 when the range is 0),
// K = SMA(RSV,3,1), D = SMA(K,3,1) from 50; J = 3K − 2D. RSI(N) = SMA(MAX(C−C',0),N,1) /
// SMA(|C−C'|,N,1) × 100 from 0 (50 with no move yet). BOLL: MA(C,20) ± 2 × sample deviation.
std::vector<Reference> textbook(const std::vector<Bar>& bars) {
    std::vector<Reference> out;
    double k = 50, d = 50;
    double rises[3] = {0, 0, 0}, moves[3] = {0, 0, 0};
    const int lengths[3] = {6, 12, 24};
    for (std::size_t i = 0; i < bars.size(); ++i) {
        Reference r{};
        const std::size_t from9 = i >= 8 ? i - 8 : 0;
        double hh = bars[from9].high, ll = bars[from9].low;
        for (std::size_t b = from9; b <= i; ++b) {
            hh = std::max(hh, bars[b].high);
            ll = std::min(ll, bars[b].low);
        }
        const double rsv = hh > ll ? (bars[i].close - ll) / (hh - ll) * 100 : 50;
        k = (rsv + 2 * k) / 3;
        d = (k + 2 * d) / 3;
        r.k = k, r.d = d, r.j = 3 * k - 2 * d;
        const double change = i == 0 ? 0 : bars[i].close - bars[i - 1].close;
        double* rsi[3] = {&r.rsi6, &r.rsi12, &r.rsi24};
        for (int n = 0; n < 3; ++n) {
            rises[n] = (std::max(change, 0.0) + (lengths[n] - 1) * rises[n]) / lengths[n];
            moves[n] = (std::fabs(change) + (lengths[n] - 1) * moves[n]) / lengths[n];
            *rsi[n] = moves[n] > 0 ? rises[n] / moves[n] * 100 : 50;
        }
        const std::size_t from20 = i >= 19 ? i - 19 : 0;
        double sum = 0;
        for (std::size_t b = from20; b <= i; ++b) sum += bars[b].close;
        const double n = static_cast<double>(i - from20 + 1), mean = sum / n;
        double squares = 0;
        for (std::size_t b = from20; b <= i; ++b) squares += std::pow(bars[b].close - mean, 2);
        const double deviation = n > 1 ? std::sqrt(squares / (n - 1)) : 0;
        r.mid = mean, r.upper = mean + 2 * deviation, r.lower = mean - 2 * deviation;
        out.push_back(r);
    }
    return out;
}

void expectMatches(const candles::IndicatorPoint& got, const Reference& want, std::size_t bar) {
    const double tolerance = 0.01;
    EXPECT_NEAR(got.k, want.k, tolerance) << bar;
    EXPECT_NEAR(got.d, want.d, tolerance) << bar;
    EXPECT_NEAR(got.j, want.j, tolerance) << bar;
    EXPECT_NEAR(got.rsi[0], want.rsi6, tolerance) << bar;
    EXPECT_NEAR(got.rsi[1], want.rsi12, tolerance) << bar;
    EXPECT_NEAR(got.rsi[2], want.rsi24, tolerance) << bar;
    EXPECT_NEAR(got.bollMid, want.mid, tolerance) << bar;
    EXPECT_NEAR(got.bollUpper, want.upper, tolerance) << bar;
    EXPECT_NEAR(got.bollLower, want.lower, tolerance) << bar;
}

TEST(Indicators, ALoadedSeriesMatchesTheTextbookFormulas) {
    const std::vector<Bar> bars = randomBars(120, 3);
    ChartModel chart;
    load(chart, bars);
    const std::vector<Reference> want = textbook(bars);
    ASSERT_EQ(chart.indicators().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) expectMatches(chart.indicators()[i], want[i], i);
}

// Ticks fold into the last bar many times; each time its indicators are those of the series
// with that bar as it stands, and a new bar starts from the finished one.
TEST(Indicators, LiveTicksRecomputeTheLastBarFromTheOneBefore) {
    std::vector<Bar> bars = randomBars(60, 5);
    ChartModel chart;
    load(chart, bars);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> step(-0.2, 0.2);
    for (int tick = 0; tick < 40; ++tick) {
        const bool newBar = tick % 10 == 9;
        const double price = std::round((bars.back().close + step(random)) * 100) / 100;
        StockTradeNode update;
        update.label = "2016" + std::to_string(1000 + bars.size() - (newBar ? 0 : 1));
        update.open = text(newBar ? bars.back().close : price);  // a new bar opens at the close
        update.high = update.low = update.close = text(price);
        update.volume = "100";
        if (newBar) bars.push_back({price, price, price});
        ASSERT_TRUE(chart.fold(update));
        // The bar as the chart keeps it now (the folding rules are the model's own tests').
        bars.back() = {std::stod(chart.kline().back().high), std::stod(chart.kline().back().low),
                       price};
        const std::vector<Reference> want = textbook(bars);
        ASSERT_EQ(chart.indicators().size(), bars.size());
        expectMatches(chart.indicators().back(), want.back(), bars.size() - 1);
    }
}

TEST(Indicators, TheChoiceSetsTheRangesOfThePanes) {
    const std::vector<Bar> bars = randomBars(80, 9);
    ChartModel chart;
    load(chart, bars);
    chart.setIndicator(Indicator::Rsi);
    float lowest = 100, highest = 0;
    for (int i = chart.start(); i < chart.end(); ++i)
        for (const float v : chart.indicators()[static_cast<std::size_t>(i)].rsi) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    EXPECT_FLOAT_EQ(chart.ranges().lowerMax, highest);
    EXPECT_FLOAT_EQ(chart.ranges().lowerMin, lowest);
    // BOLL widens the price pane to its bands and leaves MACD below.
    chart.setIndicator(Indicator::Boll);
    EXPECT_EQ(chart.lowerIndicator(), Indicator::Macd);
    float upper = 0;
    for (int i = chart.start(); i < chart.end(); ++i)
        upper = std::max(upper, chart.indicators()[static_cast<std::size_t>(i)].bollUpper);
    EXPECT_GE(chart.ranges().priceTop, upper);
}

}  // namespace
