/*
 * Checks how a server-list line splits into key, name and address, and how a port is read from
 * text.
 */
#include "common/Numbers.h"
#include "common/ServerListLine.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerListLine, KeyNameAndAddress) {
    const struct {
        const char* line;
        const char* key;
        const char* name;
        const char* address;
    } cases[] = {
        {"1,fast:127.0.0.1:5001", "1", "fast", "127.0.0.1:5001"},
        {"2,slow:10.0.0.9", "2", "slow", "10.0.0.9"},
        {"3,nothing", "3", "nothing", ""},
        {"lonely", "lonely", "", ""},
        {",:", "", "", ""},
    };
    // The key ends at the first comma and the name at the next colon. The address keeps any later
    // colons, and a line without a comma is all key.
    for (const auto& c : cases) {
        const auto line = common::parseServerListLine(c.line);
        EXPECT_EQ(line.key, c.key) << c.line;
        EXPECT_EQ(line.name, c.name) << c.line;
        EXPECT_EQ(line.address, c.address) << c.line;
    }
}

TEST(PortNumber, OnlyRealPortsAndNoWrap) {
    const struct {
        const char* text;
        unsigned port;
    } cases[] = {{"5001", 5001}, {"65535", 65535}, {"65536", 0}, {"70001", 0},
                 {"0", 0},       {"-1", 0},        {"", 0},       {"80x", 80}};
    // Only 1..65535 count. Larger values give 0 rather than wrapping to a smaller port, and text
    // after the digits is ignored.
    for (const auto& c : cases) EXPECT_EQ(common::portNumber(c.text), c.port) << c.text;
}

}  // namespace
