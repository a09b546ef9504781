#include "tests/support/OffscreenGrab.h"

#include <QApplication>

namespace testing_support {

QImage grabWidget(QWidget& widget) {
    widget.ensurePolished();
    if (!widget.isVisible()) widget.show();
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace testing_support
