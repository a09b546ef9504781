/*
 * Reads and writes the client's server settings: which account mode is active, the shipped and
 * arranged server-list paths for that mode, the arranged list's lines, and the speed-test tool
 * that produces the arranged list. Every setting passes through setting() and store(). They use
 * the Config.ini profile unless it was damaged at start; then stored keys live in an in-memory map
 * under a mutex, and reads check that map first. The mode picks the "analog" or "real" suffix of
 * every list path and which testnet flag is used, so setMode or forceSimulated changes which files
 * later calls read.
 */
#include "client/market/ServerConfig.h"

#include "client/net/UserFile.h"
#include "common/Numbers.h"
#include "common/ServerListLine.h"
#include "platform/Process.h"

#include <csignal>
#include <fstream>

namespace market {
namespace {

// `opened` is reported apart from the lines, so an empty arranged list can be told from a missing
// one. A trailing '\r' is cut so CRLF files compare equal to the header text, and blank lines are
// dropped so they never become server entries.
std::vector<std::string> nonEmptyLines(const std::string& path, bool& opened) {
    std::ifstream in(path, std::ios::binary);
    opened = static_cast<bool>(in);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace

ServerConfig::ServerConfig(platform::Folders folders, std::string speedTestProgram)
    : folders_(std::move(folders)),
      speedTestProgram_(std::move(speedTestProgram)),
      config_(folders_.settings + "Config.ini"),
      configDamaged_(config_.damaged()) {}

std::string ServerConfig::setting(std::string_view section, std::string_view key,
                                  std::string_view fallback) const {
    // With a damaged file, a key stored during this run wins; any other key falls through to the
    // profile read.
    if (configDamaged_) {
        const std::lock_guard lock(keptMutex_);
        // The map key joins section and key with '/', e.g. "trade/market".
        const auto kept = kept_.find(std::string(section) + "/" + std::string(key));
        if (kept != kept_.end()) return kept->second;
    }
    return config_.readString(section, key, fallback);
}

void ServerConfig::store(std::string_view section, std::string_view key, const std::string& value) {
    if (!configDamaged_) {
        config_.writeString(section, key, value);
        return;
    }
    const std::lock_guard lock(keptMutex_);
    kept_[std::string(section) + "/" + std::string(key)] = value;
}

bool ServerConfig::simulatedMode() const {
    // A missing key reads as "analog", so any value other than exactly "real" means simulated.
    return simulatedChosen_ || setting("trade", "market", "analog") != "real";
}

void ServerConfig::setMode(int real) {
    store("trade", "market", real == 1 ? "real" : "analog");
}

std::string ServerConfig::shippedListPath() const {
    return folders_.settings + "ServerList_" + modeSuffix() + ".ini";
}

std::string ServerConfig::arrangedListPath() const {
    return folders_.test + "ArrangeServerList_" + modeSuffix() + ".ini";
}

// Returns the address of the first line after the "[ArrangeNetwork]" header. It is empty when the
// file is missing, the header is absent or nothing follows it.
std::string ServerConfig::fastestAddress() {
    std::ifstream in(arrangedListPath(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line != "[ArrangeNetwork]") continue;
        if (!std::getline(in, line)) return {};
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return common::parseServerListLine(line).address;
    }
    return {};
}

ServerLinesResult ServerConfig::readServerLines(std::vector<ServerLine>& lines) const {
    lines.clear();
    bool opened = false;
    const auto text = nonEmptyLines(arrangedListPath(), opened);
    // When the arranged list cannot be opened, the shipped list decides the result: if it exists
    // the result is ArrangedMissing, which a speed test can cure, otherwise ListsMissing.
    if (!opened) {
        std::ifstream shipped(shippedListPath(), std::ios::binary);
        return shipped ? ServerLinesResult::ArrangedMissing : ServerLinesResult::ListsMissing;
    }
    if (text.empty() || text.front() != "[ArrangeNetwork]") return ServerLinesResult::WrongHeader;
    // Starts at 1 to skip the header. Every line gets the same count, the number of server lines;
    // e.g. a header plus 3 lines gives 3.
    for (size_t i = 1; i < text.size(); ++i) {
        auto [key, name, address] = common::parseServerListLine(text[i]);
        lines.push_back({std::move(key), std::move(name), std::move(address),
                         static_cast<int>(text.size()) - 1});
    }
    return ServerLinesResult::Ok;
}

bool ServerConfig::needsSpeedTest() const {
    // Only a flag that reads as exactly 1 asks for a test; an absent key defaults to "1".
    return common::leadingInteger(
               setting("testnet", simulatedMode() ? "analog_needtest" : "true_needtest", "1")) == 1;
}

void ServerConfig::clearNeedsSpeedTest() {
    store("testnet", simulatedMode() ? "analog_needtest" : "true_needtest", "0");
}

std::string ServerConfig::speedTestCommandLine(bool checked) const {
    const std::string arranged = "ArrangeServerList_" + modeSuffix() + ".ini";
    // Everything after the program is packed into one quoted argument split by ';', e.g.
    // "1;<shipped>;<test>ArrangeServerList_real.ini".
    return "\"" + folders_.tools + speedTestProgram_ + "\" \"" + (checked ? "1;" : "0;") +
           shippedListPath() + ";" + folders_.test + arranged + "\"";
}

bool ServerConfig::runSpeedTestAndWait(bool checked) {
    auto process = platform::Process::start(
        speedTestCommandLine(checked),
        checked ? platform::WindowMode::Shown : platform::WindowMode::Hidden);
    if (!process) return false;
    // Every server is probed within seconds; a tool that hangs is ended, so that neither the
    // login nor the close of its window waits for ever.
    if (process->waitFor(kSpeedTestLimit)) return true;
    ::kill(process->pid(), SIGKILL);
    process->wait();
    return false;
}

std::string ServerConfig::chosenLine() const {
    return setting("login", "ServerLine", "");
}

bool ServerConfig::chooseLine(const std::string& name) {
    // An unchanged choice is not written again.
    if (name == chosenLine()) return false;
    store("login", "ServerLine", name);
    return true;
}

std::optional<std::pair<std::string, std::string>> ServerConfig::serverLine(int index) {
    std::vector<ServerLine> lines;
    // The arranged list is read again on every call, and `index` is checked against that read.
    if (readServerLines(lines) != ServerLinesResult::Ok || index < 0 ||
        index >= static_cast<int>(lines.size()))
        return std::nullopt;
    return std::make_pair(lines[static_cast<size_t>(index)].name,
                          lines[static_cast<size_t>(index)].address);
}

void ServerConfig::writeUserFile(const std::string& user, const std::string& lineName,
                                 const std::string& address) {
    net::writeUserFile(folders_.user + "usrcfg.ini", user, lineName, address);
}

}  // namespace market
