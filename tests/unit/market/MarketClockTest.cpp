/*
 * Checks the market clock, which adds a server offset in seconds to local time, steps dates back
 * by calendar days or by market days from an optional calendar, builds history requests by product
 * and period, and tells whether a product trades at a local time. The fake calendar closes
 * weekends and 4 July 2016. The fixture pins the zone and gives the clock a settable now, so every
 * expected date below follows from those two.
 */
#include "client/market/MarketClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>

namespace {

using namespace std::chrono;
using market::HistoryRequest;
using market::MarketClock;

// Weekends and 2016-07-04 are closed; dates before a day are answered newest first, as a
// service may.
class FakeCalendar : public market::MarketCalendar {
  public:
    bool answers = true;
    int calls = 0;

    // Weekend days and Monday 4 July 2016 are the only closed days, and the dates the tests expect
    // from the calendar rest on this.
    static bool open(year_month_day day) {
        const weekday wd{sys_days{day}};
        if (wd == Saturday || wd == Sunday) return false;
        return day != year_month_day{year{2016}, July, std::chrono::day{4}};
    }
    // Reads YYYYMMDD by fixed positions, while marketDaysBefore answers in YYYY-MM-DD; the clock's
    // results below come back as YYYYMMDD.
    static year_month_day parse(const std::string& d) {
        return {year{std::stoi(d.substr(0, 4))}, month{unsigned(std::stoi(d.substr(4, 2)))},
                std::chrono::day{unsigned(std::stoi(d.substr(6, 2)))}};
    }

    bool isMarketDay(const std::string& date, const std::string&) override {
        ++calls;
        // With answers false, each query still counts as a call but reports every day closed and
        // no earlier days at all, which drives the clock's fallbacks.
        return answers && open(parse(date));
    }
    std::vector<std::string> marketDaysBefore(const std::string& date, int days,
                                              const std::string&) override {
        ++calls;
        std::vector<std::string> result;
        if (!answers) return result;
        sys_days day{parse(date)};
        // Walks back a day at a time from the day before the given date, skipping closed days,
        // until the requested count is collected, newest first.
        while (static_cast<int>(result.size()) < days) {
            day -= std::chrono::days{1};
            const year_month_day ymd{day};
            if (!open(ymd)) continue;
            char text[16];
            std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(ymd.year()),
                          unsigned(ymd.month()), unsigned(ymd.day()));
            result.push_back(text);
        }
        return result;
    }
};

system_clock::time_point at(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0) {
    return sys_days{year_month_day{year{y}, month{m}, std::chrono::day{d}}} + hours{hh} +
           minutes{mm} + seconds{ss};
}

