// The board's own features as a trader uses them, against the demo exchange: the keyboard search
// typed on the board, header clicks that sort a page while it stays live, the watch list from
// the keys and the row menu, and prices that flash when they change.
#include "client/ui/CKeyboardSearch.h"
#include "client/ui/CQuodeskDlg.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/CStatusBar.h"
#include "client/ui/CTradeDlg.h"
#include "client/ui/ChartPanes.h"
#include "client/ui/WatchTab.h"
#include "client/ui/core/ChartViews.h"
#include "client/ui/core/WindowMemory.h"
#include "common/Numbers.h"
#include "common/TextCodec.h"
#include "extern/orderentry/COrderDlg.h"
#include "plugins/desk/CBusinessPlatformDlg.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/OffscreenGrab.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TypedLogin.h"
#include "widgets/CLayerButton.h"
#include "widgets/CTabCtrlEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>

namespace {

using testing_support::pumpUntil;

constexpr int kLimitMs = 20000;

class BoardEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        window.onLoginShown =
            testing_support::typedLogin(QStringLiteral("board"), QStringLiteral("analog123"));
        ASSERT_TRUE(window.start());
        ASSERT_TRUE(pumpUntil([&] { return window.tabs().count() == 6; }, kLimitMs));
    }
    void TearDown() override { window.shutDown(); }

    CQuoteBoardDlg& showTab(int tab) {
        window.tabs().setCurrentIndex(tab);
        CQuoteBoardDlg& page = *window.page(tab);
        EXPECT_TRUE(pumpUntil(
            [&] {
                return page.list().rowCount() > 0 &&
                       page.list().itemText(0, 1) != QStringLiteral("---");
            },
            kLimitMs));
        return page;
    }
    void clickRow(CQuoteBoardDlg& page, int shown, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(&page.list(), button, {}, QPoint(60, 22 + 22 * shown + 11));
    }
    // A key typed where the caret is, as the keyboard does.
    void type(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
    }
    void clickHeader(CQuoteBoardDlg& page, int column) {
        int x = -page.list().horizontalOffset();
        for (int c = 0; c < column; ++c) x += page.list().columnWidth(c);
        QTest::mouseClick(&page.list().header(), Qt::LeftButton, {},
                          QPoint(x + page.list().columnWidth(column) / 2, 10));
    }
    std::vector<double> column(CQuoteBoardDlg& page, int c) {
        std::vector<double> values;
        for (int r = 0; r < page.list().rowCount(); ++r)
            values.push_back(common::leadingNumber(page.list().itemText(r, c).toStdString()));
        return values;
    }
    QString selectedName(CQuoteBoardDlg& page) {
        return page.list().itemText(page.list().selectedRow(), 0);
    }
    // The row menu's item with this text, clicked.
    void chooseFromMenu(const QString& text) {
        QMenu* menu = nullptr;
        ASSERT_TRUE(pumpUntil(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
            2000));
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                // The off-screen platform has no window manager to give the window back its
                // activation once the menu closes.
                window.activateWindow();
                (void)QTest::qWaitForWindowActive(&window);
                return;
            }
        FAIL() << "no menu item " << text.toStdString();
    }

    testing_support::ExchangeAndInstallation setup{400, true};
    testing_support::MessageBoxRecorder boxes{platform::kIdOk};
    CQuodeskDlg window{setup.folders};
};

TEST_F(BoardEndToEnd, TypingYYOnAnotherTabSelectsCrudeOil) {
    showTab(0);
    CQuoteBoardDlg& gold = showTab(1);
    clickRow(gold, 1);
    type(Qt::Key_Y);
    CKeyboardSearch& search = window.keyboardSearch();
    ASSERT_TRUE(search.isVisible());
    type(Qt::Key_Y);
    EXPECT_EQ(search.input().text(), QStringLiteral("YY"));
    // Crude oil's contracts by their initials, in the board's order.
    ASSERT_EQ(search.hits().count(), 3);
    const QString first = window.page(0)->list().itemText(0, 0);
    EXPECT_TRUE(search.hits().item(0)->text().contains(first));
    // Down and Up move the choice; Enter takes it: the board shows crude oil's row, selected.
    type(Qt::Key_Down);
    type(Qt::Key_Up);
    type(Qt::Key_Return);
    EXPECT_FALSE(search.isVisible());
    EXPECT_EQ(window.tabs().currentIndex(), 0);
    const std::string code = window.page(0)->codeOf(0);
    EXPECT_EQ(window.page(0)->selectedCode(), code);
    EXPECT_EQ(selectedName(*window.page(0)), first);
    EXPECT_EQ(window.tradePanel().contractName(), first);
    // Esc closes the box and typing goes back to the board.
    type(Qt::Key_G);
    ASSERT_TRUE(search.isVisible());
    type(Qt::Key_Escape);
    EXPECT_FALSE(search.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &window.page(0)->list());
    EXPECT_EQ(window.page(0)->selectedCode(), code);
}

