#include "client/ui/core/AccountResync.h"
#include "client/ui/core/BusySlot.h"
#include "client/ui/core/OrderBook.h"
#include "client/ui/core/OwnMarks.h"
#include "client/ui/core/TradeRules.h"

#include "common/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using common::gbk;

ui::OrderFormValues formOf(const char* side, const char* type, const char* quantity,
                           const char* price, const char* code = "CL1702") {
    return {{gbk(side), gbk(type), quantity, gbk("原油1702"), price, "45.12", "45.10"}, code};
}

TEST(OrderTicket, SidesTypesPricesAndRefusals) {
    const auto ticket = [](const ui::OrderFormValues& form, int state = 1) {
        return ui::makeOrderTicket(form, state, gbk("原油1702"), "45.11", "2016-07-05 09:30:00",
                                   "77");
    };
    const auto buy = ticket(formOf("买入", "市价", "2", ""));
    ASSERT_FALSE(buy.refusal);
    EXPECT_EQ(buy.price, "45.12");  // the ask for a buy
    EXPECT_EQ(buy.type, "M");
    EXPECT_EQ(buy.kept.price, "0.00");
    EXPECT_EQ(ticket(formOf("卖出", "市价", "2", "")).price, "45.10");  // the bid for a sell
    const auto limit = ticket(formOf("卖出", "限价", "1", "46.00"));
    EXPECT_EQ(limit.type, "L");
    EXPECT_EQ(limit.side, "S");
    EXPECT_EQ(limit.kept.orderType, "1");
    const std::vector<std::pair<ui::OrderTicket, std::string>> refused = {
        {ticket(formOf("买入", "市价", "2", ""), -2), "未开户，无法进行交易，请开户后操作！"},
        {ticket(formOf("买入", "市价", "2", ""), -1), "交易服务器已断开！不能进行下单操作！"},
        {ticket(formOf("买入", "条件止损价", "1", "45.11")), "买入价 必须大于当前合约的最新价！"},
        {ticket(formOf("卖出", "条件止损价", "1", "45.11")), " 卖出价 必须小于当前合约的最新价！"},
        {ticket(formOf("买入", "限价", "1", "")), "请输入正确的委托价格！"},
        {ticket(formOf("买入", "限价", "0", "45")), "委托手数必须为正整数！"},
        {ticket(formOf("买入", "限价", "1|2", "45")), "委托内容含有非法字符！"},
        {ticket(formOf("买入", "限价", "1", "45", "")), "请先选择合约！"},
    };
    for (const auto& [result, text] : refused) {
        ASSERT_TRUE(result.refusal) << text;
        EXPECT_EQ(*result.refusal, text);
    }
    EXPECT_FALSE(ticket(formOf("买入", "条件止损价", "1", "45.12")).refusal);
}

TEST(OrderBook, PushesAndListsNeverDuplicateAndKeepEveryState) {
    ui::OrderBook book;
    book.addPending(
        {"2016-07-05 09:30:00", "CL1702", gbk("原油1702"), "1", "0", "45.00", "2", "c1"});
    net::OrderInfoRecord info{"c1", "0", "101", "Received", "", ""};
    auto changes = book.applyOrderInfo(info);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, ui::RowChange::Append);
    EXPECT_TRUE(book.applyOrderInfo(info).empty());  // a second "Received" adds nothing
    info.st = "Submitted";
    EXPECT_EQ(book.applyOrderInfo(info)[0].kind, ui::RowChange::Rewrite);
    EXPECT_TRUE(book.isWorking("101"));
    info.st = "Filled";
    info.fnum = "2";
    info.ps = "45.00";
    book.applyOrderInfo(info);
    EXPECT_EQ(book.rows()[0][ui::kStateColumn], gbk("已成交"));
    EXPECT_EQ(book.rows()[0][7], "2");
    EXPECT_FALSE(book.isPending("c1"));
    // A list with the same order rewrites it; another order is appended; nothing is doubled.
    net::OrderListRecord listed;
    listed.texts = {"CL1702",   gbk("原油1702"), "CL",    "101", "0", "45", "2",
                    "20160705", "09:30:00",      "90000", "5",   "L", "2",  "Filled"};
    net::OrderListRecord other = listed;
    other.texts[3] = "102";
    other.texts[12] = "0";
    other.texts[13] = "Submitted";
    other.texts[10] = "0";
    changes = book.applyOrderList({listed, other});
    EXPECT_EQ(book.rows().size(), 2u);
    EXPECT_EQ(book.rows()[1][10], "---");  // nothing filled: no average price
    EXPECT_EQ(book.rows()[1][9], "---");   // no fee
    EXPECT_EQ(book.rows()[0][10], "45000.00");
    EXPECT_EQ(book.rows()[1][0], "2016-07-05 09:30:00");
    // A push for an order that is neither known nor pending waits for the next list.
    EXPECT_TRUE(book.applyOrderInfo({"zz", "0", "999", "Submitted", "", ""}).empty());
}

