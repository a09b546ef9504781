#pragma once

#include <string>
#include <vector>

namespace sim {

// The exchange's market days: weekdays that are not in its small holiday table.
bool isMarketDay(const std::string& yyyymmdd);
// The `count` market days before the date, newest first, as "yyyy-mm-dd".
std::vector<std::string> marketDaysBefore(const std::string& yyyymmdd, int count);

}  // namespace sim