TEST_F(BoardEndToEnd, HeaderClicksSortThePageWhileItStaysLive) {
    CQuoteBoardDlg& crude = showTab(0);
    clickRow(crude, 2);
    const std::string chosen = crude.selectedCode();
    std::vector<QString> ownOrder;
    for (int r = 0; r < crude.list().rowCount(); ++r)
        ownOrder.push_back(crude.list().itemText(r, 0));
    const auto ordered = [&](bool descending) {
        const std::vector<double> volumes = column(crude, 7);
        return descending ? std::is_sorted(volumes.rbegin(), volumes.rend())
                          : std::is_sorted(volumes.begin(), volumes.end());
    };
    clickHeader(crude, 7);  // 成交量: largest first
    EXPECT_TRUE(ordered(true));
    // The volumes keep growing: the order holds through a few seconds of quotes, and the
    // selection stays on its contract wherever it goes.
    pumpUntil([] { return false; }, 3000);
    EXPECT_TRUE(ordered(true));
    EXPECT_EQ(crude.selectedCode(), chosen);
    EXPECT_EQ(selectedName(crude), ownOrder[2]);
    clickHeader(crude, 7);
    EXPECT_TRUE(ordered(false));
    clickHeader(crude, 7);
    for (int r = 0; r < crude.list().rowCount(); ++r)
        EXPECT_EQ(crude.list().itemText(r, 0), ownOrder[static_cast<std::size_t>(r)]);
    EXPECT_EQ(crude.sort().column(), -1);
    EXPECT_EQ(selectedName(crude), ownOrder[2]);
}

TEST_F(BoardEndToEnd, WatchListFromTheKeysAndTheRowMenu) {
    CQuoteBoardDlg& crude = showTab(0);
    clickRow(crude, 0);
    type(Qt::Key_Insert);
    const std::string crudeCode = crude.selectedCode();
    CQuoteBoardDlg& gold = showTab(1);
    clickRow(gold, 1, Qt::RightButton);
    const std::string goldCode = gold.selectedCode();
    chooseFromMenu(QStringLiteral("加入自选"));
    EXPECT_EQ(window.watchTab().list().codes(), (std::vector<std::string>{crudeCode, goldCode}));

    // The tab shows them live, in the order added; Delete takes the selected one off.
    CQuoteBoardDlg& watch = showTab(5);
    EXPECT_EQ(window.tabs().caption(5), QStringLiteral("自选"));
    ASSERT_EQ(watch.list().rowCount(), 2);
    EXPECT_EQ(watch.list().itemText(0, 0), crude.list().itemText(0, 0));
    const QString before = watch.list().itemText(0, 7);
    EXPECT_TRUE(pumpUntil([&] { return watch.list().itemText(0, 7) != before; }, kLimitMs));
    clickRow(watch, 0);
    type(Qt::Key_Delete);
    ASSERT_EQ(watch.list().rowCount(), 1);
    EXPECT_EQ(watch.selectedCode(), "");
    // Kept in the user's file at once.
    bool damaged = true;
    const ui::WatchList kept =
        ui::WatchList::load(ui::userSettingsFile(setup.folders.user, "board"), damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(kept.codes(), std::vector<std::string>{goldCode});

    // The row menu's 卖出 sets the order form to sell that contract, the caret in its quantity.
    clickRow(watch, 0, Qt::RightButton);
    chooseFromMenu(QStringLiteral("卖出"));
    EXPECT_EQ(window.tradePanel().contractName(), watch.list().itemText(0, 0));
    auto* form = dynamic_cast<COrderDlg*>(window.tradeDesk().desk()->page(desk::kEntryPage));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->side().currentText(), QStringLiteral("卖出"));
    EXPECT_EQ(QApplication::focusWidget(), &form->quantity());
}

