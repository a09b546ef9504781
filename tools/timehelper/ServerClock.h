#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace timehelper {

// What the time service's reply says of the server's clock: its date yyyymmdd and the offset in
// seconds of its time of day from the local one, corrected by half the round trip.
struct ServerClock {
    std::int32_t date = 0;
    std::int32_t offset = 0;
};

// Seconds of the day of "HH:MM:SS"; nothing for any other text.
std::optional<int> secondsOfDay(std::string_view clock);

// From the reply "YYYY-MM-DD HH:MM:SS" (anything else gives nothing), the local time of day when
// the call was made and the call's round trip in calendar seconds (so a call across midnight
// cannot turn into a day's worth of seconds). The offset is taken into the half day around 0: a
// server just past midnight and a local clock just before it are seconds apart, not a day.
std::optional<ServerClock> serverClockOf(std::string_view reply, int localSecondsAtCall,
                                         std::int64_t roundTripSeconds);

}  // namespace timehelper
