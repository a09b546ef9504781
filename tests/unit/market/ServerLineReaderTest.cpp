/*
 * Tests market::readServerLinesInto, which takes a ServerConfig and a ServerLineWindow, runs the
 * speed-test tool when needed, reads the arranged list and reports through the window.
 * RecordingWindow keeps every call made on it. A shell script installed as the tool appends each
 * argument to runs.txt and writes the shipped entries under an [ArrangeNetwork] header as the
 * arranged list. The install folder name has a blank and a non-ASCII character, so the paths
 * passed to the tool must survive quoting.
 */
#include "client/market/ServerLineReader.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using market::ServerConfig;
using market::ServerLinesOutcome;

// Records what the reader did to the window. controlsEnabled starts true, so false shows the
// reader disabled the controls, and statuses keeps every text in order.
struct RecordingWindow : market::ServerLineWindow {
    void setControlsEnabled(bool enabled) override { controlsEnabled = enabled; }
    void showStatus(const std::string& text) override { statuses.push_back(text); }
    void setServerLines(const std::vector<std::string>& lines) override { names = lines; }

    bool controlsEnabled = true;
    std::vector<std::string> statuses;
    std::vector<std::string> names;
};

// A stand-in speed-test tool: records its argument and writes the shipped servers, in order, as
// the arranged list. The install folder has a blank and a Chinese character in its name.
constexpr const char* kFakeTool = R"(#!/bin/sh
echo "$1" >> "$(dirname "$0")/runs.txt"
rest="${1#*;}"
shipped="${rest%%;*}"
arranged="${rest#*;}"
{ echo "[ArrangeNetwork]"; tail -n +2 "$shipped"; } > "$arranged"
)";

class Reader : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder name has a blank and a non-ASCII character, so the command line and paths
        // have to carry them intact.
        base = folder.path() / "Velmora 客户端";
        std::filesystem::create_directories(base / "bin");
        std::filesystem::create_directories(base / "test");
        folders = platform::Folders::fromProgramFolder((base / "bin").string());
    }
    void write(const std::string& relative, const std::string& text) {
        // Paths are relative to the install folder, so each write goes under that folder inside
        // the temporary folder.
        folder.write((std::filesystem::path("Velmora 客户端") / relative).string(), text);
    }
    void installTool() {
        write("test/Latendo", kFakeTool);
        // owner_all gives the script its execute bit; without it the tool could not start.
        std::filesystem::permissions(base / "test/Latendo", std::filesystem::perms::owner_all);
    }
    // The script appends one line per run, so the count of newlines is the number of runs.
    std::size_t runCount() const {
        const std::string all = runs();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n'));
    }
    std::string runs() const {
        // Without runs.txt the tool never ran, so the result is empty.
        return std::filesystem::exists(base / "test/runs.txt")
                   ? folder.read(
                         (std::filesystem::path("Velmora 客户端") / "test/runs.txt").string())
                   : std::string();
    }

    testing_support::TempFolder folder;
    std::filesystem::path base;
    platform::Folders folders;
    RecordingWindow window;
};

TEST_F(Reader, FirstStartMeasuresTheServersThenClearsTheFlag) {
    installTool();
    write("bin/ServerList_analog.ini",
          "[Network]\r\n1,fast:127.0.0.1\r\n2,slow:127.0.0.2:5002\r\n");
    ServerConfig config(folders);
    // With no Config.ini the flag reads as set.
    ASSERT_TRUE(config.needsSpeedTest());
    EXPECT_EQ(market::readServerLinesInto(config, window), ServerLinesOutcome::Ready);
    // The flag was set, so the first field is 1. The script then built the arranged list from the
    // shipped one.
    EXPECT_EQ(runs(), "1;" + folders.program + "ServerList_analog.ini;" + folders.test +
                          "ArrangeServerList_analog.ini\n");
    // In simulated mode the flag lives under testnet/analog_needtest and is cleared to 0 after a
    // successful run.
    EXPECT_EQ(config.config().readString("testnet", "analog_needtest"), "0");
    EXPECT_EQ(window.names, (std::vector<std::string>{"fast", "slow"}));
    EXPECT_TRUE(window.controlsEnabled);
    // The running text is shown while the tool works and replaced by an empty status when the list
    // is ready.
    EXPECT_EQ(window.statuses.front(), market::kSpeedTestRunning);
    EXPECT_EQ(window.statuses.back(), "");

    // The flag is down now: the next reading takes the arranged list as it is.
    RecordingWindow again;
    EXPECT_EQ(market::readServerLinesInto(config, again), ServerLinesOutcome::Ready);
    // Still one run: with the flag down and the arranged list present, the tool is not started.
    EXPECT_EQ(runCount(), 1u);
    // Measuring again on request runs the tool even with the flag down.
    EXPECT_EQ(market::readServerLinesInto(config, again, true), ServerLinesOutcome::Ready);
    EXPECT_EQ(runCount(), 2u);
}

