/*
 * Checks how Process splits a command line into arguments, starts a program in a shown or hidden
 * window mode, reports exit codes through wait and waitFor, fails to start missing or empty
 * commands, and reaps a child whose Process object is gone before the child ends.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::Process;
using platform::WindowMode;

TEST(Process, SplitsCommandLinesAtBlanksOutsideQuotes) {
    EXPECT_EQ(
        Process::splitCommandLine("/t/Latendo.exe 1;/b/ServerList_real.ini;/t/Arrange.ini"),
        (std::vector<std::string>{"/t/Latendo.exe", "1;/b/ServerList_real.ini;/t/Arrange.ini"}));
    // A quoted part keeps its blank, a run of blanks separates only once, and a pair of empty
    // quotes still yields an empty argument.
    EXPECT_EQ(Process::splitCommandLine("\"/pro gram/update.exe\"  a \"\""),
              (std::vector<std::string>{"/pro gram/update.exe", "a", ""}));
    EXPECT_TRUE(Process::splitCommandLine("   ").empty());
}

TEST(Process, StartsWaitsAndReportsTheExitCode) {
    auto process = Process::start("sh.exe -c \"exit 3\"", WindowMode::Shown);
    ASSERT_TRUE(process);
    EXPECT_EQ(process->wait(), 3);
    // The exit code stays available after the first wait, so a second call returns the same 3.
    EXPECT_EQ(process->wait(), 3);  // waiting again is harmless
}

TEST(Process, HiddenProgramsGetNoVisibleDisplay) {
    // ${#QT_QPA_PLATFORM} is the length of that variable, so the exit code reports the length of
    // the value a Hidden start gives it.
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
    // waitFor returns false when the time passes with the child still running.
    EXPECT_FALSE(process->waitFor(50ms));
    ::kill(process->pid(), SIGKILL);
    // A child ended by a signal rather than by exit reports -1.
    EXPECT_EQ(process->wait(), -1);
}

// A program let go while it runs is still waited for when it ends: it never stays a zombie.
TEST(Process, AProgramLeftRunningIsReapedWhenItEnds) {
    pid_t pid = -1;
    {
        auto process = Process::start("sleep 0.2", WindowMode::Hidden);
        ASSERT_TRUE(process);
        pid = process->pid();
    }
    // Starting at "Z" makes the loop run, and it stops once the stat file can no longer be read,
    // which means the pid is gone.
    std::string state = "Z";
    for (int i = 0; i < 200 && !state.empty(); ++i) {
        std::this_thread::sleep_for(10ms);
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The state letter is two characters after the last ')', because the command name between
        // the parentheses may itself hold spaces or parentheses.
        const auto close = line.rfind(')');
        state = close == std::string::npos ? std::string() : line.substr(close + 2, 1);
    }
    EXPECT_TRUE(state.empty()) << "the child is still there, state " << state;
}

}  // namespace
