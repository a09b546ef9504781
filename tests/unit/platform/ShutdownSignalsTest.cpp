#include "platform/CrashHandler.h"
#include "platform/ShutdownSignals.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace {

// A stop request is no crash: the program learns of it through the pipe and lives on.
TEST(ShutdownSignals, TermAndIntReachThePipe) {
    platform::ShutdownSignals signals;
    std::raise(SIGTERM);
    std::raise(SIGINT);
    int seen = 0;  // a handler may run a little after raise() returns (thread sanitizer)
    for (int i = 0; i < 500 && seen < 2; ++i) {
        seen += signals.read();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(signals.read(), 0);
}

// The crash handler leaves SIGTERM and SIGINT alone, so they never write a dump.
TEST(ShutdownSignals, TheCrashHandlerLeavesStopRequestsAlone) {
    testing_support::TempFolder folder;
    const std::string dump = (folder / "crashdump.dmp").string();
    EXPECT_EXIT(
        {
            platform::installCrashHandler(dump);
            struct sigaction term {};
            struct sigaction interrupt {};
            ::sigaction(SIGTERM, nullptr, &term);
            ::sigaction(SIGINT, nullptr, &interrupt);
            // _exit: a forked child must not run static destructors of threads it does not have.
            ::_exit(term.sa_handler == SIG_DFL && interrupt.sa_handler == SIG_DFL ? 0 : 3);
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
    const std::string text = folder.read("crashdump.dmp");
    EXPECT_EQ(text.rfind("signal 11\n", 0), 0u);
    EXPECT_NE(text.find("\nbacktrace\n"), std::string::npos);
#if defined(__x86_64__)
    EXPECT_NE(text.find("\nrip 0x"), std::string::npos);
#endif
}

}  // namespace
