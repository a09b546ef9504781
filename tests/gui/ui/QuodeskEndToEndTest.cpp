// The program as a trader meets it: the demo exchange on loopback, Quodesk logging in through its
// login window, the board filling with the five groups and prices moving.
#include "client/services/StatisticsReport.h"
#include "client/ui/CAboutDlg.h"
#include "client/ui/CCaptionBar.h"
#include "client/ui/CKLineDlg.h"
#include "client/ui/CQuodeskDlg.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/CStatusBar.h"
#include "client/ui/KTrendChartDlg.h"
#include "client/ui/core/MainWindowMessages.h"
#include "extern/login/LoginDialog.h"
#include "platform/gui/Fonts.h"
#include "sim/Exchange.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/OffscreenGrab.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TypedLogin.h"
#include "tools/speedtest/SpeedTest.h"
#include "widgets/CTabCtrlEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using testing_support::pumpUntil;

// The whole program starts here, exchange included: waits are generous.
constexpr int kStartLimitMs = 20000;

// The names of this process's threads, the exchange's included.
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

TEST(Quodesk, LogsInAndShowsTheLiveBoardOfTheFiveGroups) {
    // The exchange's clock runs an hour ahead; the server-time helper is installed.
    testing_support::ExchangeAndInstallation setup(400, false, 3600);
    std::filesystem::copy_file(platform::runningProgramFolder() + "Horalis",
                               setup.folders.program + "Horalis");
    testing_support::MessageBoxRecorder boxes(platform::kIdOk);
    const std::vector<std::string> threadsBefore = threadNames();
    CQuodeskDlg window(setup.folders);
    // The trader types a name and a wrong password and presses Enter in the password field: the
    // refusal shows in the failure colour and the password field is empty. Then the right
    // password and Enter: one Enter is one login.
    int submits = 0;
    QColor refusalColour;
    window.onLoginShown = [&submits, &refusalColour](LoginDialog& dialog) {
        QTimer::singleShot(300, &dialog, [&dialog, &submits, &refusalColour] {
            auto* user = dialog.findChild<QLineEdit*>(QStringLiteral("user"));
            auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("password"));
            // Typing starts in the name, or in the password when the name is remembered.
            EXPECT_EQ(dialog.focusWidget(), user->text().isEmpty() ? user : password);
            user->clear();
            QTest::keyClicks(user, QStringLiteral("e2e"));
            QTest::keyClicks(password, QStringLiteral("wrong1"));
            QObject::connect(dialog.findChild<QPushButton*>(QStringLiteral("submit")),
                             &QPushButton::clicked, [&submits] { ++submits; });
            password->setFocus();
            QTest::keyClick(password, Qt::Key_Return);
            auto* retry = new QTimer(&dialog);
            QObject::connect(retry, &QTimer::timeout, &dialog,
                             [&dialog, password, retry, &refusalColour] {
                                 if (dialog.statusText() != QStringLiteral("用户名或密码错误！") ||
                                     !password->isEnabled())
                                     return;
                                 retry->stop();
                                 refusalColour = dialog.statusColour();
                                 // The refused password is not kept: it is typed again,
                                 // where the caret already is.
                                 EXPECT_TRUE(password->text().isEmpty());
                                 EXPECT_EQ(dialog.focusWidget(), password);
                                 QTest::keyClicks(password, QStringLiteral("analog123"));
                                 QTest::keyClick(password, Qt::Key_Return);
                             });
            retry->start(50);
        });
    };
    ASSERT_TRUE(window.start());
    EXPECT_EQ(submits, 2);
    EXPECT_EQ(refusalColour, QColor(255, 60, 57));
    EXPECT_EQ(window.loginResult(), 1);
    ASSERT_TRUE(pumpUntil([&] { return window.tabs().count() == 6; }, kStartLimitMs));
    std::vector<QString> captions;
    for (int t = 0; t < 6; ++t) captions.push_back(window.tabs().caption(t));
    EXPECT_EQ(captions, (std::vector<QString>{QStringLiteral("原油"), QStringLiteral("黄金"),
                                              QStringLiteral("白银"), QStringLiteral("美股"),
                                              QStringLiteral("外汇"), QStringLiteral("自选")}));

    window.tabs().setCurrentIndex(0);
    CQuoteBoardDlg* crude = window.page(0);
    ASSERT_NE(crude, nullptr);
    ASSERT_TRUE(pumpUntil(
        [&] {
            return crude->list().rowCount() == 3 &&
                   crude->list().itemText(0, 1) != QStringLiteral("---");
        },
        kStartLimitMs));
    const auto snapshot = [&] {
        QString all;
        for (int r = 0; r < 3; ++r)
            all += crude->list().itemText(r, 1) + crude->list().itemText(r, 7);
        return all;
    };
    const QString before = snapshot();
    EXPECT_TRUE(pumpUntil([&] { return snapshot() != before; }, 10000));  // prices move
    EXPECT_TRUE(pumpUntil(
        [&] { return window.statusBar().paneText(1) == QStringLiteral("交易服务器：连接成功"); },
        kStartLimitMs));
    // Status pane 3 shows the server's time: the local time an hour on.
    const auto serverHour = [] {
        const std::time_t ahead = std::time(nullptr) + 3600;
        std::tm tm{};
        localtime_r(&ahead, &tm);
        char text[8];
        std::strftime(text, sizeof text, "%H:%M", &tm);
        return QString::fromLatin1(text);
    };
    EXPECT_TRUE(pumpUntil(
        [&] {
            const QString shown = window.statusBar().paneText(3);
            return shown.startsWith(QStringLiteral("服务器时间:")) && shown.contains(serverHour());
        },
        kStartLimitMs))
        << window.statusBar().paneText(3).toStdString();
    // Logged in and live: the program's threads are the window thread and the ones it added
    // (the network thread too if the exchange's side had started it already). Idle threads of
    // Qt's image pool, kept by Qt for 30 s after an image conversion, are not the program's own.
    pumpUntil([] { return false; }, 1000);
    const std::vector<std::string> threadsAfter = threadNames();
    const auto named = [](const std::vector<std::string>& names, const char* name) {
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
    };
    const std::size_t qtPool = named(threadsAfter, "Thread (pooled)");
    const std::size_t threads =
        threadsAfter.size() - qtPool - threadsBefore.size() + 1 + named(threadsBefore, "net-io");
    std::printf("FIGURE quodesk_threads_logged_in %zu\n", threads);
    std::printf("idle Qt image-pool threads beside them: %zu\n", qtPool);
    EXPECT_LE(threads, 10u);  // the window, network, feed, fetch and render threads, a few spare
    // The system menu opens on a right click of the caption; its accelerator A opens the about
    // box, and Enter closes it.
    auto* caption = window.findChild<CCaptionBar*>();
    ASSERT_NE(caption, nullptr);
    // The window has its icons, big and small, and the caption draws it in its place.
    ASSERT_GE(window.windowIcon().availableSizes().size(), 2);
    const QImage bar = testing_support::grabWidget(*caption);
    const QRect iconAt = CCaptionBar::iconRect();
    const QImage icon = window.windowIcon().pixmap(iconAt.size()).toImage();
    int opaque = 0, differing = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (icon.pixelColor(x, y).alpha() == 255) {
                ++opaque;
                differing += bar.pixelColor(iconAt.topLeft() + QPoint(x, y)).rgb() !=
                             icon.pixelColor(x, y).rgb();
            }
    EXPECT_GT(opaque, 100);
    EXPECT_EQ(differing, 0);
    // Each caption button says what it does.
    EXPECT_EQ(caption->toolTipAt(caption->buttonRect(ui::kCaptionClose).center()),
              QStringLiteral("关闭"));
    EXPECT_EQ(caption->toolTipAt(caption->buttonRect(ui::kCaptionMaximise).center()),
              QStringLiteral("还原"));
    EXPECT_TRUE(caption->toolTipAt(caption->buttonRect(ui::kCaptionTradePanel).center())
                    .startsWith(QStringLiteral("显示或隐藏交易面板")));
    QTest::mouseClick(caption, Qt::RightButton, {}, QPoint(300, 20));
    QMenu* menu = caption->systemMenu();
    ASSERT_TRUE(pumpUntil([&] { return menu->isVisible(); }, 2000));
    EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("关于 Velmora(&A)..."));
    QString aboutText;
    QTimer::singleShot(300, [&aboutText] {
        auto* about = dynamic_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (about == nullptr) return;
        aboutText = about->findChild<QLabel*>(QStringLiteral("text"))->text();
        QTest::keyClick(about, Qt::Key_Return);
    });
    QTest::keyClick(menu, Qt::Key_A);
    ASSERT_TRUE(pumpUntil([&] { return !aboutText.isEmpty(); }, 5000));
    EXPECT_TRUE(aboutText.startsWith(QStringLiteral("Velmora 行情交易客户端\n版本 ")));

    // Enter shows the chart of the selected row, 20 pixels in from the left like the board's
    // tabs; a minimise hides it and the restore shows it again.
    crude->list().setFocus();
    QTest::keyClick(&crude->list(), Qt::Key_Down);
    QTest::keyClick(&crude->list(), Qt::Key_Return);
    const QWidget* chart = nullptr;
    ASSERT_TRUE(pumpUntil(
        [&] {
            for (const QWidget* pane : {static_cast<const QWidget*>(&window.charts().trendPane()),
                                        static_cast<const QWidget*>(&window.charts().candlePane())})
                if (pane->isVisible()) chart = pane;
            return chart != nullptr;
        },
        kStartLimitMs));
    EXPECT_EQ(chart->geometry().topLeft(), QPoint(20, 25));
    window.showMinimized();
    EXPECT_TRUE(pumpUntil([&] { return !chart->isVisibleTo(&window); }, 2000));
    window.showMaximized();
    EXPECT_TRUE(pumpUntil([&] { return chart->isVisibleTo(&window); }, 2000));

    // One usage hit per main window, marked with the first adapter's address.
    const std::string mark = services::adapterMark();
    EXPECT_EQ(setup.exchange->statisticsHits(),
              mark.empty() ? std::vector<std::string>{}
                           : std::vector<std::string>{"mode=p&mark=" + mark});

    // Closing asks first; the answer recorded here is OK.
    window.close();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"您确定要关闭程序吗？"});
}

