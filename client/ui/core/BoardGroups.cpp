/*
 * Holds the quote board's groups, one per header secondCode, ordered by a fixed list of group
 * names, each with its contracts sorted by descending number. apply merges a contract list into
 * its group and then rebuilds a code index, so that locate and updateQuote reach a contract's
 * group and row without a scan. makeBoardRow turns a contract's quote into display texts and
 * colours, comparing prices with the previous close and counts with the row already shown.
 */
#include "client/ui/core/BoardGroups.h"

#include "common/Numbers.h"
#include "common/PriceText.h"
#include "common/TextCodec.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace ui {
namespace {

using common::ColorRef;
using common::rgb;

constexpr ColorRef kYellow = rgb(255, 255, 0);
constexpr ColorRef kNeutral = common::kFlatColor;
constexpr ColorRef kStale = rgb(110, 110, 110);

// Groups named in the fixed list rank by their place in it (0 to 4), and every other group ranks
// 5, after them. The names are GBK-encoded so that they match the group names they are compared
// with.
int fixedRank(const std::string& name) {
    static const std::array<std::string, 5> order{common::gbk("原油"), common::gbk("黄金"),
                                                  common::gbk("白银"), common::gbk("美股"),
                                                  common::gbk("外汇")};
    const auto found = std::find(order.begin(), order.end(), name);
    return found == order.end() ? 5 : static_cast<int>(found - order.begin());
}

// An empty value keeps the colour shown before. Otherwise its leading number against the close
// picks the colour: for example, 101.5 against a close of 100 is the rise colour.
ColorRef againstClose(const std::string& value, double close, ColorRef previous) {
    if (value.empty()) return previous;
    const double v = common::leadingNumber(value);
    return v > close ? common::kRiseColor : (v < close ? common::kFallColor : kNeutral);
}

}  // namespace

bool isMainContract(const std::string& name) {
    static const std::string marker = common::gbk("(主力)");
    return name.find(marker) != std::string::npos;
}

std::size_t BoardGroups::apply(const net::ContractListHeader& header,
                               const net::ContractTable& contracts) {
    auto group = std::find_if(groups_.begin(), groups_.end(),
                              [&](const BoardGroup& g) { return g.name == header.secondCode; });
    if (group == groups_.end()) {
        groups_.push_back({header.secondCode, header, {}});
        // The new group is appended, then stable_sort places it by rank. Equal ranks keep arrival
        // order, so unlisted groups stay in the order they first came.
        std::stable_sort(groups_.begin(), groups_.end(),
                         [](const BoardGroup& a, const BoardGroup& b) {
                             return fixedRank(a.name) < fixedRank(b.name);
                         });
        // The sort may have moved the new group, so it is found again by name.
        group = std::find_if(groups_.begin(), groups_.end(),
                             [&](const BoardGroup& g) { return g.name == header.secondCode; });
    }
    group->header = header;
    // Maps each held code to its row, so that a code listed again updates its row instead of
    // adding one.
    std::unordered_map<std::string, std::size_t> held;
    for (std::size_t i = 0; i < group->contracts.size(); ++i)
        held[group->contracts[i].contract.code] = i;
    for (const auto& [code, contract] : contracts) {
        const auto found = held.find(code);
        if (found != held.end()) {
            BoardContract* heldContract = &group->contracts[found->second];
            heldContract->contract = contract;
            // A contract listed again starts over with an empty quote that carries only its code
            // and name.
            heldContract->quote = market::QuoteRecord{};
            heldContract->quote.code = contract.code;
            heldContract->quote.name = contract.name;
        } else {
            BoardContract fresh{contract, {}};
            fresh.quote.code = contract.code;
            fresh.quote.name = contract.name;
            group->contracts.push_back(std::move(fresh));
        }
    }
    // Stable, so contracts with equal numbers keep their earlier order.
    std::stable_sort(group->contracts.begin(), group->contracts.end(),
                     [](const BoardContract& a, const BoardContract& b) {
                         return a.contract.number > b.contract.number;
                     });
    const auto index = static_cast<std::size_t>(group - groups_.begin());
    reindex();
    return index;
}

