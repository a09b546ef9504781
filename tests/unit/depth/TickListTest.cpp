/*
 * Checks depth::TickList. append marks each tick as the first of its minute or a continuation, and
 * colours it against a reference price and the previous tick. The list keeps only the newest
 * ticks, and visible returns the last rows. Queued keys move a selection that scrolls the view.
 * DepthLayout's row count is checked as well.
 */
#include "plugins/depth/core/TickList.h"

#include <gtest/gtest.h>

namespace {

using depth::TickList;

DepthTick tickAt(std::string time, std::string price) {
    DepthTick tick;
    tick.time = std::move(time);
    tick.price = std::move(price);
    tick.volume = "1";
    return tick;
}

TEST(TickList, MinuteMarkersAndShownTimes) {
    TickList list;
    list.append(tickAt("10:31:05", "1"), "1", 2);
    list.append(tickAt("10:31:40", "1"), "1", 2);
    list.append(tickAt("10:32:01", "1"), "1", 2);
    // P# marks the first tick of a minute, and C# marks a later tick in the same minute.
    EXPECT_EQ(list.at(0).time, "P#10:31:05");
    EXPECT_EQ(list.at(1).time, "C#10:31:40");
    EXPECT_EQ(list.at(2).time, "P#10:32:01");
    EXPECT_EQ(TickList::shownTime(list.at(0), false), "10:31");
    // A continuation shows only its seconds, padded to line up, unless the second argument asks
    // for the full minute.
    EXPECT_EQ(TickList::shownTime(list.at(1), false), "      :40");
    EXPECT_EQ(TickList::shownTime(list.at(1), true), "10:31");
    // A contract change starts a minute again.
    list.contractChanged("5");
    list.append(tickAt("10:32:30", "5"), "5", 2);
    // 10:32:30 follows 10:32:01 in the same minute, yet it is marked P# after the contract change.
    EXPECT_EQ(list.at(3).time, "P#10:32:30");
}

TEST(TickList, PriceAndVolumeColours) {
    TickList list;
    list.append(tickAt("10:00:00", "100.00"), "100", 2);  // at the previous close: grey
    list.append(tickAt("10:00:01", "100.01"), "100", 2);  // higher than the last tick: red volume
    list.append(tickAt("10:00:02", "100.01"), "100", 2);  // equal: green volume
    list.append(tickAt("10:00:03", "---"), "100", 2);     // no number: grey
    EXPECT_EQ(list.at(0).priceColour, depth::kLevelColour);
    // The first tick has no earlier tick to rise above, so its volume gets the down colour.
    EXPECT_EQ(list.at(0).volumeColour, depth::kDownColour);
    EXPECT_EQ(list.at(1).priceColour, depth::kUpColour);
    EXPECT_EQ(list.at(1).volumeColour, depth::kUpColour);
    EXPECT_EQ(list.at(2).volumeColour, depth::kDownColour);
    EXPECT_EQ(list.at(3).priceColour, depth::kLevelColour);
}

TEST(TickList, LayoutRowsNeverNegative) {
    EXPECT_EQ(depth::DepthLayout::of(700, true).tickRows, 10);
    EXPECT_EQ(depth::DepthLayout::of(700, false).tickRows, 20);
    // A height too small for any rows gives 0, not a negative count.
    EXPECT_EQ(depth::DepthLayout::of(300, true).tickRows, 0);
}

TEST(TickList, BoundedToTheNewestTicks) {
    TickList list(5);
    for (int i = 0; i < 12; ++i) list.append(tickAt("10:00:00", std::to_string(i)), "1", 0);
    ASSERT_EQ(list.size(), 5u);
    // Capacity 5 keeps ticks 7..11, while sequence keeps counting every append from 0.
    EXPECT_EQ(list.at(0).price, "7");
    EXPECT_EQ(list.at(4).sequence, 11u);
    const auto shown = list.visible(3);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown.back()->price, "11");
}

TEST(TickList, SelectionScrollsBackToTheOldestAndSurvivesAClear) {
    TickList list;
    for (int i = 0; i < 10; ++i) list.append(tickAt("10:00:00", std::to_string(i)), "1", 0);
    list.queueKey(TickList::Key::Up);
    list.applyPendingKey(4);  // selection off: nothing moves
    EXPECT_FALSE(list.selecting());
    list.toggleSelection(99, 4);  // a row past the bottom is the last row
    ASSERT_TRUE(list.selecting());
    // Row 99 clamps to the last of 4 rows. With ten ticks, the screen shows ticks 6..9.
    EXPECT_EQ(list.selectedRow(), 3);
    EXPECT_EQ(list.visible(4).front()->price, "6");  // the rows that were on screen
    for (int i = 0; i < 20; ++i) {
        list.queueKey(TickList::Key::Up);
        list.applyPendingKey(4);
    }
    // Three keys take the selection to row 0 and six more scroll back to tick 0. So 20 presses
    // reach the top, and the rest do nothing.
    EXPECT_EQ(list.selectedRow(), 0);
    EXPECT_EQ(list.visible(4).front()->price, "0");  // the oldest tick is reached
    for (int i = 0; i < 20; ++i) {
        list.queueKey(TickList::Key::Down);
        list.applyPendingKey(4);
    }
    EXPECT_EQ(list.visible(4).back()->price, "9");
    list.clear();
    EXPECT_FALSE(list.selecting());
    list.queueKey(TickList::Key::Down);
    list.applyPendingKey(4);
    EXPECT_TRUE(list.visible(4).empty());
    list.toggleSelection(0, 0);  // no rows: no selection
    EXPECT_FALSE(list.selecting());
}

}  // namespace
