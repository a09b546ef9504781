// Trading as a trader does it, against the demo exchange: orders from the desk's order form, their
// states in today's orders, the position with its floating profit, a cancel, a cancel-all over
// working and filled orders, and the checks that keep bad orders from the wire.
#include "client/ui/CKLineDlg.h"
#include "client/ui/CKeyboardSearch.h"
#include "client/ui/CQuodeskDlg.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/CStatusBar.h"
#include "client/ui/CTradeDlg.h"
#include "client/ui/TradeDesk.h"
#include "common/TextCodec.h"
#include "extern/login/LoginDialog.h"
#include "extern/orderentry/COrderDlg.h"
#include "platform/Profile.h"
#include "platform/gui/QtMessageBox.h"
#include "plugins/candles/CKChartDlg.h"
#include "plugins/desk/CBusinessPlatformDlg.h"
#include "plugins/pages/Fillora/CDealDlg.h"
#include "plugins/pages/Holdora/CPositionDlg.h"
#include "plugins/pages/Keyora/CPassWordDlg.h"
#include "plugins/pages/Ordora/CDayCommissionDlg.h"
#include "plugins/pages/Seekra/CFindDlg.h"
#include "sim/Exchange.h"
#include "sim/Store.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/OffscreenGrab.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TypedLogin.h"
#include "widgets/CEditEx.h"
#include "widgets/CGuiDateTimeCtrl.h"
#include "widgets/CLayerButton.h"
#include "widgets/CListCtrlEx.h"
#include "widgets/CRichEditCtrlEx.h"
#include "widgets/CTabCtrlEx.h"
#include "widgets/CTreeCtrlEx.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

using common::gbk;
using testing_support::pumpUntil;

constexpr int kLimitMs = 20000;
constexpr common::ColorRef kDimText = 0xA0A0A0;  // a page button that does nothing

// The account the trader logs in with: a simulated one, the exchange's real one, or an account
// whose sessions name no TRADE server.
struct Account {
    bool realMarket = false;
    bool tradeServer = true;
    std::size_t orderPageSize = 20;  // orders in one answer of the exchange's order lists
};

sim::ExchangeOptions exchangeFor(const Account& account) {
    sim::ExchangeOptions options;
    options.quoteRate = 400;
    options.tradeServer = account.tradeServer;
    options.orderPageSize = account.orderPageSize;
    return options;
}

class TradingEndToEnd : public ::testing::Test {
  protected:
    explicit TradingEndToEnd(Account account = {})
        : account_(account), setup(exchangeFor(account), account.realMarket) {}

    void SetUp() override {
        const bool real = account_.realMarket;
        window.onLoginShown = testing_support::typedLogin(
            real ? QStringLiteral("demo") : QStringLiteral("trading"),
            real ? QStringLiteral("demo123") : QStringLiteral("analog123"));
        ASSERT_TRUE(window.start());
        ASSERT_TRUE(pumpUntil([&] { return window.tabs().count() == 6; }, kLimitMs));
        const QString tradePane = account_.tradeServer ? QStringLiteral("交易服务器：连接成功")
                                                       : QStringLiteral("未开户");
        ASSERT_TRUE(pumpUntil(
            [&] {
                return window.tradeDesk().busy().idle() &&
                       (window.tradeDesk().ready() || !account_.tradeServer) &&
                       window.statusBar().paneText(1) == tradePane &&
                       window.tabs().currentIndex() == 0 &&
                       window.page(0)->list().rowCount() == 3 &&
                       window.page(0)->list().itemText(0, 1) != QStringLiteral("---");
            },
            kLimitMs));
        QTest::mouseClick(&window.page(0)->list(), Qt::LeftButton, {}, QPoint(60, 33));
        code = window.board().groups()[0].contracts[0].contract.code;
    }
    void TearDown() override { window.shutDown(); }

    CBusinessPlatformDlg& desk() { return *window.tradeDesk().desk(); }
    COrderDlg& form() { return *dynamic_cast<COrderDlg*>(desk().page(desk::kEntryPage)); }
    CDayCommissionDlg& orders() {
        return *dynamic_cast<CDayCommissionDlg*>(desk().page(desk::kOrdersPage));
    }
    CPositionDlg& positions() {
        return *dynamic_cast<CPositionDlg*>(desk().page(desk::kPositionsPage));
    }
    CQueryPage& history() {
        return dynamic_cast<CFindDlg*>(desk().page(desk::kQueriesPage))->page(CQueryPage::History);
    }
    CPassWordDlg& password() {
        return *dynamic_cast<CPassWordDlg*>(desk().page(desk::kPasswordPage));
    }
    void chooseNode(int index) { desk().tree().setCurrentItem(desk().tree().topLevelItem(index)); }
    // A click on a row of today's orders.
    void chooseOrder(int row) {
        QTest::mouseClick(&orders().list(), Qt::LeftButton, {}, QPoint(60, 24 + 12 + 24 * row));
    }
    bool boxSaid(const std::string& text) {
        const auto all = boxes.texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    // Fills the form and presses Enter in the quantity field, as a trader does.
    void order(int priceType, const QString& quantity, const QString& price = {}) {
        ASSERT_TRUE(pumpUntil([&] { return form().submitButton().isEnabled(); }, kLimitMs));
        form().priceType().setCurrentIndex(priceType);
        form().price().setText(price);
        form().quantity().setText(quantity);
        QTest::keyClick(&form().quantity(), Qt::Key_Return);
    }
    // The states of today's orders, in order.
    std::vector<std::string> states() {
        std::vector<std::string> out;
        for (const ui::OrderRow& row : window.tradeDesk().orders().rows())
            out.push_back(row[ui::kStateColumn]);
        return out;
    }
    std::string statesText() {
        std::string text = "states:";
        for (const std::string& state : states()) text += " " + common::gbkToUtf8(state);
        return text;
    }
    std::size_t countOf(const std::string& state) {
        const auto all = states();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), gbk(state)));
    }

    const Account account_;
    testing_support::ExchangeAndInstallation setup;
    testing_support::MessageBoxRecorder boxes{platform::kIdOk};
    CQuodeskDlg window{setup.folders};
    std::string code;
};