// A code in two groups is found in the later one.
void BoardGroups::reindex() {
    // Rebuilt from scratch on each apply, because the sorts may move both groups and rows.
    where_ = market::CodeTable{};
    places_.clear();
    for (std::size_t g = 0; g < groups_.size(); ++g)
        for (std::size_t r = 0; r < groups_[g].contracts.size(); ++r) {
            const std::string& code = groups_[g].contracts[r].contract.code;
            const std::size_t found = where_.find(code);
            // A repeated code keeps its first slot in places_ but points it at the later place, so
            // places_ holds one entry per distinct code.
            if (found != market::CodeTable::kAbsent) {
                places_[found] = {g, r};
                continue;
            }
            where_.insert(code, places_.size());
            places_.emplace_back(g, r);
        }
}

bool BoardGroups::updateQuote(const market::QuoteRecord& quote, std::size_t& group,
                              std::size_t& row, bool stale) {
    // An unknown code returns false, leaving group and row untouched.
    if (!locate(quote.code, group, row)) return false;
    BoardContract& contract = groups_[group].contracts[row];
    contract.quote = quote;
    contract.stale = stale;
    return true;
}

const BoardGroup* BoardGroups::find(const std::string& name) const {
    for (const BoardGroup& g : groups_)
        if (g.name == name) return &g;
    return nullptr;
}

BoardRow makeBoardRow(const BoardContract& c, int decimals, const BoardRow& shown) {
    const market::QuoteRecord& q = c.quote;
    BoardRow row;
    row.code = c.contract.code;
    const std::string& name = c.contract.name;
    const bool main = isMainContract(name);
    const double close = common::leadingNumber(q.prevClose);
    // A previous close that is not positive gives state -1. Every value then shows "---", and only
    // the name is coloured.
    row.state = close > 0 ? 1 : -1;
    auto& texts = row.texts;
    texts[0] = name;
    if (row.state == -1) {
        for (int i = 1; i < kBoardColumns; ++i) texts[static_cast<size_t>(i)] = "---";
        row.colours.fill(kNeutral);
        row.colours[0] = main ? common::kRiseColor : kYellow;
        return row;
    }
    const auto price = [&](const std::string& text) {
        return common::roundPriceText(text, decimals);
    };
    texts[1] = price(q.last);
    texts[2] = price(q.change);
    texts[3] = q.bidSize;
    texts[4] = price(q.bid);
    texts[5] = price(q.ask);
    texts[6] = q.askSize;
    texts[7] = q.volume;
    texts[8] = q.tickVolume;
    texts[9] = price(q.high);
    texts[10] = price(q.low);
    texts[11] = q.open.empty() ? std::string() : price(q.open);
    texts[12] = price(q.changePct).append("%");
    texts[13] = price(q.prevClose);

    auto& colours = row.colours;
    const auto previous = [&](int column) {
        // Colours of the shown row carry over only when that row had prices (state 1); otherwise
        // the colour is flat.
        return shown.state == 1 ? shown.colours[static_cast<size_t>(column)] : kNeutral;
    };
    const auto againstCloseAt = [&](int column, const std::string& raw) {
        colours[static_cast<size_t>(column)] = againstClose(raw, close, previous(column));
    };
    colours[0] = main ? common::kRiseColor : kYellow;
    againstCloseAt(1, q.last);
    againstCloseAt(4, q.bid);
    againstCloseAt(5, q.ask);
    againstCloseAt(9, q.high);
    againstCloseAt(10, q.low);
    againstCloseAt(11, q.open);
    // The change column takes the last price's colour, and the change percent column takes the
    // change column's colour.
    colours[2] = q.last.empty() ? previous(2) : colours[1];
    colours[12] = colours[2];
    for (std::size_t i = 0; i < kCountColumns.size(); ++i) {
        const auto column = static_cast<size_t>(kCountColumns[i]);
        const std::string& value = texts[column];
        row.counts[i] = common::leadingNumber(value);
        // A count above the shown row's is yellow, while an equal or lower one is the fall colour.
        // For example, 1200 after 1150 is yellow, and 1150 after 1150 is the fall colour.
        colours[column] = value.empty()                     ? previous(kCountColumns[i])
                          : row.counts[i] > shown.counts[i] ? kYellow
                                                            : common::kFallColor;
    }
    colours[13] = kNeutral;
    // Prices that are not live never look live: every value but the name is dimmed.
    if (c.stale) std::fill(colours.begin() + 1, colours.end(), kStale);
    return row;
}

bool BoardGroups::locate(const std::string& code, std::size_t& group, std::size_t& row) const {
    const std::size_t found = where_.find(code);
    if (found == market::CodeTable::kAbsent) return false;
    std::tie(group, row) = places_[found];
    return true;
}

}  // namespace ui