TEST(OrderBook, PricesKeepTheirContractsDecimalsBeforeAndAfterAReload) {
    ui::OrderBook book([](const std::string& code) { return code == "SI1702" ? 3 : 2; });
    book.addPending({"2016-07-05 09:30:00", "SI1702", "n", "1", "0", "17.2", "1", "c1"});
    book.applyOrderInfo({"c1", "0", "101", "Received", "", ""});
    EXPECT_EQ(book.rows()[0][5], "17.200");
    book.applyOrderInfo({"c1", "1", "101", "Filled", "", "17.25"});
    EXPECT_EQ(book.rows()[0][10], "17.250");
    net::OrderListRecord listed;  // the server writes its prices as short as they go
    listed.texts = {"SI1702",   "n",        "SI",    "101", "0", "17.2", "1",
                    "20160705", "09:30:00", "17.25", "2",   "L", "1",    "Filled"};
    book.applyOrderList({listed});
    EXPECT_EQ(book.rows()[0][5], "17.200");
    EXPECT_EQ(book.rows()[0][10], "17.250");
    listed.texts[0] = "CL1702";
    listed.texts[3] = "102";
    listed.texts[5] = "44";
    book.applyOrderList({listed});
    EXPECT_EQ(book.rows()[1][5], "44.00");
}

// Orders unanswered when the TRADE link drops show "状态未知"; the full list after the
// reconnect settles them: a like order the book did not know is that order, and one the list
// does not hold never reached the exchange. An order answered before the drop is not unknown.
TEST(OrderBook, OrdersUnansweredAtADropAreUnknownUntilTheListSettlesThem) {
    ui::OrderBook book;
    book.addPending({"2016-07-05 09:30:00", "CL1702", "n", "0", "0", "0.00", "2", "c1"});
    book.addPending({"2016-07-05 09:30:01", "CL1702", "n", "1", "1", "44.00", "1", "c2"});
    book.addPending({"2016-07-05 09:30:02", "GC1702", "n", "0", "0", "0.00", "3", "c3"});
    book.applyOrderInfo({"c3", "0", "103", "Received", "", ""});
    const auto unknown = book.markUnknown(true);
    ASSERT_EQ(unknown.size(), 2u);
    EXPECT_EQ(book.rows()[1][ui::kStateColumn], gbk("状态未知"));
    EXPECT_EQ(book.rows()[1][ui::kOrderIdColumn], "---");
    EXPECT_FALSE(book.isWorking("---"));
    // The rows are cleared for the re-query and the unknown orders come back to them.
    book.clear();
    EXPECT_EQ(book.markUnknown(false).size(), 2u);
    EXPECT_TRUE(book.markUnknown(false).empty());
    // The list holds the market buy (filled) and the answered order, not the limit sell.
    net::OrderListRecord filled;
    filled.texts = {"CL1702",   "n",        "CL", "101", "0", "0", "2",
                    "20160705", "09:30:00", "90", "4",   "M", "2", "Filled"};
    net::OrderListRecord answered = filled;
    answered.texts[0] = "GC1702";
    answered.texts[3] = "103";
    answered.texts[6] = "3";
    const std::vector<net::OrderListRecord> page = {filled, answered};
    book.claimUnknown(page);
    book.applyOrderList(page);
    const auto settled = book.settleUnknown();
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(book.rows().size(), 3u);  // none twice
    EXPECT_EQ(book.find("101")->at(ui::kStateColumn), gbk("已成交"));
    EXPECT_EQ(book.rows()[static_cast<std::size_t>(settled[0].row)][ui::kStateColumn],
              gbk("未送达"));
    EXPECT_EQ(book.pendingCount(), 1u);  // c3 waits for its own end
    EXPECT_EQ(book.unknownCount(), 0u);
    // A later re-query clears the rows again: the order that never reached the exchange stays.
    book.clear();
    const auto restored = book.restoreUndelivered();
    ASSERT_EQ(restored.size(), 1u);
    ASSERT_EQ(book.rows().size(), 1u);
    EXPECT_EQ(book.rows()[0][ui::kStateColumn], gbk("未送达"));
    book.applyOrderList(page);
    EXPECT_EQ(book.rows().size(), 3u);
}

