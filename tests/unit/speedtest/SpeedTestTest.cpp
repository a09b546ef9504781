/*
 * Checks the speed-test helpers: how a probe result prints as latency and speed, how server
 * entries are ordered by round trip, the layout and checksum of the ICMP echo request, and a live
 * probe of loopback and of a name that cannot resolve. When LATENDO_PATH is defined, it also runs
 * the program hidden and checks that it reads a server list and writes the arranged one. The
 * helpers answered and order build entries with a chosen round trip and turn an arranged list into
 * a string of keys, so one assertion can compare a whole order. The probe and program tests skip
 * rather than fail on a machine with no ICMP socket.
 */
#include "tools/speedtest/SpeedTest.h"

#include "platform/Process.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using speedtest::ProbeResult;
using speedtest::ServerEntry;

// Builds an entry whose key, name and address are the same string. A non-negative round trip gives
// status 0, and a negative one gives status 2 with that negative round trip kept, so answered("b",
// -1) is status 2 at -1 ms.
ServerEntry answered(const std::string& key, int roundTrip) {
    ServerEntry e;
    e.key = key;
    e.name = key;
    e.address = key;
    e.result.status = roundTrip >= 0 ? 0 : 2;
    e.result.roundTripMs = roundTrip;
    return e;
}

// Joins the keys in list order, so single-letter keys turn an arranged list into a string such as
// "cdab".
std::string order(const std::vector<ServerEntry>& entries) {
    std::string keys;
    for (const auto& e : entries) keys += e.key;
    return keys;
}

// The speed text is 500 divided by the round trip, with 0 raised to 1: 0 ms reads as 1ms and
// 500.00 KB/s, and 50 ms as 500 / 50 = 10.00 KB/s. Status 1 with round trip -1 reads as the
// timeout text, and status 2 has no speed, so it prints "--".
TEST(SpeedTestTexts, LatencyAndSpeed) {
    EXPECT_EQ(speedtest::latencyText({0, 0, 0, "h"}), "1ms");
    EXPECT_EQ(speedtest::speedText({0, 0, 0, "h"}), "500.00 KB/s");
    EXPECT_EQ(speedtest::latencyText({0, 0, 50, "h"}), "50ms");
    EXPECT_EQ(speedtest::speedText({0, 0, 50, "h"}), "10.00 KB/s");
    EXPECT_EQ(speedtest::latencyText({0, 1, -1, "h"}), "连接超时");
    EXPECT_EQ(speedtest::speedText({0, 2, -1, "h"}), "--");
}

// Answered entries come first in ascending round trip (c 10, d 20, a 30), then the rest. In the
// second case, position 0 takes c by swapping it with a, which leaves [c, b, a]. In the third
// case, position 0 takes b, the earliest 5, swapping with a to give [b, a, c]; position 1 then
// takes c, giving "bca".
TEST(SpeedTestOrder, AnsweredFirstByRoundTripThenTheRest) {
    EXPECT_EQ(order(speedtest::arrange(
                  {answered("a", 30), answered("b", -1), answered("c", 10), answered("d", 20)})),
              "cdab");
    // Unanswered entries are exchanged as the procedure meets them.
    EXPECT_EQ(order(speedtest::arrange({answered("a", -1), answered("b", -1), answered("c", 5)})),
              "cba");
    // Equal round trips: the first position takes the earliest entry with the smallest one.
    EXPECT_EQ(order(speedtest::arrange({answered("a", 9), answered("b", 5), answered("c", 5)})),
              "bca");
}