TEST(Quodesk, SaysNetworkErrorWhenTheLoginConnectionBreaksAndLogsInOnTheNextSubmit) {
    testing_support::ExchangeAndInstallation setup;
    testing_support::MessageBoxRecorder boxes(platform::kIdOk);
    // The login server resets the connection of the next login request it gets.
    setup.exchange->dropLogins(1);
    CQuodeskDlg window(setup.folders);
    // The trader submits name and password; each failure the window shows once the login button
    // is back is noted, and after the first one the password is typed again and Enter pressed.
    std::vector<std::string> failures;
    window.onLoginShown = [&failures](LoginDialog& dialog) {
        testing_support::typedLogin(QStringLiteral("e2e"), QStringLiteral("analog123"))(dialog);
        auto* watch = new QTimer(&dialog);
        QObject::connect(watch, &QTimer::timeout, &dialog, [&dialog, &failures] {
            auto* submit = dialog.findChild<QPushButton*>(QStringLiteral("submit"));
            if (dialog.statusColour() != QColor(255, 60, 57) || !submit->isEnabled()) return;
            failures.push_back(dialog.statusText().toStdString());
            if (failures.size() > 1) return dialog.reject();  // no third attempt
            auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("password"));
            QTest::keyClicks(password, QStringLiteral("analog123"));
            QTest::keyClick(password, Qt::Key_Return);
        });
        watch->start(50);
    };
    ASSERT_TRUE(window.start());
    EXPECT_EQ(failures, std::vector<std::string>{"网络错误！"});
    EXPECT_EQ(window.loginResult(), 1);
    window.shutDown();
}