TEST_F(TradingEndToEnd, MarketBuyFillsAndThePositionFollowsThePrice) {
    order(0, QStringLiteral("2"));
    ASSERT_TRUE(pumpUntil([&] { return countOf("已成交") == 1; }, kLimitMs))
        << (boxes.texts().empty() ? std::string("no box") : boxes.texts()[0]) << " rows "
        << window.tradeDesk().orders().rows().size() << " pending "
        << window.tradeDesk().orders().pendingCount() << " problem "
        << form().problem().toStdString() << " sent-enabled " << form().submitButton().isEnabled();
    ASSERT_TRUE(pumpUntil([&] { return positions().list().rowCount() == 1; }, kLimitMs));
    EXPECT_EQ(positions().list().itemText(0, 1).toStdString(), code);
    EXPECT_EQ(positions().list().itemText(0, 2), QStringLiteral("买"));
    const QString profit = positions().list().itemText(0, 5);
    EXPECT_NE(profit, QStringLiteral("---"));
    EXPECT_TRUE(pumpUntil([&] { return positions().list().itemText(0, 5) != profit; }, kLimitMs));
    EXPECT_EQ(orders().list().rowCount(), 1);
    // Today's trades list the fill when their page is chosen.
    ASSERT_TRUE(pumpUntil([&] { return window.tradeDesk().busy().idle(); }, kLimitMs));
    desk().tree().setCurrentItem(desk().tree().topLevelItem(2));  // 当日成交
    auto& trades = *dynamic_cast<CDealDlg*>(desk().page(desk::kTradesPage));
    EXPECT_TRUE(pumpUntil([&] { return trades.list().rowCount() == 1; }, kLimitMs));
    EXPECT_TRUE(pumpUntil([&] { return window.tradeDesk().busy().idle(); }, kLimitMs));
    // The trade history of yesterday and today lists the order.
    desk().tree().setCurrentItem(desk().tree().topLevelItem(4));  // 查询
    auto& queries = *dynamic_cast<CFindDlg*>(desk().page(desk::kQueriesPage));
    queries.tabs().setCurrentIndex(1);
    QTest::mouseClick(&queries.page(CQueryPage::History).queryButton(), Qt::LeftButton);
    const std::string orderId = window.tradeDesk().orders().rows()[0][ui::kOrderIdColumn];
    EXPECT_TRUE(pumpUntil(
        [&] {
            return queries.page(CQueryPage::History)
                .box()
                .toPlainText()
                .contains(QString::fromStdString(orderId));
        },
        kLimitMs))
        << queries.page(CQueryPage::History).box().toPlainText().toStdString() << " / "
        << (boxes.texts().empty() ? std::string() : boxes.texts()[0]);
    EXPECT_TRUE(
        queries.page(CQueryPage::History).box().toPlainText().startsWith(QStringLiteral("合约")));
    EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(TradingEndToEnd, LimitOrdersRestAreCancelledAndCancelAllTakesOnlyWorkingOnes) {
    order(1, QStringLiteral("1"), QStringLiteral("1.00"));  // far below: it rests
    ASSERT_TRUE(pumpUntil([&] { return countOf("已提交") == 1; }, kLimitMs));
    // In today's orders a chosen order is not cancelled: 撤单 and 全部撤单 are off and look it.
    chooseOrder(0);
    EXPECT_FALSE(orders().cancelButton().isEnabled());
    EXPECT_FALSE(orders().cancelAllButton().isEnabled());
    EXPECT_EQ(orders().cancelAllButton().textColour(), kDimText);
    // In the cancellable orders it is.
    QTest::mouseClick(orders().cancellableTab().button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return window.tradeDesk().busy().idle(); }, kLimitMs));
    chooseOrder(0);
    ASSERT_TRUE(orders().cancelButton().isEnabled());
    EXPECT_NE(orders().cancelButton().textColour(), kDimText);
    QTest::mouseClick(&orders().cancelButton(), Qt::LeftButton);
    // Cancelled, it leaves the cancellable list: 可撤 holds working orders only.
    ASSERT_TRUE(pumpUntil([&] { return orders().list().rowCount() == 0; }, kLimitMs))
        << (boxes.texts().empty() ? std::string("no box") : boxes.texts()[0]) << " "
        << statesText();
    EXPECT_TRUE(window.tradeDesk().orders().rows().empty());
    EXPECT_TRUE(orders().cancellableTab().highlighted);
    EXPECT_TRUE(pumpUntil([&] { return window.tradeDesk().busy().idle(); }, kLimitMs));

    // Two resting orders and a filled one: cancel-all in the cancellable list cancels exactly
    // the two, then clears the list and leaves 可撤 lit.
    order(1, QStringLiteral("1"), QStringLiteral("1.00"));
    ASSERT_TRUE(pumpUntil([&] { return countOf("已提交") == 1; }, kLimitMs));
    order(1, QStringLiteral("2"), QStringLiteral("2.00"));
    ASSERT_TRUE(pumpUntil([&] { return countOf("已提交") == 2; }, kLimitMs));
    order(0, QStringLiteral("1"));
    ASSERT_TRUE(pumpUntil([&] { return countOf("已成交") == 1; }, kLimitMs));
    QTest::mouseClick(orders().cancellableTab().button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil(
        [&] { return window.tradeDesk().busy().idle() && orders().cancelAllButton().isEnabled(); },
        kLimitMs));
    EXPECT_EQ(orders().list().rowCount(), 2);
    QTest::mouseClick(&orders().cancelAllButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil(
        [&] { return window.tradeDesk().busy().idle() && orders().list().rowCount() == 0; },
        kLimitMs));
    EXPECT_TRUE(orders().cancellableTab().highlighted);
    EXPECT_FALSE(orders().allTab().highlighted);
    // 全部 lists the day: three cancelled, one filled, nothing working.
    QTest::mouseClick(orders().allTab().button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil(
        [&] { return window.tradeDesk().busy().idle() && countOf("已取消") == 3; }, kLimitMs));
    EXPECT_EQ(countOf("已成交"), 1u);
    EXPECT_EQ(countOf("已提交"), 0u);
    EXPECT_EQ(orders().list().rowCount(), 4);
    // The only boxes asked about the limit prices far from the market (and were answered 确定).
    for (const std::string& text : boxes.texts())
        EXPECT_EQ(text.rfind("此委托超出限额：价格偏离最新价", 0), 0u) << text;
}

