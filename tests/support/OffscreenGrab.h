#pragma once

#include <QImage>
#include <QWidget>

namespace testing_support {

// Lays out, renders and grabs a widget under the off-screen platform, as the screen would show it.
QImage grabWidget(QWidget& widget);

}  // namespace testing_support
