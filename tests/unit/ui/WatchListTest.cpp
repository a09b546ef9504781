// The watch list and its place in the user's settings file.
#include "client/ui/core/WatchList.h"
#include "common/TextCodec.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using common::gbk;

// parse reports whether a stored value is a usable list. An empty value and repeated codes pass,
// while an empty item between commas, a path-like code and a 33-character code fail.
TEST(WatchList, StoredValuesThatAreNotListsOfCodes) {
    std::vector<std::string> codes;
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"CL1612,GC1701", true},
        {"CL1612,CL1612", true},  // a repeat is dropped
        {"CL1612,,GC", false},
        {"CL/../x", false},
        {std::string(33, 'A'), false},
        {"\xd4\xad", false},
    };
    for (const auto& [value, valid] : cases) EXPECT_EQ(ui::WatchList::parse(value, codes), valid);
    // Repeats are dropped in first-seen order, so "CL1612,CL1612,SI" leaves CL1612 then SI.
    ASSERT_TRUE(ui::WatchList::parse("CL1612,CL1612,SI", codes));
    EXPECT_EQ(codes, (std::vector<std::string>{"CL1612", "SI"}));
}

TEST(WatchList, KeptPerUserInTheTradersOrder) {
    const testing_support::TempFolder folder;
    // The "/../" in the user name does not lead the file out of the folder; it lands directly
    // inside it.
    const auto file = ui::userSettingsFile(folder.path().string(), gbk("张三/../x"));
    EXPECT_EQ(file.parent_path(), folder.path());
    EXPECT_EQ(file.filename(), "user-d5c5c8fd2f2e2e2f78.ini");
    // Starts true so the test shows that loading a missing file clears it.
    bool damaged = true;
    ui::WatchList list = ui::WatchList::load(file, damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(list.size(), 0);
    EXPECT_TRUE(list.add("SI1612"));
    EXPECT_TRUE(list.add("CL1612"));
    EXPECT_FALSE(list.add("CL1612"));
    // A code containing a comma is refused, as it could not be told apart from two codes in the
    // stored list.
    EXPECT_FALSE(list.add("a,b"));
    ASSERT_TRUE(list.save(file));
    // Read back in the order added, not sorted.
    EXPECT_EQ(ui::WatchList::load(file, damaged).codes(),
              (std::vector<std::string>{"SI1612", "CL1612"}));
    EXPECT_TRUE(list.remove("SI1612"));
    EXPECT_FALSE(list.remove("SI1612"));
    // With SI1612 gone, CL1612 moves up to index 0.
    EXPECT_EQ(list.indexOf("CL1612"), 0);
}

TEST(WatchList, ADamagedListStartsEmptyAndLosesNothingElse) {
    const testing_support::TempFolder folder;
    const auto file = folder / "user.ini";
    // A bad code makes the whole list count as damaged. The Window section stays as it was, and
    // the rejected value is kept under CodesDamaged.
    folder.write("user.ini", "[Window]\r\nWidth=1200\r\n[Watch]\r\nCodes=CL1612,<bad>\r\n");
    bool damaged = false;
    const ui::WatchList list = ui::WatchList::load(file, damaged);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(list.size(), 0);
    const platform::Profile profile(file);
    EXPECT_EQ(profile.readString("Window", "Width"), "1200");
    EXPECT_EQ(profile.readString("Watch", "CodesDamaged"), "CL1612,<bad>");
}

}  // namespace