// The trader's own on the chart: a resting limit order's line goes at once with its cancel; a
// fill leaves its mark and the position its average cost line.
TEST_F(TradingEndToEnd, OwnOrdersFillsAndTheAverageCostShowOnTheCandles) {
    QTest::keyClick(&window.page(0)->list(), Qt::Key_Return);
    auto& candles = *dynamic_cast<CKChartDlg*>(window.charts().candlePane().chart());
    ASSERT_TRUE(pumpUntil(
        [&] { return !window.charts().views().fetching() && candles.model().code() == code; },
        kLimitMs));
    const auto kinds = [&] {
        std::vector<int> out;
        for (const ChartOrderMark& mark : candles.ownMarks()) out.push_back(mark.kind);
        return out;
    };
    order(1, QStringLiteral("2"), QStringLiteral("1.00"));  // far below: it rests
    ASSERT_TRUE(pumpUntil([&] { return kinds() == std::vector<int>{0}; }, kLimitMs));
    EXPECT_EQ(candles.ownMarks()[0].label, gbk("买 2 @ 1.00"));
    chooseNode(1);
    QTest::mouseClick(orders().cancellableTab().button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return window.tradeDesk().busy().idle(); }, kLimitMs));
    chooseOrder(0);
    QTest::mouseClick(&orders().cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return kinds().empty(); }, kLimitMs));
    chooseNode(0);
    order(0, QStringLiteral("1"));  // at the market: it fills
    ASSERT_TRUE(pumpUntil(
        [&] {
            return kinds() == std::vector<int>{ChartOrderMark::Fill, ChartOrderMark::AverageCost};
        },
        kLimitMs));
    // The day's log tells the story: the login, the orders and the cancel sent, the exchange's
    // answers; never the password.
    std::string log;
    for (const auto& file : std::filesystem::directory_iterator(setup.folders.log))
        if (file.path().extension() == ".log") {
            std::ifstream in(file.path());
            log.assign(std::istreambuf_iterator<char>(in), {});
        }
    for (const char* line : {"login: logged in as trading", "order: sent ", "cancel: order ",
                             "answer: client id ", "link: link 3 state 1"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("analog123"), std::string::npos);
}

