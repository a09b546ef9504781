#pragma once

#include <string>
#include <vector>

namespace sim {

// The exchange's market days: weekdays that are not in its small holiday table, or every day.
bool isMarketDay(const std::string& yyyymmdd, bool everyDay = false);
// The `count` market days before the date, newest first, as "yyyy-mm-dd".
std::vector<std::string> marketDaysBefore(const std::string& yyyymmdd, int count,
                                          bool everyDay = false);

}  // namespace sim
