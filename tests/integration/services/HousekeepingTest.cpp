// The jobs beside the main work, against the demo exchange: the server-time helper, the update
// check around the login window and the usage report.
#include "client/services/ServerTimeDriver.h"
#include "client/services/StatisticsReport.h"
#include "client/services/UpdateCheck.h"
#include "platform/Folders.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/RecordingSink.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// An installation folder with the helper and a Config.ini that points at the exchange.
struct Installation {
    testing_support::TempFolder folder;
    std::string bin;

    explicit Installation(const sim::ExchangeOptions& options) {
        // bin ends with a slash, so the tests append a file name to it directly, as in
        // installation.bin + "Horalis".
        bin = (folder.path() / "bin").string() + "/";
        std::filesystem::create_directories(bin);
        // The helper is copied from the running test program's folder, so it has to be built
        // beside the tests; copy_file throws if the source is missing.
        std::filesystem::copy_file(platform::runningProgramFolder() + "Horalis", bin + "Horalis");
        // The config gives the exchange's time port on loopback, with lines ending in CR LF.
        folder.write("bin/Config.ini", "[Services]\r\nTimeHost=127.0.0.1\r\nTimePort=" +
                                           std::to_string(options.timePort()) + "\r\n");
    }
};

class Housekeeping : public ::testing::Test {
  protected:
    void SetUp() override {
        options.database = (folder / "exchange.sqlite").string();
        // The exchange's clock runs 90 seconds off, and the tests below expect 90 back as the
        // offset, within 2 seconds.
        options.clockShiftSeconds = 90;
        // startExchange fills in the port base in options, so the tests read ports from options
        // only after this call.
        exchange = testing_support::startExchange(options);
    }
    // The exchange's database lives in this folder, so the folder is declared before the options
    // and the exchange that use it.
    testing_support::TempFolder folder;
    sim::ExchangeOptions options;
    std::unique_ptr<sim::Exchange> exchange;
};

