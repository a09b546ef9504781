// The desk through a host test window: every message of the channel reaches its page, the pages
// and the desk answer the host with the right records, nodes and F1-F5 choose pages, the order
// panel folds.
#include "common/TextCodec.h"
#include "platform/SaveDialog.h"
#include "platform/gui/Fonts.h"
#include "plugins/desk/CBusinessPlatformDlg.h"
#include "plugins/desk/Desktra.h"
#include "plugins/pages/Condora/CConditionListDlg.h"
#include "plugins/pages/Fillora/CDealDlg.h"
#include "plugins/pages/Holdora/CPositionDlg.h"
#include "plugins/pages/Keyora/CPassWordDlg.h"
#include "plugins/pages/Ordora/CDayCommissionDlg.h"
#include "plugins/pages/Seekra/CFindDlg.h"
#include "plugins/pages/core/DeskChannel.h"
#include "tests/support/OffscreenGrab.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempFolder.h"
#include "widgets/CEditEx.h"
#include "widgets/CGuiDateTimeCtrl.h"
#include "widgets/CGuiRadioButton.h"
#include "widgets/CLayerButton.h"
#include "widgets/CListCtrlEx.h"
#include "widgets/CRichEditCtrlEx.h"
#include "widgets/CTabCtrlEx.h"
#include "widgets/CTreeCtrlEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

namespace {

using common::gbk;

// The host: keeps a copy of what each message carried (records live only during the send).
class Host : public platform::MessageSink {
  public:
    // A message id with the texts copied out of its record, because the record is only valid while
    // send runs.
    struct Heard {
        unsigned message;
        std::vector<std::string> texts;
    };
    // Reads WParam according to the message id: the orders command as caption and joined rows, a
    // query request as its four strings, a query tab as its caption, a password change as its
    // three fields, an order form as its texts. Any other message is read as a std::string. Every
    // message is recorded and answered with 0.
    platform::LResult send(unsigned message, platform::WParam w, platform::LParam) override {
        Heard heard{message, {}};
        switch (message) {
            case desk::kOrdersCommand: {
                const auto& t = *reinterpret_cast<const desk::OrdersMessageText*>(w);
                heard.texts = {t.caption, t.rows};
                break;
            }
            case desk::kQueryCommand: {
                const auto& r = *reinterpret_cast<const QueryRequest*>(w);
                heard.texts = {r.command, r.queryDate, r.startDate, r.endDate};
                break;
            }
            case desk::kQueryTab:
                heard.texts = {reinterpret_cast<const QueryTab*>(w)->caption};
                break;
            case desk::kPasswordChange: {
                const auto& r = *reinterpret_cast<const PasswordChange*>(w);
                heard.texts = {r.current, r.fresh, r.again};
                break;
            }
            case desk::kOrderEntryEvent: {
                const auto& f = *reinterpret_cast<const OrderForm*>(w);
                heard.texts.assign(f.texts.begin(), f.texts.end());
                break;
            }
            default:
                heard.texts = {*reinterpret_cast<const std::string*>(w)};
        }
        heard_.push_back(std::move(heard));
        return 0;
    }
    // Posted messages are accepted but not recorded; the tests check only sent ones.
    bool post(unsigned, platform::WParam, platform::LParam) override { return true; }
    // Returns copies of the recorded messages with the given id, in arrival order; empty if none
    // came.
    std::vector<Heard> of(unsigned message) const {
        std::vector<Heard> out;
        for (const Heard& h : heard_)
            if (h.message == message) out.push_back(h);
        return out;
    }
    void clear() { heard_.clear(); }

