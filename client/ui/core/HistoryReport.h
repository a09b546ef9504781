#pragma once

#include "client/net/TradeGrammar.h"

#include <string>
#include <utility>
#include <vector>

namespace ui {

// The trade history as the desk's query page shows it: a header and one fixed-width line per
// order, oldest first (orders of the same time in the order they came). Texts are GBK, as the
// records are.
class HistoryReport {
  public:
    void clear() { lines_.clear(); }
    // An order of the history, its price at `precision` decimals, with its average fill price.
    void add(const net::OrderListRecord& order, int precision, const std::string& averagePrice);
    std::size_t size() const { return lines_.size(); }
    std::string text() const;

  private:
    std::vector<std::pair<std::string, std::string>> lines_;  // (date time, line)
};

}  // namespace ui
