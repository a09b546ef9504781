// The exchange restarts twenty times at random moments while Quodesk runs: after every restart
// the links must come back by themselves and the board must be live again.
#include "client/ui/CQuodeskDlg.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/CStatusBar.h"
#include "extern/login/LoginDialog.h"
#include "platform/gui/Fonts.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/OffscreenGrab.h"
#include "tests/support/RecordingSink.h"
#include "widgets/CTabCtrlEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <random>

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

}  // namespace