  private:
    std::vector<Heard> heard_;
};

class DeskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window.resize(1200, 380);
        // Creates the desk in window with host as its sink. The cast is null if another type comes
        // back, and the ASSERT then ends the test.
        desk = dynamic_cast<CBusinessPlatformDlg*>(Dll_ShowBusinessPlatformDlg(&window, &host));
        ASSERT_NE(desk, nullptr);
        // The fixed x positions the tests expect (532, 142, 131) are taken at this size.
        desk->resize(1200, 380);
        window.show();
    }
    // Callers must name the page's actual class, since the cast result is dereferenced.
    template <typename Page>
    Page& page(desk::Page which) {
        return *dynamic_cast<Page*>(desk->page(which));
    }
    // For each row sends one kInsertRow at index r, then one kSetCell per cell, so a row exists
    // before its cells are set. For example {{"a", "b"}} sends insert(0), set(0, 0, "a"), set(0,
    // 1, "b"). Each record lives on the stack only for its send.
    void rows(unsigned message, const std::vector<std::vector<std::string>>& cells) {
        for (std::size_t r = 0; r < cells.size(); ++r) {
            PageRowUpdate insert{kInsertRow, static_cast<int>(r), 0, {}};
            desk->send(message, reinterpret_cast<platform::WParam>(&insert), 0);
            for (std::size_t c = 0; c < cells[r].size(); ++c) {
                PageRowUpdate set{kSetCell, static_cast<int>(r), static_cast<int>(c), cells[r][c]};
                desk->send(message, reinterpret_cast<platform::WParam>(&set), 0);
            }
        }
    }
    // Selects a top-level node the way a selection change does; the tests use 2, 4 and 5 for the
    // trades, 查询 and 修改密码 nodes.
    void chooseNode(int index) { desk->tree().setCurrentItem(desk->tree().topLevelItem(index)); }
    QWidget window;
    Host host;
    CBusinessPlatformDlg* desk = nullptr;
};

TEST_F(DeskTest, StartsOnTheTradeNodeWithEveryPageAndTheOrderEntry) {
    // Every page exists when the order entry library loads; the failing case is the test without
    // it below.
    for (int p = 0; p < desk::kPageCount; ++p)
        EXPECT_NE(desk->page(static_cast<desk::Page>(p)), nullptr) << p;
    // An empty notice means the order entry page loaded.
    EXPECT_EQ(desk->entryNotice(), QString());
    EXPECT_TRUE(desk->page(desk::kEntryPage)->isVisible());
    EXPECT_TRUE(desk->page(desk::kPositionsPage)->isVisible());
    EXPECT_TRUE(desk->page(desk::kOrdersPage)->isVisible());
    EXPECT_FALSE(desk->page(desk::kTradesPage)->isVisible());
    // 532 is the pages' x with the order panel open.
    EXPECT_EQ(desk->page(desk::kPositionsPage)->x(), 532);
    // The order entry page folds its panel (3024): the pages start at x = 142.
    desk->send(desk::kOrderPanelFold, 1, 0);
    EXPECT_EQ(desk->page(desk::kPositionsPage)->x(), 142);
    // Unfolding puts the pages back at 532.
    desk->send(desk::kOrderPanelFold, 0, 0);
    EXPECT_EQ(desk->page(desk::kPositionsPage)->x(), 532);
}

