// The TRADE link is dropped by the exchange between an order and its states, a hundred times at
// random moments. After each reconnect, with no click, today's orders on the desk must be exactly
// the exchange's within five seconds (none lost, none twice, an order that never reached it shown
// as such) and the positions must equal its store; no order is sent twice.
#include "client/ui/CQuodeskDlg.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/CStatusBar.h"
#include "client/ui/TradeDesk.h"
#include "extern/login/LoginDialog.h"
#include "extern/orderentry/COrderDlg.h"
#include "platform/Profile.h"
#include "plugins/desk/CBusinessPlatformDlg.h"
#include "plugins/pages/Holdora/CPositionDlg.h"
#include "plugins/pages/Ordora/CDayCommissionDlg.h"
#include "plugins/pages/common/SideTab.h"
#include "sim/Store.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/OffscreenGrab.h"
#include "tests/support/RecordingSink.h"
#include "widgets/CLayerButton.h"
#include "widgets/CListCtrlEx.h"
#include "widgets/CTabCtrlEx.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>

namespace {

using testing_support::pumpUntil;
using Clock = std::chrono::steady_clock;

constexpr int kDrops = 100;
constexpr int kLimitMs = 15000;

TEST(Reliability, OrdersSurviveTradeLinkDrops) {
    testing_support::ExchangeAndInstallation setup;
    platform::Profile(setup.folders.program + "Config.ini").writeString("Links", "RetryMs", "200");
    testing_support::MessageBoxRecorder boxes(platform::kIdOk);
    CQuodeskDlg window(setup.folders);
    window.onLoginShown = [](LoginDialog& dialog) {
        QTimer::singleShot(100, &dialog, [&dialog] {
            dialog.submitWith(QStringLiteral("drops"), QStringLiteral("analog123"), false);
        });
    };
    ASSERT_TRUE(window.start());
    TradeDesk& trade = window.tradeDesk();
    const auto connected = [&] {
        return window.statusBar().paneText(1) == QStringLiteral("交易服务器：连接成功") &&
               window.statusBar().paneText(2) == QStringLiteral("查询服务器：连接成功");
    };
    ASSERT_TRUE(pumpUntil(
        [&] {
            return connected() && trade.busy().idle() && trade.ready() &&
                   window.tabs().count() == 6 && window.page(0)->list().rowCount() == 3 &&
                   window.page(0)->list().itemText(0, 1) != QStringLiteral("---");
        },
        30000));
    window.tabs().setCurrentIndex(0);
    QTest::mouseClick(&window.page(0)->list(), Qt::LeftButton, {}, QPoint(60, 33));
    CBusinessPlatformDlg& desk = *trade.desk();
    auto& form = *dynamic_cast<COrderDlg*>(desk.page(desk::kEntryPage));
    auto& orders = *dynamic_cast<CDayCommissionDlg*>(desk.page(desk::kOrdersPage));
    auto& positions = *dynamic_cast<CPositionDlg*>(desk.page(desk::kPositionsPage));
    sim::Store store(setup.options.database);

    // The desk against the exchange: orders by id (each once) and positions by code.
    // Rows of orders that never reached the exchange have no order id: they are counted apart.
    const auto deskOrders = [&] {
        std::map<std::string, int> ids;
        for (int r = 0; r < orders.list().rowCount(); ++r)
            if (orders.list().itemText(r, 8) != QStringLiteral("未送达"))
                ++ids[orders.list().itemText(r, 11).toStdString()];
        return ids;
    };
    const auto undelivered = [&] {
        int n = 0;
        for (int r = 0; r < orders.list().rowCount(); ++r)
            n += orders.list().itemText(r, 8) == QStringLiteral("未送达");
        return n;
    };
    const auto exchangeOrders = [&] {
        std::set<std::string> ids;
        for (const sim::OrderRow& o : store.orders("drops")) ids.insert(o.oid);
        return ids;
    };
    const auto samePositions = [&] {
        std::map<std::string, std::string> shown, held;
        for (int r = 0; r < positions.list().rowCount(); ++r)
            shown[positions.list().itemText(r, 1).toStdString()] =
                positions.list().itemText(r, 3).toStdString();
        for (const sim::PositionRow& p : store.positions("drops"))
            if (p.quantity != 0) held[p.code] = std::to_string(std::abs(p.quantity));
        return shown == held;
    };
    const auto consistent = [&] {
        const auto shown = deskOrders();
        const auto held = exchangeOrders();
        if (shown.size() != held.size()) return false;
        for (const auto& [id, times] : shown)
            if (times != 1 || held.count(id) == 0) return false;
        return true;
    };

    std::mt19937 random(20161213);
    int missing = 0, duplicated = 0, sent = 0;
    double slowest = 0;
    for (int drop = 0; drop < kDrops; ++drop) {
        ASSERT_TRUE(pumpUntil(
            [&] { return form.submitButton().isEnabled() && trade.busy().idle(); }, kLimitMs));
        // Half the orders fill at once, half rest far from the market.
        const bool market = drop % 2 == 0;
        form.priceType().setCurrentIndex(market ? 0 : 1);
        form.price().setText(market ? QString() : QStringLiteral("1.00"));
        form.quantity().setText(QStringLiteral("1"));
        QTest::keyClick(&form.quantity(), Qt::Key_Return);
        ++sent;
        QTest::qWait(static_cast<int>(random() % 120));
        setup.exchange->dropLinks(sim::TradeLink);
        // The drop is real: the exchange holds no TRADE link until the desk logs in again.
        ASSERT_EQ(setup.exchange->loggedInLinks(sim::TradeLink), 0u) << "drop " << drop;
        // Back again: the desk asks for the orders and positions of its own.
        ASSERT_TRUE(pumpUntil(
            [&] { return setup.exchange->loggedInLinks(sim::TradeLink) == 1 && connected(); },
            kLimitMs))
            << "drop " << drop;
        const auto back = Clock::now();
        const bool settled = pumpUntil([&] { return consistent() && samePositions(); }, 5000);
        EXPECT_TRUE(settled) << "drop " << drop;
        if (!settled) {
            const auto shown = deskOrders();
            for (const std::string& id : exchangeOrders())
                missing += shown.count(id) == 0 ? 1 : 0;
            for (const auto& [id, times] : shown) duplicated += times > 1 ? times - 1 : 0;
        }
        slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - back).count());
    }
    // Every order typed is at the exchange or shown as never delivered: more is a resend, fewer
    // a loss.
    const int accounted = static_cast<int>(exchangeOrders().size()) + undelivered();
    const int resent = std::max(0, accounted - sent);
    const int lost = std::max(0, sent - accounted);
    std::printf(
        "FIGURE orders_lost %d\nFIGURE orders_duplicated %d\nFIGURE seconds_to_consistent %.2f\n"
        "FIGURE desk_orders_missing_after_reconnect %d\nFIGURE orders_resent %d\n",
        lost, duplicated, slowest, missing, resent);
    EXPECT_EQ(resent, 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(duplicated, 0);
    EXPECT_TRUE(samePositions());
    window.shutDown();
}

}  // namespace
