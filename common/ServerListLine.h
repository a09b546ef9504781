#pragma once

#include <string>
#include <string_view>

namespace common {

// One server of a server list, "key,name:address": the key before the first ",", the name up to
// the next ":", the address (host, or host ":" port) after it. Missing parts are empty.
struct ServerListLine {
    std::string key;
    std::string name;
    std::string address;
};

ServerListLine parseServerListLine(std::string_view line);

}  // namespace common