// A dropped QUERY link shows in status pane 2 and empties the desk's lists until it is back, when
// they fill again; a dropped TRADE link shows in pane 1 and in the panel's notice.
TEST_F(TradingEndToEnd, DroppedLinksShowInTheStatusBarAndTheDeskListsComeBack) {
    order(1, QStringLiteral("1"), QStringLiteral("1.00"));  // far below: it rests
    ASSERT_TRUE(pumpUntil([&] { return countOf("已提交") == 1; }, kLimitMs));
    chooseNode(1);
    ASSERT_TRUE(pumpUntil([&] { return orders().list().rowCount() == 1; }, kLimitMs));
    const auto pane = [&](int p) { return window.statusBar().paneText(p); };

    setup.exchange->refuseConnections(std::chrono::seconds(3));
    setup.exchange->dropLinks(sim::QueryLink);
    ASSERT_TRUE(
        pumpUntil([&] { return pane(2) == QStringLiteral("查询服务器：正在重连"); }, kLimitMs));
    EXPECT_EQ(orders().list().rowCount(), 0);
    ASSERT_TRUE(
        pumpUntil([&] { return pane(2) == QStringLiteral("查询服务器：连接成功"); }, kLimitMs));
    EXPECT_TRUE(pumpUntil([&] { return orders().list().rowCount() == 1; }, kLimitMs));

    setup.exchange->refuseConnections(std::chrono::seconds(3));
    setup.exchange->dropLinks(sim::TradeLink);
    ASSERT_TRUE(
        pumpUntil([&] { return pane(1) == QStringLiteral("交易服务器：正在重连"); }, kLimitMs));
    // The desk covers the panel: its header is where the trader reads it.
    EXPECT_EQ(desk().header().greeting, gbk("交易服务器已断开, 正在重连中...！"));
    EXPECT_TRUE(
        pumpUntil([&] { return pane(1) == QStringLiteral("交易服务器：连接成功"); }, kLimitMs));
}

TEST_F(TradingEndToEnd, AFatFingerNeverReachesTheMarketAndTheExchangeGuardsTheFunds) {
    // Ten million lots: refused at once, nothing sent.
    order(0, QStringLiteral("10000000"));
    ASSERT_TRUE(pumpUntil(
        [&] { return boxSaid("委托手数 10000000 超过单笔上限 1000 手，委托未发送！"); }, kLimitMs));
    // 150 lots: the trader is asked, and Enter in the box answers 取消.
    QString asked;
    {
        platform::ScopedMessageBoxPresenter dialogs(platform::qtMessageBoxPresenter());
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            answer.stop();
            asked = box->text();
            testing_support::keepPicture(*box, "order-guard.png");
            QTest::keyClick(box, Qt::Key_Return);
        });
        answer.start(50);
        order(0, QStringLiteral("150"));
    }
    EXPECT_TRUE(asked.contains(QStringLiteral("账户：模拟账户"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("方向：买入\n手数：150"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("名义金额："))) << asked.toStdString();
    QTest::qWait(300);
    EXPECT_TRUE(window.tradeDesk().orders().rows().empty());
    EXPECT_EQ(window.tradeDesk().orders().pendingCount(), 0u);

    // With the guard raised (and the order confirmed) the exchange refuses what the funds cannot
    // carry: 已作废 with its reason, and the funds do not move.
    ASSERT_TRUE(pumpUntil([&] { return !desk().header().funds.empty(); }, kLimitMs));
    const std::string funds = desk().header().funds;
    platform::Profile(setup.folders.program + "Config.ini")
        .writeString("OrderGuardAnalog", "RefuseLots", "100000000");
    order(0, QStringLiteral("10000000"));
    ASSERT_TRUE(pumpUntil([&] { return countOf("已作废") == 1; }, kLimitMs));
    EXPECT_EQ(form().notice(), QStringLiteral("委托已作废：资金不足"));
    QTest::qWait(500);
    EXPECT_EQ(desk().header().funds, funds);
    EXPECT_EQ(positions().list().rowCount(), 0);
}

TEST_F(TradingEndToEnd, RefusedOrdersSendNothing) {
    // A stop buy at the last price.
    const std::string last = window.board().groups()[0].contracts[0].quote.last;
    order(2, QStringLiteral("1"), QString::fromStdString(last));
    ASSERT_TRUE(pumpUntil([&] { return !boxes.texts().empty(); }, kLimitMs));
    EXPECT_EQ(boxes.texts()[0], "买入价 必须大于当前合约的最新价！");
    // A quantity that is no whole number: the form says so and sends nothing.
    order(0, QStringLiteral("0"));
    EXPECT_FALSE(form().problem().isEmpty());
    QTest::qWait(300);
    EXPECT_TRUE(window.tradeDesk().orders().rows().empty());
    // The desk's 浮动 floats the panel and docks it again; 隐藏 hides it. A floating panel moves
    // by a drag of its top strip, which the desk's header covers.
    QTest::mouseClick(&desk(), Qt::LeftButton, {}, desk().floatButton().center());
    EXPECT_TRUE(window.tradePanel().isWindow());
    const QPoint before = window.tradePanel().pos();
    QTest::mousePress(&desk(), Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseRelease(&desk(), Qt::LeftButton, {}, QPoint(260, 50));
    EXPECT_EQ(window.tradePanel().pos(), before + QPoint(60, 40));
    QTest::mousePress(&desk(), Qt::LeftButton, {}, QPoint(200, 60));  // below the strip
    QTest::mouseRelease(&desk(), Qt::LeftButton, {}, QPoint(260, 100));
    EXPECT_EQ(window.tradePanel().pos(), before + QPoint(60, 40));
    QTest::mouseClick(&desk(), Qt::LeftButton, {}, desk().floatButton().center());
    EXPECT_FALSE(window.tradePanel().isWindow());
    chooseNode(3);  // 持仓
    QTest::mouseClick(&desk(), Qt::LeftButton, {}, desk().hideButton().center());
    EXPECT_FALSE(window.tradePanel().isVisible());
    // F12 shows it again, on its first page.
    QTest::keyClick(&window, Qt::Key_F12);
    EXPECT_TRUE(window.tradePanel().isVisible());
    EXPECT_EQ(desk().currentNode(), desk::kTradeNode);
}

// The form's notice tells of the last order: 委托已发送 gives way to the exchange's answer, and an
// order the guard refuses never shows the one before's notice behind its box.
TEST_F(TradingEndToEnd, TheNoticeTellsOfTheLastOrder) {
    order(0, QStringLiteral("1"));
    ASSERT_TRUE(pumpUntil([&] { return countOf("已成交") == 1; }, kLimitMs));
    EXPECT_TRUE(
        pumpUntil([&] { return form().notice() == QStringLiteral("委托已成交"); }, kLimitMs))
        << form().notice().toStdString();
    QString behindTheBox = QStringLiteral("no box");
    {
        platform::ScopedMessageBoxPresenter noticeAtTheBox(
            [&](const std::string&, const std::string&, platform::BoxButtons) {
                behindTheBox = form().notice();
                return platform::kIdOk;
            });
        order(0, QStringLiteral("10000000"));  // over the guard's limit: refused, not sent
    }
    EXPECT_TRUE(behindTheBox.isEmpty()) << behindTheBox.toStdString();
    EXPECT_EQ(form().notice(), QStringLiteral("委托未发送"));
}

TEST_F(TradingEndToEnd, BusyQueriesSayWhatRunsAndTimeOutOnTheSixthTick) {
    window.tradeDesk().setTickLength(std::chrono::milliseconds(100));
    setup.exchange->stallReplies(std::chrono::seconds(60));
    QTest::mouseClick(positions().sideTab().button, Qt::LeftButton);  // 持仓
    ASSERT_EQ(window.tradeDesk().busy().kind(), ui::BusySlot::kPositions);
    // A second query while the first runs says which one runs and sends nothing.
    QTest::mouseClick(positions().sideTab().button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return boxSaid("正在查询“持仓”！"); }, kLimitMs));
    EXPECT_EQ(window.tradeDesk().busy().kind(), ui::BusySlot::kPositions);
    // An order meanwhile is stopped by the running query before its own checks (a stop buy at
    // the last price would be refused for its price).
    order(2, QStringLiteral("1"),
          QString::fromStdString(window.board().groups()[0].contracts[0].quote.last));
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[1], "正在查询“持仓”！");
    // No reply: the query times out on the sixth tick of the desk's timer, while still stalled.
    ASSERT_TRUE(pumpUntil([&] { return boxSaid("查询“持仓”超时！"); }, kLimitMs));
    EXPECT_TRUE(window.tradeDesk().busy().idle());
    // Once the exchange answers again, the next query runs and ends.
    setup.exchange->stallReplies(std::chrono::milliseconds(1));
    QTest::qWait(200);
    QTest::mouseClick(positions().sideTab().button, Qt::LeftButton);
    EXPECT_TRUE(pumpUntil([&] { return window.tradeDesk().busy().idle(); }, kLimitMs));
    EXPECT_EQ(boxes.texts().size(), 3u);
}

