#pragma once

#include "client/market/DepthBook.h"
#include "client/market/MarketClock.h"
#include "client/market/QuoteRecord.h"
#include "plugins/candles/core/ChartRecords.h"
#include "plugins/depth/core/DepthRecords.h"
#include "plugins/trend/core/TrendRecords.h"

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// What the chart panes are fed from quotes, as plain records: the depth panels' levels, quote
// block and ticks, the candle and trend updates, and the rules that decide which go where.

// Every level "---" with colour 255: the panels' placeholders.
DepthLevels emptyDepthLevels();
// One level from the quote: bid and bid size as 买一 (buy index 0), ask and ask size as 卖一 (sell
// index 4), prices rounded to the precision; an empty side shows "---".
DepthLevels bestLevelsOf(const market::QuoteRecord& quote, int precision);
// Five levels from a depth book: 买一..买五 to buy indexes 0..4, 卖一..卖五 to sell 4..0.
DepthLevels levelsOfBook(const market::DepthBook& book, int precision);

// The panel's quote block from a quote: code, name, latest, change, change %, total and last
// trade volume, previous close, high and low; the open, limits, open interest and the inside
// and outside volumes are not carried by the market link ("---"). The direction compares the
// latest price with the previous close.
DepthStockInfo stockInfoOf(const market::QuoteRecord& quote);
DepthStockInfo emptyStockInfo();
DepthTick depthTickOf(const market::QuoteRecord& tick);

// Whether a tick of the product updates the depth panels: CL, GC, SI and ASM on a trade volume,
// FEC when the last price moved.
bool tickUpdatesDepth(std::string_view product, std::int32_t changeBits);

// The candle update of a tick (allocated with new: the chart frees it). Daily bars are labelled
// with the trading day and open at `dayOpen`; without an open, a high or a low there is none.
StockTradeNode* candleNodeOf(const market::QuoteRecord& tick, int period,
                             std::string_view tradingDay, std::string_view dayOpen);
// The lots a tick traded: its trade volume on the tick whose update traded, else "0".
std::string tradedLots(const market::QuoteRecord& tick);
// The trend update of a tick: last price, the lots it traded and the time of day.
std::optional<TrendTradeNode> trendNodeOf(const market::QuoteRecord& tick);

// What the trend does with a tick, given today and the window it shows. A tick inside the window
// (the start date from the session start, the end date up to the night session's end) is fed.
// On the end date, ticks between the night session's end and the next session's start belong to
// no day and are dropped; at or after the start, or on a later date, the new trading day is
// loaded. Anything else (before the session of the start date) is dropped.
enum class TrendTick { Feed, Drop, Reload };
TrendTick trendTickAction(std::string_view tickTime, std::string_view today,
                          const market::HistoryRequest& window);

// The chart title record of a contract: name, period, time of the stamp, latest, an empty open,
// high, low and previous close.
ChartTitleInfo titleOf(const market::QuoteRecord& quote, const std::string& name, int period);

}  // namespace ui
