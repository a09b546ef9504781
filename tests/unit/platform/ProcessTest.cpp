#include "platform/Process.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using platform::Process;
using platform::WindowMode;

TEST(Process, SplitsCommandLinesAtBlanksOutsideQuotes) {
    EXPECT_EQ(
        Process::splitCommandLine("/t/Latendo.exe 1;/b/ServerList_real.ini;/t/Arrange.ini"),
        (std::vector<std::string>{"/t/Latendo.exe", "1;/b/ServerList_real.ini;/t/Arrange.ini"}));
    EXPECT_EQ(Process::splitCommandLine("\"/pro gram/update.exe\"  a \"\""),
              (std::vector<std::string>{"/pro gram/update.exe", "a", ""}));
    EXPECT_TRUE(Process::splitCommandLine("   ").empty());
}

TEST(Process, StartsWaitsAndReportsTheExitCode) {
    auto process = Process::start("sh.exe -c \"exit 3\"", WindowMode::Shown);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->wait(), 3);
    EXPECT_EQ(process->wait(), 3);  // waiting again is harmless
}

TEST(Process, HiddenProgramsGetNoVisibleDisplay) {
    auto process = Process::start("sh -c \"exit ${#QT_QPA_PLATFORM}\"", WindowMode::Hidden);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->waitFor(10s), 9);  // "offscreen"
}

TEST(Process, AMissingProgramDoesNotStart) {
    EXPECT_FALSE(Process::start("/nonexistent/Latendo.exe 1;a;b", WindowMode::Hidden));
    EXPECT_FALSE(Process::start("", WindowMode::Hidden));
}

TEST(Process, WaitForGivesUpOnAProgramThatRunsOn) {
    auto process = Process::start("sleep 5", WindowMode::Hidden);
    ASSERT_TRUE(process);
    EXPECT_FALSE(process->waitFor(50ms));
    ::kill(process->pid(), SIGKILL);
    EXPECT_EQ(process->wait(), -1);
}

}  // namespace
