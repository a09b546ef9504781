// The main() of every widget test: the application object first, the desktop fonts resolved to
// installed ones, then the tests.
#include "platform/gui/Fonts.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::installFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
