/*
 * Parses the time service's reply into a date and a clock offset. Each field's shape is checked
 * with digits before number converts it, because number assumes digits only.
 */
#include "tools/timehelper/ServerClock.h"

namespace timehelper {
namespace {

bool digits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

int number(std::string_view text) {
    int value = 0;
    for (const char c : text) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

// Needs exactly two digits, a colon, two digits, a colon and two digits. Seconds up to 60 are
// accepted, so "23:59:60" gives 86400.
std::optional<int> secondsOfDay(std::string_view clock) {
    if (clock.size() != 8 || clock[2] != ':' || clock[5] != ':' || !digits(clock.substr(0, 2)) ||
        !digits(clock.substr(3, 2)) || !digits(clock.substr(6, 2)))
        return std::nullopt;
    const int hours = number(clock.substr(0, 2)), minutes = number(clock.substr(3, 2)),
              seconds = number(clock.substr(6, 2));
    if (hours > 23 || minutes > 59 || seconds > 60) return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

std::optional<ServerClock> serverClockOf(std::string_view reply, int localSecondsAtCall,
                                         std::int64_t roundTripSeconds) {
    if (reply.size() != 19 || reply[4] != '-' || reply[7] != '-' || reply[10] != ' ' ||
        !digits(reply.substr(0, 4)) || !digits(reply.substr(5, 2)) || !digits(reply.substr(8, 2)))
        return std::nullopt;
    const std::optional<int> server = secondsOfDay(reply.substr(11));
    if (!server) return std::nullopt;
    ServerClock clock;
    clock.date = number(reply.substr(0, 4)) * 10000 + number(reply.substr(5, 2)) * 100 +
                 number(reply.substr(8, 2));
    // Half the round trip is taken off the server time. Example: server 00:00:05 (5), local 86395,
    // no round trip: 5 - 86395 = -86390, which is below -43200, so 86400 is added for an offset of
    // 10.
    const std::int64_t halfTrip = roundTripSeconds > 0 ? roundTripSeconds / 2 : 0;
    std::int64_t offset = *server - halfTrip - localSecondsAtCall;
    offset %= 86400;
    if (offset >= 43200) offset -= 86400;
    if (offset < -43200) offset += 86400;
    clock.offset = static_cast<std::int32_t>(offset);
    return clock;
}

}  // namespace timehelper
