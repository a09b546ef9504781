#pragma once

#include "client/services/BarFetch.h"
#include "client/ui/core/BoardGroups.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

// The bar history service answers per product, and its bars are the past of the product's main
// contract (主力). A chart of another month that took them as they are would join two contracts in
// one series: the main contract's past, then the month's live prices. So another month shows the
// main contract's bars moved by the month's live spread to it, the title says so, and its own
// live prices and orders fall in line with them.
struct MonthBasis {
    enum class Kind {
        Own,      // the main contract, or a group that marks none: the bars as they are
        Shifted,  // another month: the main contract's bars plus `spread`
        MainOnly  // another month without a live price of its own or of the main contract: the
                  // main contract's bars as they are, and none of the month's live prices
    };
    Kind kind = Kind::Own;
    double spread = 0;  // the month's last price less the main contract's, to the precision
    // Of a shifted daily chart: today's bar keeps the history's volume (the main contract's, as
    // every bar before it) and takes only the month's lots traded since the load.
    std::string day;              // the trading day of the load
    std::int64_t dayVolume = 0;   // of the history's bar of that day, 0 without one
    std::int64_t loadVolume = 0;  // the month's 总手 at the load
};

// The basis of a finished fetch, from the live quotes of the group that holds its contract.
MonthBasis monthBasisOf(const BoardGroup& group, const services::FetchResult& result,
                        int precision);

// The fetched bars on the basis: every price moved by the spread and written to the precision,
// and the contract's name (GBK) marked with whose bars the chart shows.
void putOnBasis(services::FetchResult& result, const MonthBasis& basis, int precision);

// The volume of a shifted chart's daily bar of `tradingDay` at a tick whose 总手 is `dayTotal`.
// A later day has no history bar: it holds the month's own lots alone.
std::string liveDayVolume(const MonthBasis& basis, std::string_view tradingDay,
                          std::string_view dayTotal);

}  // namespace ui
