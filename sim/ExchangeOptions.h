#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace sim {

// Where the exchange listens and how it behaves. Every port is its default plus `portBase`.
struct ExchangeOptions {
    // A port base the exchange picks itself: one whose every port it could listen on, all below
    // the range Linux hands out for outgoing connections (32768 up), so that no client's
    // connection takes one of them. The exchange's options() then hold the base it took.
    static constexpr int kAutoPortBase = -1;
    static constexpr int kLowestPort = 5001, kHighestPort = 10700;  // before the base is added
    static constexpr int kFirstEphemeralPort = 32768;

    std::string host = "127.0.0.1";
    int portBase = 0;
    std::string database = "exchange.sqlite";
    std::uint64_t seed = 20161201;
    double quoteRate = 200;  // quote updates per second, all contracts together
    // Every calendar day is a market day with bars up to the present, as the quotes run every
    // day; otherwise weekdays outside the holiday table.
    bool everyDayTrades = false;
    // The time service's clock runs this many seconds ahead of the machine's (behind when
    // negative).
    int clockShiftSeconds = 0;
    // Sessions name a TRADE server; without one the accounts have no trading account.
    bool tradeServer = true;
    // Orders in one answer of the order-list queries (tests page short lists with a few).
    std::size_t orderPageSize = 20;
    // The market's clock, the machine's when empty; tests move it.
    std::function<std::time_t()> marketClock;
    // How long a session may wait for its first link before it is let go.
    std::chrono::milliseconds unlinkedSessionLife = std::chrono::seconds(60);
    // How long a login-port connection may stay without a whole request before it is closed, so
    // that idle connections cannot hold the port's places.
    std::chrono::milliseconds loginIdleLimit = std::chrono::seconds(5);
    // An order's or a cancel's last field runs to the end of what the client wrote, with no
    // terminator: such a command is taken once the next one begins or nothing more came for
    // this long, so that a command split across reads is never taken cut.
    std::chrono::milliseconds commandQuietPeriod = std::chrono::milliseconds(300);
    // A simulated account that never traded (no orders, fills or positions) and still has the
    // opening password is let go this long after it was opened; checked at the start and then
    // once every `accountPruneInterval`.
    std::chrono::seconds untradedAccountLife = std::chrono::hours(24);
    std::chrono::milliseconds accountPruneInterval = std::chrono::hours(24);

    // The seeded real account, and the password that opens a new simulated account on first
    // login (any user name). Only their md5 digests are kept.
    std::string realUser = "demo";
    std::string realPassword = "demo123";
    std::string simulatedPassword = "analog123";
    std::string calendarKey = "VelmoraCal26";

    std::uint16_t loginSimulatedPort() const { return port(5001); }
    std::uint16_t loginRealPort() const { return port(5002); }
    std::uint16_t marketPort() const { return port(7001); }
    std::uint16_t depthPort() const { return port(7002); }
    std::uint16_t tradePort() const { return port(7003); }
    std::uint16_t queryPort() const { return port(7004); }
    std::uint16_t httpPort() const { return port(8090); }
    std::uint16_t controlPort() const { return port(8099); }
    std::uint16_t barHistoryPort() const { return port(10689); }
    std::uint16_t timePort() const { return port(10700); }

    std::uint16_t port(int base) const { return static_cast<std::uint16_t>(base + portBase); }
};

}  // namespace sim
