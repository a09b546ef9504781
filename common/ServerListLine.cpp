/*
 * Splits one server-list line at its first comma, then splits the rest at its first colon.
 */
#include "common/ServerListLine.h"

namespace common {

ServerListLine parseServerListLine(std::string_view line) {
    ServerListLine server;
    const std::size_t comma = line.find(',');
    server.key = line.substr(0, comma);
    const std::string_view rest =
        comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    const std::size_t colon = rest.find(':');
    server.name = rest.substr(0, colon);
    // Without a colon the address stays empty; the address keeps everything after the first colon,
    // so a "host:port" stays whole.
    if (colon != std::string_view::npos) server.address = rest.substr(colon + 1);
    return server;
}

}  // namespace common
