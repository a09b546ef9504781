#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace testing_support {

// Lays out, renders and grabs a widget under the off-screen platform, as the screen would show it.
QImage grabWidget(QWidget& widget);

// Runs the window thread's events until `done` holds; false when `limitMs` passed first.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 5000);

}  // namespace testing_support