// Moving the mouse over the header's images names them in a tooltip, which goes elsewhere.
TEST_F(DeskTest, TheHeaderImagesCarryTooltips) {
    // Moves the mouse and also sends a MouseMove event straight to the desk; returns the tooltip's
    // text if one shows, else an empty string.
    const auto tipAt = [&](const QPoint& at) {
        QTest::mouseMove(desk, at);
        QMouseEvent move(QEvent::MouseMove, at, desk->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(desk, &move);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(desk->hideButton().center()), QStringLiteral("隐藏"));
    EXPECT_EQ(tipAt(desk->floatButton().center()), QStringLiteral("浮动"));
    // A spot with no header image; the tooltip must then hide within 2000 ms.
    tipAt(QPoint(400, 200));
    EXPECT_TRUE(testing_support::pumpUntil([] { return !QToolTip::isVisible(); }, 2000));
}

TEST_F(DeskTest, RowsButtonsAndNoticesReachTheirPages) {
    // The one position's column 5 holds -0.01, which is coloured kGreen.
    rows(desk::kPositionRows,
         {{gbk("原油1702"), "CL1702", gbk("买"), "2", "45.10", "-0.01", "USD"}});
    auto& positions = page<CPositionDlg>(desk::kPositionsPage);
    ASSERT_EQ(positions.list().rowCount(), 1);
    EXPECT_EQ(positions.list().rowColours(0)->at(5), pages::kGreen);
    rows(desk::kOrdersRows, {{"09:30:00", "a", "CL1702", "M", gbk("卖"), "45", "1", "0",
                              gbk("已下单"), "0", "0", "101"},
                             {"09:31:00", "b", "GC1702", "L", gbk("买"), "1280", "2", "2",
                              gbk("已成交"), "0", "1280", "102"},
                             {"09:32:00", "c", "SI1702", "L", gbk("买"), "16", "1", "0",
                              gbk("已下单"), "0", "0", "103"}});
    auto& orders = page<CDayCommissionDlg>(desk::kOrdersPage);
    EXPECT_EQ(orders.list().rowCount(), 3);
    rows(desk::kTradesRows, {{"09:31:00", "b", "GC1702", gbk("买"), "1280", "2", "102"}});
    EXPECT_EQ(page<CDealDlg>(desk::kTradesPage).list().rowCount(), 1);

    // Buttons: the host switches 撤单 off and dims 可撤.
    PageButtonState off{gbk("撤单"), 0, 1};
    desk->send(desk::kOrdersButtons, reinterpret_cast<platform::WParam>(&off), 0);
    EXPECT_FALSE(orders.cancelButton().isEnabled());
    // With flags 1, 0 the 可撤 tab loses its highlight and 全部 gets it.
    PageButtonState dim{gbk("可撤"), 1, 0};
    desk->send(desk::kOrdersButtons, reinterpret_cast<platform::WParam>(&dim), 0);
    EXPECT_FALSE(orders.cancellableTab().highlighted);
    EXPECT_TRUE(orders.allTab().highlighted);
    // With flags 0, 0 on the positions page the 持仓 side tab's button ends disabled.
    PageButtonState tab{gbk("持仓"), 0, 0};
    desk->send(desk::kPositionButtons, reinterpret_cast<platform::WParam>(&tab), 0);
    EXPECT_FALSE(positions.sideTab().button->isEnabled());

    // Query texts and notices, the password notice.
    RichTextRecord format{
        kFormatAndAppend, gbk("资金余额: 1000\n"), gbk("新宋体"), 0x0000FF, 200, 1};
    desk->send(desk::kQueryFundsText, reinterpret_cast<platform::WParam>(&format), 0);
    RichTextRecord more{kAppendText, gbk("可用: 900"), {}, 0, 0, 0};
    desk->send(desk::kQueryFundsText, reinterpret_cast<platform::WParam>(&more), 0);
    auto& queries = page<CFindDlg>(desk::kQueriesPage);
    EXPECT_EQ(queries.page(CQueryPage::Funds).box().toPlainText(),
              QStringLiteral("资金余额: 1000\n可用: 900"));
    PageNotice history{gbk("查询中"), 0x0000FF};
    desk->send(desk::kQueryHistoryNotice, reinterpret_cast<platform::WParam>(&history), 0);
    EXPECT_EQ(queries.page(CQueryPage::History).notice().text, gbk("查询中"));
    // kClearText empties the funds box entirely.
    RichTextRecord clear{kClearText, {}, {}, 0, 0, 0};
    desk->send(desk::kQueryFundsText, reinterpret_cast<platform::WParam>(&clear), 0);
    EXPECT_TRUE(queries.page(CQueryPage::Funds).box().toPlainText().isEmpty());
    PageNotice changed{gbk("密码修改成功"), 0x008000};
    desk->send(desk::kPasswordNotice, reinterpret_cast<platform::WParam>(&changed), 0);
    EXPECT_EQ(page<CPassWordDlg>(desk::kPasswordPage).notice().text, gbk("密码修改成功"));
    // The header record's greeting comes back unchanged from desk->header().
    DeskHeaderInfo header{0xFFFFFF, gbk("张三，你好！"), 0, gbk("可用资金：5000"), 0, "", 0, 0};
    desk->send(desk::kHeaderInfo, reinterpret_cast<platform::WParam>(&header), 0);
    EXPECT_EQ(desk->header().greeting, gbk("张三，你好！"));
}

// The funds and history reports pad their columns by a character's byte count (a Chinese
// character takes two): in the report's fixed-width face they line up.
TEST_F(DeskTest, TheReportsColumnsLineUp) {
    // The first label is four Chinese characters, eight bytes in GBK, as wide as the eight ASCII
    // characters of the other two, so padding by bytes puts each X at the same column in the
    // fixed-width face.
    RichTextRecord report{kFormatAndAppend,
                          gbk("资金余额:  X\nabcdefgh:  X\n12345678:  X"),
                          gbk("新宋体"),
                          0x000000,
                          200,
                          0};
    desk->send(desk::kQueryFundsText, reinterpret_cast<platform::WParam>(&report), 0);
    chooseNode(4);  // 查询
    CRichEditCtrlEx& box = page<CFindDlg>(desk::kQueriesPage).page(CQueryPage::Funds).box();
    ASSERT_TRUE(box.isVisible());
    const QImage image = testing_support::grabWidget(box);
    // The right edge of the ink of each line: the three X's end at one x.
    std::vector<int> rightEdges;
    // Scans each pixel row for its rightmost dark pixel (lightness below 128) between x = 2 and 20
    // pixels short of the right edge. When a run of inked rows ends, the largest x over the run is
    // stored, giving one edge per text line. A line whose ink reaches the last row is not stored.
    int right = -1;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        int rowRight = -1;
        for (int x = 2; x < image.width() - 20; ++x)
            if (image.pixelColor(x, y).lightness() < 128) rowRight = x;
        if (rowRight >= 0) {
            right = std::max(right, rowRight);
            inLine = true;
        } else if (inLine) {
            rightEdges.push_back(right);
            right = -1;
            inLine = false;
        }
    }
    // Exactly three inked lines, one per report line.
    ASSERT_EQ(rightEdges.size(), 3u);
    EXPECT_EQ(rightEdges[0], rightEdges[1]);
    EXPECT_EQ(rightEdges[1], rightEdges[2]);
}

