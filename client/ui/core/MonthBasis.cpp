/*
 * Decides how a chart of a non-main month uses the product's main-contract bar history, applies
 * that to a fetched result, and later merges live volume into the day's bar. monthBasisOf finds
 * the main contract by name and the fetched contract by code, then saves the spread, day and
 * volumes. putOnBasis rewrites the fetched bars and name from that basis without recomputing
 * anything, so it must get the basis monthBasisOf made for the same result. liveDayVolume reuses
 * the saved day and volumes on each later tick.
 */
#include "client/ui/core/MonthBasis.h"

#include "common/Numbers.h"
#include "common/PriceText.h"
#include "common/TextCodec.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// A live price to reckon with: a last price above zero.
bool hasLast(const BoardContract& contract) {
    return common::leadingNumber(contract.quote.last) > 0;
}

// Rounds to the given decimals: 3.14159 at precision 2 scales by 100, rounds 314.159 to 314, and
// gives 3.14.
double roundedTo(double value, int precision) {
    const double scale = std::pow(10.0, precision);
    return std::round(value * scale) / scale;
}

std::string moved(const std::string& price, double spread, int precision) {
    // A missing price stays empty rather than becoming the spread alone.
    if (price.empty()) return price;
    return common::priceText(common::leadingNumber(price) + spread, precision);
}

}  // namespace

MonthBasis monthBasisOf(const BoardGroup& group, const services::FetchResult& result,
                        int precision) {
    MonthBasis basis;
    const std::vector<BoardContract>& contracts = group.contracts;
    const auto main = std::find_if(contracts.begin(), contracts.end(), [](const BoardContract& c) {
        return isMainContract(c.contract.name);
    });
    const auto month = std::find_if(
        contracts.begin(), contracts.end(),
        [&](const BoardContract& c) { return c.contract.code == result.job.contract.code; });
    // No main contract, a fetched contract outside the group, or the fetched contract being the
    // main one all keep Kind::Own.
    if (main == contracts.end() || month == contracts.end() || main == month) return basis;
    if (!hasLast(*main) || !hasLast(*month)) {
        basis.kind = MonthBasis::Kind::MainOnly;
        return basis;
    }
    basis.kind = MonthBasis::Kind::Shifted;
    // For example, month last 4521.5 and main last 4510.25 at precision 2 give a spread of 11.25.
    basis.spread = roundedTo(
        common::leadingNumber(month->quote.last) - common::leadingNumber(main->quote.last),
        precision);
    basis.day = result.job.today;
    basis.loadVolume = common::leadingInteger(month->quote.volume);
    // Only a daily candle chart (period 0) whose newest bar is the load day keeps that bar's
    // volume; otherwise dayVolume stays 0.
    const bool daily = result.job.view == services::kCandleView && result.job.period == 0;
    if (daily && !result.bars.empty() && result.bars.back().label == basis.day)
        basis.dayVolume = common::leadingInteger(result.bars.back().volume);
    return basis;
}

void putOnBasis(services::FetchResult& result, const MonthBasis& basis, int precision) {
    // Own leaves both the bars and the name as fetched.
    if (basis.kind == MonthBasis::Kind::Own) return;
    const bool trend = result.job.view == services::kTrendView;
    if (basis.kind == MonthBasis::Kind::MainOnly) {
        result.job.contract.name += common::gbk(trend ? "(主力分时)" : "(主力K线)");
        return;
    }
    result.job.contract.name += common::gbk(trend ? "(主力分时+价差)" : "(主力K线+价差)");
    for (StockTradeNode& bar : result.bars)
        for (std::string* price : {&bar.open, &bar.high, &bar.low, &bar.close})
            *price = moved(*price, basis.spread, precision);
}

std::string liveDayVolume(const MonthBasis& basis, std::string_view tradingDay,
                          std::string_view dayTotal) {
    const std::int64_t total = common::leadingInteger(dayTotal);
    // On any other day there is no history bar, so the tick's total stands alone.
    if (tradingDay != basis.day) return std::to_string(total);
    // With dayVolume 1200, loadVolume 300 and a total of 350, the bar shows 1200 + 50 = 1250. A
    // total below the load volume adds nothing.
    return std::to_string(basis.dayVolume + std::max<std::int64_t>(0, total - basis.loadVolume));
}

}  // namespace ui