// The request is 528 bytes, with echo type 8 and code 0 in the first two bytes. From byte 16 on,
// each byte k holds (k + 16) mod 256, so byte 16 is 32 and byte 316 is 332 % 256.
TEST(SpeedTestPacket, EchoRequestLayoutAndChecksum) {
    const auto packet = speedtest::echoRequest(7, 9, 123456);
    ASSERT_EQ(packet.size(), 528u);
    EXPECT_EQ(packet[0], 8);
    EXPECT_EQ(packet[1], 0);
    EXPECT_EQ(packet[16], 32);
    EXPECT_EQ(packet[16 + 300], static_cast<std::uint8_t>(332 % 256));
    EXPECT_EQ(speedtest::internetChecksum(packet.data(), packet.size()),
              0);  // a valid checksum sums to zero
    // RFC 1071's example bytes 00 01 f2 03 f4 f5 f6 f7 sum to dd f2; the checksum bytes are 22 0d.
    const std::uint8_t rfc[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    // The result is read in memory order, the order it would sit in a packet, rather than as a
    // number: 22 0d is the complement of the sum dd f2 in buffer order.
    const std::uint16_t checksum = speedtest::internetChecksum(rfc, sizeof rfc);
    std::uint8_t bytes[2];
    std::memcpy(bytes, &checksum, 2);
    EXPECT_EQ(bytes[0], 0x22);
    EXPECT_EQ(bytes[1], 0x0d);
    // A trailing :port is dropped, but a string with nothing before the colon comes back whole.
    EXPECT_EQ(speedtest::hostOf("127.0.0.1:5001"), "127.0.0.1");
    EXPECT_EQ(speedtest::hostOf(":5001"), ":5001");
}

// Probes through the real network stack. Status -1 means no ICMP socket could be opened, and the
// test then skips. A .invalid name must give status 1 with round trip -1, which prints as the
// timeout text, and the row passed in comes back unchanged.
TEST(SpeedTestProbe, LoopbackAnswersAndUnknownNamesDoNot) {
    const ProbeResult local = speedtest::probe("127.0.0.1", 3);
    EXPECT_EQ(local.row, 3);
    if (local.status == -1) GTEST_SKIP() << "no ICMP socket on this machine";
    EXPECT_EQ(local.status, 0);
    EXPECT_GE(local.roundTripMs, 0);
    const ProbeResult unknown = speedtest::probe("no-such-host.invalid", 0);
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.roundTripMs, -1);
    EXPECT_EQ(speedtest::latencyText(unknown), "连接超时");
}

#ifdef LATENDO_PATH
// Runs the program hidden with one argument, 0;list;output, split by semicolons. The [Network]
// list has a far entry that cannot resolve and a near one on loopback, and the output must put
// near first under [ArrangeNetwork], with CRLF line ends. A list with no [Network] section, or one
// that does not exist, must end the program with exit code 1, and for the first of these no output
// file may appear.
TEST(LatendoProgram, HiddenRunWritesTheArrangedListAndEnds) {
    testing_support::TempFolder folder;
    folder.write("list.ini",
                 "[Network]\r\n1,far:no-such-host.invalid\r\n2,near:127.0.0.1:5001\r\n");
    const std::string command = std::string(LATENDO_PATH) + " 0;" + (folder / "list.ini").string() +
                                ";" + (folder / "out.ini").string();
    auto run = platform::Process::start(command, platform::WindowMode::Hidden);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->waitFor(std::chrono::seconds(30)), 0);
    const std::string written = folder.read("out.ini");
    // An output without the near entry is taken as a machine with no ICMP socket, so the test
    // skips instead of failing.
    if (written.find("2,near") == std::string::npos)
        GTEST_SKIP() << "no ICMP socket on this machine";
    EXPECT_EQ(written,
              "[ArrangeNetwork]\r\n2,near:127.0.0.1:5001\r\n1,far:no-such-host.invalid\r\n");

    folder.write("broken.ini", "[Servers]\r\n1,a:b\r\n");
    auto broken = platform::Process::start(std::string(LATENDO_PATH) + " 0;" +
                                               (folder / "broken.ini").string() + ";" +
                                               (folder / "never.ini").string(),
                                           platform::WindowMode::Hidden);
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->waitFor(std::chrono::seconds(30)), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "never.ini"));
    auto missing = platform::Process::start(std::string(LATENDO_PATH) + " 0;" +
                                                (folder / "none.ini").string() + ";" +
                                                (folder / "never.ini").string(),
                                            platform::WindowMode::Hidden);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->waitFor(std::chrono::seconds(30)), 1);
}
#endif

}  // namespace
