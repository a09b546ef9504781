/*
 * Tests how a board row is built from a contract and its quote, and how board groups are ordered
 * and searched. makeBoardRow takes the contract, a number of decimals and the row now shown, and
 * returns texts and colours per column; colours for sizes and empty texts compare with the shown
 * row. BoardGroups::apply takes one group's header and contract table at a time. groups() then
 * gives the group order and each group's contracts, and updateQuote and locate return a group and
 * row through out-parameters.
 */
#include "client/ui/core/BoardGroups.h"

#include "common/PriceText.h"
#include "common/TextCodec.h"

#include <gtest/gtest.h>

namespace {

using common::gbk;
using common::rgb;
using ui::BoardRow;

// The grey, red, green and yellow that the tests expect in rows.
constexpr common::ColorRef kGrey = rgb(231, 231, 231);
constexpr common::ColorRef kRed = rgb(255, 60, 57);
constexpr common::ColorRef kGreen = rgb(0, 231, 0);
constexpr common::ColorRef kYellow = rgb(255, 255, 0);

// Every contract is CL1612 with volume 100, zero change and change percent "0"; only the GBK name,
// previous close and last price vary.
ui::BoardContract contract(const std::string& name, const std::string& prevClose,
                           const std::string& last) {
    ui::BoardContract c;
    c.contract.code = "CL1612";
    c.contract.name = gbk(name);
    c.quote.prevClose = prevClose;
    c.quote.last = last;
    c.quote.volume = "100";
    c.quote.change = "0.000000";
    c.quote.changePct = "0";
    return c;
}

TEST(BoardRow, NoPreviousCloseShowsDashes) {
    // A previous close of "0" gives state -1 and dashes in every column after the name.
    const BoardRow row = ui::makeBoardRow(contract("原油1612", "0", "45.5"), 2, {});
    EXPECT_EQ(row.state, -1);
    EXPECT_EQ(row.texts[0], gbk("原油1612"));
    for (int c = 1; c < ui::kBoardColumns; ++c) EXPECT_EQ(row.texts[static_cast<size_t>(c)], "---");
    // The no-quote colour of the name column is yellow; the other columns are grey.
    EXPECT_EQ(row.colours[0], kYellow);
    for (int c = 1; c < ui::kBoardColumns; ++c)
        EXPECT_EQ(row.colours[static_cast<size_t>(c)], kGrey);
    // A name marked (主力) is red instead, even when both prices are empty.
    EXPECT_EQ(ui::makeBoardRow(contract("原油1612(主力)", "", ""), 2, {}).colours[0], kRed);
}

TEST(BoardRow, StalePricesAreDimmedButKeepTheirTexts) {
    const ui::BoardContract live = contract("原油1701", "45.00", "45.5");
    ui::BoardContract stale = live;
    stale.stale = true;
    const BoardRow fresh = ui::makeBoardRow(live, 2, {});
    // The stale row keeps the fresh row's texts and only dims the columns after the name to
    // rgb(110, 110, 110); the name stays yellow.
    const BoardRow dimmed = ui::makeBoardRow(stale, 2, fresh);
    EXPECT_EQ(dimmed.texts, fresh.texts);
    EXPECT_EQ(dimmed.colours[0], kYellow);
    for (int c = 1; c < ui::kBoardColumns; ++c) {
        EXPECT_EQ(dimmed.colours[static_cast<size_t>(c)], rgb(110, 110, 110)) << c;
    }
}

TEST(BoardRow, ColoursAgainstThePreviousClose) {
    const BoardRow main = ui::makeBoardRow(contract("原油1612(主力)", "45.00", "45.5"), 2, {});
    EXPECT_EQ(main.colours[0], kRed);
    EXPECT_EQ(main.colours[1], kRed);
    // The last price is rounded to the 2 decimals passed in. The percent shows the quote's "0" as
    // 0.00%, not 45.5 worked out against 45.00.
    EXPECT_EQ(main.texts[1], "45.50");
    EXPECT_EQ(main.texts[12], "0.00%");
    // 44.9 under the close of 45.00 turns the last price green, while the name of an unmarked
    // contract stays yellow.
    EXPECT_EQ(ui::makeBoardRow(contract("原油1701", "45.00", "44.9"), 2, {}).colours[1], kGreen);
    EXPECT_EQ(ui::makeBoardRow(contract("原油1701", "45.00", "44.9"), 2, {}).colours[0], kYellow);

    // A last price equal to the close leaves the price, change and percent columns grey.
    const BoardRow flat = ui::makeBoardRow(contract("原油1701", "45.00", "45.00"), 2, {});
    for (const int column : {1, 2, 12})
        EXPECT_EQ(flat.colours[static_cast<size_t>(column)], kGrey) << column;
    EXPECT_EQ(flat.colours[13], kGrey);
    EXPECT_EQ(flat.texts[11], "");  // no opening price sent
    // The opening price when the link sends it: rounded and coloured like the other prices.
    ui::BoardContract opened = contract("原油1701", "45.00", "45.5");
    // An open above, below or equal to the close gives red, green or grey, and its text is rounded
    // like the other prices.
    for (const auto& [open, colour] : {std::pair{"45.2", kRed}, {"44.8", kGreen}, {"45", kGrey}}) {
        opened.quote.open = open;
        const BoardRow row = ui::makeBoardRow(opened, 2, {});
        EXPECT_EQ(row.texts[11], common::roundPriceText(open, 2));
        EXPECT_EQ(row.colours[11], colour) << open;
    }
}

TEST(BoardRow, SizesCompareWithWhatIsShown) {
    const BoardRow first = ui::makeBoardRow(contract("原油1701", "45.00", "45.1"), 2, {});
    auto later = contract("原油1701", "45.00", "45.1");
    // The volume colour compares with the shown row: an unchanged 100 is green, and a rise to 130
    // is yellow.
    EXPECT_EQ(ui::makeBoardRow(later, 2, first).colours[7], kGreen);  // volume unchanged: green
    later.quote.volume = "130";
    EXPECT_EQ(ui::makeBoardRow(later, 2, first).colours[7], kYellow);
    // With the bid cleared, column 4 has an empty text and keeps whatever colour the shown row
    // gave it.
    later.quote.bid.clear();
    BoardRow shown = first;
    shown.colours[4] = kRed;
    EXPECT_EQ(ui::makeBoardRow(later, 2, shown).colours[4],
              kRed);  // an empty text keeps its colour
}

// Each list builds one group's header and a table keyed by code, using the code as its name. The
// groups arrive as 期权, 外汇, 原油, 其他, but 原油, 外汇 and 期权 take their fixed order first, and 其他 follows.
TEST(BoardGroups, FixedGroupsFirstThenArrivalAndContractsByNumber) {
    ui::BoardGroups groups;
    const auto list = [](const std::string& group,
                         std::vector<std::pair<std::string, int>> contracts) {
        net::ContractListHeader header{"P", gbk(group), "X"};
        net::ContractTable table;
        for (const auto& [code, number] : contracts) table[code] = {code, code, number, "NULL"};
        return std::make_pair(header, table);
    };
    for (const auto& [group, contracts] :
         std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>>{
             {"期权", {{"OP1", 1}}},
             {"外汇", {{"FX1", 1}}},
             {"原油", {{"A", 1}, {"B", 3}, {"C", 3}}},
             {"其他", {{"Z", 1}}}}) {
        const auto [header, table] = list(group, contracts);
        groups.apply(header, table);
    }
    std::vector<std::string> names;
    for (const auto& g : groups.groups()) names.push_back(common::gbkToUtf8(g.name));
    EXPECT_EQ(names, (std::vector<std::string>{"原油", "外汇", "期权", "其他"}));
    const auto& crude = groups.groups()[0].contracts;
    ASSERT_EQ(crude.size(), 3u);
    EXPECT_EQ(crude[0].contract.code, "B");  // largest number first, ties in arrival (code) order
    EXPECT_EQ(crude[1].contract.code, "C");
    EXPECT_EQ(crude[2].contract.code, "A");

    market::QuoteRecord quote;
    quote.code = "C";
    quote.last = "1.5";
    // The out-parameters start at 9 so the test sees them overwritten: C is in group 0 at row 1,
    // after B.
    std::size_t group = 9, row = 9;
    ASSERT_TRUE(groups.updateQuote(quote, group, row));
    EXPECT_EQ(group, 0u);
    EXPECT_EQ(row, 1u);
    quote.code = "NOPE";
    // An unknown code returns false.
    EXPECT_FALSE(groups.updateQuote(quote, group, row));

    // A code listed by two groups is found in the later one.
    const auto [header, table] = list("外汇", {{"A", 2}});
    // A second apply for 外汇 adds A there while A is still listed in 原油; locate must report group
    // 1.
    groups.apply(header, table);
    ASSERT_TRUE(groups.locate("A", group, row));
    EXPECT_EQ(group, 1u);
    EXPECT_EQ(groups.groups()[group].contracts[row].contract.code, "A");
}

}  // namespace
