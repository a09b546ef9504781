#pragma once

#include "client/market/MarketCalendar.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace market {

// A product's trading session: the local time at which its trading day rolls, the session start,
// and the end of the part that runs on into the next calendar day.
struct ProductSession {
    int rollHour;
    int rollMinute;
    std::string_view start;
    std::string_view secondEnd;
};

// What a bar history or trend request asks for.
struct HistoryRequest {
    std::int32_t period = 0;  // minutes; 0 daily bars; -100 the intraday trend
    std::string product;
    std::string startDate;
    std::string startTime;
    std::string endTime;
    std::string endDate;
    std::string secondStartTime;
    std::string secondEndTime;

    bool operator==(const HistoryRequest&) const = default;
};

inline constexpr std::int32_t kTrendPeriod = -100;

// Server time, trading days and history windows. The offset (server time of day minus local time
// of day, in seconds) is written by the window thread and read by link threads under its lock;
// the rest runs on the window thread. The clock and the calendar are injected.
class MarketClock {
  public:
    using Now = std::function<std::chrono::system_clock::time_point()>;

    explicit MarketClock(MarketCalendar* calendar = nullptr,
                         Now now = &std::chrono::system_clock::now);

    void setOffset(std::int32_t seconds);
    std::int32_t offset() const;

    // "hh:mm:ss" moved by the offset and wrapped into the day; 86400 itself gives "24:00:00".
    std::string serverTimeOfDay(std::string_view localTime) const;
    // The receipt stamp of an inbound read: local date "yyyymmdd", a blank, server time of day.
    std::string stamp() const;
    std::string today() const;  // local date "yyyymmdd"
    std::string localTimeOfDay() const;
    // The status bar's clock: local date "20yy-mm-dd", a blank, the server time of day.
    std::string serverDateTime() const;

    // The clock's notion of today: set on first use and by refreshCurrentDay(), never by itself.
    std::string currentDay();
    void refreshCurrentDay();

    // The date n calendar days before `date` (empty: today); n = -1 gives the next day.
    std::string daysBack(std::string_view date, int n) const;
    // The date n market days before `date`, through the calendar; calendar days when it fails.
    std::string marketDaysBack(std::string_view date, int n, std::string_view market) const;

    HistoryRequest fillHistoryRequest(std::int32_t period, std::string_view product,
                                      std::string_view date, std::string_view market);
    static HistoryRequest fillFromDates(std::string_view startDate, std::string_view endDate,
                                        std::string_view product, std::int32_t period);

    static const ProductSession& sessionOf(std::string_view product);
    // Whether the product trades at a local time: inside its session, which may run past
    // midnight, of a weekday. A product without a known session always trades.
    static bool trading(std::string_view product, const std::tm& local);
    // Market days a bar request covers, the request date included.
    static int lookBackDays(std::int32_t period);
    // The smallest "yyyy-mm-dd" of the list that lies before `moment` (that day at 00:00:01
    // local time); empty when none does.
    static std::string earliestPastDate(const std::vector<std::string>& dates,
                                        std::chrono::system_clock::time_point moment);

  private:
    std::tm localNow() const;

    MarketCalendar* calendar_;
    Now now_;
    mutable std::mutex offsetMutex_;
    std::int32_t offset_ = 0;
    mutable std::mutex stampMutex_;  // the stamp of the last second asked for
    mutable std::time_t stampSecond_ = 0;
    mutable std::int32_t stampOffset_ = 0;
    mutable std::string stamp_;
    std::string currentDay_;
};

}  // namespace market