TEST_F(DeskTest, PagesAnswerTheHostWithTheirRecords) {
    rows(desk::kOrdersRows,
         {{"t", "a", "CL1702", "M", gbk("卖"), "45", "1", "0", gbk("已下单"), "0", "0", "101"},
          {"t", "b", "GC1702", "L", gbk("买"), "1280", "2", "0", gbk("已下单"), "0", "0", "102"}});
    auto& orders = page<CDayCommissionDlg>(desk::kOrdersPage);
    // 全部撤单 sends one kOrdersCommand whose rows text joins each row's cells with "," and ends every
    // row with ";".
    QTest::mouseClick(&orders.cancelAllButton(), Qt::LeftButton);
    ASSERT_EQ(host.of(desk::kOrdersCommand).size(), 1u);
    EXPECT_EQ(host.of(desk::kOrdersCommand)[0].texts,
              (std::vector<std::string>{gbk("全部撤单"),
                                        "t,a,CL1702,M," + gbk("卖") + ",45,1,0," + gbk("已下单") +
                                            ",0,0,101;t,b,GC1702,L," + gbk("买") + ",1280,2,0," +
                                            gbk("已下单") + ",0,0,102;"}));
    // A row chosen with the mouse goes as its cells joined by ","; a click below the rows as "".
    QTest::mouseClick(&orders.list(), Qt::LeftButton, {}, QPoint(50, 24 + 24 + 12));
    ASSERT_FALSE(host.of(desk::kOrdersSelected).empty());
    EXPECT_EQ(host.of(desk::kOrdersSelected).back().texts[0].substr(0, 9), "t,b,GC170");
    // y = 150 lies below both rows, so the selection sent is "".
    QTest::mouseClick(&orders.list(), Qt::LeftButton, {}, QPoint(50, 150));
    EXPECT_EQ(host.of(desk::kOrdersSelected).back().texts[0], "");

    auto& positions = page<CPositionDlg>(desk::kPositionsPage);
    QTest::mouseClick(positions.sideTab().button, Qt::LeftButton);
    EXPECT_EQ(host.of(desk::kPositionCommand).at(0).texts[0], gbk("持仓"));
    auto& trades = page<CDealDlg>(desk::kTradesPage);
    QTest::mouseClick(&trades.refreshButton(), Qt::LeftButton);
    EXPECT_EQ(host.of(desk::kTradesCommand).at(0).texts[0], gbk("刷新"));
    // The shown grouping radio: drawn with its checked image; a click tells the host its caption.
    CGuiRadioButton& detail = trades.grouping(0);
    // The checked image's dark pixel at (8, 9).
    EXPECT_EQ(testing_support::grabWidget(detail).pixelColor(8, 9), QColor(33, 33, 33));
    QTest::mouseClick(&detail, Qt::LeftButton);
    // Index 1, since the refresh click sent index 0.
    EXPECT_EQ(host.of(desk::kTradesCommand).at(1).texts[0], gbk("成交明细"));

    chooseNode(4);  // 查询
    auto& queries = page<CFindDlg>(desk::kQueriesPage);
    // 导出 sits at the right end when the tabs leave room for it, else right of the last tab.
    EXPECT_EQ(queries.exportButton().geometry(), QRect(queries.width() - 55, 2, 50, 18));
    // tabsEnd is one past the second tab's right edge; a width of tabsEnd + 40 leaves less than
    // the button's width plus margin, so it moves to tabsEnd + 5.
    const int tabsEnd = queries.tabs().tabRect(1).right() + 1;
    const QSize size = queries.size();
    queries.resize(tabsEnd + 40, size.height());
    EXPECT_EQ(queries.exportButton().x(), tabsEnd + 5);
    queries.resize(size);
    QTest::mouseClick(&queries.page(CQueryPage::Funds).queryButton(), Qt::LeftButton);
    const auto request = host.of(desk::kQueryCommand).at(0).texts;
    EXPECT_EQ(request[0], gbk("查询"));
    // The funds query's date is today as yyyyMMdd.
    EXPECT_EQ(request[1], QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString());
    // Changing tabs reports the new tab's caption through kQueryTab.
    queries.tabs().setCurrentIndex(1);
    EXPECT_EQ(host.of(desk::kQueryTab).at(0).texts[0], gbk("历史成交"));
    QTest::mouseClick(&queries.page(CQueryPage::History).queryButton(), Qt::LeftButton);
    const auto history = host.of(desk::kQueryCommand).at(1).texts;
    // The history query runs from yesterday to today.
    EXPECT_EQ(history[2],
              QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd")).toStdString());
    EXPECT_EQ(history[3], QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString());

    chooseNode(5);  // 修改密码
    auto& password = page<CPassWordDlg>(desk::kPasswordPage);
    // Typed into the three fields in order; the third shows one "*" per character, yet the host
    // receives the plain texts.
    QTest::keyClicks(&password.field(0), QStringLiteral("old1"));
    QTest::keyClicks(&password.field(1), QStringLiteral("new2"));
    QTest::keyClicks(&password.field(2), QStringLiteral("new3"));
    EXPECT_EQ(password.field(2).displayText(), QStringLiteral("****"));  // masked with "*"
    QTest::mouseClick(&password.changeButton(), Qt::LeftButton);
    EXPECT_EQ(host.of(desk::kPasswordChange).at(0).texts,
              (std::vector<std::string>{"old1", "new2", "new3"}));
}

TEST_F(DeskTest, NodesAndFunctionKeysChooseThePages) {
    chooseNode(4);  // 查询: the whole area right of the tree, no order entry
    EXPECT_EQ(host.of(desk::kNodeSelected).back().texts[0], gbk("查询"));
    EXPECT_FALSE(desk->page(desk::kEntryPage)->isVisible());
    EXPECT_TRUE(desk->page(desk::kQueriesPage)->isVisible());
    // With no order entry, the queries page starts at x 131, right of the tree.
    EXPECT_EQ(desk->page(desk::kQueriesPage)->x(), 131);
    // The password node clears an earlier notice.
    PageNotice old{gbk("旧的"), 0};
    desk->send(desk::kPasswordNotice, reinterpret_cast<platform::WParam>(&old), 0);
    chooseNode(5);
    EXPECT_EQ(page<CPassWordDlg>(desk::kPasswordPage).notice().text, "");
    // F1..F5 act only while the tree has the focus.
    platform::MessageRecord key;
    key.message = platform::kKeyDownMessage;
    key.wParam = 113;  // F2: 当日委托
    Dll_BusPlaPreTranslateMessage(desk, &key);
    EXPECT_EQ(desk->currentNode(), desk::kPasswordNode);
    // The window is activated so the tree can take the focus and hasFocus can report it.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    desk->tree().setFocus();
    ASSERT_TRUE(desk->tree().hasFocus());
    Dll_BusPlaPreTranslateMessage(desk, &key);
    EXPECT_EQ(desk->currentNode(), desk::kOrdersNode);
    EXPECT_TRUE(desk->page(desk::kOrdersPage)->isVisible());
    // The orders page sits at 532, beside the order entry panel.
    EXPECT_EQ(desk->page(desk::kOrdersPage)->x(), 532);
    key.wParam = 117;  // F6 has no node
    Dll_BusPlaPreTranslateMessage(desk, &key);
    EXPECT_EQ(desk->currentNode(), desk::kOrdersNode);
    // The header's buttons tell the host.
    QTest::mouseClick(desk, Qt::LeftButton, {}, desk->hideButton().center());
    QTest::mouseClick(desk, Qt::LeftButton, {}, desk->floatButton().center());
    const auto commands = host.of(desk::kDeskCommand);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].texts[0], gbk("隐藏"));
    EXPECT_EQ(commands[1].texts[0], gbk("浮动"));
}