// The exchange's answer for an unknown order (after all) names it: its row, not a second one.
TEST(OrderBook, ALateAnswerIdentifiesTheUnknownRow) {
    ui::OrderBook book;
    book.addPending({"2016-07-05 09:30:00", "CL1702", "n", "0", "0", "0.00", "2", "c1"});
    book.markUnknown(true);
    const auto changes = book.applyOrderInfo({"c1", "0", "101", "Received", "", ""});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, ui::RowChange::Rewrite);
    EXPECT_EQ(book.rows().size(), 1u);
    EXPECT_EQ(book.find("101")->at(ui::kStateColumn), gbk("已接收"));
    // Refused without an order id: nothing waits for it any more.
    book.addPending({"2016-07-05 09:30:00", "CL1702", "n", "0", "0", "0.00", "2", "c2"});
    book.applyOrderInfo({"c2", "0", "", "Inactive", "full", ""});
    EXPECT_TRUE(book.markUnknown(true).empty());
}

// 可撤 lists working orders only: a list (also the day's full one after a reconnect) brings the
// working ones alone, an order that ends leaves the rows and the rows after it move up, and an
// order of unknown state stays in sight. Back on 全部, an ended order keeps its row.
TEST(OrderBook, WorkingOnlyHoldsTheWorkingOrdersAlone) {
    ui::OrderBook book;
    book.setWorkingOnly(true);
    net::OrderListRecord first;
    first.texts = {"CL1702",   "n",        "CL", "201", "0", "45", "1",
                   "20160705", "09:30:00", "0",  "0",   "L", "0",  "Submitted"};
    net::OrderListRecord filled = first, cancelled = first, second = first;
    filled.texts[3] = "202";
    filled.texts[13] = "Filled";
    cancelled.texts[3] = "203";
    cancelled.texts[13] = "Cancelled";
    second.texts[3] = "204";
    EXPECT_EQ(book.applyOrderList({first, filled, cancelled, second}).size(), 2u);
    ASSERT_EQ(book.rows().size(), 2u);
    EXPECT_EQ(book.rows()[1][ui::kOrderIdColumn], "204");
    // Out of the list, the ended orders are still the trader's: the filled one's fill stays on
    // the chart.
    EXPECT_EQ(book.endedOutOfView().size(), 2u);
    filled.texts[12] = "1";  // one lot filled, for 45 in all
    filled.texts[9] = "45";
    book.applyOrderList({filled});
    const auto marks = ui::ownMarksOf(book, "CL1702", nullptr);
    EXPECT_EQ(std::count_if(marks.begin(), marks.end(),
                            [](const ChartOrderMark& m) { return m.kind == ChartOrderMark::Fill; }),
              1);
    auto changes = book.applyOrderInfo({"c1", "0", "201", "Cancelled", "", ""});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, ui::RowChange::Remove);
    EXPECT_EQ(changes[0].row, 0);
    ASSERT_EQ(book.rows().size(), 1u);
    EXPECT_EQ(book.find("204"), &book.rows()[0]);
    EXPECT_EQ(book.find("201"), nullptr);
    EXPECT_TRUE(book.applyOrderInfo({"c1", "0", "201", "Cancelled", "", ""}).empty());
    book.addPending({"2016-07-05 09:30:00", "CL1702", "n", "0", "0", "0.00", "2", "c2"});
    EXPECT_EQ(book.markUnknown(true).size(), 1u);
    EXPECT_EQ(book.rows().size(), 2u);
    book.setWorkingOnly(false);
    changes = book.applyOrderInfo({"c3", "1", "204", "Filled", "", "45"});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, ui::RowChange::Rewrite);
    EXPECT_EQ(book.find("204")->at(ui::kStateColumn), gbk("已成交"));
}

