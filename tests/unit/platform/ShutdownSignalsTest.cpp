#include "platform/CrashHandler.h"
#include "platform/ShutdownSignals.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace {

// A stop request is no crash: the program learns of it and ends in order, with no dump.
TEST(ShutdownSignals, TermAndIntAskForTheOrderlyEndAndWriteNoDump) {
    testing_support::TempFolder folder;
    const std::string dump = (folder / "crashdump.dmp").string();
    EXPECT_EXIT(
        {
            platform::installCrashHandler(dump);
            platform::ShutdownSignals signals;
            std::raise(SIGTERM);
            std::raise(SIGINT);
            // _exit: a forked child must not run static destructors of threads it does not have.
            ::_exit(signals.read() == 2 && signals.read() == 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::filesystem::exists(dump));
}

// A real fault still leaves the dump and exit code 1.
TEST(ShutdownSignals, FaultsStillWriteTheDump) {
    testing_support::TempFolder folder;
    const std::string dump = (folder / "crashdump.dmp").string();
    EXPECT_EXIT(
        {
            platform::installCrashHandler(dump);
            platform::ShutdownSignals signals;
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(1), "");
    ASSERT_TRUE(std::filesystem::exists(dump));
    EXPECT_EQ(folder.read("crashdump.dmp").rfind("signal 11\n", 0), 0u);
}

}  // namespace