TEST(Desk, StartsAndLaysOutWithoutTheOrderEntryPage) {
    QWidget window;
    window.resize(1000, 300);
    Host host;
    // Built directly with a library path that does not exist, so the order entry page cannot load:
    // the page is null, a notice explains, and the other pages still start at 532.
    CBusinessPlatformDlg deskWindow(&window, &host, "/nonexistent/libEntora.so");
    deskWindow.resize(1000, 300);
    window.show();
    EXPECT_EQ(deskWindow.page(desk::kEntryPage), nullptr);
    EXPECT_FALSE(deskWindow.entryNotice().isEmpty());
    EXPECT_EQ(deskWindow.page(desk::kPositionsPage)->x(), 532);
    EXPECT_TRUE(deskWindow.page(desk::kPositionsPage)->isVisible());
    OrderEntryContract contract;
    // An order entry record with no page to receive it is accepted; the test only requires that
    // nothing fails.
    deskWindow.send(desk::kOrderEntry, reinterpret_cast<platform::WParam>(&contract),
                    0);  // no page: nothing
}

// The conditional orders' two pages sit in the tab control less one pixel at the sides and the
// bottom and 24 at the top.
TEST_F(DeskTest, ConditionalOrderPagesSitInsideTheirTabControl) {
    // Each page's geometry is the control's rect adjusted by (1, 24, -1, -1); for example a
    // 400x200 control gives a page at (1, 24) sized 398x175.
    auto& conditions = page<CConditionListDlg>(desk::kConditionalPage);
    const QRect control = conditions.tabs().rect();
    for (int t = 0; t < conditions.tabs().count(); ++t)
        EXPECT_EQ(conditions.tabs().page(t)->geometry(), control.adjusted(1, 24, -1, -1)) << t;
}