// 服务器测速 in the login window runs the speed test on the shipped list: the server lines become
// the measured ones, here a second loopback server the last measured list did not hold.
TEST(Quodesk, TheLoginWindowsSpeedTestListsTheMeasuredServers) {
    if (speedtest::probe("127.0.0.1", 0).status == -1)
        GTEST_SKIP() << "no ICMP socket on this machine";
    testing_support::ExchangeAndInstallation setup;
    std::filesystem::copy_file(platform::runningProgramFolder() + "Latendo",
                               setup.folders.tools + "Latendo");
    const std::string port = std::to_string(setup.options.loginSimulatedPort());
    setup.folder.write("bin/ServerList_analog.ini", "[Network]\r\n1,demo:127.0.0.1:" + port +
                                                        "\r\n2,spare:127.0.0.2:" + port + "\r\n");
    testing_support::MessageBoxRecorder boxes(platform::kIdOk);
    CQuodeskDlg window(setup.folders);
    QStringList before, after;
    window.onLoginShown = [&before, &after](LoginDialog& dialog) {
        auto* servers = dialog.findChild<QComboBox*>(QStringLiteral("servers"));
        auto* retest = dialog.findChild<QPushButton*>(QStringLiteral("retest"));
        const auto lines = [servers] {
            QStringList names;
            for (int i = 0; i < servers->count(); ++i) names << servers->itemText(i);
            return names;
        };
        // Once the lines are there the trader presses 服务器测速; when the button is back, the
        // check has ended and the trader closes the window.
        auto* watch = new QTimer(&dialog);
        QObject::connect(watch, &QTimer::timeout, &dialog, [&, servers, retest, lines] {
            if (before.isEmpty()) {
                if (servers->count() == 0) return;
                before = lines();
                QTest::mouseClick(retest, Qt::LeftButton);
                EXPECT_FALSE(retest->isEnabled());  // busy while it measures
            } else if (retest->isEnabled()) {
                after = lines();
                dialog.reject();
            }
        });
        watch->start(50);
    };
    EXPECT_FALSE(window.start());  // no login: the window was closed
    EXPECT_EQ(before, QStringList{QStringLiteral("demo")});
    after.sort();
    EXPECT_EQ(after, (QStringList{QStringLiteral("demo"), QStringLiteral("spare")}));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{});
}

}  // namespace
