#include "tools/timehelper/ServerClock.h"

#include <gtest/gtest.h>

namespace {

using timehelper::serverClockOf;

TEST(ServerClock, DateAndOffsetOfTheReply) {
    struct Case {
        const char* reply;
        int local;  // local seconds of day at the call
        std::int64_t trip;
        std::int32_t date;
        std::int32_t offset;
    };
    const int nineThirty = 9 * 3600 + 30 * 60;
    const Case cases[] = {
        {"2016-07-01 09:30:05", nineThirty, 0, 20160701, 5},    // within the same second
        {"2016-07-01 09:30:05", nineThirty, 3, 20160701, 4},    // a 3 s trip takes 1 s off
        {"2016-07-01 09:29:00", nineThirty, 0, 20160701, -60},  // a server behind
        // Across midnight: the trip is counted in calendar seconds (1 s, not a day) and the
        // offset is the few seconds between the clocks, not a day of them.
        {"2016-07-02 00:00:02", 86399, 1, 20160702, 3},
        {"2016-07-01 23:59:58", 1, 1, 20160701, -3},
    };
    for (const Case& c : cases) {
        const auto clock = serverClockOf(c.reply, c.local, c.trip);
        ASSERT_TRUE(clock) << c.reply;
        EXPECT_EQ(clock->date, c.date) << c.reply;
        EXPECT_EQ(clock->offset, c.offset) << c.reply;
    }
}

TEST(ServerClock, MalformedRepliesGiveNothing) {
    for (const char* reply : {"", "2016-07-01", "2016-07-01 9:30:05", "2016/07/01 09:30:05",
                              "2016-07-01 09:30:05 ", "2016-07-01 25:30:05", "abcd-ef-gh ij:kl:mn"})
        EXPECT_FALSE(serverClockOf(reply, 0, 0)) << reply;
    EXPECT_EQ(timehelper::secondsOfDay("23:59:59"), 86399);
    EXPECT_FALSE(timehelper::secondsOfDay("23:59"));
}

}  // namespace