// The query pages sit in their tab control one pixel in from the sides and the bottom and 24
// from the top, so that the control's frame shows around the page shown.
TEST_F(DeskTest, QueryPagesSitInsideTheirTabControlsFrame) {
    CTreeCtrlEx& tree = desk->tree();
    // Clicks the node in the tree's viewport rather than setting the current item, as a user
    // would.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      tree.visualItemRect(tree.topLevelItem(4)).center());  // 查询
    auto& queries = page<CFindDlg>(desk::kQueriesPage);
    ASSERT_TRUE(queries.isVisible());
    CTabCtrlEx& tabs = queries.tabs();
    const QRect inside = tabs.rect().adjusted(1, 24, -1, -1);
    for (const CQueryPage::Kind kind : {CQueryPage::Funds, CQueryPage::History, CQueryPage::Detail})
        EXPECT_EQ(queries.page(kind).geometry(), inside) << kind;
    const QImage image = testing_support::grabWidget(tabs);
    // The frame colour is checked at the middle of the left, right and bottom edges; the top holds
    // the tabs.
    const QColor frame = platform::toQColor(0xB99D7F);
    const int W = tabs.width(), H = tabs.height();
    for (const QPoint& at : {QPoint(0, H / 2), QPoint(W - 1, H / 2), QPoint(W / 2, H - 1)})
        EXPECT_EQ(image.pixelColor(at), frame) << at.x() << "," << at.y();
}

