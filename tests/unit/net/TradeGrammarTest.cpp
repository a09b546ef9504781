/*
 * Feeds reply and push bodies, each starting with its kind and '@', to the trade grammar parsers
 * and checks the records they return. OrderInfo fields are found by key. Position, summary,
 * order-list and exec-order rows are read by place through texts indexes or accessors. List
 * replies carry an end mark, and a "#" alone means no list. A flooded reply is cut to
 * kMaxRowsPerReply rows, and a reply made only of separators yields none.
 */
#include "client/net/TradeGrammar.h"

#include <gtest/gtest.h>

namespace {

TEST(OrderInfoGrammar, FieldsByKeyAndTheFinalHashRule) {
    // Fields are key:value pairs split on '#', with "##@" closing the record.
    const auto pushes =
        net::parseTradePushes("OrderInfo@cid:C1#fnum:3#mg:ok#oid:O9#ps:45.50#st:Filled##@");
    ASSERT_EQ(pushes.orderInfos.size(), 1u);
    const auto& info = pushes.orderInfos[0];
    EXPECT_EQ(info.cid, "C1");
    EXPECT_EQ(info.fnum, "3");
    EXPECT_EQ(info.mg, "ok");
    EXPECT_EQ(info.oid, "O9");
    EXPECT_EQ(info.ps, "45.50");
    EXPECT_EQ(info.st, "Filled");

    // Without "#" after its last field the record loses that field.
    const auto cut =
        net::parseTradePushes("OrderInfo@cid:C1#fnum:3#mg:ok#oid:O9#ps:45.50#st:Filled#@");
    ASSERT_EQ(cut.orderInfos.size(), 1u);
    EXPECT_EQ(cut.orderInfos[0].ps, "45.50");
    EXPECT_EQ(cut.orderInfos[0].st, "");
}

TEST(TradePushes, EveryPieceIsTestedForEveryKind) {
    const std::string body =
        "OrderInfo@cid:C1#fnum:0#mg:#oid:O1#ps:1#st:Submitted##@"
        "PositionResult@[CL1612|原油|x#0#2#45.5#0#USD]#@"
        "SummaryResult@100#50#40#60#70#3#@";
    // One body carries three kinds back to back, each ending "#@", and each kind's vector receives
    // exactly one record.
    const auto pushes = net::parseTradePushes(body);
    ASSERT_EQ(pushes.orderInfos.size(), 1u);
    ASSERT_EQ(pushes.positions.size(), 1u);
    const auto& position = pushes.positions[0].texts;
    EXPECT_EQ(position[0], "CL1612");
    EXPECT_EQ(position[1], "原油");
    EXPECT_EQ(position[3], "0");
    EXPECT_EQ(position[4], "2");
    EXPECT_EQ(position[6], "1");  // a multiplier below 1 reads as 1
    EXPECT_EQ(position[7], "USD");
    ASSERT_EQ(pushes.summaries.size(), 1u);
    EXPECT_EQ(pushes.summaries[0].texts[0], "100");
    EXPECT_EQ(pushes.summaries[0].texts[5], "3");

    EXPECT_TRUE(
        net::parseTradePushes("SummaryResult@1#2#3#4#5#@").summaries.empty());  // five fields
}

TEST(PositionListGrammar, EndMarkAndShortRows) {
    // A lone "#" after the kind sets the end mark and produces no rows.
    const auto empty = net::parsePositionList("PositionResult@#");
    EXPECT_TRUE(empty.endMark);
    EXPECT_TRUE(empty.rows.empty());

    // "[bad#1]" has too few fields and is skipped, and the closing "[#]" piece is the end mark
    // rather than a row. The two good rows remain, and a multiplier of 100 stays 100.
    const auto list = net::parsePositionList(
        "PositionResult@[GC1612|黄金|x#1#3#1280.5#100#USD][bad#1][SI1612|白银|y#0#1#17.0#5000#USD]["
        "#]");
    EXPECT_TRUE(list.endMark);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].texts[6], "100");
    EXPECT_EQ(list.rows[1].texts[0], "SI1612");

    // Without a "#" piece the list is not marked as ended.
    EXPECT_FALSE(net::parsePositionList("PositionResult@[GC1612|a|b#1#3#1#100#USD]").endMark);
}

TEST(OrderListGrammar, RowsKeepTheirPlacesAndHashMeansNone) {
    // "#" alone after the kind yields no value at all, unlike an empty list.
    EXPECT_FALSE(net::parseOrderList("SubmittedOrdersResult@#"));
    const std::string row = "[CL1612|原油|x#O1#0#45.5#2#20161201#09:30:00#91#1.5#L#2#Filled]";
    const auto rows = net::parseOrderList("SubmittedOrdersResult@" + row + "[ ]" + row + "#");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);  // pieces minus one; the blank piece keeps an empty row
    EXPECT_EQ((*rows)[0].code(), "CL1612");
    EXPECT_EQ((*rows)[0].orderId(), "O1");
    EXPECT_EQ((*rows)[0].state(), "Filled");
    EXPECT_EQ((*rows)[1].code(), "");
    EXPECT_EQ((*rows)[2].filled(), "2");
}

// A broken or hostile QUERY server cannot make a reply grow memory without bound.
TEST(ListGrammars, FloodsOfSeparatorsAndRowsAreBounded) {
    // A megabyte of ']' produces no rows from any of the three list parsers.
    const std::string flood(1 << 20, ']');
    EXPECT_TRUE(net::parseOrderList("SubmittedOrdersResult@" + flood)->empty());
    EXPECT_TRUE(net::parseExecOrders("ExecOrdersResult@" + flood).empty());
    EXPECT_TRUE(net::parsePositionList("PositionResult@" + flood).rows.empty());

    std::string blanks = "SubmittedOrdersResult@";
    for (int i = 0; i < 30000; ++i) blanks += "[ ]";
    // Blank rows count toward the cap, so 30000 of them stop at kMaxRowsPerReply.
    EXPECT_EQ(net::parseOrderList(blanks + "#")->size(), net::kMaxRowsPerReply);
    std::string execs = "ExecOrdersResult@";
    for (int i = 0; i < 30000; ++i) execs += "[2016120109:30:05#CL1612#2#45.5]";
    EXPECT_EQ(net::parseExecOrders(execs).size(), net::kMaxRowsPerReply);
}

TEST(ExecOrdersSummaryAndPassword, Grammars) {
    // The first field "2016120109:30:05" splits into a date "20161201" and a time "09:30:05", so
    // every later field sits one index further on and the price lands at texts[4]. "[]" and
    // "[x#1]" are too short and are dropped.
    const auto execs =
        net::parseExecOrders("ExecOrdersResult@[2016120109:30:05#CL1612#2#45.5][][x#1]");
    ASSERT_EQ(execs.size(), 1u);
    EXPECT_EQ(execs[0].texts[0], "20161201");
    EXPECT_EQ(execs[0].texts[1], "09:30:05");
    EXPECT_EQ(execs[0].texts[4], "45.5");

    // Six fields are enough even without a trailing '#', while five are rejected.
    const auto summary = net::parseSummaryResult("SummaryResult@1#2#3#4#5#6");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->texts[5], "6");
    EXPECT_FALSE(net::parseSummaryResult("SummaryResult@1#2#3#4#5"));

    // A trailing '#' is not part of the result code, and a body without one keeps its text whole.
    EXPECT_EQ(net::parseEditPwdResult("EditPwdResult@-2#"), "-2");
    EXPECT_EQ(net::parseEditPwdResult("EditPwdResult@1"), "1");
}

}  // namespace