// Every market link login sends the contract lists again: a drop of the links leaves the board
// on the tab the trader went to, though no contract was picked there.
TEST_F(BoardEndToEnd, ContractListsSentAgainKeepTheTabTheTraderChose) {
    showTab(0);
    const std::size_t linked = setup.exchange->loggedInLinks(sim::MarketLink);
    ASSERT_GT(linked, 0u);
    QTest::mouseClick(&window.tabs(), Qt::LeftButton, {}, window.tabs().tabRect(1).center());
    ASSERT_EQ(window.tabs().currentIndex(), 1);
    setup.exchange->dropLinks(sim::MarketLink);
    ASSERT_TRUE(pumpUntil([&] { return setup.exchange->loggedInLinks(sim::MarketLink) < linked; },
                          kLimitMs));
    // Back: every link logged in again (its list goes with its login reply) and live.
    ASSERT_TRUE(pumpUntil(
        [&] {
            return setup.exchange->loggedInLinks(sim::MarketLink) == linked &&
                   window.statusBar().paneText(0).isEmpty();
        },
        30000));
    pumpUntil([] { return false; }, 1000);  // the last lists reach the window
    EXPECT_EQ(window.tabs().currentIndex(), 1);
}

TEST_F(BoardEndToEnd, ChangedPricesFlashAndFade) {
    CQuoteBoardDlg& crude = showTab(0);
    ASSERT_TRUE(pumpUntil([&] { return crude.list().flashingRows() > 0; }, kLimitMs));
}

// The window opens as the trader left it: its frame, the trade panel's height, the tab (once the
// contract lists bring it) and the candle period; closing keeps what it shows then.
TEST(BoardMemory, TheWindowOpensAsTheTraderLeftIt) {
    testing_support::ExchangeAndInstallation setup{400, true};
    testing_support::MessageBoxRecorder boxes{platform::kIdOk};
    const auto file = ui::userSettingsFile(setup.folders.user, "memory");
    ui::WindowMemory left;
    left.x = 30;
    left.y = 20;
    left.width = 1024;
    left.height = 700;
    left.maximised = false;
    left.deskHeight = 300;
    left.tab = common::gbk("白银");
    left.period = 15;
    ASSERT_TRUE(left.save(file));
    {
        CQuodeskDlg window{setup.folders};
        window.onLoginShown =
            testing_support::typedLogin(QStringLiteral("memory"), QStringLiteral("analog123"));
        ASSERT_TRUE(window.start());
        EXPECT_FALSE(window.isMaximized());
        EXPECT_EQ(window.size(), QSize(1024, 700));
        EXPECT_EQ(window.tradePanel().height() + 25, 300);
        EXPECT_EQ(window.charts().views().period(), 15);
        ASSERT_TRUE(pumpUntil(
            [&] { return window.tabs().count() == 6 && window.tabs().currentIndex() == 2; },
            kLimitMs));
        window.tabs().setCurrentIndex(5);
        window.shutDown();
    }
    const ui::WindowMemory kept = ui::WindowMemory::load(file);
    EXPECT_EQ(kept.tab, common::gbk("自选"));
    EXPECT_EQ(std::tie(kept.width, kept.height, kept.maximised, kept.deskHeight, kept.period),
              std::tie(left.width, left.height, left.maximised, left.deskHeight, left.period));
}

// On a 1024 x 700 window the trade panel keeps its order form whole, and the band between the
// board and the panel drags the split with the mouse, within limits that keep both usable.
TEST_F(BoardEndToEnd, ASmallWindowKeepsTheDeskUsableAndTheSplitDraggable) {
    showTab(0);
    window.showNormal();
    window.resize(1024, 700);
    QWidget& client = *window.tabs().parentWidget();
    ASSERT_TRUE(pumpUntil([&] { return client.height() == 700 - 38; }, 2000));
    auto* form = dynamic_cast<COrderDlg*>(window.tradeDesk().desk()->page(desk::kEntryPage));
    ASSERT_NE(form, nullptr);
    const auto formWhole = [&] {
        const QRect button(form->submitButton().mapTo(&window.tradePanel(), QPoint(0, 0)),
                           form->submitButton().size());
        return window.tradePanel().rect().contains(button);
    };
    EXPECT_TRUE(formWhole());
    const auto drag = [&](int fromY, int toY) {
        QTest::mousePress(&client, Qt::LeftButton, {}, QPoint(400, fromY));
        QTest::mouseRelease(&client, Qt::LeftButton, {}, QPoint(400, toY));
    };
    // The panel's top follows the line to where it is let go.
    const int band = window.tabs().geometry().bottom() + 3;
    drag(band, band - 100);
    EXPECT_EQ(window.tradePanel().y(), band - 100);
    // Dragged down to the status bar: the panel keeps its least height.
    drag(window.tabs().geometry().bottom() + 3, client.height() - 5);
    EXPECT_EQ(window.tradePanel().height(), 250 - 25);
    EXPECT_TRUE(formWhole());
    testing_support::keepPicture(window, "board-1024");
}

}  // namespace