// 导出 on the query page saves the text of the tab shown to the file the save dialog names, each
// line break written as CR LF, under the tab's own file name and filter.
TEST_F(DeskTest, TheQueryExportSavesTheShownTabsText) {
    testing_support::TempFolder folder;
    // Per case: the tab index, the message that fills that tab, its text, the expected prefix of
    // the default file name and the filter.
    const struct {
        int tab;
        unsigned message;
        const char* text;
        const char* name;
        const char* filter;
    } cases[] = {
        {0, desk::kQueryFundsText, "币种:  美元\n当前可用资金:  900.00\n",
         "FinancialSituationFile_", "Financial situation files(*.txt)|*.txt|All files(*.*)|*.*||"},
        {1, desk::kQueryHistoryText, "合约  委托号\nCL1702  101\n", "HistoryTransactionFile_",
         "History transaction files(*.txt)|*.txt|All files(*.*)|*.*||"},
    };
    chooseNode(4);  // 查询
    auto& queries = page<CFindDlg>(desk::kQueriesPage);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // The text is appended to the tab's page before that tab is clicked and exported.
        RichTextRecord text{kAppendText, gbk(c.text), {}, 0, 0, 0};
        desk->send(c.message, reinterpret_cast<platform::WParam>(&text), 0);
        QTest::mouseClick(&queries.tabs(), Qt::LeftButton, {},
                          queries.tabs().tabRect(c.tab).center());
        ASSERT_EQ(queries.tabs().currentIndex(), c.tab);
        std::vector<platform::SaveRequest> asked;
        const std::string name = "query" + std::to_string(c.tab) + ".txt";
        // Records the request and answers with a file in the temporary folder; the presenter lasts
        // one loop pass.
        platform::ScopedSaveDialogPresenter dialog([&](const platform::SaveRequest& request) {
            asked.push_back(request);
            return std::optional<std::string>((folder / name).string());
        });
        QTest::mouseClick(&queries.exportButton(), Qt::LeftButton);
        ASSERT_EQ(asked.size(), 1u);
        // rfind at position 0 tests only for a prefix, since the rest of the default name varies.
        EXPECT_EQ(asked[0].defaultName.rfind(c.name, 0), 0u) << asked[0].defaultName;
        EXPECT_EQ(asked[0].filter, c.filter);
        std::string expected = gbk(c.text);
        // Inserts '\r' before each '\n' and steps past the pair; "a\nb\n" becomes "a\r\nb\r\n".
        for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2)
            expected.insert(at, 1, '\r');
        EXPECT_EQ(folder.read(name), expected);
    }
}

