/*
 * Checks the page logic under the trading desk. A list model is driven by insert, set, delete and
 * delete-all operations, with colour rules, comma-joined rows and a text export compared byte for
 * byte with a fixture. Desk page zones are checked for each tree node and fold state. Header text
 * columns shift when earlier texts are wide, and the order form checks quantities, prices and
 * separator characters. Chinese labels pass through common::gbk so cells hold the same bytes the
 * fixture does.
 */
#include "plugins/pages/core/DeskLayout.h"
#include "plugins/pages/core/ListPageModel.h"
#include "plugins/pages/core/OrderFormCheck.h"

#include "common/TextCodec.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using common::gbk;

// Reads the fixture whole and in binary mode, so CRLF line endings reach the comparison unchanged;
// a missing file yields an empty string.
std::string fixture(const std::string& name) {
    std::ifstream file(std::string(VELMORA_FIXTURES) + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}
using pages::ColourRule;

// Seven columns, each 100 wide. Column 2 is coloured by buy or sell, and column 5 by the sign of
// the profit.
pages::ListPageModel positions() {
    return pages::ListPageModel({{"名称", 100},
                                 {"代码", 100},
                                 {"方向", 100, ColourRule::BuySell},
                                 {"持仓", 100},
                                 {"持仓均价", 100},
                                 {"浮动盈亏", 100, ColourRule::Profit},
                                 {"货币", 100}});
}

// Inserts the row first, because setting a cell on a row that does not exist returns -1.
void fill(pages::ListPageModel& model, int row, const std::vector<std::string>& cells) {
    model.apply({kInsertRow, row, 0, {}});
    for (std::size_t c = 0; c < cells.size(); ++c)
        model.apply({kSetCell, row, static_cast<int>(c), cells[c]});
}

TEST(ListPage, RowColoursFollowTheColumnsRules) {
    auto model = positions();
    fill(model, 0, {gbk("原油1702"), "CL1702", gbk("买"), "2", "45.10", "0.00", "USD"});
    fill(model, 1, {gbk("黄金1702"), "GC1702", gbk("卖"), "1", "1280.1", "-0.01", "USD"});
    fill(model, 2, {gbk("白银1702"), "SI1702", gbk("平"), "1", "16.2", "", "USD"});
    const auto colours = [&](int row) { return model.rowColours(row); };
    EXPECT_EQ(colours(0)[2], pages::kRed);
    EXPECT_EQ(colours(0)[5], pages::kRed);  // 0.00 is red
    EXPECT_EQ(colours(1)[2], pages::kGreen);
    EXPECT_EQ(colours(1)[5], pages::kGreen);  // -0.01 is green
    EXPECT_EQ(colours(2)[2], pages::kBlack);  // neither buy nor sell
    EXPECT_EQ(colours(2)[5], pages::kRed);    // empty reads as 0
    EXPECT_EQ(colours(2)[0], pages::kBlack);
    // Order states map to fixed colours, and any state not listed reads as black.
    const std::vector<std::pair<const char*, common::ColorRef>> states = {
        {"已成交", pages::kRed}, {"已下单", pages::kGreen}, {"未完成", pages::kBlack},
        {"已作废", pages::kRed}, {"已取消", pages::kBlack}, {"其他", pages::kBlack}};
    for (const auto& [state, colour] : states)
        EXPECT_EQ(pages::colourOf(ColourRule::OrderState, gbk(state)), colour) << state;
}

TEST(ListPage, RowTextsAndOperationsOutOfRange) {
    auto model = positions();
    fill(model, 0, {"a", "b", "c", "d", "e", "f", "g"});
    fill(model, 1, {"1", "2", "3", "4", "5", "6", "7"});
    // Cells join with commas, and a row past the end gives "". allRows ends every row with ';'.
    EXPECT_EQ(model.joinedRow(1), "1,2,3,4,5,6,7");
    EXPECT_EQ(model.joinedRow(5), "");
    EXPECT_EQ(model.allRows(), "a,b,c,d,e,f,g;1,2,3,4,5,6,7;");
    // Row 9 and column 7 lie past the two rows and seven columns. Inserting at 5 fails because
    // only positions up to the row count are open.
    EXPECT_EQ(model.apply({kSetCell, 9, 0, "x"}), -1);
    EXPECT_EQ(model.apply({kSetCell, 0, 7, "x"}), -1);
    EXPECT_EQ(model.apply({kInsertRow, 5, 0, {}}), -1);
    // Deleting row 0 moves the old row 1 up into its place.
    model.apply({kDeleteRow, 0, 0, {}});
    EXPECT_EQ(model.joinedRow(0), "1,2,3,4,5,6,7");
    model.apply({kDeleteAll, 0, 0, {}});
    EXPECT_EQ(model.allRows(), "");
}

TEST(ListPage, ExportIsTheFixtureByteForByte) {
    testing_support::TempFolder folder;
    auto model = positions();
    // An empty list: the header line and the blank line only.
    ASSERT_TRUE(pages::writeExportFile((folder / "empty.txt").string(), model.exportText()));
    // Titles are padded on the left: 11 spaces before each two-character title and 7 before each
    // four-character one.
    const std::string header = "           " + gbk("名称") + "           " + gbk("代码") +
                               "           " + gbk("方向") + "           " + gbk("持仓") +
                               "       " + gbk("持仓均价") + "       " + gbk("浮动盈亏") +
                               "           " + gbk("货币");
    EXPECT_EQ(folder.read("empty.txt"), header + "\r\n\r\n");
    fill(model, 0, {gbk("原油1702"), "CL1702", gbk("买"), "2", "45.10", "12.50", "USD"});
    fill(model, 1, {gbk("黄金1702"), "GC1702", gbk("卖"), "1", "1280.1", "-3.2", "USD"});
    ASSERT_TRUE(pages::writeExportFile((folder / "full.txt").string(), model.exportText()));
    EXPECT_EQ(folder.read("full.txt"), fixture("positions_export.txt"));
    // tm_year counts from 1900 and tm_mon from 0, so 116 and 6 mean July 2016, giving 20160705 in
    // the name.
    std::tm local{};
    local.tm_year = 116;
    local.tm_mon = 6;
    local.tm_mday = 5;
    local.tm_hour = 9;
    local.tm_min = 3;
    local.tm_sec = 7;
    EXPECT_EQ(pages::exportFileName("PositionFile", local), "PositionFile_20160705_090307.txt");
    // A folder that does not exist makes the write fail instead of creating it.
    EXPECT_FALSE(pages::writeExportFile((folder / "no/such/folder/x.txt").string(), "x"));
    // A full disk refuses the bytes only when they leave the stream's buffer.
    EXPECT_FALSE(pages::writeExportFile("/dev/full", "x"));
}

TEST(DeskLayout, NodesShowTheirPagesAndTheFoldMovesThem) {
    using namespace desk;
    // At 1200 by 380 the trade node shows entry, positions and orders side by side. The right
    // column from 532 splits the height below the 30-pixel top evenly: (380 - 30) / 2 = 175, so
    // positions end and orders start at 205.
    const DeskLayout open = DeskLayout::of(1200, 380, kTradeNode, false, {});
    EXPECT_TRUE(open.shown[kEntryPage] && open.shown[kPositionsPage] && open.shown[kOrdersPage]);
    EXPECT_FALSE(open.shown[kTradesPage]);
    EXPECT_EQ(open.pages[kPositionsPage], (Zone{532, 30, 1200, 205}));
    EXPECT_EQ(open.pages[kOrdersPage], (Zone{532, 205, 1200, 380}));
    // Folding squeezes the entry page to 131..141, and positions start just after it at 142.
    const DeskLayout folded = DeskLayout::of(1200, 380, kTradeNode, true, open);
    EXPECT_EQ(folded.pages[kPositionsPage].left, 142);
    EXPECT_EQ(folded.pages[kEntryPage], (Zone{131, 30, 141, 380}));
    const DeskLayout queries = DeskLayout::of(1200, 380, kQueriesNode, false, open);
    EXPECT_FALSE(queries.shown[kEntryPage]);
    EXPECT_EQ(queries.pages[kQueriesPage], (Zone{131, 30, 1200, 380}));
    EXPECT_EQ(DeskLayout::of(1200, 380, kPasswordNode, false, open).pages[kPasswordPage].left, 131);
    // An unknown node such as 77 changes nothing and keeps the layout passed in.
    const DeskLayout unknown = DeskLayout::of(1200, 380, 77, false, queries);
    EXPECT_FALSE(unknown.changed);
    EXPECT_EQ(unknown.shown, queries.shown);
    EXPECT_FALSE(DeskLayout::of(1200, 380, 9, false, open).shown[kEntryPage]);
}

TEST(DeskLayout, HeaderTextsKeepTheirPlacesUnlessTheTextBeforeWouldReachThem) {
    // Each text keeps its fixed column unless the text before it, plus a 12-pixel gap, reaches
    // further. With widths 200 and 150 this gives 10 + 200 + 12 = 222 and 222 + 150 + 12 = 384;
    // with a second width of 260 it gives 170 + 260 + 12 = 442.
    EXPECT_EQ(desk::headerTextColumns(100, 150), (std::array<int, 3>{10, 170, 350}));
    // "可用金额:-22649002355.00 美元" is wider than the 180 pixels up to the third text.
    EXPECT_EQ(desk::headerTextColumns(100, 260), (std::array<int, 3>{10, 170, 442}));
    EXPECT_EQ(desk::headerTextColumns(200, 150), (std::array<int, 3>{10, 222, 384}));
}

TEST(OrderForm, QuantitiesPricesAndSeparators) {
    // A quantity must be plain digits with a value above zero: "0000", a leading space and any
    // fraction are refused.
    EXPECT_FALSE(pages::quantityProblem("3"));
    for (const char* bad : {"", "0", "-1", "1.5", "2a", " 2", "0000"})
        EXPECT_TRUE(pages::quantityProblem(bad)) << bad;
    // A price may omit decimals but may have at most 2. It needs digits on both sides of a point
    // and must be above zero.
    EXPECT_FALSE(pages::priceProblem("45.12", 2));
    EXPECT_FALSE(pages::priceProblem("45", 2));
    for (const char* bad : {"", "0", "0.00", "45.123", "-45", "4a", ".5", "45.", "1,5"})
        EXPECT_TRUE(pages::priceProblem(bad, 2)) << bad;
    // Each of these characters is reported wherever it appears in the text.
    for (const char* bad : {"a|b", "a@b", "a#b", "a;b", "a,b"})
        EXPECT_TRUE(pages::holdsSeparator(bad));
    EXPECT_FALSE(pages::holdsSeparator("CL1702"));
}

}  // namespace