TEST_F(Housekeeping, HoralisReportsTheExchangesClockOffsetOnce) {
    Installation installation(options);
    testing_support::RecordingSink window;
    services::ServerTimeDriver driver(installation.bin + "Horalis", window);
    driver.start();
    // ASSERT ends the test when no message comes within 10 seconds, so indexing [0] below stays in
    // range.
    ASSERT_TRUE(window.waitFor(services::kServerClockMessage, 1, 10s));
    const auto reply = window.messagesOf(services::kServerClockMessage)[0];
    // lParam carries the offset: with the 90-second shift, anything from 88 to 92 passes.
    EXPECT_NEAR(static_cast<double>(reply.lParam), 90, 2);
    EXPECT_GT(reply.wParam, 20160000u);
    // The answer may come before the asking thread has noted that its ask went out.
    for (int i = 0; i < 200 && !driver.asked(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(driver.asked());
    // The helper ends after its answer: its name is free again.
    for (int i = 0; i < 200 && platform::localEndpointExists("GetHoralis"); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(platform::localEndpointExists("GetHoralis"));
}

TEST_F(Housekeeping, AStalledTimeServiceLeavesTheOffsetAloneAndAMissingHelperIsNoError) {
    Installation installation(options);
    // With a count of 0 the time service never answers in this test; the next test's count of 1
    // fails once and then answers.
    ASSERT_TRUE(exchange->soapFaults().command("fail", 0));
    testing_support::RecordingSink window;
    {
        services::ServerTimeDriver driver(installation.bin + "Horalis", window);
        driver.start();
        for (int i = 0; i < 300 && !driver.asked(); ++i) std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(driver.asked());
        // The helper's call fails; it ends without an answer.
        for (int i = 0; i < 500 && platform::localEndpointExists("GetHoralis"); ++i)
            std::this_thread::sleep_for(10ms);
    }
    services::ServerTimeDriver missing(installation.bin + "NoSuchHelper", window);
    missing.start();
    // With a helper path that does not exist, wait returns without an ask being made and without
    // an error.
    missing.wait();
    EXPECT_FALSE(missing.asked());
    // Half a second lets any late message from either driver arrive before the check that none
    // did.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(window.messagesOf(services::kServerClockMessage).empty());
}

// A service call that fails leaves the clock unsynchronised only until the helper, started
// again after a pause, gets its answer.
TEST_F(Housekeeping, AFailedTimeServiceIsAskedAgainUntilItAnswers) {
    Installation installation(options);
    ASSERT_TRUE(exchange->soapFaults().command("fail", 1));
    testing_support::RecordingSink window;
    // The third argument shortens the driver's waits to 100 ms and 400 ms, so the retry after the
    // single failure falls well inside the 20-second wait.
    services::ServerTimeDriver driver(installation.bin + "Horalis", window, {100ms, 400ms});
    driver.start();
    ASSERT_TRUE(window.waitFor(services::kServerClockMessage, 1, 20s));
    EXPECT_NEAR(static_cast<double>(window.messagesOf(services::kServerClockMessage)[0].lParam), 90,
                2);
    driver.wait();
    // Exactly one message after wait returns: asking stops once an answer has come.
    EXPECT_EQ(window.messagesOf(services::kServerClockMessage).size(), 1u);
}

// Records what the login window is told.
class RecordingWindow : public services::UpdateWindow {
  public:
    // Each override records one string, so a test can compare the whole sequence of calls in
    // order.
    void showStatus(const std::string& text) override { record("status " + text); }
    void setProgress(int percent) override { record("progress " + std::to_string(percent)); }
    void setControlsEnabled(bool enabled) override { record(enabled ? "ready" : "busy"); }
    // Returns a copy taken under the lock, so the caller's vector does not change while recording
    // goes on.
    std::vector<std::string> events() const {
        const std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    void record(std::string event) {
        const std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    // mutable so that the const events() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

TEST_F(Housekeeping, UpdateCheckStartsTheUpdaterOnlyForANewerVersion) {
    testing_support::TempFolder install;
    const std::string marker = (install.path() / "updater-ran").string();
    // The updater is a shell script that writes the marker file; that file's existence shows the
    // updater was started.
    install.write("update", "#!/bin/sh\necho ran > '" + marker + "'\n");
    // owner_all grants the owner read, write and execute, which lets the script run.
    std::filesystem::permissions(install.path() / "update", std::filesystem::perms::owner_all);
    services::UpdateSettings settings;
    settings.listUrl = "http://127.0.0.1:" + std::to_string(options.httpPort()) + "/UpdateList.ini";
    settings.downloadPath = (install.path() / "QuodeskUpdate.ini").string();
    settings.updaterPath = (install.path() / "update").string();
    int failures = 0;
    // Counts failure callbacks; the int argument is ignored.
    const auto failed = [&failures](int) { ++failures; };

    settings.localVersion = "1.0.0";  // what the exchange lists
    RecordingWindow same;
    EXPECT_EQ(services::runUpdateCheck(settings, same, failed, {}),
              services::UpdateOutcome::Current);
    EXPECT_EQ(same.events(), (std::vector<std::string>{"status 正在检测更新。。。", "progress 100",
                                                       "status 当前已是最新版本！", "ready"}));
    std::ifstream copy(settings.downloadPath);
    std::string firstLine;
    std::getline(copy, firstLine);
    EXPECT_EQ(firstLine, "[Update]");  // the list's lines, without their CR

    // 0.9.12 is older than the listed 1.0.0, since versions are compared part by part as numbers.
    settings.localVersion = "0.9.12";
    RecordingWindow older;
    EXPECT_EQ(services::runUpdateCheck(settings, older, failed, {}),
              services::UpdateOutcome::UpdaterStarted);
    // The updater runs on its own, so the test polls for the marker for up to 3 seconds.
    for (int i = 0; i < 300 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(older.events().back(), "status 发现新更新。。。");  // not ready: the updater runs

    // With a missing updater the outcome is UpdaterFailed, the failure callback fires once and the
    // controls are enabled again.
    settings.updaterPath = (install.path() / "missing-updater").string();
    RecordingWindow broken;
    EXPECT_EQ(services::runUpdateCheck(settings, broken, failed, {}),
              services::UpdateOutcome::UpdaterFailed);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(broken.events().back(), "ready");

    // Nothing answers on options.port(99) in this test: no progress is reported, only the two
    // status texts and ready.
    settings.listUrl = "http://127.0.0.1:" + std::to_string(options.port(99)) + "/UpdateList.ini";
    RecordingWindow unreachable;
    EXPECT_EQ(services::runUpdateCheck(settings, unreachable, failed, {}),
              services::UpdateOutcome::Unreachable);
    EXPECT_EQ(unreachable.events(),
              (std::vector<std::string>{"status 正在检测更新。。。", "status 更新服务器连接失败！",
                                        "ready"}));
}

TEST_F(Housekeeping, TheUsageReportReachesTheExchangeWithTheMark) {
    services::reportUsage("http://127.0.0.1:" + std::to_string(options.httpPort()), "0A1B2C3D4E5F");
    services::reportUsage("http://127.0.0.1:" + std::to_string(options.httpPort()), "");
    // Only the first report arrives, so a report with an empty mark sends nothing.
    EXPECT_EQ(exchange->statisticsHits(), std::vector<std::string>{"mode=p&mark=0A1B2C3D4E5F"});
}

TEST(UpdateVersions, CompareAsNumbersAndReadTheListsVersion) {
    // Parts are compared as numbers, so 10 beats 9, and a missing part counts as zero, which makes
    // "1.0" equal to "1".
    EXPECT_GT(services::compareVersions("1.10", "1.9"), 0);
    EXPECT_EQ(services::compareVersions("1.0", "1"), 0);
    EXPECT_LT(services::compareVersions("1.0.0", "1.0.1"), 0);
    // The version is read from the Version line, without the spaces around the equals sign or the
    // CR; a list with no Version line gives "".
    EXPECT_EQ(services::remoteVersionOf("[Update]\r\nVersion = 2.3.1\r\nFiles=3\r\n"), "2.3.1");
    EXPECT_EQ(services::remoteVersionOf("[Update]\r\n"), "");
}

}  // namespace
