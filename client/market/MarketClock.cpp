/*
 * Turns the local clock and a server offset into server times of day and receipt stamps, steps
 * dates back by calendar or market days, and fills bar history and trend requests from each
 * product's session. The offset sits under one lock; stamp() caches the text of the last second
 * under a second lock, so link threads can share it. marketDaysBack asks the injected calendar and
 * falls back to daysBack when there is no calendar or it gives no usable past date.
 * fillHistoryRequest combines sessionOf, lookBackDays and marketDaysBack.
 */
#include "client/market/MarketClock.h"

#include "common/Numbers.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <optional>

namespace market {
namespace {

using namespace std::chrono;

constexpr int kDaySeconds = 86400;

// Reads the leading integer of the count bytes at pos; gives 0 when pos is at or past the end, so
// substr is never called out of range.
int number(std::string_view text, size_t pos, size_t count) {
    return pos < text.size() ? static_cast<int>(common::leadingInteger(text.substr(pos, count)))
                             : 0;
}

std::string formatDate(year_month_day day) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%02u%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return text;
}

// strftime returns 0 when the text does not fit 32 bytes, which gives an empty string.
std::string formatTm(const std::tm& tm, const char* format) {
    char text[32];
    const size_t n = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, n);
}

std::tm toLocal(system_clock::time_point moment) {
    const std::time_t t = system_clock::to_time_t(moment);
    std::tm tm{};
    // localtime_r keeps its result in the caller's tm, so link threads calling stamp() do not
    // share a buffer.
    localtime_r(&t, &tm);
    return tm;
}

// "yyyymmdd" as a calendar day; nullopt when it is not one.
std::optional<year_month_day> parseDate(std::string_view date) {
    // Bytes after the eighth are ignored.
    if (date.size() < 8) return std::nullopt;
    const year_month_day day{year{number(date, 0, 4)},
                             month{static_cast<unsigned>(number(date, 4, 2))},
                             std::chrono::day{static_cast<unsigned>(number(date, 6, 2))}};
    // Rejects impossible days: "20240230" gives nullopt.
    if (!day.ok()) return std::nullopt;
    return day;
}

}  // namespace

MarketClock::MarketClock(MarketCalendar* calendar, Now now)
    : calendar_(calendar), now_(std::move(now)) {}

void MarketClock::setOffset(std::int32_t seconds) {
    std::lock_guard lock(offsetMutex_);
    offset_ = seconds;
}

std::int32_t MarketClock::offset() const {
    std::lock_guard lock(offsetMutex_);
    return offset_;
}

std::string MarketClock::serverTimeOfDay(std::string_view localTime) const {
    // Hours at 0, minutes at 3, seconds from the last two bytes. With offset 3600, "23:30:00"
    // gives 84600 + 3600 = 88200, which wraps to 1800, "00:30:00".
    const std::int64_t local =
        number(localTime, 0, 2) * 3600 + number(localTime, 3, 2) * 60 +
        (localTime.size() >= 2 ? number(localTime, localTime.size() - 2, 2) : 0);
    std::int64_t s = local + offset();
    if (s < 0)
        s += kDaySeconds;
    else if (s > kDaySeconds)
        s -= kDaySeconds;
    // An offset of more than a day still lands inside the day.
    if (s < 0 || s > kDaySeconds) s = ((s % kDaySeconds) + kDaySeconds) % kDaySeconds;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600),
                  static_cast<int>((s / 60) % 60), static_cast<int>(s % 60));
    return text;
}

std::tm MarketClock::localNow() const {
    return toLocal(now_());
}

std::string MarketClock::today() const {
    return formatTm(localNow(), "%Y%m%d");
}

std::string MarketClock::localTimeOfDay() const {
    return formatTm(localNow(), "%H:%M:%S");
}

std::string MarketClock::serverDateTime() const {
    const std::tm tm = localNow();
    // The year is written as "20" followed by its last two digits.
    return formatTm(tm, "20%y-%m-%d") + " " + serverTimeOfDay(formatTm(tm, "%H:%M:%S"));
}

// Every read of every link is stamped: the text is made once a second and reused.
std::string MarketClock::stamp() const {
    // Truncated to whole seconds, so every call within one second and one offset reuses the same
    // text.
    const std::time_t second = std::chrono::system_clock::to_time_t(now_());
    const std::int32_t shift = offset();
    {
        const std::lock_guard lock(stampMutex_);
        if (second == stampSecond_ && shift == stampOffset_ && !stamp_.empty()) return stamp_;
    }
    // Rebuilt from the truncated second, not from a fresh now_(), so the text matches its cache
    // key.
    const std::tm tm = toLocal(std::chrono::system_clock::from_time_t(second));
    std::string text = formatTm(tm, "20%y%m%d") + " " + serverTimeOfDay(formatTm(tm, "%H:%M:%S"));
    const std::lock_guard lock(stampMutex_);
    stampSecond_ = second;
    stampOffset_ = shift;
    stamp_ = text;
    return text;
}

std::string MarketClock::currentDay() {
    if (currentDay_.empty()) refreshCurrentDay();
    return currentDay_;
}

void MarketClock::refreshCurrentDay() {
    currentDay_ = today();
}

std::string MarketClock::daysBack(std::string_view date, int n) const {
    // An empty date means today. A date that does not parse is returned as given. ("20240301", 1)
    // gives "20240229".
    const std::string base = date.empty() ? today() : std::string(date);
    const auto day = parseDate(base);
    if (!day) return base;
    // Whole calendar days: a daylight-saving change cannot move the result by a day.
    return formatDate(year_month_day{sys_days{*day} - days{n}});
}

