/*
 * Decides which dates are market days and lists the market days before a date, using std::chrono
 * calendar types. parse accepts only eight digits that form a real calendar date. open refuses
 * weekends and the dates in kHolidays unless everyDay is set. marketDaysBefore walks back one day
 * at a time from the given date, so that date itself is never in the list.
 */
#include "sim/TradingCalendar.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

namespace sim {
namespace {

using namespace std::chrono;

// Compared as yyyymmdd text, the same form that open builds with format.
constexpr std::array<const char*, 12> kHolidays = {"20160101", "20160704", "20161124", "20161226",
                                                   "20170102", "20170704", "20261126", "20261225",
                                                   "20270101", "20270705", "20271125", "20271224"};

bool parse(const std::string& text, year_month_day& day) {
    // Anything other than eight digits is refused before stoi runs, so stoi cannot throw here.
    // day.ok() then refuses impossible dates such as a thirteenth month or a thirtieth of
    // February.
    if (text.size() != 8 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    day = year_month_day{year{std::stoi(text.substr(0, 4))},
                         month{static_cast<unsigned>(std::stoi(text.substr(4, 2)))},
                         std::chrono::day{static_cast<unsigned>(std::stoi(text.substr(6, 2)))}};
    return day.ok();
}

std::string format(year_month_day day, const char* pattern) {
    // Sixteen bytes hold either pattern's ten characters plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, pattern, static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

bool open(year_month_day day, bool everyDay) {
    if (everyDay) return true;
    const weekday wd{sys_days{day}};
    if (wd == Saturday || wd == Sunday) return false;
    const std::string text = format(day, "%04d%02u%02u");
    return std::find(kHolidays.begin(), kHolidays.end(), text) == kHolidays.end();
}

}  // namespace

bool isMarketDay(const std::string& yyyymmdd, bool everyDay) {
    year_month_day day;
    return parse(yyyymmdd, day) && open(day, everyDay);
}

std::vector<std::string> marketDaysBefore(const std::string& yyyymmdd, int count, bool everyDay) {
    std::vector<std::string> days;
    year_month_day day;
    // A bad date, or a count outside 1 to 1000, gives an empty list; the cap bounds the loop. For
    // example, two days asked for from a Monday, with no holiday in between, give the Friday and
    // then the Thursday, both with dashes.
    if (!parse(yyyymmdd, day) || count <= 0 || count > 1000) return days;
    sys_days cursor{day};
    while (static_cast<int>(days.size()) < count) {
        cursor -= std::chrono::days{1};
        if (open(year_month_day{cursor}, everyDay))
            days.push_back(format(year_month_day{cursor}, "%04d-%02u-%02u"));
    }
    return days;
}

}  // namespace sim
