// demo_exchange: every server the client talks to, on loopback, for development and tests.
#include "platform/AtomicFile.h"
#include "sim/ControlPort.h"
#include "sim/Exchange.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Set by the SIGINT and SIGTERM handlers and polled by main's wait loop every 100 ms; volatile
// sig_atomic_t is the type a signal handler may safely write for the main code to read.
volatile std::sig_atomic_t stopRequested = 0;

// Prints the defaults from the options it is given, so a --help after other flags shows the values
// those earlier flags already set.
void usage(const sim::ExchangeOptions& o) {
    std::printf(
        "usage: demo_exchange [--port-base N|auto] [--port-file PATH] [--db PATH] [--seed N]\n"
        "                     [--quote-rate N] [--every-day] [--clock-shift S] "
        "[--no-trade-server]\n"
        "                     [--command-quiet-ms N]\n"
        "  --port-base N   added to every port below (default 0); auto: a base whose ports are\n"
        "                  all free, below 32768, told as the line \"port-base N\" on stdout\n"
        "  --port-file PATH  writes the port base there once every port listens\n"
        "  --db PATH       SQLite file of accounts, orders, fills, positions and the market's\n"
        "                  ended minutes and day figures (default %s)\n"
        "  --seed N        seed of the simulated market (default %llu)\n"
        "  --quote-rate N  quote updates per second, all contracts together (default %.0f)\n"
        "  --every-day     every day is a market day, with bar history up to the present\n"
        "  --clock-shift S the time service's clock runs S seconds ahead (behind when negative)\n"
        "  --no-trade-server  sessions name no TRADE server: the accounts cannot trade\n"
        "  --command-quiet-ms N  an order or cancel is taken once its link stayed quiet this\n"
        "                  long after it (default %lld): commands have no terminator, so a\n"
        "                  client id cut across reads is otherwise taken cut\n"
        "ports on %s: login %u (simulated accounts), %u (real accounts); market %u; depth %u;\n"
        "  TRADE %u; QUERY %u; HTTP calendar, statistics and update list %u; control %u\n"
        "control commands: drop K, garbage K, oversize K, links K (K link kind 1..4), refuse MS,\n"
        "  stall MS, linklogin fail|ok, repeat PAGE (each order-list answer for that page twice;\n"
        "  0 ends it), diskfull on|off (the store cannot grow, as on a full disk),\n"
        "  login drop N (the next N login requests are answered with a connection reset);\n"
        "  soap|http stall MS, soap|http fail|empty|garbage [N], soap|http ok\n"
        "accounts: real account \"%s\" with password \"%s\"; a simulated account is opened on its\n"
        "  first login with any user name and the password \"%s\"; one that never traded is let\n"
        "  go a day after it was opened.\n",
        o.database.c_str(), static_cast<unsigned long long>(o.seed), o.quoteRate,
        static_cast<long long>(o.commandQuietPeriod.count()), o.host.c_str(),
        o.loginSimulatedPort(), o.loginRealPort(), o.marketPort(), o.depthPort(), o.tradePort(),
        o.queryPort(), o.httpPort(), o.controlPort(), o.realUser.c_str(), o.realPassword.c_str(),
        o.simulatedPassword.c_str());
}

}  // namespace

// Exit codes: 0 after --help or a requested stop, 2 for a bad command line, 1 when the exchange
// fails to start or the port file cannot be written.
int main(int argc, char** argv) {
    sim::ExchangeOptions options;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // A flag that needs a value but comes last fails its branch and falls through to the
        // unknown-flag error; a repeated flag keeps its last value.
        const bool hasValue = i + 1 < argc;
        if (flag == "--help" || flag == "-h") {
            usage(options);
            return 0;
        } else if (flag == "--port-base" && hasValue) {
            const std::string value = argv[++i];
            // atoi turns a non-numeric base into 0, which passes the range check below.
            options.portBase =
                value == "auto" ? sim::ExchangeOptions::kAutoPortBase : std::atoi(value.c_str());
        } else if (flag == "--port-file" && hasValue) {
            portFile = argv[++i];
        } else if (flag == "--clock-shift" && hasValue) {
            options.clockShiftSeconds = std::atoi(argv[++i]);
        } else if (flag == "--no-trade-server") {
            options.tradeServer = false;
        } else if (flag == "--every-day") {
            options.everyDayTrades = true;
        } else if (flag == "--db" && hasValue) {
            options.database = argv[++i];
        } else if (flag == "--seed" && hasValue) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (flag == "--quote-rate" && hasValue) {
            options.quoteRate = std::atof(argv[++i]);
        } else if (flag == "--command-quiet-ms" && hasValue) {
            // The quiet period is clamped to 1..10000 ms, so "0" becomes 1 ms and "50000" becomes
            // 10000 ms.
            options.commandQuietPeriod =
                std::chrono::milliseconds(std::clamp(std::atoi(argv[++i]), 1, 10000));
        } else {
            std::fprintf(stderr, "demo_exchange: unknown or incomplete flag %s\n", flag.c_str());
            usage(options);
            return 2;
        }
    }
    // An automatic base skips both the range check and the warning below, since the exchange
    // chooses that base itself.
    const bool autoBase = options.portBase == sim::ExchangeOptions::kAutoPortBase;
    if ((!autoBase && (options.portBase < 0 || options.portBase > 50000)) ||
        options.quoteRate < 0) {
        std::fprintf(stderr,
                     "demo_exchange: --port-base must be 0..50000 or auto and --quote-rate not "
                     "negative\n");
        return 2;
    }
    // Listening ports inside Linux's range for outgoing connections may be taken by some
    // client's connection at the next start.
    const unsigned lowest = options.loginSimulatedPort(), highest = options.timePort();
    if (!autoBase && highest >= 32768 && lowest <= 60999)
        std::fprintf(stderr,
                     "demo_exchange: warning: ports %u..%u reach into the range the system hands "
                     "out for outgoing connections (32768..60999); a restart may find one in use\n",
                     lowest, highest);
    // Capture-less lambdas convert to plain function pointers, which is what std::signal takes.
    std::signal(SIGINT, [](int) { stopRequested = 1; });
    std::signal(SIGTERM, [](int) { stopRequested = 1; });
    // Ignoring SIGPIPE makes a write to a peer that has closed return an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        // The Exchange constructor may throw; the exception lands in the catch below and the
        // program exits with 1.
        sim::Exchange exchange(options);
        sim::ControlPort control(exchange);
        // The base is read back from the exchange, because with auto the local options can still
        // hold kAutoPortBase rather than the base actually taken.
        const int portBase = exchange.options().portBase;
        std::fprintf(stderr, "demo_exchange: serving on %s with port base %d\n",
                     options.host.c_str(), portBase);
        // Whoever started it learns the base it took only once every port listens.
        std::printf("port-base %d\n", portBase);
        // When stdout is a pipe it is fully buffered, so without this flush a parent process would
        // not see the port-base line until exit.
        std::fflush(stdout);
        // Runs only after the exchange is built and printed; a failed write returns 1, which ends
        // the try block and destroys the exchange and control port.
        if (!portFile.empty() &&
            !platform::replaceFileAtomically(portFile, std::to_string(portBase) + "\n")) {
            std::fprintf(stderr, "demo_exchange: cannot write the port base to %s\n",
                         portFile.c_str());
            return 1;
        }
        while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } catch (const std::exception& error) {
        // Startup errors are reported here with the exception's text.
        std::fprintf(stderr, "demo_exchange: %s\n", error.what());
        return 1;
    }
    // Reached once a signal stops the loop; the exchange has already been destroyed at the end of
    // the try block.
    return 0;
}