TEST_F(Reader, MissingArrangedListIsMeasuredHidden) {
    installTool();
    // The flag is already down, so only the missing arranged list makes the reader measure.
    write("bin/Config.ini", "[testnet]\r\nanalog_needtest=0\r\n");
    write("bin/ServerList_analog.ini", "[Network]\r\n1,only:127.0.0.1\r\n");
    ServerConfig config(folders);
    EXPECT_EQ(market::readServerLinesInto(config, window), ServerLinesOutcome::Ready);
    // rfind at position 0 tests the prefix: the run was started with first field 0.
    EXPECT_EQ(runs().rfind("0;", 0), 0u);
    EXPECT_EQ(window.names, std::vector<std::string>{"only"});
}

// No tool is installed here, so no arranged list ever appears.
TEST_F(Reader, ToolThatCannotStartLeavesTheFlagAndStopsTheWindow) {
    write("bin/ServerList_analog.ini", "[Network]\r\n1,only:127.0.0.1\r\n");
    ServerConfig config(folders);
    EXPECT_EQ(market::readServerLinesInto(config, window), ServerLinesOutcome::Stopped);
    // The flag key is never written when the tool fails, so the default text comes back.
    EXPECT_EQ(config.config().readString("testnet", "analog_needtest", "missing"), "missing");
    EXPECT_FALSE(window.controlsEnabled);
    EXPECT_EQ(window.statuses.back(), market::kListsMissing);
}

TEST_F(Reader, BrokenListsStopTheWindowWithTheirReason) {
    struct Case {
        const char* arranged;  // nullptr: no arranged list
        bool shipped;
        const char* reason;
    };
    // No lists at all gives kListsMissing. A [Network] header, or a correct header with no
    // entries, gives kListDamaged.
    const Case cases[] = {
        {nullptr, false, market::kListsMissing},
        {"[Network]\r\n1,a:h\r\n", true, market::kListDamaged},
        {"[ArrangeNetwork]\r\n\r\n", true, market::kListDamaged},
    };
    for (const Case& c : cases) {
        // Each case starts from empty folders, so files from an earlier case cannot leak in.
        std::filesystem::remove_all(base / "test");
        std::filesystem::remove_all(base / "bin");
        std::filesystem::create_directories(base / "test");
        write("bin/Config.ini", "[testnet]\r\nanalog_needtest=0\r\n");
        if (c.shipped) write("bin/ServerList_analog.ini", "[Network]\r\n1,a:h\r\n");
        if (c.arranged) write("test/ArrangeServerList_analog.ini", c.arranged);
        ServerConfig config(folders);
        RecordingWindow w;
        EXPECT_EQ(market::readServerLinesInto(config, w), ServerLinesOutcome::Stopped) << c.reason;
        EXPECT_EQ(w.statuses.back(), c.reason);
        EXPECT_FALSE(w.controlsEnabled);
        // A stopped reading never fills the window's server names.
        EXPECT_TRUE(w.names.empty());
    }
}

TEST_F(Reader, ChosenLineIsStoredOnce) {
    ServerConfig config(folders);
    EXPECT_EQ(config.chosenLine(), "");
    EXPECT_TRUE(config.chooseLine("fast"));
    // chooseLine returns true only when the stored name changes.
    EXPECT_FALSE(config.chooseLine("fast"));
    // A fresh ServerConfig reads the name back, so the choice was stored in the file.
    EXPECT_EQ(ServerConfig(folders).chosenLine(), "fast");
}

}  // namespace
