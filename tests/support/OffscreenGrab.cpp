/*
 * Helpers for widget tests on the window thread. grabWidget() polishes and shows a widget, flushes
 * pending events and grabs it as RGB32. pumpUntil() runs events in slices of at most 10 ms until
 * the condition holds or the limit passes.
 */
#include "tests/support/OffscreenGrab.h"

#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>

namespace testing_support {

QImage grabWidget(QWidget& widget) {
    widget.ensurePolished();
    if (!widget.isVisible()) widget.show();
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void keepPicture(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("VELMORA_SHOTS"))
        grabWidget(widget).save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                                QString::fromLatin1(name));
}

bool pumpUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace testing_support
