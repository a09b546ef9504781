// What the main window remembers per user, and what it refuses to believe.
#include "client/ui/core/WindowMemory.h"
#include "common/TextCodec.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowMemory, KeptAndReadBackBesideTheWatchList) {
    const testing_support::TempFolder folder;
    folder.write("user.ini", "[Watch]\r\nCodes=CL1612\r\n");
    // A file with no Window section loads as maximised.
    EXPECT_TRUE(ui::WindowMemory::load(folder / "user.ini").maximised);
    ui::WindowMemory m;
    m.x = 40;
    m.y = 30;
    m.width = 1024;
    m.height = 700;
    m.maximised = false;
    m.deskHeight = 260;
    m.tab = common::gbk("自选");
    m.period = 15;
    m.indicator = 3;
    ASSERT_TRUE(m.save(folder / "user.ini"));
    const ui::WindowMemory back = ui::WindowMemory::load(folder / "user.ini");
    EXPECT_EQ(std::tie(back.x, back.y, back.width, back.height, back.maximised, back.deskHeight,
                       back.tab, back.period, back.indicator),
              std::tie(m.x, m.y, m.width, m.height, m.maximised, m.deskHeight, m.tab, m.period,
                       m.indicator));
    // Saving the window's keys leaves the watch list's line in the same file.
    EXPECT_NE(folder.read("user.ini").find("Codes=CL1612"), std::string::npos);
}

TEST(WindowMemory, ValuesThatMakeNoSenseAreNotRemembered) {
    const testing_support::TempFolder folder;
    // Width 200 is too narrow, a negative desk height and a period of 7 are not accepted, and X is
    // cut down to 20000.
    folder.write("user.ini",
                 "[Window]\r\nWidth=200\r\nHeight=700\r\nMaximised=0\r\nDeskHeight=-5\r\n"
                 "Period=7\r\nX=99999999\r\n");
    const ui::WindowMemory m = ui::WindowMemory::load(folder / "user.ini");
    EXPECT_EQ(m.width, 0);  // narrower than the window can be
    // Expected to stay maximised even though the file says Maximised=0.
    EXPECT_TRUE(m.maximised);
    EXPECT_EQ(m.deskHeight, 0);
    EXPECT_EQ(m.period, 0);  // no toolbar period of 7 minutes
    EXPECT_EQ(m.x, 20000);
}

TEST(WindowMemory, AFrameMustBeReachableOnTheScreen) {
    ui::WindowMemory m;
    m.width = 1024;
    m.height = 700;
    const struct {
        int x, y;
        bool fits;
    } cases[] = {{0, 0, true},      {1200, 0, true},   {1350, 0, false}, {-900, 0, true},
                 {-1000, 0, false}, {-900, -5, false}, {0, 1080, false}, {0, 1050, true}};
    for (const auto& c : cases) {
        m.x = c.x;
        m.y = c.y;
        EXPECT_EQ(m.frameFits(0, 0, 1400, 1090), c.fits) << c.x << "," << c.y;
    }
    m.width = 0;
    // A frame with no width never fits.
    EXPECT_FALSE(m.frameFits(0, 0, 1400, 1090));
}

}  // namespace
