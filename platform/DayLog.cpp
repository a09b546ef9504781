/*
 * Appends timestamped one-line entries to a per-day file under the folder, from any thread. write
 * takes the mutex, and writeLocked opens the day's file or rolls over to a new one, builds the
 * line and caps it at the size limit. append then writes and flushes the line. A lost line becomes
 * a failure notice that failureNotice hands out once, and the caller runs it after releasing the
 * mutex.
 */
#include "platform/DayLog.h"

#include <filesystem>

namespace platform {
namespace {

std::tm localOf(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string dayOf(std::time_t t) {
    char text[16];
    const std::tm tm = localOf(t);
    // Eight digits plus the terminator fit the 16-byte buffer; it is the local day, so the file
    // rolls over at local midnight.
    std::strftime(text, sizeof text, "%Y%m%d", &tm);
    return text;
}

}  // namespace

DayLog::DayLog(std::string folder, std::size_t limitBytes, std::function<std::time_t()> clock)
    : folder_(std::move(folder)), limit_(limitBytes), clock_(std::move(clock)) {}

DayLog::~DayLog() {
    if (file_ != nullptr) std::fclose(file_);
}

std::string DayLog::fileOfToday() const {
    return folder_ + dayOf(clock_()) + ".log";
}

bool DayLog::openFor(const std::string& day) {
    if (file_ != nullptr) std::fclose(file_);
    day_ = day;
    full_ = false;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    const std::string path = folder_ + day + ".log";
    // "a" appends to the day's existing file; "e" (a glibc extension) opens it close-on-exec.
    file_ = std::fopen(path.c_str(), "ae");
    // Size starts from what the file already holds, so a restart on the same day keeps counting
    // toward the same limit.
    const auto size = file_ != nullptr ? std::filesystem::file_size(path, error) : 0;
    size_ = error ? 0 : static_cast<std::size_t>(size);  // a device has no size
    return file_ != nullptr;
}

// The bytes reach the file only at the flush, so its result tells whether they landed.
bool DayLog::append(const std::string& line) {
    std::clearerr(file_);
    size_ += std::fwrite(line.data(), 1, line.size(), file_);
    return std::fflush(file_) == 0 && std::ferror(file_) == 0;
}

std::function<void()> DayLog::failureNotice(bool failed) {
    // failed_ is sticky: a listener installed after the failure is still told, once.
    failed_ = failed_ || failed;
    if (!failed_ || reported_ || !notifyFailure_) return {};
    reported_ = true;
    return notifyFailure_;
}

void DayLog::onWriteFailure(std::function<void()> notify) {
    std::function<void()> notice;
    {
        const std::lock_guard lock(mutex_);
        notifyFailure_ = std::move(notify);
        notice = failureNotice(false);
    }
    if (notice) notice();
}

void DayLog::write(std::string_view subject, std::string_view text) {
    std::function<void()> notice;
    {
        const std::lock_guard lock(mutex_);
        notice = failureNotice(!writeLocked(subject, text));
    }
    if (notice) notice();  // outside the lock: the listener may log
}

bool DayLog::writeLocked(std::string_view subject, std::string_view text) {
    const std::time_t now = clock_();
    const std::string day = dayOf(now);
    // A failed open leaves file_ null, so the next write tries to open the file again.
    if ((day != day_ || file_ == nullptr) && !openFor(day)) return false;
    // Lines after the cap are dropped on purpose and count as written, so they raise no failure
    // notice.
    if (full_) return true;
    char stamp[16];
    const std::tm tm = localOf(now);
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    std::string line = std::string(stamp) + " " + std::string(subject) + ": ";
    // One line per entry: a line break in a text would look like another entry.
    for (const char c : text) line += c == '\n' || c == '\r' ? ' ' : c;
    line += '\n';
    // Example: with limit 100 and size 90, a 20-byte line gives 110 > 100, so the notice line is
    // written instead and nothing more goes in that day; the notice itself may pass the limit.
    if (size_ + line.size() > limit_) {
        line = std::string(stamp) + " log: this day's log is full; nothing more is written\n";
        full_ = true;
    }
    return append(line);
}

}  // namespace platform
