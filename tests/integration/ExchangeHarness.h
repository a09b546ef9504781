#pragma once

#include "platform/Folders.h"
#include "sim/Exchange.h"
#include "tests/support/TempFolder.h"

#include <filesystem>

#include <memory>

namespace testing_support {

// Starts a demo exchange on a port base it picks itself, one whose every port it listens on, all
// below the ports the system hands out for outgoing connections; `options` then hold that base,
// so that an exchange started again with them takes the same ports.
inline std::unique_ptr<sim::Exchange> startExchange(sim::ExchangeOptions& options) {
    options.portBase = sim::ExchangeOptions::kAutoPortBase;
    auto exchange = std::make_unique<sim::Exchange>(options);
    options.portBase = exchange->options().portBase;
    return exchange;
}

// An installation of the client in `folder` whose server list of the simulated market (or of the
// real one) points at the exchange and needs no speed test; returns its folders.
inline platform::Folders installClientFor(const TempFolder& folder,
                                          const sim::ExchangeOptions& options,
                                          bool realMarket = false) {
    for (const char* sub : {"bin", "test", "usr"})
        std::filesystem::create_directories(folder.path() / sub);
    // The web services of this exchange; a stalled bar history gives up after two seconds.
    folder.write("bin/Config.ini",
                 "[trade]\r\nmarket=" + std::string(realMarket ? "real" : "analog") +
                     "\r\n[testnet]\r\nanalog_needtest=0\r\ntrue_needtest=0\r\n"
                     "[Services]\r\nBarHistoryHost=127.0.0.1\r\nBarHistoryPort=" +
                     std::to_string(options.barHistoryPort()) +
                     "\r\nBarHistoryTimeout=2\r\nCalendarHost=http://127.0.0.1:" +
                     std::to_string(options.httpPort()) + "\r\nCalendarKey=" + options.calendarKey +
                     "\r\nStatisticsHost=http://127.0.0.1:" + std::to_string(options.httpPort()) +
                     "\r\nTimeHost=127.0.0.1\r\nTimePort=" + std::to_string(options.timePort()) +
                     "\r\n[Multipliers]\r\nCL=1000\r\nGC=100\r\n");
    const std::string line =
        "1,demo:127.0.0.1:" +
        std::to_string(realMarket ? options.loginRealPort() : options.loginSimulatedPort()) +
        "\r\n";
    const std::string suffix = realMarket ? "real" : "analog";
    folder.write("bin/ServerList_" + suffix + ".ini", "[Network]\r\n" + line);
    folder.write("test/ArrangeServerList_" + suffix + ".ini", "[ArrangeNetwork]\r\n" + line);
    return platform::Folders::fromProgramFolder((folder.path() / "bin").string());
}

// A running exchange with its database in a temporary folder and a client installation that
// points at it: what every whole-program test starts from.
struct ExchangeAndInstallation {
    TempFolder folder;
    sim::ExchangeOptions options;
    std::unique_ptr<sim::Exchange> exchange;
    platform::Folders folders;

    explicit ExchangeAndInstallation(double quoteRate = 400, bool everyDayTrades = false,
                                     int clockShiftSeconds = 0) {
        options.quoteRate = quoteRate;
        options.everyDayTrades = everyDayTrades;
        options.clockShiftSeconds = clockShiftSeconds;
        start(false);
    }
    // An exchange with these options, installed for its real or its simulated market.
    ExchangeAndInstallation(const sim::ExchangeOptions& given, bool realMarket) : options(given) {
        start(realMarket);
    }

  private:
    void start(bool realMarket) {
        options.database = (folder / "exchange.sqlite").string();
        exchange = startExchange(options);
        folders = installClientFor(folder, options, realMarket);
    }
};

}  // namespace testing_support
