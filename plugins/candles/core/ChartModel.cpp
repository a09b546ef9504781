/*
 * Keeps a series of bars as parallel vectors indexed by bar (candles, volumes, MACD, cached prices
 * and indicator points), with a visible window [start_, end_), a cursor and a right-hand margin.
 * load builds the whole series from a packet, computing all indicators in one pass; fold merges
 * one live update into the last bar or opens a new bar, recomputing only that bar; perform moves
 * the window for cursor, zoom and scroll actions. After each change to the window or to the
 * visible bars, computeRanges rescans only the visible bars for the panes' value ranges. The
 * per-bar indicators read the bar before, so bars are always computed in index order.
 */
#include "plugins/candles/core/ChartModel.h"

#include "common/Numbers.h"
#include "common/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace candles {
namespace {

// Periods of the five price averages: kline_[i].ma[s] averages the closes of up to kPriceMa[s]
// bars ending at bar i.
constexpr int kPriceMa[5] = {5, 10, 20, 40, 60};
constexpr int kVolumeMa[2] = {5, 10};

double number(const std::string& text) {
    return common::leadingNumber(text);
}

std::string fixed6(double value) {
    std::string text;
    common::formatFixed6(value, text);
    return text;
}

// Reads two characters at the given offset as an integer, and gives 0 when the label is too short;
// fold reads the hour at offset 9 and the minute at 12.
int clockPart(const std::string& label, std::size_t at) {
    return at + 2 <= label.size() ? static_cast<int>(common::leadingInteger(label.substr(at, 2)))
                                  : 0;
}

// Averages at most period values ending at i, so early bars average fewer: for i = 2 and period 5,
// first is 0 and the sum of three values is divided by 3.
template <typename Value>
float average(std::size_t i, int period, Value value) {
    const std::size_t first =
        i + 1 < static_cast<std::size_t>(period) ? 0 : i + 1 - static_cast<std::size_t>(period);
    double sum = 0;
    for (std::size_t k = first; k <= i; ++k) sum += value(k);
    return static_cast<float>(sum / static_cast<double>(i - first + 1));
}

}  // namespace

// Keeps the first 12 characters and rounds the minute down to a multiple of the period: minute 47
// with period 15 gives 45, followed by ":00".
std::string minuteBarLabel(const std::string& label, int period) {
    const int minute = clockPart(label, 12);
    const int rounded = period > 0 ? minute / period * period : minute;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:00", rounded);
    return label.substr(0, 12) + text;
}

std::string lotsText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string volumeAxisText(double value) {
    // Above a million the value is shown in units of ten thousand with two decimals and the suffix
    // 万: 2,500,000 gives "250.00万".
    if (value > 1'000'000) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", value / 10'000);
        return text + common::gbk("万");
    }
    return lotsText(value);
}

