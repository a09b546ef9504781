#pragma once

#include "client/ui/core/OrderBook.h"
#include "plugins/candles/core/ChartRecords.h"

#include <array>
#include <string>
#include <vector>

namespace ui {

// What of the trader's own a chart of one contract shows, from the desk's order book and position
// row (name, code, 买/卖, quantity, average price, floating profit, currency; null when nothing is
// held): each working limit or stop order's line ("买 3 @ 44.00", a stop's with "止损"), each
// filled order's mark at its time and average fill price, and the average cost line with the
// floating profit.
std::vector<ChartOrderMark> ownMarksOf(const OrderBook& book, const std::string& code,
                                       const std::array<std::string, 7>* position);

}  // namespace ui
