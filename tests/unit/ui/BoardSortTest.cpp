// The order of a sorted board page.
#include "client/ui/core/BoardSort.h"
#include "common/TextCodec.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using common::gbk;

using ui::BoardSort;
using ui::SortKey;

SortKey number(double value) {
    return {SortKey::Kind::Number, value, {}};
}
const SortKey kMissing{};

std::vector<int> shownRows(const BoardSort& sort) {
    std::vector<int> rows;
    for (int p = 0; p < sort.size(); ++p) rows.push_back(sort.rowAt(p));
    return rows;
}

TEST(BoardSort, ClicksCycleLargestFirstThenReversedThenThePagesOrder) {
    const std::vector<SortKey> keys{number(2), kMissing, number(5), number(2), number(-1)};
    BoardSort sort;
    sort.reset(keys);
    EXPECT_EQ(shownRows(sort), (std::vector<int>{0, 1, 2, 3, 4}));
    sort.click(1, keys);
    // Equal keys keep the page's order; "---" last in either direction.
    EXPECT_EQ(shownRows(sort), (std::vector<int>{2, 0, 3, 4, 1}));
    EXPECT_EQ(sort.direction(), BoardSort::Direction::Descending);
    sort.click(1, keys);
    EXPECT_EQ(shownRows(sort), (std::vector<int>{4, 0, 3, 2, 1}));
    sort.click(1, keys);
    EXPECT_EQ(shownRows(sort), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(sort.column(), -1);
    // Another column starts again at its first direction; names go A to Z first.
    sort.click(1, keys);
    const std::vector<SortKey> names{{SortKey::Kind::Text, 0, "b"}, {SortKey::Kind::Text, 0, "a"}};
    sort.click(0, names);
    EXPECT_EQ(shownRows(sort), (std::vector<int>{1, 0}));
}

TEST(BoardSort, NumbersAreReadAsNumbersFromTheShownTexts) {
    ui::BoardRow row;
    row.texts[1] = "9.50";
    row.texts[12] = "-1.25%";
    row.texts[2] = "---";
    EXPECT_EQ(SortKey::of(row, 1), number(9.5));
    EXPECT_EQ(SortKey::of(row, 12), number(-1.25));
    EXPECT_EQ(SortKey::of(row, 2), kMissing);
    EXPECT_EQ(SortKey::of(row, 3), kMissing);  // empty
    row.texts[0] = gbk("原油");
    EXPECT_EQ(SortKey::of(row, 0).kind, SortKey::Kind::Text);
}

// Live updates move one row at a time; after any sequence the order is what a full sort gives,
// and the reported range covers every position whose row changed.
TEST(BoardSort, LiveUpdatesKeepTheOrderOfAFullSort) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 20);
    constexpr int kRows = 40;
    std::vector<SortKey> keys;
    for (int r = 0; r < kRows; ++r) keys.push_back(r % 9 == 0 ? kMissing : number(value(random)));
    BoardSort live;
    live.reset(keys);
    live.click(3, keys);
    for (int step = 0; step < 2000; ++step) {
        const int row = step % kRows;
        const SortKey key = step % 13 == 0 ? kMissing : number(value(random));
        const std::vector<int> before = shownRows(live);
        const auto [first, last] = live.update(row, key);
        keys[static_cast<std::size_t>(row)] = key;
        const std::vector<int> after = shownRows(live);
        for (int p = 0; p < kRows; ++p)
            if (before[static_cast<std::size_t>(p)] != after[static_cast<std::size_t>(p)]) {
                ASSERT_TRUE(p >= first && p <= last) << step;
            }
        BoardSort full;
        full.reset(keys);
        full.click(3, keys);
        ASSERT_EQ(after, shownRows(full)) << step;
        for (int r = 0; r < kRows; ++r) ASSERT_EQ(live.rowAt(live.shownAt(r)), r);
    }
}

}  // namespace
