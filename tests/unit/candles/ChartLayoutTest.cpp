/*
 * Checks candles::chartLayout at 800 by 600 in modes 0, 1 and 2. The price pane is the same in
 * each mode; mode 0 fills both lower panes, mode 1 only the volume pane and mode 2 only the MACD
 * pane, and the unused one is left an empty PaneBox.
 */
#include "plugins/candles/core/ChartLayout.h"

#include <gtest/gtest.h>

namespace {

using candles::PaneBox;

TEST(ChartLayout, PanesOfEveryModeAtTheDefaultSize) {
    const struct {
        int mode;
        PaneBox volume, macd;
    } cases[] = {
        {0, {85, 385, 630, 71}, {85, 481, 630, 99}},
        {1, {85, 385, 630, 199}, {}},
        {2, {}, {85, 385, 630, 195}},
    };
    for (const auto& c : cases) {
        const auto l = candles::chartLayout(800, 600, c.mode);
        EXPECT_EQ(l.T, 360);
        EXPECT_EQ(l.B, 96);
        EXPECT_EQ(l.price, (PaneBox{85, 45, 630, 295})) << c.mode;
        EXPECT_EQ(l.volume, c.volume) << c.mode;
        EXPECT_EQ(l.macd, c.macd) << c.mode;
    }
    // The volume-only pane reaches down to H - 16.
    const auto one = candles::chartLayout(300, 301, 1);
    EXPECT_EQ(one.volume.top + one.volume.height, 301 - 16);
}

}  // namespace