// The exchange fills an order and its answers are lost in a TRADE drop: the row says 状态未知
// from the drop on, shows the fill once the link is back without a click, and nothing is sent
// again.
TEST_F(TradingEndToEnd, AnOrderWhoseAnswersWereLostIsUnknownUntilTheDeskLearnsItsFill) {
    const auto stored = [&] { return sim::Store(setup.options.database).orders("trading").size(); };
    setup.exchange->stallReplies(std::chrono::milliseconds(3000));
    order(0, QStringLiteral("1"));
    ASSERT_TRUE(pumpUntil([&] { return stored() == 1; }, kLimitMs));
    setup.exchange->dropLinks(sim::TradeLink);
    ASSERT_TRUE(pumpUntil([&] { return countOf("状态未知") == 1; }, kLimitMs));
    testing_support::keepPicture(desk(), "order-unknown.png");
    EXPECT_EQ(form().notice(),
              QStringLiteral("交易连接中断，委托状态未知：重连后自动查询，请勿重复下单"));
    EXPECT_TRUE(
        pumpUntil([&] { return countOf("已成交") == 1 && countOf("状态未知") == 0; }, kLimitMs));
    EXPECT_TRUE(pumpUntil(
        [&] { return form().notice() == QStringLiteral("已重新查询，委托状态已更新"); }, kLimitMs));
    EXPECT_EQ(window.tradeDesk().orders().rows().size(), 1u);
    EXPECT_EQ(stored(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return positions().list().rowCount() == 1; }, kLimitMs));
}

