#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace testing_support {

// Lays out, renders and grabs a widget under the off-screen platform, as the screen would show it.
QImage grabWidget(QWidget& widget);

// Keeps a picture of a widget for the README's screenshots when VELMORA_SHOTS names a folder.
void keepPicture(QWidget& widget, const char* name);

// Runs the window thread's events until `done` holds; false when `limitMs` passed first.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 5000);

}  // namespace testing_support
