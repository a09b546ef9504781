/*
 * Tests how ServerConfig reads and writes the settings file in the program folder and derives list
 * paths and flags from it. Each test builds a fresh tree with bin and test subfolders and takes
 * platform::Folders from bin. Some files are written after ServerConfig is built, and the later
 * checks see the new content, so reads follow the file as it is now. The tests cover the mode
 * rule, the speed-test flag and its command line, parsing of the arranged server list, and keeping
 * a damaged settings file byte for byte.
 */
#include "client/market/ServerConfig.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using market::ServerConfig;
using market::ServerLinesResult;

class Config : public ::testing::Test {
  protected:
    // Both subfolders must exist, because shipped lists resolve to folders.program (bin) and
    // arranged lists to folders.test.
    void SetUp() override {
        std::filesystem::create_directories(folder.path() / "bin");
        std::filesystem::create_directories(folder.path() / "test");
        folders = platform::Folders::fromProgramFolder((folder.path() / "bin").string());
    }
    void write(const std::string& relative, const std::string& text) {
        folder.write(relative, text);
    }

    testing_support::TempFolder folder;
    platform::Folders folders;
};

TEST_F(Config, ModeRule) {
    ServerConfig config(folders);
    EXPECT_TRUE(config.simulatedMode());  // no "trade" section
    // This is written after construction, yet the next check sees it, so the mode is read from the
    // file on each call.
    write("bin/Config.ini", "[trade]\r\nmarket=real\r\n");
    EXPECT_FALSE(config.simulatedMode());
    // market=real selects the _real suffix. The shipped list sits in the program folder and the
    // arranged list in the test folder.
    EXPECT_EQ(config.shippedListPath(), folders.program + "ServerList_real.ini");
    EXPECT_EQ(config.arrangedListPath(), folders.test + "ArrangeServerList_real.ini");
    config.forceSimulated();  // the simulated account was chosen: simulated for the rest of the run
    EXPECT_TRUE(config.simulatedMode());
    // After forceSimulated the arranged path uses the analog suffix, even though the file still
    // says real.
    EXPECT_EQ(config.arrangedListPath(), folders.test + "ArrangeServerList_analog.ini");

    ServerConfig fresh(folders);
    // setMode(0) stores the text "analog" under trade/market; setMode(1) makes the mode real.
    fresh.setMode(0);
    EXPECT_EQ(fresh.config().readString("trade", "market"), "analog");
    fresh.setMode(1);
    EXPECT_FALSE(fresh.simulatedMode());
}

TEST_F(Config, SpeedTestFlagRunsOnceAndTheCommandLine) {
    write("bin/Config.ini", "[trade]\r\nmarket=real\r\n");
    ServerConfig config(folders, "Latendo.exe");
    EXPECT_TRUE(config.needsSpeedTest());  // "true_needtest" missing reads 1
    config.clearNeedsSpeedTest();
    EXPECT_FALSE(config.needsSpeedTest());
    EXPECT_EQ(config.config().readString("testnet", "true_needtest"), "0");
    // One quoted tool path in the test folder, then one quoted argument: 1 for true, the shipped
    // list path and the arranged list path, joined by semicolons.
    EXPECT_EQ(config.speedTestCommandLine(true), "\"" + folders.test + "Latendo.exe\" \"1;" +
                                                     folders.program + "ServerList_real.ini;" +
                                                     folders.test + "ArrangeServerList_real.ini\"");
    // Comparing find with 0 checks only the prefix: false puts 0 in the first field.
    EXPECT_EQ(config.speedTestCommandLine(false).find("\"" + folders.test + "Latendo.exe\" \"0;"),
              0u);
    // No tool exists in the test folder, so running it reports failure.
    EXPECT_FALSE(config.runSpeedTestAndWait(true));  // the tool is not there
}

TEST_F(Config, ServerLinesAndTheFastestAddress) {
    ServerConfig config(folders);
    std::vector<market::ServerLine> lines;
    // Without a shipped list, reading stops before it looks at the arranged list.
    EXPECT_EQ(config.readServerLines(lines), ServerLinesResult::ListsMissing);
    write("bin/ServerList_analog.ini", "[Network]\r\n1,a:h1\r\n");
    EXPECT_EQ(config.readServerLines(lines), ServerLinesResult::ArrangedMissing);
    // With no arranged list read, there is no fastest address.
    EXPECT_EQ(config.fastestAddress(), "");
    write("test/ArrangeServerList_analog.ini", "[Network]\r\n1,a:h1\r\n");
    // The arranged list must start with the [ArrangeNetwork] header; the shipped header [Network]
    // is refused.
    EXPECT_EQ(config.readServerLines(lines), ServerLinesResult::WrongHeader);
    write("test/ArrangeServerList_analog.ini",
          "[ArrangeNetwork]\r\n2,fast:127.0.0.1:5001\r\n\r\n1,slow:10.0.0.9\r\n");
    ASSERT_EQ(config.readServerLines(lines), ServerLinesResult::Ok);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].key, "2");
    EXPECT_EQ(lines[0].name, "fast");
    EXPECT_EQ(lines[0].address, "127.0.0.1:5001");
    EXPECT_EQ(lines[1].count, 2);
    // The fastest address is the address of the first arranged entry.
    EXPECT_EQ(config.fastestAddress(), "127.0.0.1:5001");
    // serverLine takes a zero-based index and gives an optional pair; index 2 is past both
    // entries, so it is empty.
    EXPECT_EQ(config.serverLine(1)->second, "10.0.0.9");
    EXPECT_FALSE(config.serverLine(2));
}

// A damaged "Config.ini" is left as it is: what the run sets (the account kind, the speed-test
// flag, the chosen line) holds for the run without being written into it.
TEST_F(Config, ADamagedConfigIsNeverWritten) {
    // The explicit length 16 keeps the three NUL bytes: 13 characters of text plus 3 NULs.
    const std::string damaged = std::string("market=real\r\n\0\0\0", 16);
    write("bin/Config.ini", damaged);
    ServerConfig config(folders);
    EXPECT_TRUE(config.configDamaged());
    EXPECT_TRUE(config.simulatedMode());  // the key before any section is no setting
    config.setMode(1);
    EXPECT_FALSE(config.simulatedMode());
    EXPECT_TRUE(config.needsSpeedTest());
    config.clearNeedsSpeedTest();
    EXPECT_FALSE(config.needsSpeedTest());
    EXPECT_TRUE(config.chooseLine("fast"));
    EXPECT_EQ(config.chosenLine(), "fast");
    EXPECT_FALSE(config.chooseLine("fast"));
    // Every setting above took effect in memory, yet the file still has its original 16 bytes.
    EXPECT_EQ(folder.read("bin/Config.ini"), damaged);
    // A sound file is written as before.
    write("bin/Config.ini", "[trade]\r\nmarket=real\r\n");
    ServerConfig sound(folders);
    EXPECT_FALSE(sound.configDamaged());
    sound.clearNeedsSpeedTest();
    // A sound file does take the cleared flag.
    EXPECT_EQ(sound.config().readString("testnet", "true_needtest"), "0");
}

}  // namespace
