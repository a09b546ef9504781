/*
 * Checks how the folder set is derived. From a program folder, the base drops a final "bin"
 * folder, and data, database, log, update, temp, test and user folders hang below it. When the
 * program folder cannot be written, the base, settings and every folder the program writes move to
 * a per-user data folder. That folder is found from XDG_DATA_HOME, or failing that
 * HOME/.local/share.
 */
#include "platform/Folders.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Folders, BaseDropsATrailingBinFolderOnly) {
    const auto installed = platform::Folders::fromProgramFolder("/opt/velmora/bin/");
    EXPECT_EQ(installed.program, "/opt/velmora/bin/");
    EXPECT_EQ(installed.base, "/opt/velmora/");
    EXPECT_EQ(installed.data, "/opt/velmora/data/");
    EXPECT_EQ(installed.database, "/opt/velmora/db/");
    EXPECT_EQ(installed.log, "/opt/velmora/log/");
    EXPECT_EQ(installed.update, "/opt/velmora/update/");
    EXPECT_EQ(installed.temporary, "/opt/velmora/temp/");
    EXPECT_EQ(installed.test, "/opt/velmora/test/");
    EXPECT_EQ(installed.user, "/opt/velmora/usr/");

    // Only a whole last folder named "bin" is dropped, so "cabin" stays. A folder given without a
    // slash gets one, and "bin" in the middle of a path is kept.
    EXPECT_EQ(platform::Folders::fromProgramFolder("/opt/velmora/cabin").base,
              "/opt/velmora/cabin/");
    EXPECT_EQ(platform::Folders::fromProgramFolder("/opt/bin/x/").base, "/opt/bin/x/");
}

// An installed program folder that cannot be written (procfs refuses a new file to anyone):
// the programs stay where they are, everything the program writes moves to the user's data
// folder.
TEST(Folders, AReadOnlyProgramFolderKeepsTheUsersFilesInTheirDataFolder) {
    const testing_support::TempFolder home;
    ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
    EXPECT_TRUE(platform::folderWritable(home.path().string()));
    EXPECT_FALSE(platform::folderWritable("/proc/self/"));
    const std::string data = home.path().string() + "/Velmora/";
    EXPECT_EQ(platform::userDataFolder(), data);

    // Programs and tools stay beside the read-only folder, while base, settings, user and log all
    // move under the data folder.
    const auto installed = platform::Folders::forProgramFolder("/proc/self/");
    EXPECT_TRUE(installed.perUser);
    EXPECT_EQ(installed.program, "/proc/self/");
    EXPECT_EQ(installed.tools, "/proc/self/test/");
    EXPECT_EQ(installed.base, data);
    EXPECT_EQ(installed.settings, data);
    EXPECT_EQ(installed.user, data + "usr/");
    EXPECT_EQ(installed.log, data + "log/");

    // A copy in the trader's home stays as it is.
    const std::string copy = home.path().string() + "/bin/";
    std::filesystem::create_directories(copy);
    // Here the folder can be written, so its "bin" is dropped as usual and user lands beside it in
    // the home.
    const auto beside = platform::Folders::forProgramFolder(copy);
    EXPECT_FALSE(beside.perUser);
    EXPECT_EQ(beside.settings, copy);
    EXPECT_EQ(beside.user, home.path().string() + "/usr/");
    ::unsetenv("XDG_DATA_HOME");
    // HOME is saved and restored, since the fallback path is read from it.
    const char* before = std::getenv("HOME");
    const std::string homeBefore = before != nullptr ? before : "";
    ::setenv("HOME", home.path().c_str(), 1);
    EXPECT_EQ(platform::userDataFolder(), home.path().string() + "/.local/share/Velmora/");
    ::setenv("HOME", homeBefore.c_str(), 1);
}

TEST(Folders, RunningProgramFolderEndsInASlash) {
    const std::string folder = platform::runningProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
}

}  // namespace