// 查询 on the funds tab: the exchange's statement fills the box once, whatever other summaries
// come meanwhile or after.
TEST_F(TradingEndToEnd, TheFundsStatementFillsItsBoxOnce) {
    chooseNode(4);  // 查询
    CQueryPage& funds =
        dynamic_cast<CFindDlg*>(desk().page(desk::kQueriesPage))->page(CQueryPage::Funds);
    QTest::mouseClick(&funds.queryButton(), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return funds.box().toPlainText().count(QLatin1Char('\n')) >= 3; },
                          kLimitMs));
    order(0, QStringLiteral("1"));  // a fill: the exchange's summary moves with it
    ASSERT_TRUE(pumpUntil([&] { return countOf("已成交") == 1; }, kLimitMs));
    pumpUntil([] { return false; }, 1000);
    EXPECT_EQ(funds.box().toPlainText().count(QStringLiteral("币种")), 1);
    testing_support::keepPicture(desk(), "funds-report.png");
}

TEST_F(TradingEndToEnd, HistoryDatesThatCannotBeQueriedAreRefusedOnThePage) {
    chooseNode(4);  // 查询
    const std::string today =
        QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
    const std::string tomorrow =
        QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd")).toStdString();
    const struct {
        std::string start, end, notice;
    } cases[] = {
        {"20260230", today, "输入的日期不存在!"},
        {today, tomorrow, "只能查询今日以前的日期!"},
        {"2026121", today, "查询日期格式错误!"},
        {today, "", "查询日期不能为空!"},
    };
    for (const auto& c : cases) {
        // The date fields cannot hold these dates: the request is sent as the page would.
        const QueryRequest request{gbk("查询"), {}, c.start, c.end};
        window.send(desk::kQueryCommand, reinterpret_cast<platform::WParam>(&request), 0);
        EXPECT_EQ(history().notice().text, gbk(c.notice)) << c.start << ".." << c.end;
        EXPECT_EQ(history().notice().colour, common::rgb(255, 0, 0));
        EXPECT_TRUE(window.tradeDesk().busy().idle());
    }
    // Enter in a date field queries the page's own dates, yesterday to today; the board above
    // stays.
    dynamic_cast<CFindDlg*>(desk().page(desk::kQueriesPage))->tabs().setCurrentIndex(1);
    QTest::keyClick(history().firstDate(), Qt::Key_Return);
    EXPECT_TRUE(history().notice().text.empty());
    EXPECT_FALSE(window.tradeDesk().busy().idle());  // the history query runs
    EXPECT_EQ(window.charts().views().view(), 0);
    EXPECT_TRUE(window.tabs().isVisible());
    EXPECT_TRUE(pumpUntil([&] { return window.tradeDesk().busy().idle(); }, kLimitMs));
    EXPECT_TRUE(boxes.texts().empty());
}

// F1 to F5 pressed while the desk's function tree has the focus choose its first five pages.
TEST_F(TradingEndToEnd, FunctionKeysOnTheDeskTreeChooseItsPages) {
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    CTreeCtrlEx& tree = desk().tree();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      tree.visualItemRect(tree.topLevelItem(0)).center());
    ASSERT_EQ(QApplication::focusWidget(), &tree);
    const struct {
        Qt::Key key;
        int node;
        desk::Page page;
    } cases[] = {
        {Qt::Key_F2, desk::kOrdersNode, desk::kOrdersPage},
        {Qt::Key_F3, desk::kTradesNode, desk::kTradesPage},
        {Qt::Key_F4, desk::kPositionsNode, desk::kPositionsPage},
        {Qt::Key_F5, desk::kQueriesNode, desk::kQueriesPage},
        {Qt::Key_F1, desk::kTradeNode, desk::kEntryPage},
    };
    for (const auto& c : cases) {
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_EQ(desk().currentNode(), c.node) << c.key;
        EXPECT_TRUE(desk().page(c.page)->isVisible()) << c.key;
    }
}

// The keyboard search typed on a chart opens the chosen contract there, in the chart's view and
// period, even after a position row had the charts follow its contract on the board.
TEST_F(TradingEndToEnd, AKeyboardSearchOnAChartOpensTheChosenContractThere) {
    order(0, QStringLiteral("1"));
    ASSERT_TRUE(pumpUntil([&] { return positions().list().rowCount() == 1; }, kLimitMs));
    QTest::mouseClick(&positions().list(), Qt::LeftButton, {}, QPoint(60, 24 + 12));
    const ui::ChartFollower* follower = window.charts().follower();
    ASSERT_NE(follower, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return follower->idle(); }, kLimitMs));
    ASSERT_EQ(follower->view(), 0);  // it followed the position on the board

    QTest::keyClick(&window.page(0)->list(), Qt::Key_Return);
    auto& candles = *dynamic_cast<CKChartDlg*>(window.charts().candlePane().chart());
    ASSERT_TRUE(pumpUntil(
        [&] { return !window.charts().views().fetching() && candles.model().code() == code; },
        kLimitMs));
    const std::string period = candles.model().period();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    QTest::mouseClick(&candles, Qt::LeftButton, {}, QPoint(100, 10));  // on the title
    ASSERT_EQ(QApplication::focusWidget(), &candles);
    const std::string gold = window.board().groups()[1].contracts[0].contract.code;
    for (const char c : gold) QTest::keyClick(QApplication::focusWidget(), c);
    ASSERT_TRUE(window.keyboardSearch().isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(window.charts().views().view(), 1);
    EXPECT_FALSE(window.tabs().isVisible());
    EXPECT_TRUE(pumpUntil(
        [&] {
            return !window.charts().views().fetching() && candles.model().code() == gold &&
                   candles.model().period() == period;
        },
        kLimitMs));
    EXPECT_EQ(window.page(1)->selectedCode(), gold);
}