class Clock : public ::testing::Test {
  protected:
    // Each test runs in UTC (or the zone it sets) and gives the process its own zone back.
    void SetUp() override {
        // The previous TZ is saved only if one was set, so TearDown can unset it instead of
        // leaving UTC behind.
        if (const char* zone = std::getenv("TZ")) savedZone_ = zone;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override {
        if (savedZone_)
            ::setenv("TZ", savedZone_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    std::optional<std::string> savedZone_;
    system_clock::time_point now = at(2016, 7, 5, 10, 0);
    FakeCalendar calendar;
    // The lambda reads the fixture's now on every call, so a test moves the clock by assigning to
    // now.
    MarketClock clock{&calendar, [this] { return now; }};
};

TEST_F(Clock, ServerTimeOfDayWrapsOnce) {
    const struct {
        int offset;
        const char* local;
        const char* server;
    } cases[] = {{5, "23:59:58", "00:00:03"},     {-10, "00:00:05", "23:59:55"},
                 {20, "23:59:40", "24:00:00"},    {20, "23:59:50", "00:00:10"},
                 {0, "09:30:00", "09:30:00"},     {-3600, "00:30:00", "23:30:00"},
                 {200000, "00:00:00", "07:33:20"}};
    // Local time plus offset prints as 24:00:00 when it lands exactly on 86400 and is otherwise
    // brought into one day: 23:59:50 plus 20 is 86410, shown as 00:00:10; 00:30 minus 3600 is
    // -1800, shown as 23:30:00; 200000 is 27200 past two whole days, shown as 07:33:20.
    for (const auto& c : cases) {
        clock.setOffset(c.offset);
        EXPECT_EQ(clock.serverTimeOfDay(c.local), c.server) << c.offset << " " << c.local;
    }
}

TEST_F(Clock, StampKeepsTheLocalDateWhenTheServerTimePassesMidnight) {
    now = at(2016, 7, 5, 23, 59, 58);
    clock.setOffset(5);
    // The date part stays at local 5 July though the server time has crossed into the next day.
    EXPECT_EQ(clock.stamp(), "20160705 00:00:03");
    EXPECT_EQ(clock.serverDateTime(), "2016-07-05 00:00:03");  // the status bar's clock
    EXPECT_EQ(clock.today(), "20160705");
}

TEST_F(Clock, DaysBackCountsCalendarDays) {
    EXPECT_EQ(clock.daysBack("20160301", 1), "20160229");
    EXPECT_EQ(clock.daysBack("20160301", -1), "20160302");
    EXPECT_EQ(clock.daysBack("20170101", 1), "20161231");
    EXPECT_EQ(clock.daysBack("", 1), "20160704");
    // Across a daylight-saving change the result is still one calendar day earlier.
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    EXPECT_EQ(clock.daysBack("20160314", 1), "20160313");
    EXPECT_EQ(clock.daysBack("20161107", 1), "20161106");
}

TEST_F(Clock, MarketDaysBackUsesTheCalendarAndFallsBackToCalendarDays) {
    // The calendar's second market day before 5 July skips the closed 4th and the weekend and
    // reaches Thursday 30 June; with no answer, or no calendar, two plain calendar days give 3
    // July.
    EXPECT_EQ(clock.marketDaysBack("20160705", 2, ""), "20160630");
    calendar.answers = false;
    EXPECT_EQ(clock.marketDaysBack("20160705", 2, ""), "20160703");
    MarketClock withoutCalendar(nullptr, [this] { return now; });
    EXPECT_EQ(withoutCalendar.marketDaysBack("20160705", 2, ""), "20160703");
}

TEST_F(Clock, EarliestDateIgnoresTheFuture) {
    const std::vector<std::string> dates{"2016-07-01", "2016-06-30", "2016-07-06", "junk"};
    // The unparseable entry and the date after now are skipped; with nothing left the result is
    // empty.
    EXPECT_EQ(MarketClock::earliestPastDate(dates, now), "2016-06-30");
    EXPECT_EQ(MarketClock::earliestPastDate({"2016-07-06"}, now), "");
    EXPECT_EQ(MarketClock::earliestPastDate({}, now), "");
}

TEST_F(Clock, BarRequestsLookBackByPeriod) {
    const HistoryRequest fifteen = clock.fillHistoryRequest(15, "CL", "20160705", "");
    EXPECT_EQ(fifteen,
              (HistoryRequest{15, "CL", "20160630", "06:00:00", "24:00:00", "20160705", "", ""}));
    // Period 15 for CL started two market days back, and period 5 starts one market day back, on
    // Friday 1 July.
    EXPECT_EQ(clock.fillHistoryRequest(5, "GC", "20160705", "").startDate, "20160701");
    EXPECT_EQ(clock.fillHistoryRequest(0, "SI", "20160705", "").endDate, "20160705");
    const int before = calendar.calls;
    const HistoryRequest three = clock.fillHistoryRequest(3, "ASM", "20160705", "");
    EXPECT_EQ(three.startDate, "20160705");
    EXPECT_EQ(three.startTime, "21:30:00");
    // An ASM request of period 3 starts at 21:30 on the day itself and leaves the calendar's call
    // count unchanged.
    EXPECT_EQ(calendar.calls, before);  // a one-day request asks nobody
    EXPECT_EQ(clock.fillHistoryRequest(1, "XYZ", "", "").endDate,
              "20160705");  // empty: current day
}

TEST_F(Clock, TrendWindowFollowsTheDayRollAndCrossesMidnight) {
    now = at(2016, 7, 6, 5, 59);
    // At 05:59 the trend still belongs to the previous day, as the day rolls at 06:00; from 06:00
    // it runs from that day's 06:00 to 05:00 the next morning.
    EXPECT_EQ(clock.fillHistoryRequest(-100, "CL", "20160706", "").startDate, "20160705");
    now = at(2016, 7, 6, 6, 0);
    const HistoryRequest cl = clock.fillHistoryRequest(-100, "CL", "20160706", "");
    EXPECT_EQ(cl, (HistoryRequest{-100, "CL", "20160706", "06:00:00", "24:00:00", "20160707",
                                  "00:00:00", "05:00:00"}));

    now = at(2016, 7, 6, 22, 0);
    const HistoryRequest asmTrend = clock.fillHistoryRequest(-100, "ASM", "20160706", "");
    EXPECT_EQ(asmTrend.startTime, "21:30:00");
    EXPECT_EQ(asmTrend.endDate, "20160707");
    EXPECT_EQ(asmTrend.secondEndTime, "04:00:00");

    // Monday 4 July is closed: the trend shows Friday.
    now = at(2016, 7, 4, 12, 0);
    EXPECT_EQ(clock.fillHistoryRequest(-100, "FEC", "20160704", "").startDate, "20160701");
}

TEST_F(Clock, ExplicitDatesAndTheCurrentDayText) {
    EXPECT_EQ(MarketClock::fillFromDates("20160601", "20160705", "FEC", 60),
              (HistoryRequest{60, "FEC", "20160601", "05:15:00", "24:00:00", "20160705", "00:00:00",
                              "24:00:00"}));
    EXPECT_EQ(clock.currentDay(), "20160705");
    now = at(2016, 7, 6, 1, 0);
    // currentDay keeps its value until refreshCurrentDay is called.
    EXPECT_EQ(clock.currentDay(), "20160705");  // does not roll by itself
    clock.refreshCurrentDay();
    EXPECT_EQ(clock.currentDay(), "20160706");
}

TEST(MarketClockHours, SessionsRunPastMidnightOnWeekdaysOnly) {
    const auto at = [](int weekday, int hour, int minute) {
        std::tm local{};
        local.tm_wday = weekday;  // 0 Sunday
        local.tm_hour = hour;
        local.tm_min = minute;
        return local;
    };
    const struct {
        const char* product;
        std::tm local;
        bool trading;
    } cases[] = {
        {"CL", at(3, 10, 0), true},    // Wednesday morning
        {"CL", at(3, 5, 30), false},   // the daily pause 05:00 to 06:00
        {"CL", at(6, 4, 59), true},    // Saturday night: Friday's session
        {"CL", at(6, 6, 0), false},    // Saturday: closed
        {"CL", at(1, 2, 0), false},    // Monday night: Sunday's, closed
        {"ASM", at(2, 21, 30), true},  // Tuesday from 21:30
        {"ASM", at(2, 12, 0), false}, {"ASM", at(3, 3, 59), true},  // into Wednesday
        {"ZZ", at(0, 12, 0), true},  // an unknown product always trades
    };
    // CL trades past midnight: Saturday before 06:00 still counts as Friday's session, and 05:00
    // to 06:00 pauses each weekday; the unknown product ZZ trades even at Sunday noon.
    for (const auto& c : cases)
        EXPECT_EQ(market::MarketClock::trading(c.product, c.local), c.trading)
            << c.product << " " << c.local.tm_wday << " " << c.local.tm_hour << ":"
            << c.local.tm_min;
}

}  // namespace
