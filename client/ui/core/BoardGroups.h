#pragma once

#include "client/market/CodeTable.h"
#include "client/market/QuoteRecord.h"
#include "client/net/MarketGrammar.h"
#include "common/ColorRef.h"

#include <array>
#include <string>
#include <vector>

namespace ui {

// One contract on the board: its record from the contract list and its latest quote.
struct BoardContract {
    net::ContractRecord contract;
    market::QuoteRecord quote;
    // The link that feeds it is down or silent: the prices shown are not live.
    bool stale = false;
};

// One tab of the board: a contract group named by the list header's second code.
struct BoardGroup {
    std::string name;  // GBK
    net::ContractListHeader header;
    std::vector<BoardContract> contracts;  // by number, largest first; ties keep arrival order
};

// The board's groups: "原油", "黄金", "白银", "美股", "外汇" first in that order, then every other
// group in the order it first arrived.
class BoardGroups {
  public:
    // Applies a contract list; returns the index of the group it filled.
    std::size_t apply(const net::ContractListHeader& header, const net::ContractTable& contracts);
    // Stores a quote; returns false when no group holds the contract.
    bool updateQuote(const market::QuoteRecord& quote, std::size_t& group, std::size_t& row,
                     bool stale = false);

    const std::vector<BoardGroup>& groups() const { return groups_; }
    const BoardGroup* find(const std::string& name) const;
    // Where the contract of a code is; false when no group holds it.
    bool locate(const std::string& code, std::size_t& group, std::size_t& row) const;

  private:
    void reindex();

    std::vector<BoardGroup> groups_;
    market::CodeTable where_;                                  // code → its place in `places_`
    std::vector<std::pair<std::size_t, std::size_t>> places_;  // (group, row)
};

// Whether a contract's name (GBK) marks it as its product's main contract, "(主力)".
bool isMainContract(const std::string& name);

inline constexpr int kBoardColumns = 14;

// What a page row shows for one contract: fourteen texts and their colours.
// The columns of sizes and volumes, which are coloured by how they moved.
inline constexpr std::array<int, 4> kCountColumns{3, 6, 7, 8};

struct BoardRow {
    std::string code;
    int state = -1;  // 1 with a previous close above zero, -1 without a quote
    std::array<std::string, kBoardColumns> texts;
    std::array<common::ColorRef, kBoardColumns> colours{};
    std::array<double, kCountColumns.size()> counts{};  // the count columns' values
};

// The row for a quote, coloured against the previous close; `shown` is what the row shows now
// (sizes and volumes compare with it, and an empty text keeps its colour). Texts are GBK.
BoardRow makeBoardRow(const BoardContract& contract, int decimals, const BoardRow& shown);

}  // namespace ui