// With another contract's candles shown, 持仓 in the desk's tree and a click on the position row:
// the candles follow the position's contract, in the same period, and the board selects it.
TEST_F(TradingEndToEnd, APositionRowMakesTheShownChartFollowItsContract) {
    order(0, QStringLiteral("1"));
    ASSERT_TRUE(pumpUntil([&] { return positions().list().rowCount() == 1; }, kLimitMs));
    window.tabs().setCurrentIndex(1);
    ASSERT_TRUE(pumpUntil(
        [&] {
            return window.page(1)->list().rowCount() > 0 &&
                   window.page(1)->list().itemText(0, 1) != QStringLiteral("---");
        },
        kLimitMs));
    QTest::mouseClick(&window.page(1)->list(), Qt::LeftButton, {}, QPoint(60, 33));
    QTest::keyClick(&window.page(1)->list(), Qt::Key_Return);
    auto& candles = *dynamic_cast<CKChartDlg*>(window.charts().candlePane().chart());
    const std::string gold = window.board().groups()[1].contracts[0].contract.code;
    ASSERT_TRUE(pumpUntil(
        [&] {
            return !window.charts().views().fetching() && candles.model().code() == gold &&
                   candles.idle();
        },
        kLimitMs));
    const std::string period = candles.model().period();

    CTreeCtrlEx& tree = desk().tree();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      tree.visualItemRect(tree.topLevelItem(3)).center());
    ASSERT_TRUE(positions().list().isVisible());
    QTest::mouseClick(&positions().list(), Qt::LeftButton, {}, QPoint(60, 24 + 12));
    EXPECT_TRUE(pumpUntil(
        [&] {
            return !window.charts().views().fetching() && candles.model().code() == code &&
                   candles.idle();
        },
        kLimitMs))
        << candles.model().code();
    EXPECT_EQ(candles.model().period(), period);
    EXPECT_EQ(window.charts().views().view(), 1);
    EXPECT_TRUE(window.charts().candlePane().isVisible());
    EXPECT_EQ(window.tabs().currentIndex(), 0);
    EXPECT_EQ(window.page(0)->selectedCode(), code);
}

class RealAccountTrading : public TradingEndToEnd {
  protected:
    RealAccountTrading() : TradingEndToEnd(Account{true, true}) {}
};

TEST_F(RealAccountTrading, OrdersFillAndThePasswordChangesWithinItsLengths) {
    order(0, QStringLiteral("1"));
    ASSERT_TRUE(pumpUntil([&] { return countOf("已成交") == 1; }, kLimitMs));
    ASSERT_TRUE(pumpUntil([&] { return window.tradeDesk().busy().idle(); }, kLimitMs));

    chooseNode(5);  // 修改密码
    // "修改" clicked, or Enter pressed in the last field.
    const auto change = [&](const QString& current, const QString& fresh, bool byEnter = false) {
        for (int i = 0; i < 3; ++i) password().field(i).clear();
        QTest::keyClicks(&password().field(0), current);
        QTest::keyClicks(&password().field(1), fresh);
        QTest::keyClicks(&password().field(2), fresh);
        if (byEnter)
            QTest::keyClick(&password().field(2), Qt::Key_Return);
        else
            QTest::mouseClick(&password().changeButton(), Qt::LeftButton);
    };
    change(QStringLiteral("demo123"), QString(21, QLatin1Char('a')));
    EXPECT_EQ(password().notice().text, gbk("新密码长度不能大于 20 位！"));
    EXPECT_EQ(password().notice().colour, common::rgb(216, 0, 15));
    change(QStringLiteral("demo123"), QStringLiteral("abc456"), true);
    EXPECT_EQ(window.charts().views().view(), 0);  // the board above stays
    EXPECT_TRUE(window.tabs().isVisible());
    ASSERT_TRUE(
        pumpUntil([&] { return password().notice().text == gbk("密码修改成功！"); }, kLimitMs))
        << common::gbkToUtf8(password().notice().text);
    EXPECT_EQ(password().notice().colour, common::rgb(0, 0, 255));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(password().field(i).text().isEmpty());  // kept nowhere
    // The session now holds the new password: the old one is no longer the current one.
    change(QStringLiteral("demo123"), QStringLiteral("abc789"));
    EXPECT_EQ(password().notice().text, gbk("当前密码不正确！"));

    // The QUERY link is lost: the desk's order and position lists are cleared at once.
    ASSERT_EQ(orders().list().rowCount(), 1);
    ASSERT_TRUE(pumpUntil([&] { return positions().list().rowCount() == 1; }, kLimitMs));
    setup.exchange->dropLinks(sim::QueryLink);
    ASSERT_TRUE(pumpUntil(
        [&] { return orders().list().rowCount() == 0 && positions().list().rowCount() == 0; },
        kLimitMs));
    // Every link drops at the exchange: each logs in again with the new password, and the
    // board, the desk and the account are live again.
    for (const sim::LinkKind kind : {sim::MarketLink, sim::TradeLink, sim::QueryLink})
        setup.exchange->dropLinks(kind);
    ASSERT_TRUE(pumpUntil(
        [&] {
            return setup.exchange->loggedInLinks(sim::TradeLink) == 1 &&
                   setup.exchange->loggedInLinks(sim::QueryLink) == 1 &&
                   setup.exchange->loggedInLinks(sim::MarketLink) >= 1 &&
                   window.tradeDesk().ready() &&
                   window.statusBar().paneText(1) == QStringLiteral("交易服务器：连接成功") &&
                   window.statusBar().paneText(2) == QStringLiteral("查询服务器：连接成功");
        },
        30000));
    const auto prices = [&] {
        QString all;
        for (int r = 0; r < 3; ++r) all += window.page(0)->list().itemText(r, 7);
        return all;
    };
    const QString board = prices();
    EXPECT_TRUE(pumpUntil([&] { return prices() != board; }, kLimitMs));
    EXPECT_TRUE(pumpUntil([&] { return positions().list().rowCount() == 1; }, kLimitMs));
    // The day's first order is listed again, then a second one fills beside it.
    ASSERT_TRUE(pumpUntil([&] { return countOf("已成交") == 1; }, kLimitMs)) << statesText();
    order(0, QStringLiteral("1"));
    EXPECT_TRUE(pumpUntil([&] { return countOf("已成交") == 2; }, kLimitMs)) << statesText();
    EXPECT_TRUE(boxes.texts().empty());
}

