#pragma once

#include "plugins/candles/core/ChartRecords.h"
#include "plugins/candles/core/Indicators.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace candles {

// One bar of the price series: the node's texts and the five moving averages of the close.
struct KLineItem {
    std::int32_t direction = 0;
    std::int32_t index = 0;
    std::string label, open, high, low, close, volume, spare;
    std::array<float, 5> ma{};  // MA5, MA10, MA20, MA40, MA60
};

struct VolItem {
    std::int32_t direction = 0;
    std::int32_t index = 0;
    std::string volume;
    std::array<float, 2> ma{};  // 5 and 10 bars
};

struct MacdItem {
    std::int32_t direction = 0;
    std::int32_t index = 0;
    float ema12 = 0, ema26 = 0, diff = 0, dea = 0, macd = 0;
    std::string close;
};

inline constexpr float kFloatMax = 3.4028235e38f;

// Value ranges of the visible window.
struct WindowRanges {
    float priceTop = 0;
    float priceBottom = kFloatMax;
    float highestHigh = 0;
    float lowestLow = kFloatMax;
    float volumeMax = 0;
    float volumeMin = kFloatMax;
    float lowerMax = 0;  // of the lower pane's indicator (MACD, KDJ or RSI)
    float lowerMin = kFloatMax;
};

enum Action : int {
    kNoAction = -1,
    kCursorLeft = 1,
    kCursorRight = 2,
    kZoomIn = 3,
    kZoomOut = 4,
    kScrollLeft = 5,
    kScrollRight = 6,
    kRedraw = 7
};

// The chart's series and window, without threads or drawing: loading a packet, folding live
// updates, the indicators, the ranges and the navigation actions.
class ChartModel {
  public:
    static constexpr int kSlot = 22;
    static constexpr int kFullWindow = 200;
    static constexpr int kMinimumBars = 30;

    struct LoadResult {
        bool complete = true;  // false: a node id at or past the count stopped the load
        int period = 0;        // the packet's period code
    };
    // Clears the chart and loads the packet's nodes (the packet stays the caller's to free).
    LoadResult load(const StockTradePacket& packet);
    // Folds a live update into the last bar or opens a new one; false when refused (non-numeric
    // price text, or nothing loaded).
    bool fold(const StockTradeNode& update);
    static bool acceptablePrice(const std::string& text);

    // Navigation. `u` is the screen pixels per image pixel. Returns false when refused.
    struct ActionResult {
        bool performed = false;
        bool wantsHistory = false;  // notification 6
    };
    ActionResult perform(Action action, double u, bool layoutVariant = false);

    void computeRanges();
    // The first visible bar whose high (low) is within 0.1^(precision+1) of the extreme; -1 when
    // none.
    int highestBar(int precision) const;
    int lowestBar(int precision) const;
    // The screen scale: 1 with 30 bars or fewer, else pane width / (visible × 22 + margin).
    double scale(int paneWidth) const;

    const std::vector<KLineItem>& kline() const { return kline_; }
    const std::vector<VolItem>& volume() const { return volume_; }
    const std::vector<MacdItem>& macd() const { return macd_; }
    const std::vector<IndicatorPoint>& indicators() const { return indicators_; }
    // The indicator shown: MACD, KDJ or RSI in the lower pane, or BOLL over the prices (with
    // MACD below). Every bar has all of them; the choice only sets the ranges.
    Indicator indicator() const { return indicator_; }
    void setIndicator(Indicator indicator);
    // The lower pane's indicator.
    Indicator lowerIndicator() const {
        return indicator_ == Indicator::Boll ? Indicator::Macd : indicator_;
    }
    int count() const { return static_cast<int>(kline_.size()); }
    int start() const { return start_; }
    int end() const { return end_; }
    void setWindow(int start, int end) { start_ = start, end_ = end; }
    int margin() const { return margin_; }
    int cursor() const { return cursor_; }
    void setCursor(int c) { cursor_ = c; }
    bool cursorOn() const { return cursorOn_; }
    void setCursorOn(bool on);
    int hovered() const { return hovered_; }
    const WindowRanges& ranges() const { return ranges_; }
    const std::string& code() const { return code_; }
    const std::string& name() const { return name_; }
    const std::string& period() const { return period_; }
    bool loaded() const { return !code_.empty() && !name_.empty(); }
    void clear();

  private:
    void append(const StockTradeNode& node, bool withIndicators = true);
    void computeIndicators(std::size_t i);
    void computeAllIndicators();
    void computeMacd(std::size_t i);
    void computeBarIndicators(std::size_t i);
    void widenForNewBar();
    int step() const { return (end_ - start_ + 1) / 10; }
    int firstVisibleNear(std::string KLineItem::*price, double value, int precision) const;

    std::string code_, name_, period_;
    std::vector<KLineItem> kline_;
    std::vector<VolItem> volume_;
    std::vector<MacdItem> macd_;
    std::vector<BarPrices> prices_;
    std::vector<IndicatorPoint> indicators_;
    Indicator indicator_ = Indicator::Macd;
    int start_ = 0, end_ = 0;
    int cursor_ = 0;
    bool cursorOn_ = false;
    int hovered_ = -1;
    int margin_ = 0;
    WindowRanges ranges_;
};

// The label of a new minute bar: the update's label to "yyyymmdd hh:" and the minute rounded down
// to a multiple of the period, then ":00".
std::string minuteBarLabel(const std::string& label, int period);
// A volume in whole lots (an average of lots is rounded to the nearest lot).
std::string lotsText(double value);
// A volume axis value: whole lots, or over 1,000,000 divided by 10,000 with two decimals and
// "万" (GBK).
std::string volumeAxisText(double value);

}  // namespace candles
