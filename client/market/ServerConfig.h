#pragma once

#include "client/net/LoginFlow.h"
#include "client/net/SessionInfo.h"
#include "platform/Folders.h"
#include "platform/Profile.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace market {

// One server of the arranged list, in file order.
struct ServerLine {
    std::string key;
    std::string name;
    std::string address;
    int count = 0;  // servers in the list
};

enum class ServerLinesResult { Ok, ArrangedMissing, ListsMissing, WrongHeader };

// The server lists and "Config.ini": which kind of account is in use, which list files go with it,
// the fastest server, the server lines of the login window, and the speed test that arranges them.
class ServerConfig : public net::ServerBook {
  public:
    static constexpr std::chrono::seconds kSpeedTestLimit{120};

    ServerConfig(platform::Folders folders, std::string speedTestProgram = "Latendo.exe");

    // Simulated when the simulated account was chosen during this run, or when "trade"/"market"
    // is anything but "real" (missing included).
    bool simulatedMode() const;
    // 1 real, anything else simulated: writes "real" or "analog".
    void setMode(int real);

    std::string shippedListPath() const;
    std::string arrangedListPath() const;
    std::string fastestAddress() override;
    ServerLinesResult readServerLines(std::vector<ServerLine>& lines) const;

    // The "testnet" flag of the current mode, default 1; cleared with "0".
    bool needsSpeedTest() const;
    void clearNeedsSpeedTest();
    // `checked` chooses "1;" (window shown) over "0;" (hidden). Program and argument are quoted,
    // so folders with blanks survive the split.
    std::string speedTestCommandLine(bool checked) const;
    bool runSpeedTestAndWait(bool checked);

    // The login's view.
    void forceSimulated() override { simulatedChosen_ = true; }
    bool realConfiguration() override { return !simulatedMode(); }
    bool runSpeedTestAndWait() override { return runSpeedTestAndWait(true); }
    std::optional<std::pair<std::string, std::string>> serverLine(int index) override;
    void writeUserFile(const std::string& user, const std::string& lineName,
                       const std::string& address) override;

    // The server line the trader chose last (its name, GBK), kept in "Config.ini".
    std::string chosenLine() const;
    // Stores the choice; false when it is the stored one already.
    bool chooseLine(const std::string& name);

    const platform::Profile& config() const { return config_; }
    // "Config.ini" was damaged when the program started: its keys read as their defaults, and
    // what this run sets is kept in memory instead of being written into the file, which stays as
    // the trader or the installation left it.
    bool configDamaged() const { return configDamaged_; }

  private:
    std::string modeSuffix() const { return simulatedMode() ? "analog" : "real"; }
    std::string setting(std::string_view section, std::string_view key,
                        std::string_view fallback) const;
    void store(std::string_view section, std::string_view key, const std::string& value);

    platform::Folders folders_;
    std::string speedTestProgram_;
    platform::Profile config_;
    const bool configDamaged_;
    mutable std::mutex keptMutex_;  // the login, server-line and window threads all set keys
    std::map<std::string, std::string> kept_;   // "section/key": what a damaged file was not given
    std::atomic<bool> simulatedChosen_{false};  // set by the login thread, read by the window
};

}  // namespace market