std::string MarketClock::earliestPastDate(const std::vector<std::string>& dates,
                                          system_clock::time_point moment) {
    std::string earliest;
    for (const std::string& date : dates) {
        // Only "yyyy-mm-dd" passes, which also makes the string comparison below order the dates.
        if (date.size() != 10 || date[4] != '-' || date[7] != '-') continue;
        std::tm tm{};
        tm.tm_year = number(date, 0, 4) - 1900;
        tm.tm_mon = number(date, 5, 2) - 1;
        tm.tm_mday = number(date, 8, 2);
        // tm_isdst -1 lets mktime decide whether daylight saving applies on that day.
        tm.tm_sec = 1;
        tm.tm_isdst = -1;
        const std::time_t start = std::mktime(&tm);
        if (start == -1 || system_clock::from_time_t(start) >= moment) continue;
        if (earliest.empty() || date < earliest) earliest = date;
    }
    return earliest;
}

std::string MarketClock::marketDaysBack(std::string_view date, int n,
                                        std::string_view market) const {
    if (calendar_ != nullptr) {
        const std::string base = date.empty() ? today() : std::string(date);
        const std::string earliest =
            earliestPastDate(calendar_->marketDaysBefore(base, n, std::string(market)), now_());
        if (!earliest.empty())
            return earliest.substr(0, 4) + earliest.substr(5, 2) + earliest.substr(8, 2);
    }
    return daysBack(date, n);
}

const ProductSession& MarketClock::sessionOf(std::string_view product) {
    // Products without an entry get the all-zero session, which trading() treats as always open.
    static const ProductSession cl{6, 0, "06:00:00", "05:00:00"};
    static const ProductSession asm_{21, 30, "21:30:00", "04:00:00"};
    static const ProductSession fec{5, 15, "05:15:00", "05:00:00"};
    static const ProductSession other{0, 0, "00:00:00", "00:00:00"};
    if (product == "CL" || product == "GC" || product == "SI") return cl;
    if (product == "ASM") return asm_;
    if (product == "FEC") return fec;
    return other;
}

bool MarketClock::trading(std::string_view product, const std::tm& local) {
    const ProductSession& session = sessionOf(product);
    const auto minutes = [](std::string_view hhmm) {
        return static_cast<int>(common::leadingInteger(hhmm.substr(0, 2))) * 60 +
               static_cast<int>(common::leadingInteger(hhmm.substr(3, 2)));
    };
    // "21:30:00" gives 1290 minutes.
    const int start = minutes(session.start), end = minutes(session.secondEnd);
    if (start == end) return true;
    const int now = local.tm_hour * 60 + local.tm_min;
    int sessionDay = local.tm_wday;  // 0 Sunday
    // ASM runs from 1290 to 240 minutes. At 02:00 on a Saturday the session day becomes Friday, so
    // it trades; at 02:00 on a Monday it becomes Sunday, so it does not.
    if (start < end) {
        if (now < start || now >= end) return false;
    } else if (now < end) {
        sessionDay = (sessionDay + 6) % 7;  // the session began the day before
    } else if (now < start) {
        return false;
    }
    return sessionDay >= 1 && sessionDay <= 5;
}

// Keyed by period in minutes; periods not listed cover the request date alone.
int MarketClock::lookBackDays(std::int32_t period) {
    switch (period) {
        case 0:
            return 90;
        case 1:
        case 5:
            return 2;
        case 15:
            return 3;
        case 30:
            return 5;
        case 60:
            return 10;
        default:
            return 1;
    }
}

HistoryRequest MarketClock::fillHistoryRequest(std::int32_t period, std::string_view product,
                                               std::string_view date, std::string_view market) {
    // An empty date takes the cached current day, which does not move at midnight by itself.
    const std::string day = date.empty() ? currentDay() : std::string(date);
    const ProductSession& session = sessionOf(product);
    HistoryRequest request;
    request.period = period;
    request.product = product;
    request.startTime = session.start;
    request.endTime = "24:00:00";
    // Before the session's roll time, or on a day that is not a market day, the trend shows the
    // previous market day. It runs from that day's session start to secondEnd on the following
    // calendar day; without a calendar, that is the previous calendar day.
    if (period == kTrendPeriod) {
        const std::tm now = localNow();
        const bool afterRoll =
            now.tm_hour * 60 + now.tm_min >= session.rollHour * 60 + session.rollMinute;
        const bool marketDay =
            calendar_ != nullptr && calendar_->isMarketDay(day, std::string(market));
        const std::string tradingDay =
            marketDay && afterRoll ? day : marketDaysBack(day, 1, market);
        request.startDate = tradingDay;
        request.endDate = daysBack(tradingDay, -1);
        request.secondStartTime = "00:00:00";
        request.secondEndTime = session.secondEnd;
        return request;
    }
    const int covered = lookBackDays(period);
    request.endDate = day;
    // The request date counts as one of the covered days: period 30 covers 5, so the start lies 4
    // market days back.
    request.startDate = covered > 1 ? marketDaysBack(day, covered - 1, market) : day;
    return request;
}

// Needs no calendar: the given dates are used as they stand, and the second part spans the whole
// day.
HistoryRequest MarketClock::fillFromDates(std::string_view startDate, std::string_view endDate,
                                          std::string_view product, std::int32_t period) {
    HistoryRequest request;
    request.period = period;
    request.product = product;
    request.startDate = startDate;
    request.startTime = sessionOf(product).start;
    request.endTime = "24:00:00";
    request.endDate = endDate;
    request.secondStartTime = "00:00:00";
    request.secondEndTime = "24:00:00";
    return request;
}

}  // namespace market
