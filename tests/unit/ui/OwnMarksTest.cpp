// The trader's own orders, fills and position as a contract's charts show them.
#include "client/ui/core/OwnMarks.h"

#include "common/TextCodec.h"

#include <gtest/gtest.h>

namespace {

using common::gbk;

// code, side, price, quantity, order type, filled, traded value, state, order id.
net::OrderListRecord order(const std::string& code, const std::string& side,
                           const std::string& price, const std::string& quantity,
                           const std::string& type, const std::string& filled,
                           const std::string& value, const std::string& state,
                           const std::string& id) {
    net::OrderListRecord r;
    r.texts = {code,       "Crude",    "",    id,  side, price,  quantity,
               "20261214", "10:31:05", value, "0", type, filled, state};
    return r;
}

TEST(OwnMarks, WorkingLimitAndStopOrdersFillsAndTheAverageCost) {
    ui::OrderBook book([](const std::string&) { return 2; });
    book.applyOrderList({
        order("CL1612", "0", "44.00", "3", "1", "0", "0", "S", "A1"),   // working limit buy
        order("CL1612", "1", "47.50", "2", "2", "0", "0", "P", "A2"),   // working stop sell
        order("CL1612", "0", "45.00", "1", "1", "0", "0", "C", "A3"),   // cancelled: no line
        order("CL1612", "1", "0", "2", "0", "2", "91.00", "F", "A4"),   // filled market sell
        order("GC1612", "0", "1280.0", "1", "1", "0", "0", "S", "B1"),  // another contract
        order("CL1612", "0", "44.00", "1", "1", "0", "0", "S", "A5"),   // the same line as A1
    });
    const std::array<std::string, 7> position{gbk("原油1612"), "CL1612", gbk("买"),  "2",
                                              "45.600",        "40.00",  gbk("美元")};
    const std::vector<ChartOrderMark> marks = ui::ownMarksOf(book, "CL1612", &position);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].kind, ChartOrderMark::WorkingOrder);
    EXPECT_EQ(marks[0].side, 0);
    EXPECT_DOUBLE_EQ(marks[0].price, 44.0);
    EXPECT_EQ(marks[0].label, gbk("买 4 @ 44.00"));
    EXPECT_EQ(marks[1].label, gbk("卖 2 @ 47.50 止损"));
    EXPECT_EQ(marks[1].side, 1);
    EXPECT_EQ(marks[2].kind, ChartOrderMark::Fill);
    EXPECT_EQ(marks[2].side, 1);
    EXPECT_DOUBLE_EQ(marks[2].price, 45.5);  // the average fill price
    EXPECT_EQ(marks[2].time, "20261214 10:31:05");
    EXPECT_EQ(marks[3].kind, ChartOrderMark::AverageCost);
    EXPECT_DOUBLE_EQ(marks[3].price, 45.6);
    EXPECT_EQ(marks[3].label, gbk("持仓 买 2 均价 45.600 浮动盈亏 40.00"));

    // A cancel takes the line away at once; nothing held, no cost line.
    book.applyOrderList({order("CL1612", "0", "44.00", "3", "1", "0", "0", "C", "A1"),
                         order("CL1612", "0", "44.00", "1", "1", "0", "0", "C", "A5")});
    const auto after = ui::ownMarksOf(book, "CL1612", nullptr);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].label, gbk("卖 2 @ 47.50 止损"));
    EXPECT_TRUE(ui::ownMarksOf(book, "SI1612", nullptr).empty());
}

}  // namespace
