#pragma once

#include "client/market/MarketClock.h"
#include "plugins/candles/core/ChartRecords.h"

#include <string>
#include <string_view>
#include <vector>

namespace services {

// The window of one intraday pass: bars of (startDate, startTime) up to (endDate, endTime).
struct BarPass {
    std::string startDate;  // yyyymmdd
    std::string startTime;  // HH:MM:SS
    std::string endDate;
    std::string endTime;
};

// The longest span of dates a request may cover; a wider or malformed window yields no bars.
inline constexpr int kMaxWindowDays = 800;

// Calendar dates from `first` to `last` as yyyymmdd texts; empty when either is not a date or
// the span is negative or wider than kMaxWindowDays.
std::vector<std::string> datesBetween(std::string_view first, std::string_view last);

// Appends the bars of one pass over the service's text to `bars` (ids continue from its size).
// Lines are "yyyymmdd  HH:MM:SS open close high low volume"; the text after the last newline is
// never read; a line with another character than blank, digit, ':', '.', '-' (one trailing CR
// is dropped), with a malformed date or time, fewer than five values, outside the window or
// earlier than the last kept bar of this pass is skipped.
void parseIntradayPass(std::string_view result, const BarPass& pass,
                       std::vector<StockTradeNode>& bars);

// The bars of an intraday request: one pass, or for the trend over two dates, the start date's
// session followed by the end date's.
std::vector<StockTradeNode> parseIntraday(std::string_view result,
                                          const market::HistoryRequest& request);

// Daily bars "yyyymmdd open close high low volume" whose date lies in [startDate, endDate].
std::vector<StockTradeNode> parseDaily(std::string_view result, std::string_view startDate,
                                       std::string_view endDate);

}  // namespace services
