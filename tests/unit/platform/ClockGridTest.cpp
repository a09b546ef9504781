#include "platform/ClockGrid.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using platform::nextGridPoint;
using TimePoint = std::chrono::steady_clock::time_point;

TEST(ClockGrid, TheNextPointIsTheFirstWholeMultipleAfterNow) {
    struct Case {
        std::chrono::nanoseconds now;
        std::chrono::milliseconds period;
        std::chrono::nanoseconds next;
    };
    const Case cases[] = {
        {0ns, 100ms, 100ms},                        // on a point: the one after
        {250ms, 100ms, 300ms},                      //
        {300ms - 1ns, 100ms, 300ms},                // just before
        {300ms, 100ms, 400ms},                      // exactly on
        {12'345'678'901ns, 50ms, 12'350ms},         // any length of period
        {86'400'000ms + 1ns, 100ms, 86'400'100ms},  // a day's uptime
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextGridPoint(TimePoint(c.now), c.period), TimePoint(c.next))
            << c.now.count() << " ns";
}

// Waits begun at different times end at the same point: what lets the timers of several
// clients expire in one wake.
TEST(ClockGrid, WaitsBegunWithinOnePeriodEndTogether) {
    const TimePoint first(1'000'010ms), later(1'000'090ms);
    EXPECT_EQ(nextGridPoint(first, 100ms), nextGridPoint(later, 100ms));
}
