// The program's log: a file a day, one line an entry, and a size it never passes.
#include "platform/DayLog.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace {

TEST(DayLog, OneFileADayOneLineAnEntryAndALimit) {
    const testing_support::TempFolder folder;
    std::time_t now = 1'765'000'000;  // a fixed day, local time
    platform::DayLog log(folder.path().string() + "/", 200, [&now] { return now; });
    log.write("login", "user trader1\nsecond line");
    const std::string first = log.fileOfToday();
    ASSERT_EQ(first.substr(first.size() - 4), ".log");
    const std::string text = folder.read(first.substr(folder.path().string().size() + 1));
    EXPECT_NE(text.find(" login: user trader1 second line\n"), std::string::npos) << text;
    // Past the limit one line says so and nothing more is written that day.
    for (int i = 0; i < 10; ++i) log.write("order", "sent CL1612 buy 1 at market");
    const std::string full = folder.read(first.substr(folder.path().string().size() + 1));
    EXPECT_LE(full.size(), 200u + 80u);
    EXPECT_NE(full.find("this day's log is full"), std::string::npos);
    // The next day starts a file of its own.
    now += 24 * 3600;
    log.write("link", "market connected");
    EXPECT_NE(log.fileOfToday(), first);
    EXPECT_NE(folder.read(log.fileOfToday().substr(folder.path().string().size() + 1))
                  .find("link: market connected"),
              std::string::npos);
}

TEST(DayLog, LinesFromManyThreadsStayWhole) {
    const testing_support::TempFolder folder;
    platform::DayLog log(folder.path().string() + "/");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&log, t] {
            for (int i = 0; i < 200; ++i)
                log.write("link", std::string(40, static_cast<char>('a' + t)));
        });
    for (auto& w : writers) w.join();
    const std::string text =
        folder.read(log.fileOfToday().substr(folder.path().string().size() + 1));
    std::size_t lines = 0, start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        const std::string body = line.substr(line.find(": ") + 2);
        EXPECT_EQ(body, std::string(40, body[0]));
        ++lines;
    }
    EXPECT_EQ(lines, 800u);
}

// A log that cannot be written says so once, whether its day's file is on a full disk (writing
// to /dev/full fails as a full disk does) or its folder cannot be made; a listener that comes
// after the failure still hears of it.
TEST(DayLog, AFailedWriteIsReportedOnce) {
    const testing_support::TempFolder folder;
    const std::time_t now = 1'765'000'000;
    const std::string fullDisk = folder.path().string() + "/full/";
    std::filesystem::create_directories(fullDisk);
    const struct {
        std::string folder;
        bool listenFirst;
    } cases[] = {{fullDisk, true}, {fullDisk, false}, {folder.unwritablePath("log") + "/", true}};
    for (const auto& c : cases) {
        platform::DayLog log(c.folder, platform::DayLog::kDefaultLimit, [now] { return now; });
        std::error_code ignored;  // made once; no link can be made below a plain file
        std::filesystem::create_symlink("/dev/full", log.fileOfToday(), ignored);
        int reports = 0;
        if (c.listenFirst) log.onWriteFailure([&reports] { ++reports; });
        log.write("start", "files are kept here");
        log.write("login", "no login");
        if (!c.listenFirst) log.onWriteFailure([&reports] { ++reports; });
        log.write("link", "link 0 state 1");
        EXPECT_EQ(reports, 1) << c.folder << " " << c.listenFirst;
    }
    // A log that can be written reports nothing.
    platform::DayLog fine(folder.path().string() + "/", platform::DayLog::kDefaultLimit,
                          [now] { return now; });
    int reports = 0;
    fine.onWriteFailure([&reports] { ++reports; });
    fine.write("start", "files are kept here");
    EXPECT_EQ(reports, 0);
}

}  // namespace
