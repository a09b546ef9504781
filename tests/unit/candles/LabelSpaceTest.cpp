#include "plugins/candles/core/LabelSpace.h"

#include <gtest/gtest.h>

namespace {

using candles::Box;
using candles::LabelSpace;

TEST(LabelSpace, ATextKeepsItsPlaceWhenFreeAndElseMovesTheLeastWithinItsLimits) {
    LabelSpace space;
    space.reserve({0, 100, 80, 20});  // a tag at 100..120
    // Free: stays.
    EXPECT_EQ(space.place({0, 60, 80, 15}, 0, 300), (Box{0, 60, 80, 15}));
    // Beside the tag, not under it: stays.
    EXPECT_EQ(space.place({80, 105, 50, 15}, 0, 300), (Box{80, 105, 50, 15}));
    // Over the tag's lower half: below it is nearer than above.
    EXPECT_EQ(space.place({0, 112, 80, 15}, 0, 300), (Box{0, 120, 80, 15}));
    // Over its upper half: above it, clear of the text placed at 60..75.
    EXPECT_EQ(space.place({0, 95, 80, 10}, 0, 300), (Box{0, 90, 80, 10}));
    // Limits: a text wanted past the bottom is brought inside; no room at all gives nothing.
    EXPECT_EQ(space.place({200, 290, 50, 15}, 0, 300), (Box{200, 285, 50, 15}));
    EXPECT_EQ(space.place({0, 100, 80, 30}, 95, 125), std::nullopt);
    // Every placed text is free of the others.
    const auto& boxes = space.boxes();
    for (std::size_t a = 0; a < boxes.size(); ++a)
        for (std::size_t b = a + 1; b < boxes.size(); ++b)
            EXPECT_FALSE(boxes[a].overlaps(boxes[b])) << a << " " << b;
}

}  // namespace