// The re-query's steps: orders, positions, funds, one at a time, only while queries can run;
// a link back during a run starts it over, and a step without an answer makes it due again.
TEST(AccountResync, StepsRunInOrderAndStartOverWhenALinkComesBack) {
    using R = ui::AccountResync;
    R resync;
    EXPECT_EQ(resync.next(true), R::kNone);
    resync.want();
    EXPECT_EQ(resync.next(false), R::kNone);
    EXPECT_EQ(resync.next(true), R::kOrders);
    EXPECT_EQ(resync.next(true), R::kNone);  // under way
    resync.done(R::kOrders);
    EXPECT_EQ(resync.next(true), R::kPositions);
    resync.want();  // a link came back meanwhile
    resync.done(R::kPositions);
    EXPECT_EQ(resync.next(true), R::kOrders);
    resync.failed(R::kOrders);
    EXPECT_EQ(resync.next(true), R::kOrders);
    resync.done(R::kOrders);
    EXPECT_EQ(resync.next(true), R::kPositions);
    resync.done(R::kPositions);
    EXPECT_EQ(resync.next(true), R::kFunds);
    resync.done(R::kFunds);
    EXPECT_TRUE(resync.idle());
    EXPECT_EQ(resync.next(true), R::kNone);
}

// A restart of the exchange cuts the step under way: its answer never comes, and the QUERY
// link's re-login frees the busy slot, so no time-out fails it. Left under way it would hold back
// every run after; the drop fails it, and the link back runs the re-query again from the orders.
TEST(AccountResync, ADropFailsTheStepUnderWaySoTheLinkBackRunsAgain) {
    using R = ui::AccountResync;
    for (const R::Step cut : {R::kOrders, R::kPositions}) {
        R resync;
        resync.want();
        for (R::Step step = resync.next(true); step != cut && step != R::kNone;
             step = resync.next(true))
            resync.done(step);  // each step before the one cut answered
        ASSERT_EQ(resync.running(), cut);
        resync.linkLost();
        EXPECT_EQ(resync.running(), R::kNone) << cut;
        EXPECT_EQ(resync.next(false), R::kNone) << cut;  // while the link is down
        resync.want();                                   // back, logged in again
        EXPECT_EQ(resync.next(true), R::kOrders) << cut;
        resync.done(R::kOrders);
        EXPECT_EQ(resync.next(true), R::kPositions) << cut;
    }
    R quiet;  // a drop with no step under way is no run
    quiet.linkLost();
    EXPECT_TRUE(quiet.idle());
}

TEST(CancelAll, TakesTheTwelfthFieldOfEachRowThatStillWorksUpToAShortRow) {
    ui::OrderBook book;
    net::OrderListRecord working;
    working.texts = {"CL1702",   "n",        "CL", "201", "0", "45", "1",
                     "20160705", "09:30:00", "0",  "0",   "L", "0",  "Submitted"};
    net::OrderListRecord filled = working;
    filled.texts[3] = "202";
    filled.texts[13] = "Filled";
    net::OrderListRecord other = working;
    other.texts[3] = "203";
    book.applyOrderList({working, filled, other});
    // A thirteenth field is not the id; a short row ends the scan, whole rows after it included.
    const std::string rows =
        "t,a,CL1702,L,b,45,1,0,s,0,0,201,x;t,a,CL1702,L,b,45,1,1,f,0,45,202;t,x,203;"
        "t,a,CL1702,L,b,45,1,0,s,0,0,203;";
    EXPECT_EQ(ui::cancelAllIds(rows, book), std::vector<std::string>{"201"});
    EXPECT_TRUE(ui::cancelAllIds("", book).empty());
}

