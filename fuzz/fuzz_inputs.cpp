// Inputs that reach the programs from files and services, one chosen by the first byte: the SOAP
// replies of the bar history and time services as XML, "Config.ini"-style profile files, the
// arranged server list, the user file, and the trading commands as the demo exchange takes them.
#include "BarHistoryH.h"
#include "TimeSvcH.h"
#include "client/market/ServerConfig.h"
#include "client/ui/core/MainWindowRules.h"
#include "platform/Profile.h"
#include "sim/CommandScan.h"
#include "sim/MarketModel.h"
#include "sim/Store.h"
#include "sim/TradingDesk.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Builds one folder per process, keyed by pid, the first time it is called, with the bin, test and
// usr subfolders the cases write into. Every later input reuses it.
const std::filesystem::path& scratch() {
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / ("fuzz_inputs_" + std::to_string(getpid()));
        std::filesystem::create_directories(f / "bin");
        std::filesystem::create_directories(f / "test");
        std::filesystem::create_directories(f / "usr");
        return f;
    }();
    return folder;
}

// Truncates, so each input fully replaces what the previous one left in the file.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Uses a fresh gSOAP context per input that reads from the string; the read's result is ignored.
// Cleanup runs in order: deserialised objects, then temporary data, then the context.
template <typename Response, typename Read>
void readSoap(const std::string& xml, Read read) {
    struct soap* soap = soap_new1(SOAP_C_UTFSTRING);
    std::istringstream in(xml);
    soap->is = &in;
    Response response;
    (void)read(soap, &response);
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
}

// The market model is built once and shared by all inputs; the clock lambdas pin every order to
// one fixed date and time.
void exchangeCommands(const std::string& text) {
    // A fresh store for every input: what one input leaves must not slow the next.
    static sim::MarketModel market(1);
    sim::Store store(":memory:");
    sim::TradingDesk desk(store, market, {[] { return std::string("20161201"); },
                                          [] { return std::string("09:30:00"); }});
    static constexpr std::string_view kWords[] = {"neworder@", "cancleorder@",
                                                  "querystateorders@", "editpwd@"};
    // Runs each command found at a scanned start on at most 200 bytes from that start. `args` is
    // what follows the first '@' in that window.
    sim::CommandScan scan(kWords);
    scan.scan(text);
    for (const std::size_t at : scan.starts()) {
        const std::string command = text.substr(at, 200);
        const std::string args = command.substr(command.find('@') + 1);
        if (command.starts_with("neworder@")) (void)desk.newOrder("fuzz", args);
        if (command.starts_with("cancleorder@")) (void)desk.cancelOrder("fuzz", args);
        // The state query takes nothing from the input; it always asks with the fixed arguments 2
        // and 1.
        if (command.starts_with("querystateorders@")) (void)desk.ordersByState("fuzz", 2, 1);
        // Passes the same fuzzed text as both the old and the new password.
        if (command.starts_with("editpwd@")) (void)desk.changePassword("fuzz", args, args);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the case and the remaining bytes are the body; an empty input is
    // skipped.
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto& folder = scratch();
    // Example: a first byte of 11 gives 11 % 6 = 5, which falls to the default case and runs the
    // exchange commands.
    switch (data[0] % 6) {
        case 0:
            readSoap<BarHistory::_ns1__onedayResponse>(
                body, [](struct soap* s, auto* r) { return BarHistory::soap_read__ns1__onedayResponse(s, r); });
            break;
        case 1:
            readSoap<TimeSvc::_ns1__currentResponse>(
                body, [](struct soap* s, auto* r) { return TimeSvc::soap_read__ns1__currentResponse(s, r); });
            break;
        case 2: {
            writeFile(folder / "bin/Config.ini", body);
            // Exercises both reading the fuzzed profile and writing into it.
            const platform::Profile profile((folder / "bin/Config.ini").string());
            (void)profile.readString("trade", "market", "analog");
            (void)profile.readInt("testnet", "analog_needtest", 1);
            (void)profile.writeString("login", "ServerLine", "x");
            break;
        }
        case 3: {
            writeFile(folder / "test/ArrangeServerList_analog.ini", body);
            // The server list is written under test/, a sibling of bin/, and the config is built
            // from bin/ as the program folder.
            market::ServerConfig config(platform::Folders::fromProgramFolder((folder / "bin").string()));
            std::vector<market::ServerLine> lines;
            (void)config.readServerLines(lines);
            (void)config.fastestAddress();
            break;
        }
        case 4:
            writeFile(folder / "usr/usrcfg.ini", body);
            (void)ui::readLastUser((folder / "usr/usrcfg.ini").string());
            break;
        default:
            exchangeCommands(body);
            break;
    }
    return 0;
}
