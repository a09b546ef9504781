// The exchange restarts twenty times at random moments while Quodesk runs: after every restart
// the links must come back by themselves and the board must be live again. Then a few restarts in
// quick succession: today's orders on the desk must come back by themselves as well.
#include "client/ui/CQuodeskDlg.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/CStatusBar.h"
#include "client/ui/TradeDesk.h"
#include "extern/login/LoginDialog.h"
#include "extern/orderentry/COrderDlg.h"
#include "platform/Profile.h"
#include "platform/gui/Fonts.h"
#include "plugins/desk/CBusinessPlatformDlg.h"
#include "plugins/pages/Ordora/CDayCommissionDlg.h"
#include "sim/Store.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/OffscreenGrab.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TypedLogin.h"
#include "widgets/CLayerButton.h"
#include "widgets/CListCtrlEx.h"
#include "widgets/CTabCtrlEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>

namespace {

using testing_support::pumpUntil;
using Clock = std::chrono::steady_clock;

constexpr int kRestarts = 20;
constexpr int kLiveLimitMs = 10000;

TEST(Reliability, LinksComeBackAfterEveryExchangeRestart) {
    testing_support::ExchangeAndInstallation setup;
    auto& exchange = setup.exchange;
    testing_support::MessageBoxRecorder boxes(platform::kIdOk);
    CQuodeskDlg window(setup.folders);
    window.onLoginShown = [](LoginDialog& dialog) {
        QTimer::singleShot(100, &dialog, [&dialog] {
            dialog.submitWith(QStringLiteral("restarts"), QStringLiteral("analog123"), false);
        });
    };
    ASSERT_TRUE(window.start());
    ASSERT_TRUE(pumpUntil([&] { return window.tabs().count() == 6; }, 20000));
    window.tabs().setCurrentIndex(0);
    CQuoteBoardDlg* crude = window.page(0);
    ASSERT_NE(crude, nullptr);
    const auto prices = [&] {
        QString all;
        for (int r = 0; r < crude->list().rowCount(); ++r) all += crude->list().itemText(r, 1);
        return all;
    };
    // Live: both account links connected, no market link down or silent, and prices moving.
    const auto live = [&](const QString& before) {
        return window.statusBar().paneText(1) == QStringLiteral("交易服务器：连接成功") &&
               window.statusBar().paneText(2) == QStringLiteral("查询服务器：连接成功") &&
               window.statusBar().paneText(0).isEmpty() && prices() != before;
    };
    ASSERT_TRUE(pumpUntil([&] { return live(QString()); }, 20000));

    std::mt19937 random(20161201);
    int recovered = 0;
    double slowest = 0;
    for (int restart = 0; restart < kRestarts; ++restart) {
        pumpUntil([] { return false; }, 300 + static_cast<int>(random() % 1700));  // up a while
        exchange.reset();
        EXPECT_TRUE(pumpUntil(
            [&] {
                return window.statusBar().paneText(1) != QStringLiteral("交易服务器：连接成功");
            },
            kLiveLimitMs))
            << "restart " << restart << ": the loss was not noticed";
        pumpUntil([] { return false; }, 200 + static_cast<int>(random() % 1000));  // down a while
        exchange = std::make_unique<sim::Exchange>(setup.options);  // same ports, same database
        const auto back = Clock::now();
        const QString before = prices();
        const bool ok = pumpUntil([&] { return live(before); }, kLiveLimitMs);
        const double seconds = std::chrono::duration<double>(Clock::now() - back).count();
        EXPECT_TRUE(ok) << "restart " << restart << " not live after " << seconds << " s";
        recovered += ok;
        slowest = std::max(slowest, seconds);
    }
    std::printf("FIGURE links_recovered_pct %.1f\n", 100.0 * recovered / kRestarts);
    std::printf("FIGURE seconds_to_live_max %.2f\n", slowest);
    EXPECT_LE(slowest, kLiveLimitMs / 1000.0);
    window.close();
}

// Three orders on the desk, two filled and one resting; the exchange then restarts five times, two
// to four and a half seconds apart, each restart as soon as the desk's own re-query of the
// account is under way (a step that the restart cuts off). Once the exchange stays up, today's
// orders on the desk must be the exchange's again, with no click. The filled ones tell: the
// QUERY link's first list after a login holds the working orders only.
TEST(Reliability, OrdersComeBackAfterQuickExchangeRestarts) {
    constexpr int kQuickRestarts = 5;
    testing_support::ExchangeAndInstallation setup;
    // The links are back about a second after a restart, so that the desk's re-query falls
    // within the gap before the next one.
    platform::Profile(setup.folders.program + "Config.ini").writeString("Links", "RetryMs", "1000");
    testing_support::MessageBoxRecorder boxes(platform::kIdOk);
    CQuodeskDlg window(setup.folders);
    window.onLoginShown =
        testing_support::typedLogin(QStringLiteral("quick"), QStringLiteral("analog123"));
    ASSERT_TRUE(window.start());
    TradeDesk& trade = window.tradeDesk();
    ASSERT_TRUE(pumpUntil(
        [&] {
            return window.statusBar().paneText(1) == QStringLiteral("交易服务器：连接成功") &&
                   window.statusBar().paneText(2) == QStringLiteral("查询服务器：连接成功") &&
                   trade.busy().idle() && trade.ready() && window.tabs().count() == 6 &&
                   window.page(0)->list().rowCount() == 3 &&
                   window.page(0)->list().itemText(0, 1) != QStringLiteral("---");
        },
        30000));
    window.tabs().setCurrentIndex(0);
    QTest::mouseClick(&window.page(0)->list(), Qt::LeftButton, {}, QPoint(60, 33));
    CBusinessPlatformDlg& desk = *trade.desk();
    auto& form = *dynamic_cast<COrderDlg*>(desk.page(desk::kEntryPage));
    auto& orders = *dynamic_cast<CDayCommissionDlg*>(desk.page(desk::kOrdersPage));
    sim::Store store(setup.options.database);
    const auto deskOrders = [&] {
        std::multiset<std::string> ids;
        for (int r = 0; r < orders.list().rowCount(); ++r)
            ids.insert(orders.list().itemText(r, 11).toStdString());
        return ids;
    };
    const auto exchangeOrders = [&] {
        std::multiset<std::string> ids;
        for (const sim::OrderRow& o : store.orders("quick")) ids.insert(o.oid);
        return ids;
    };

    // A market order fills at once; a limit buy far below the market rests.
    for (const bool market : {true, false, true}) {
        const std::size_t before = exchangeOrders().size();
        ASSERT_TRUE(pumpUntil(
            [&] { return form.submitButton().isEnabled() && trade.busy().idle(); }, 10000));
        form.priceType().setCurrentIndex(market ? 0 : 1);
        form.price().setText(market ? QString() : QStringLiteral("1.00"));
        form.quantity().setText(QStringLiteral("1"));
        QTest::keyClick(&form.quantity(), Qt::Key_Return);
        ASSERT_TRUE(pumpUntil([&] { return exchangeOrders().size() == before + 1; }, 10000));
    }
    ASSERT_TRUE(pumpUntil([&] { return deskOrders() == exchangeOrders(); }, 10000));

    std::mt19937 random(20170203);
    const auto reQuerying = [&] {
        return trade.busy().kind() == ui::BusySlot::kAllOrders ||
               trade.busy().kind() == ui::BusySlot::kPositions;
    };
    int cutSteps = 0;
    for (int restart = 0; restart < kQuickRestarts; ++restart) {
        // Up two seconds at least, then until a re-query step runs or the gap drawn is over.
        const int gapMs = 2000 + static_cast<int>(random() % 2500);
        pumpUntil([] { return false; }, 2000);
        pumpUntil(reQuerying, gapMs - 2000);
        cutSteps += reQuerying();
        setup.exchange.reset();
        pumpUntil([] { return false; }, 100);
        setup.exchange = std::make_unique<sim::Exchange>(setup.options);  // same database
    }
    // The restarts are to cut the re-query, else they prove nothing.
    EXPECT_GT(cutSteps, 0);

    pumpUntil([&] { return deskOrders() == exchangeOrders(); }, 20000);
    const std::multiset<std::string> shown = deskOrders();
    int missing = 0;
    for (const std::string& id : exchangeOrders()) missing += shown.count(id) == 0 ? 1 : 0;
    std::printf("FIGURE desk_orders_missing_after_quick_restarts %d\n", missing);
    EXPECT_EQ(exchangeOrders().size(), 3u);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(shown, exchangeOrders());
    window.shutDown();
}

}  // namespace