TEST_F(DeskTest, ExportsGoWhereTheSaveDialogSaysAndCreateTheFile) {
    testing_support::TempFolder folder;
    std::vector<platform::SaveRequest> asked;
    // A file that does not exist yet, to show the export creates it.
    const std::string path = (folder / "new").string() + "-export.txt";
    platform::ScopedSaveDialogPresenter dialog([&](const platform::SaveRequest& request) {
        asked.push_back(request);
        return std::optional<std::string>(path);
    });
    rows(desk::kTradesRows, {{"09:31:00", "b", "GC1702", gbk("买"), "1280", "2", "102"}});
    auto& trades = page<CDealDlg>(desk::kTradesPage);
    // exportList returns true on success, with one save request made.
    ASSERT_TRUE(trades.exportList());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].defaultName.substr(0, 9), "DealFile_");
    EXPECT_EQ(asked[0].filter, "Deal files(*.txt)|*.txt|All files(*.*)|*.*||");
    const std::string written = folder.read("new-export.txt");
    // At least one empty line separates parts of the written list.
    EXPECT_NE(written.find("\r\n\r\n"), std::string::npos);
    EXPECT_NE(written.find("GC1702"), std::string::npos);
    // Cancelled: nothing is written.
    platform::ScopedSaveDialogPresenter cancel(
        [](const platform::SaveRequest&) { return std::optional<std::string>(); });
    EXPECT_FALSE(page<CPositionDlg>(desk::kPositionsPage).exportList());
    // A folder that cannot be written: the trader is told which file failed.
    const std::string nowhere = (folder / "no" / "such" / "folder.txt").string();
    platform::ScopedSaveDialogPresenter unwritable(
        [&](const platform::SaveRequest&) { return std::optional<std::string>(nowhere); });
    testing_support::MessageBoxRecorder boxes;
    EXPECT_FALSE(trades.exportList());
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find(nowhere), std::string::npos);
}

// A full disk takes the file but not its bytes: the trader presses 导出 and is told, on a list
// page and on the query page alike. Writing to /dev/full fails as a full disk does.
TEST_F(DeskTest, AnExportToAFullDiskIsTold) {
    // Both pages get content first, so each export has something to write.
    rows(desk::kTradesRows, {{"09:31:00", "b", "GC1702", gbk("买"), "1280", "2", "102"}});
    RichTextRecord funds{kAppendText, gbk("资金余额: 1000"), {}, 0, 0, 0};
    desk->send(desk::kQueryFundsText, reinterpret_cast<platform::WParam>(&funds), 0);
    // On Linux /dev/full opens but every write fails with ENOSPC, as on a full disk.
    platform::ScopedSaveDialogPresenter full(
        [](const platform::SaveRequest&) { return std::optional<std::string>("/dev/full"); });
    // Each export button is paired with its node, so the page is shown before the click.
    const struct {
        int node;
        CLayerButton* button;
    } exports[] = {{2, &page<CDealDlg>(desk::kTradesPage).exportButton()},
                   {4, &page<CFindDlg>(desk::kQueriesPage).exportButton()}};
    for (const auto& e : exports) {
        chooseNode(e.node);
        testing_support::MessageBoxRecorder boxes;
        QTest::mouseClick(e.button, Qt::LeftButton);
        ASSERT_EQ(boxes.texts().size(), 1u) << e.node;
        // The message must start with this text, followed by the path and a newline.
        EXPECT_EQ(boxes.texts()[0].rfind("导出失败：无法写入文件\n/dev/full\n", 0), 0u)
            << boxes.texts()[0];
    }
}

}  // namespace