class ShortPages : public TradingEndToEnd {
  protected:
    ShortPages() : TradingEndToEnd(Account{false, true, 3}) {}
};

// Eight orders in pages of three, with every answer for page 2 sent twice: the trade history,
// today's orders and today's trades still list all eight.
TEST_F(ShortPages, APageSentTwiceLosesNoOrder) {
    // Each new order is scrolled into sight, however short the list's window.
    for (std::size_t filled = 1; filled <= 8; ++filled) {
        order(0, QStringLiteral("1"));
        ASSERT_TRUE(pumpUntil([&] { return countOf("已成交") == filled; }, kLimitMs));
        const CListCtrlEx& list = orders().list();
        EXPECT_GE(list.firstVisibleRow() + list.visibleRows(), static_cast<int>(filled));
    }
    ASSERT_LT(orders().list().visibleRows(), 8);
    ASSERT_TRUE(pumpUntil([&] { return window.tradeDesk().busy().idle(); }, kLimitMs));
    std::vector<std::string> ids;
    for (const ui::OrderRow& row : window.tradeDesk().orders().rows())
        ids.push_back(row[ui::kOrderIdColumn]);
    setup.exchange->repeatPage(2);

    chooseNode(4);  // 查询
    const QueryRequest request{
        gbk("查询"),
        {},
        QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")).toStdString(),
        QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString()};
    window.send(desk::kQueryCommand, reinterpret_cast<platform::WParam>(&request), 0);
    ASSERT_TRUE(pumpUntil([&] { return window.tradeDesk().busy().idle(); }, kLimitMs));
    const QString report = history().box().toPlainText();
    for (const std::string& id : ids)
        EXPECT_TRUE(report.contains(QString::fromStdString(id))) << id << "\n"
                                                                 << report.toStdString();

    QTest::mouseClick(orders().allTab().button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return window.tradeDesk().busy().idle(); }, kLimitMs));
    EXPECT_EQ(orders().list().rowCount(), 8);

    chooseNode(2);  // 当日成交
    auto& trades = *dynamic_cast<CDealDlg*>(desk().page(desk::kTradesPage));
    EXPECT_TRUE(
        pumpUntil([&] { return window.tradeDesk().busy().idle() && trades.list().rowCount() == 8; },
                  kLimitMs))
        << trades.list().rowCount() << " " << window.tradeDesk().busy().kind();
    EXPECT_TRUE(boxes.texts().empty());
}

class AccountWithoutTradeServer : public TradingEndToEnd {
  protected:
    AccountWithoutTradeServer() : TradingEndToEnd(Account{false, false}) {}
};

TEST_F(AccountWithoutTradeServer, SaysNoAccountAndSendsNoOrder) {
    EXPECT_EQ(window.statusBar().paneText(1), QStringLiteral("未开户"));
    EXPECT_EQ(desk().header().linkOn, 1);  // the account-opening notice comes with its link
    order(0, QStringLiteral("1"));
    ASSERT_TRUE(pumpUntil([&] { return !boxes.texts().empty(); }, kLimitMs));
    EXPECT_EQ(boxes.texts()[0], "未开户，无法进行交易，请开户后操作！");
    EXPECT_TRUE(window.tradeDesk().orders().rows().empty());
}

}  // namespace
