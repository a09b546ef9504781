#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

// The program's log: one file a day in its folder ("yyyymmdd.log"), each line stamped with the
// local time and a subject ("link", "login", "order", "error"), written from any thread and
// flushed at once, so that a trader's "my order vanished" can be answered from it. A day's file
// stops at its size limit with one last line that says so. Callers log what they send without
// its secrets: no password or digest is ever written.
class DayLog {
  public:
    static constexpr std::size_t kDefaultLimit = 16 * 1024 * 1024;

    explicit DayLog(
        std::string folder, std::size_t limitBytes = kDefaultLimit,
        std::function<std::time_t()> clock = [] { return std::time(nullptr); });
    ~DayLog();
    DayLog(const DayLog&) = delete;
    DayLog& operator=(const DayLog&) = delete;

    void write(std::string_view subject, std::string_view text);
    // The file of the day the clock is in.
    std::string fileOfToday() const;
    // Called once, on the writing thread, the first time a line cannot be written (a full disk, a
    // folder that cannot be written): a log that silently stays empty is no record at all. Set
    // after such a failure, it is called at once.
    void onWriteFailure(std::function<void()> notify);

  private:
    bool openFor(const std::string& day);
    bool writeLocked(std::string_view subject, std::string_view text);  // false: the line is lost
    bool append(const std::string& line);
    // The notice to give for a failure, once; empty afterwards.
    std::function<void()> failureNotice(bool failed);

    const std::string folder_;
    const std::size_t limit_;
    const std::function<std::time_t()> clock_;
    std::mutex mutex_;
    std::string day_;  // of the open file
    std::FILE* file_ = nullptr;
    std::size_t size_ = 0;
    bool full_ = false;
    std::function<void()> notifyFailure_;
    bool failed_ = false;    // a line was lost
    bool reported_ = false;  // and that was told
};

}  // namespace platform
