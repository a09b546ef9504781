/*
 * Converts quote records into the plain records that the depth, candle and trend panes take, and
 * holds the rules for which ticks reach them. Missing texts become "---" so the panels show a
 * placeholder, and depth prices are rounded to the given precision. trendTickAction compares the
 * tick's hour and minute and today's date with the shown window to choose between feeding,
 * dropping and reloading.
 */
#include "client/ui/core/ChartFeeds.h"

#include "common/Numbers.h"
#include "common/PriceText.h"
#include "common/TextCodec.h"

#include <cstdlib>
#include <memory>

namespace ui {
namespace {

const std::string kNone = "---";

std::string orNone(const std::string& text) {
    return text.empty() ? kNone : text;
}

std::string priceOrNone(const std::string& text, int precision) {
    return text.empty() ? kNone : common::roundPriceText(text, precision);
}

// Hours and minutes of "HH:MM..." for comparisons in which seconds do not count.
int hourMinute(std::string_view time) {
    // Example: "21:05:30" gives 21 × 60 + 5 = 1265; a time shorter than five characters gives -1.
    if (time.size() < 5) return -1;
    return std::atoi(std::string(time.substr(0, 2)).c_str()) * 60 +
           std::atoi(std::string(time.substr(3, 2)).c_str());
}

// Keeps the last eight characters of a longer text, the whole text when shorter.
std::string_view lastEight(std::string_view text) {
    return text.substr(text.size() > 8 ? text.size() - 8 : 0);
}

}  // namespace

DepthLevels emptyDepthLevels() {
    DepthLevels levels;
    for (int i = 0; i < 5; ++i) {
        levels.sellPrices[i] = levels.sellVolumes[i] = kNone;
        levels.buyPrices[i] = levels.buyVolumes[i] = kNone;
        levels.sellColours[i] = levels.buyColours[i] = 255;
    }
    return levels;
}

DepthLevels bestLevelsOf(const market::QuoteRecord& quote, int precision) {
    DepthLevels levels = emptyDepthLevels();
    levels.buyPrices[0] = priceOrNone(quote.bid, precision);
    levels.buyVolumes[0] = orNone(quote.bidSize);
    // The best ask takes sell index 4, the same slot that levelsOfBook gives asks[0].
    levels.sellPrices[4] = priceOrNone(quote.ask, precision);
    levels.sellVolumes[4] = orNone(quote.askSize);
    return levels;
}

DepthLevels levelsOfBook(const market::DepthBook& book, int precision) {
    DepthLevels levels = emptyDepthLevels();
    for (int i = 0; i < 5; ++i) {
        levels.buyPrices[i] = priceOrNone(book.bids[i].price, precision);
        levels.buyVolumes[i] = orNone(book.bids[i].size);
        // Asks are reversed: asks[0] fills sell index 4 and asks[4] fills index 0.
        levels.sellPrices[4 - i] = priceOrNone(book.asks[i].price, precision);
        levels.sellVolumes[4 - i] = orNone(book.asks[i].size);
    }
    return levels;
}

DepthStockInfo emptyStockInfo() {
    DepthStockInfo info;
    info.texts.fill(kNone);
    return info;
}

DepthStockInfo stockInfoOf(const market::QuoteRecord& quote) {
    DepthStockInfo info = emptyStockInfo();
    info.texts[kInfoCode] = quote.code;
    info.texts[kInfoName] = quote.name;
    info.texts[kInfoLast] = orNone(quote.last);
    info.texts[kInfoChange] = orNone(quote.change);
    info.texts[kInfoChangePct] = orNone(quote.changePct);
    info.texts[kInfoVolume] = orNone(quote.volume);
    info.texts[kInfoTickVolume] = orNone(quote.tickVolume);
    info.texts[kInfoPrevClose] = orNone(quote.prevClose);
    info.texts[kInfoHigh] = orNone(quote.high);
    info.texts[kInfoLow] = orNone(quote.low);
    info.texts[kInfoOpen] = orNone(quote.open);
    if (!quote.last.empty() && !quote.prevClose.empty()) {
        const double last = common::leadingNumber(quote.last);
        const double close = common::leadingNumber(quote.prevClose);
        // 1 when the latest price is above the previous close, 2 when below, 0 when equal; with
        // either text empty the direction is left as built.
        info.direction = last > close ? 1 : (last < close ? 2 : 0);
    }
    return info;
}

DepthTick depthTickOf(const market::QuoteRecord& tick) {
    DepthTick record;
    record.time = std::string(lastEight(tick.stamp.view()));
    record.price = tick.last;
    record.volume = tick.tickVolume;
    // Every depth tick gets this same side text.
    record.sideText = common::gbk("买 入");
    return record;
}

bool tickUpdatesDepth(std::string_view product, std::int32_t changeBits) {
    const auto startsWith = [&](std::string_view prefix) {
        return product.substr(0, prefix.size()) == prefix;
    };
    // Only these prefixes update the depth panels; every other product returns false.
    if (startsWith("CL") || startsWith("GC") || startsWith("SI") || startsWith("ASM"))
        return (changeBits & market::QuoteRecord::kTradedBit) != 0;
    if (startsWith("FEC")) return (changeBits & market::QuoteRecord::kLastMovedBit) != 0;
    return false;
}

// The lots a tick traded: its last trade's volume only on the tick that brought the trade (the
// ticks of the quote's other changes after it carry that text too and must not count it again).
std::string tradedLots(const market::QuoteRecord& tick) {
    const bool traded = (tick.changeBits & market::QuoteRecord::kTradedBit) != 0;
    return traded && !tick.tickVolume.empty() ? std::string(tick.tickVolume) : "0";
}

StockTradeNode* candleNodeOf(const market::QuoteRecord& tick, int period,
                             std::string_view tradingDay, std::string_view dayOpen) {
    if (tick.last.empty()) return nullptr;
    // The unique_ptr frees the node on each early return; release hands it to the caller only when
    // a node is built.
    auto node = std::make_unique<StockTradeNode>();
    // Period 0 builds the daily bar from the day's open, high, low and total volume; any other
    // period builds a one-price bar at the tick's stamp with the lots that tick traded.
    if (period == 0) {
        if (dayOpen.empty() || tick.high.empty() || tick.low.empty() || tick.volume.empty())
            return nullptr;
        node->label = tradingDay;
        node->open = dayOpen;
        node->high = tick.high;
        node->low = tick.low;
        node->close = tick.last;
        node->volume = tick.volume;
    } else {
        node->label = tick.stamp.str();
        node->open = node->high = node->low = node->close = tick.last;
        node->volume = tradedLots(tick);
    }
    return node.release();
}

std::optional<TrendTradeNode> trendNodeOf(const market::QuoteRecord& tick) {
    const std::string_view time = lastEight(tick.stamp.view());
    // A stamp shorter than eight characters gives no trend point.
    if (tick.last.empty() || time.size() < 8) return std::nullopt;
    TrendTradeNode node;
    node.price = tick.last;
    node.volume = tradedLots(tick);
    node.time = time;
    return node;
}

TrendTick trendTickAction(std::string_view tickTime, std::string_view today,
                          const market::HistoryRequest& window) {
    const int minute = hourMinute(tickTime);
    const int start = hourMinute(window.startTime);
    // Example with a session start of "21:00" (1260) and a night end of "02:30" (150): on the end
    // date a tick at "01:00" (60) is fed, "05:00" (300) is dropped and "21:10" (1270) reloads.
    if (today == window.endDate) {
        if (minute <= hourMinute(window.secondEndTime)) return TrendTick::Feed;
        return minute < start ? TrendTick::Drop : TrendTick::Reload;
    }
    if (today == window.startDate) return minute >= start ? TrendTick::Feed : TrendTick::Drop;
    // Dates compare as text here; a date after the end date means a new trading day.
    return today > window.endDate ? TrendTick::Reload : TrendTick::Drop;
}

ChartTitleInfo titleOf(const market::QuoteRecord& quote, const std::string& name, int period) {
    ChartTitleInfo title;
    title.texts[0] = name;
    title.texts[1] = std::to_string(period);
    title.texts[2] = std::string(lastEight(quote.stamp.view()));
    title.texts[3] = quote.last;
    title.texts[4] = quote.open;
    title.texts[5] = quote.high;
    title.texts[6] = quote.low;
    title.texts[7] = quote.prevClose;
    return title;
}

}  // namespace ui