// Only digits and dots pass, so a price with a sign, a space or an exponent makes fold reject the
// whole update.
bool ChartModel::acceptablePrice(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

void ChartModel::clear() {
    code_.clear();
    name_.clear();
    period_.clear();
    kline_.clear();
    volume_.clear();
    macd_.clear();
    prices_.clear();
    indicators_.clear();
    start_ = end_ = 0;
    cursor_ = 0;
    cursorOn_ = false;
    hovered_ = -1;
    margin_ = 0;
    ranges_ = {};
}

void ChartModel::setCursorOn(bool on) {
    // The cursor jumps to the last visible bar only when it is switched on; switching on again
    // keeps its place.
    if (on && !cursorOn_) cursor_ = std::max(0, end_ - 1);
    cursorOn_ = on;
}

ChartModel::LoadResult ChartModel::load(const StockTradePacket& packet) {
    clear();
    code_ = packet.code;
    name_ = packet.name;
    period_ = packet.period;
    LoadResult result;
    result.period = static_cast<int>(common::leadingInteger(packet.period));
    const int count = std::max(0, packet.count);
    kline_.reserve(static_cast<std::size_t>(count));
    volume_.reserve(static_cast<std::size_t>(count));
    macd_.reserve(static_cast<std::size_t>(count));
    for (const StockTradeNode* node = count > 0 ? packet.first : nullptr; node != nullptr;
         node = node->next) {
        // A node whose id is not below the packet's count ends the load early: the bars read so
        // far keep their indicators, the result is marked incomplete, and the window stays at the
        // 0, 0 that clear set.
        if (node->id >= static_cast<std::uint32_t>(count)) {
            result.complete = false;
            computeAllIndicators();
            return result;
        }
        // Indicators are deferred here because computeAllIndicators computes them for all bars at
        // once after the loop.
        append(*node, false);
        kline_.back().direction = volume_.back().direction = macd_.back().direction =
            node->direction;
    }
    computeAllIndicators();
    end_ = static_cast<int>(kline_.size());
    // A series of at least kMinimumBars shows its newest kFullWindow bars; a shorter one shows
    // every bar from index 0.
    start_ = end_ >= kMinimumBars ? std::max(0, end_ - kFullWindow) : 0;
    hovered_ = end_ - 1;
    computeRanges();
    return result;
}

// Each bar's averages from the bars up to it, as appending one by one would give them, but with
// running sums so that a million bars load in one pass.
void ChartModel::computeAllIndicators() {
    const std::size_t n = kline_.size();
    // Prefix sums with a leading 0: closes[i + 1] is the sum of the first i + 1 closes, so closes
    // 1, 2, 3 give 0, 1, 3, 6.
    std::vector<double> closes(n + 1, 0.0), volumes(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        closes[i + 1] = closes[i] + number(kline_[i].close);
        volumes[i + 1] = volumes[i] + number(volume_[i].volume);
    }
    const auto mean = [](const std::vector<double>& sums, std::size_t i, int period) {
        const std::size_t first =
            i + 1 < static_cast<std::size_t>(period) ? 0 : i + 1 - static_cast<std::size_t>(period);
        // The mean over bars first..i is a difference of two prefix sums: for i = 2 and period 5,
        // first is 0 and (6 - 0) / 3 gives 2.
        return static_cast<float>((sums[i + 1] - sums[first]) / static_cast<double>(i + 1 - first));
    };
    for (std::size_t i = 0; i < n; ++i) {
        for (int s = 0; s < 5; ++s)
            kline_[i].ma[static_cast<std::size_t>(s)] = mean(closes, i, kPriceMa[s]);
        for (int s = 0; s < 2; ++s)
            volume_[i].ma[static_cast<std::size_t>(s)] = mean(volumes, i, kVolumeMa[s]);
        // Both calls read bar i - 1's results, which the previous pass of this loop has already
        // filled in.
        computeMacd(i);
        computeBarIndicators(i);
    }
}

// KDJ, RSI and BOLL of a bar from its prices and the bar before: constant work per bar.
void ChartModel::computeBarIndicators(std::size_t i) {
    const KLineItem& k = kline_[i];
    // Caches the parsed high, low and close as floats for computeRanges and the indicator
    // calculation.
    prices_[i] = {static_cast<float>(number(k.high)), static_cast<float>(number(k.low)),
                  static_cast<float>(number(k.close))};
    indicators_[i] = indicatorsAt(prices_, i, i > 0 ? &indicators_[i - 1] : nullptr);
}

void ChartModel::setIndicator(Indicator indicator) {
    indicator_ = indicator;
    // The price pane's lines switch between the averages and the bands, and the lower pane's
    // values change, so the ranges must be recomputed.
    computeRanges();
}

void ChartModel::computeMacd(std::size_t i) {
    MacdItem& m = macd_[i];
    if (i == 0) {
        // Both averages start at the first close, so the first bars show no start-up spike.
        m.ema12 = m.ema26 = static_cast<float>(number(m.close));
        m.diff = m.dea = m.macd = 0;
        return;
    }
    const MacdItem& p = macd_[i - 1];
    const float c = static_cast<float>(number(m.close));
    // Exponential averages with weights 2/13 and 2/27: a previous ema12 of 10 and a close of 23
    // give (46 + 110) / 13 = 12.
    m.ema12 = (2 * c + 11 * p.ema12) / 13;
    m.ema26 = (2 * c + 25 * p.ema26) / 27;
    m.diff = m.ema12 - m.ema26;
    // DEA smooths diff with weight 2/10, and the bar is twice the gap between diff and DEA.
    m.dea = (2 * m.diff + 8 * p.dea) / 10;
    m.macd = 2 * (m.diff - m.dea);
}

void ChartModel::append(const StockTradeNode& node, bool withIndicators) {
    const auto index = static_cast<std::int32_t>(kline_.size());
    KLineItem k;
    k.index = index;
    k.label = node.label;
    k.open = node.open;
    k.high = node.high;
    k.low = node.low;
    k.close = node.close;
    k.volume = node.volume;
    k.spare = node.spare;
    kline_.push_back(std::move(k));
    // Every vector gains one entry per bar, even placeholders for prices_ and indicators_, so all
    // of them stay the same length and share one index.
    volume_.push_back({0, index, node.volume, {}});
    MacdItem m;
    m.index = index;
    m.close = node.close;
    macd_.push_back(std::move(m));
    prices_.emplace_back();
    indicators_.emplace_back();
    // Live bars are computed one at a time here; during a load this is skipped and
    // computeAllIndicators does the whole series.
    if (withIndicators) computeIndicators(kline_.size() - 1);
}

void ChartModel::computeIndicators(std::size_t i) {
    for (int s = 0; s < 5; ++s)
        kline_[i].ma[static_cast<std::size_t>(s)] =
            average(i, kPriceMa[s], [&](std::size_t k) { return number(kline_[k].close); });
    for (int s = 0; s < 2; ++s)
        volume_[i].ma[static_cast<std::size_t>(s)] =
            average(i, kVolumeMa[s], [&](std::size_t k) { return number(volume_[k].volume); });
    computeMacd(i);
    computeBarIndicators(i);
}

void ChartModel::widenForNewBar() {
    const int n = count();
    // A short series always shows all its bars; otherwise the window grows to the new bar only if
    // it ended at the old last bar, so a trader scrolled back stays put.
    if (n < kMinimumBars)
        start_ = 0, end_ = n;
    else if (end_ == n - 1)
        end_ = n;
}

bool ChartModel::fold(const StockTradeNode& update) {
    // Returns false and changes nothing before a series is loaded or when any price text holds
    // characters other than digits and dots.
    if (!loaded()) return false;
    for (const std::string* price : {&update.high, &update.low, &update.open, &update.close})
        if (!acceptablePrice(*price)) return false;
    const int period = static_cast<int>(common::leadingInteger(period_));
    // Opens a new bar from a copy of the update with the given label, open and spare fields,
    // computing its indicators and widening the window.
    const auto openBar = [&](std::string label, std::string open, std::string spare) {
        StockTradeNode bar = update;
        bar.label = std::move(label);
        bar.open = std::move(open);
        bar.spare = std::move(spare);
        append(bar);
        widenForNewBar();
    };
    if (kline_.empty()) {
        openBar(period != 0 ? minuteBarLabel(update.label, period) : update.label, update.open,
                update.spare);
    } else if (period != 0) {
        KLineItem& last = kline_.back();
        const int h0 = clockPart(last.label, 9), m0 = clockPart(last.label, 12);
        const int h1 = clockPart(update.label, 9), m1 = clockPart(update.label, 12);
        // Unsigned differences, as the boundary rule reads them: an earlier minute opens a bar too.
        const auto sameHour = static_cast<unsigned>(m1 - m0);
        const auto nextHour = static_cast<unsigned>(m1 - m0 + 60);
        const bool opens = (h1 == h0 && sameHour >= static_cast<unsigned>(period)) ||
                           (h1 > h0 && nextHour >= static_cast<unsigned>(period));
        if (opens) {
            // A new minute bar opens at the previous bar's close with an empty spare field and a
            // label rounded to the period.
            openBar(minuteBarLabel(update.label, period), last.close, std::string());
        } else {
            // Merging widens the high and low, takes the new close, and adds the update's volume
            // as an integer to the bar's volume.
            if (number(update.high) > number(last.high)) last.high = fixed6(number(update.high));
            if (number(update.low) < number(last.low)) last.low = fixed6(number(update.low));
            last.close = update.close;
            macd_.back().close = update.close;
            last.volume = std::to_string(common::leadingInteger(last.volume) +
                                         common::leadingInteger(update.volume));
            volume_.back().volume = last.volume;
        }
    } else if (update.label != kline_.back().label) {
        openBar(update.label, update.open, update.spare);
    } else {
        KLineItem& last = kline_.back();
        last.open = update.open;
        last.high = update.high;
        last.low = update.low;
        last.close = update.close;
        last.volume = update.volume;
        volume_.back().volume = update.volume;
        macd_.back().close = update.close;
    }
    KLineItem& last = kline_.back();
    const double open = number(last.open), close = number(last.close);
    // A bar's range holds its open and close, whatever the updates brought.
    if (number(last.high) < std::max(open, close)) last.high = fixed6(std::max(open, close));
    if (number(last.low) > std::min(open, close)) last.low = fixed6(std::min(open, close));
    // Direction codes: 2 falling, 0 flat, 1 rising.
    const int direction = close < open ? 2 : (close == open ? 0 : 1);
    last.direction = volume_.back().direction = macd_.back().direction = direction;
    computeIndicators(kline_.size() - 1);  // only the last bar; earlier bars keep theirs
    computeRanges();
    return true;
}

void ChartModel::computeRanges() {
    WindowRanges r;
    const int n = count();
    const int first = std::clamp(start_, 0, n);
    // An end_ below 1 scans the whole series instead of an empty window.
    const int last = end_ < 1 ? n : std::clamp(end_, 0, n);
    for (int i = first; i < last; ++i) {
        const KLineItem& k = kline_[static_cast<std::size_t>(i)];
        const IndicatorPoint& ind = indicators_[static_cast<std::size_t>(i)];
        // Read once when the bar was made or last changed, not on every tick and scroll.
        const BarPrices& prices = prices_[static_cast<std::size_t>(i)];
        const float high = prices.high, low = prices.low;
        // The price pane's lines: the averages, or the bands when BOLL shows.
        const bool bands = indicator_ == Indicator::Boll;
        // Without BOLL the lines' extent is the highest and lowest of the bar's five averages.
        const float linesTop = bands ? ind.bollUpper : *std::max_element(k.ma.begin(), k.ma.end());
        const float linesBottom =
            bands ? ind.bollLower : *std::min_element(k.ma.begin(), k.ma.end());
        r.priceTop = std::max({r.priceTop, high, linesTop});
        r.priceBottom = std::min({r.priceBottom, low, linesBottom});
        r.highestHigh = std::max(r.highestHigh, high);
        r.lowestLow = std::min(r.lowestLow, low);
        const float v = static_cast<float>(number(volume_[static_cast<std::size_t>(i)].volume));
        r.volumeMax = std::max(r.volumeMax, v);
        r.volumeMin = std::min(r.volumeMin, v);
        const MacdItem& m = macd_[static_cast<std::size_t>(i)];
        const auto lower = [&r](std::initializer_list<float> values) {
            r.lowerMax = std::max(r.lowerMax, std::max(values));
            r.lowerMin = std::min(r.lowerMin, std::min(values));
        };
        // The lower pane's range follows its indicator: K, D and J for KDJ, the three RSI values
        // for RSI, and otherwise diff, DEA and the MACD bar.
        switch (lowerIndicator()) {
            case Indicator::Kdj:
                lower({ind.k, ind.d, ind.j});
                break;
            case Indicator::Rsi:
                lower({ind.rsi[0], ind.rsi[1], ind.rsi[2]});
                break;
            default:
                lower({m.diff, m.dea, m.macd});
        }
    }
    ranges_ = r;
}

// Finds the first visible bar whose price text lies within 10^-(precision + 1) of value, such as
// 0.001 for precision 2; the ranges are floats, so an exact match with the parsed text could miss.
// Gives -1 for an empty window or no match.
int ChartModel::firstVisibleNear(std::string KLineItem::*price, double value, int precision) const {
    if (start_ < 0 || start_ >= end_) return -1;
    const double tolerance = std::pow(0.1, precision + 1);
    for (int i = start_; i < std::min(end_, count()); ++i)
        if (std::fabs(number(kline_[static_cast<std::size_t>(i)].*price) - value) <= tolerance)
            return i;
    return -1;
}

int ChartModel::highestBar(int precision) const {
    return firstVisibleNear(&KLineItem::high, ranges_.highestHigh, precision);
}

int ChartModel::lowestBar(int precision) const {
    return firstVisibleNear(&KLineItem::low, ranges_.lowestLow, precision);
}

double ChartModel::scale(int paneWidth) const {
    // Pixels per unit: the pane width over the visible slots plus the margin, which perform
    // changes in steps of 1000; a series of at most kMinimumBars is drawn at scale 1.
    if (count() <= kMinimumBars) return 1.0;
    const int visible = std::max(1, end_ - start_);
    return static_cast<double>(paneWidth) / (visible * kSlot + margin_);
}

ChartModel::ActionResult ChartModel::perform(Action action, double u, bool layoutVariant) {
    ActionResult result;
    const int n = count();
    // With too few bars only scrolling left does anything, and all it does is ask for more
    // history.
    if (n <= kMinimumBars) {
        if (action == kScrollLeft) result.wantsHistory = true;
        result.performed = action == kScrollLeft;
        return result;
    }
    const int s = step();
    switch (action) {
        case kCursorLeft:
            // The cursor moves one bar left; past start_ the window slides left by one if it can,
            // or the cursor stops at bar 0.
            cursor_ = std::min(cursor_ - 1, end_ - 1);
            if (cursor_ < start_) {
                if (start_ > 0) {
                    --start_;
                    --end_;
                    cursor_ = start_;
                } else {
                    cursor_ = 0;
                }
            }
            break;
        case kCursorRight:
            // The cursor moves one bar right; past end_ the window slides right by one while bars
            // remain, and the cursor rests on the last visible bar.
            cursor_ = std::max(cursor_ + 1, start_);
            if (cursor_ >= end_) {
                if (end_ < n) ++start_, ++end_;
                cursor_ = end_ - 1;
            }
            break;
        case kZoomIn:
            // At the right edge without a margin, zooming in drops s bars from the left but keeps
            // at least kMinimumBars; otherwise the margin shrinks by 1000 first, and only once it
            // is gone is the right end pulled in.
            if (end_ == n && margin_ == 0) {
                start_ += s;
                end_ = n;
                if (end_ - start_ < kMinimumBars)
                    start_ = layoutVariant && n < kMinimumBars + 1 ? 0 : n - kMinimumBars;
            } else {
                if (margin_ > 0) margin_ -= 1000;
                if (margin_ <= 0) {
                    // Zooming in never shows more bars than before, at the oldest bars too.
                    margin_ = 0;
                    end_ = std::min(end_, std::max(end_ - s, start_ + kMinimumBars));
                }
            }
            break;
        case kZoomOut:
            // Without the layout variant, zooming out stops once a slot would be under 2.4 pixels,
            // returning unperformed and without recomputing ranges.
            if (!layoutVariant && kSlot * u < 2.4) return result;
            if (start_ == 0 && end_ == n) {
                margin_ = 0;
                break;
            }
            end_ += s;
            if (end_ > n) {
                end_ = n;
                start_ -= s;
                if (start_ <= 0) {
                    start_ = 0;
                    // At the oldest bar the layout variant grows the margin by 1000 per step up to
                    // 5000, and the step after that resets it to 0.
                    if (layoutVariant) margin_ = margin_ < 5000 ? margin_ + 1000 : 0;
                } else {
                    margin_ = 0;
                }
            } else {
                margin_ = 0;
            }
            break;
        case kScrollLeft:
            // Already at bar 0 the action reports wanting history; otherwise start_ is clamped to
            // 0 and end_ moves back too: start 3, s 10 and end 103 give start 0 and end 95.
            if (start_ - s < 0) {
                if (start_ == 0) {
                    result.wantsHistory = true;
                    result.performed = true;
                    return result;
                }
                end_ = end_ + (start_ - s) - 1;
                start_ = 0;
            } else {
                start_ -= s;
                end_ -= s;
            }
            break;
        case kScrollRight:
            end_ += s;
            if (end_ > n) {
                // The window keeps its width at the newest bar: n 200, end 195 and s 10 give an
                // overshoot of 5, end 200 and start_ moved by 5.
                const int overshoot = end_ - n;
                end_ = n;
                start_ += s - overshoot;
            } else {
                start_ += s;
            }
            break;
        case kRedraw:
        case kNoAction:
            break;
    }
    // Every action that reaches here recomputes the visible ranges and reports itself performed,
    // even a redraw or no action.
    computeRanges();
    result.performed = true;
    return result;
}

}  // namespace candles
