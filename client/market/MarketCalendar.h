#pragma once

#include <string>
#include <vector>

namespace market {

// Which days are trading days. Dates in are "yyyymmdd"; dates out are "yyyy-mm-dd".
class MarketCalendar {
  public:
    virtual ~MarketCalendar() = default;
    // False also when the service cannot answer.
    virtual bool isMarketDay(const std::string& date, const std::string& type) = 0;
    // The market days of the `days` days before `date`, in the service's order; empty when the
    // service cannot answer.
    virtual std::vector<std::string> marketDaysBefore(const std::string& date, int days,
                                                      const std::string& type) = 0;
};

}  // namespace market
