/*
 * Tests the platform GUI layer under Qt. A message window subclass records the messages posted and
 * sent to it from a worker thread, and the tests check they arrive in order on the GUI thread. A
 * send through a kept channel handle after the window is destroyed returns zero. A grab checks how
 * painted colours are stored. Message box buttons carry Chinese labels, and desktop font names
 * resolve to installed fonts.
 */
#include "platform/gui/Fonts.h"
#include "platform/gui/MsgWindow.h"
#include "platform/gui/QtMessageBox.h"
#include "tests/support/OffscreenGrab.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <future>

namespace {

using testing_support::pumpUntil;

using namespace std::chrono_literals;
using platform::LParam;
using platform::LResult;
using platform::WParam;

// Records each handled message and whether every one ran on the application's thread; onMessage
// returns w times l, so send(3, 6, 7) yields 42.
class CounterWindow : public platform::MsgWindow {
  public:
    std::vector<unsigned> handled;
    bool onGuiThread = true;

  protected:
    LResult onMessage(unsigned message, WParam w, LParam l) override {
        // Once one message runs off the GUI thread, the flag stays false.
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        handled.push_back(message);
        return static_cast<LResult>(w) * l;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), platform::toQColor(common::kRiseColor));
    }
};

TEST(MsgWindow, WorkerSendsAreHandledOnTheWindowThreadInOrder) {
    CounterWindow window;
    auto result = std::async(std::launch::async, [&] {
        window.post(1, 0, 0);
        window.post(2, 0, 0);
        return window.send(3, 6, 7);
    });
    // Pumping the event loop lets the window thread handle the queued messages that the worker's
    // send waits on.
    ASSERT_TRUE(pumpUntil([&] { return result.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(result.get(), 42);
    EXPECT_EQ(window.handled, (std::vector<unsigned>{1, 2, 3}));
    EXPECT_TRUE(window.onGuiThread);
}

TEST(MsgWindow, ASendToADestroyedWindowReturnsZero) {
    auto window = std::make_unique<CounterWindow>();
    const auto handle = window->channel();
    auto waiting = std::async(std::launch::async, [&] { return handle->send(5, 1, 1); });
    // The worker blocks in its send once its message waits in the channel.
    for (int i = 0; i < 5000 && handle->queued() == 0; ++i) std::this_thread::sleep_for(1ms);
    // The handle outlives the window, so the pending send can be released by the reset.
    ASSERT_EQ(handle->queued(), 1u);
    window.reset();
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), 0);
    EXPECT_EQ(handle->send(6, 1, 1), 0);
}

TEST(MsgWindow, GrabsWhatTheWindowPaintsWithColoursStoredBlueGreenRed) {
    CounterWindow window;
    window.resize(40, 20);
    const QImage image = testing_support::grabWidget(window);
    // kRiseColor 0x393CFF splits as blue 0x39, green 0x3C, red 0xFF, giving QColor(255, 60, 57).
    EXPECT_EQ(image.pixelColor(20, 10), QColor(255, 60, 57));
    EXPECT_EQ(common::kRiseColor, 0x393CFFu);
}

TEST(MessageBox, ButtonsAreNamedInChinese) {
    platform::ScopedMessageBoxPresenter dialogs(platform::qtMessageBoxPresenter());
    QStringList seen;
    // Zero delay runs once messageBox's modal loop starts, so the box is already the active modal
    // widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) seen << button->text();
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(platform::messageBox("您确定要关闭程序吗？", platform::BoxButtons::OkCancel),
              platform::kIdCancel);
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
}

TEST(Fonts, DesktopFamiliesResolveToInstalledFonts) {
    platform::installFontSubstitutions();
    const QFontInfo song(platform::desktopFont(QStringLiteral("宋体"), 10));
    EXPECT_FALSE(song.family().isEmpty());
    EXPECT_NE(song.family(), QStringLiteral("宋体"));
    // A negative size is expected to set a pixel size of 12.
    EXPECT_EQ(platform::desktopFont(QStringLiteral("Arial"), -12).pixelSize(), 12);
}

}  // namespace