TEST(OrdersButtons, EachCaptionIsOneButtonAndOthersNone) {
    using B = ui::OrdersButton;
    const std::pair<const char*, B> cases[] = {{"全部", B::All},    {"可撤", B::Cancellable},
                                               {"撤单", B::Cancel}, {"全部撤单", B::CancelAll},
                                               {"全部 ", B::None},  {"", B::None}};
    for (const auto& [caption, button] : cases)
        EXPECT_EQ(ui::ordersButtonOf(common::gbk(caption)), button) << caption;
    EXPECT_EQ(ui::ordersButtonOf("全部"), B::None);  // UTF-8 is not the desk's text
}

TEST(PositionRow, FloatingProfitFollowsThePriceAndIsNeverMadeUp) {
    net::PositionRecord position;
    position.texts = {"CL1702", gbk("原油1702(主力)"), "CL", "0", "2", "45.5", "1000", "USD"};
    auto row = ui::positionRow(position, "45.60", 2);
    EXPECT_EQ(row[0], gbk("原油1702"));
    EXPECT_EQ(row[2], gbk("买"));
    EXPECT_EQ(row[4], "45.500");
    EXPECT_EQ(row[5], "200.00");
    EXPECT_EQ(row[6], gbk("美元"));
    position.texts[3] = "1";
    EXPECT_EQ(ui::positionRow(position, "45.60", 2)[5], "-200.00");  // short loses on a rise
    EXPECT_EQ(ui::positionRow(position, "", 2)[5], "---");
}

TEST(HistoryDates, TheQueryChecksItsDates) {
    const std::vector<std::tuple<const char*, const char*, const char*>> cases = {
        {"", "20160705", "查询日期不能为空!"},
        {"2016070", "20160705", "查询日期格式错误!"},
        {"20160230", "20160705", "输入的日期不存在!"},
        {"20160706", "20160705", "查询日期错误：起始日期>结束日期!"},
        {"20160701", "20160709", "只能查询今日以前的日期!"},
    };
    for (const auto& [start, end, text] : cases) {
        const auto problem = ui::historyDatesProblem(start, end, "20160708");
        ASSERT_TRUE(problem) << start;
        EXPECT_EQ(*problem, text);
    }
    EXPECT_FALSE(ui::historyDatesProblem(" 20160701", "20160708", "20160708"));
}

TEST(PasswordChange, LengthsAndRepeats) {
    EXPECT_FALSE(ui::passwordProblem("old", "abcdef", "abcdef", true));
    EXPECT_EQ(*ui::passwordProblem("old", "abcdef", "abcdef", false), "当前密码不正确！");
    EXPECT_EQ(*ui::passwordProblem("old", "abcde", "abcde", true), "新密码长度不能小于 6 位！");
    EXPECT_EQ(*ui::passwordProblem("old", std::string(21, 'a'), std::string(21, 'a'), true),
              "新密码长度不能大于 20 位！");
    EXPECT_FALSE(ui::passwordProblem("old", std::string(20, 'a'), std::string(20, 'a'), true));
    EXPECT_EQ(*ui::passwordProblem("abcdef", "abcdef", "abcdef", true), "新密码与当前密码相同！");
    EXPECT_EQ(*ui::passwordProblem("old", "abcdef", "abcdeg", true), "两次输入的新密码不一致！");
}

TEST(BusySlot, OneAtATimeAndATimeOutOnTheSixthTick) {
    net::AccountState state;
    ui::BusySlot slot(state);
    EXPECT_TRUE(slot.begin(ui::BusySlot::kCancel));
    EXPECT_FALSE(slot.begin(ui::BusySlot::kPositions));
    EXPECT_EQ(ui::BusySlot::busyText(slot.kind()), "正在进行“撤单”！");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(slot.tick(), ui::BusySlot::kIdle);
    EXPECT_EQ(slot.tick(), ui::BusySlot::kCancel);
    EXPECT_TRUE(slot.idle());
    EXPECT_EQ(ui::BusySlot::timeOutText(ui::BusySlot::kCancelAll), "“全部撤单”超时！");
    EXPECT_TRUE(ui::BusySlot::timeOutText(ui::BusySlot::kInitialising).empty());
}

}  // namespace
