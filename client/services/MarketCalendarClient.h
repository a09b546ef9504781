#pragma once

#include "client/market/MarketCalendar.h"

#include <optional>
#include <string>
#include <vector>

namespace services {

struct CalendarSettings {
    std::string host;     // "http://127.0.0.1:8090": scheme, host and port, no path
    std::string keyText;  // the 12-character text the service shares
    long connectTimeoutMs = 3000;
    long transferTimeoutMs = 10000;
};

// The market calendar over HTTP: each request's parameters go as a sealed JSON object in the form
// field "code"; the replies are plain JSON. Calls block; a transfer never runs past its time-out.
class MarketCalendarClient : public market::MarketCalendar {
  public:
    explicit MarketCalendarClient(CalendarSettings settings);

    bool isMarketDay(const std::string& date, const std::string& type) override;
    std::vector<std::string> marketDaysBefore(const std::string& date, int days,
                                              const std::string& type) override;

    // The form body "code=..." for a JSON text.
    std::string formBody(const std::string& json) const;
    static std::string marketDayJson(const std::string& date, const std::string& type);
    static std::string calendarJson(const std::string& date, int days, const std::string& type);
    // Reply readers, separate from the transfer so that each rule is checked on its own.
    static bool readMarketDayReply(const std::string& reply);
    static std::vector<std::string> readCalendarReply(const std::string& reply);

  private:
    std::optional<std::string> post(const std::string& path, const std::string& json) const;

    CalendarSettings settings_;
};

}  // namespace services
