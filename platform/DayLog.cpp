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
    file_ = std::fopen(path.c_str(), "ae");
    size_ =
        file_ != nullptr ? static_cast<std::size_t>(std::filesystem::file_size(path, error)) : 0;
    return file_ != nullptr;
}

void DayLog::write(std::string_view subject, std::string_view text) {
    const std::time_t now = clock_();
    const std::string day = dayOf(now);
    const std::lock_guard lock(mutex_);
    if ((day != day_ || file_ == nullptr) && !openFor(day)) return;
    if (full_) return;
    char stamp[16];
    const std::tm tm = localOf(now);
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &tm);
    std::string line = std::string(stamp) + " " + std::string(subject) + ": ";
    // One line per entry: a line break in a text would look like another entry.
    for (const char c : text) line += c == '\n' || c == '\r' ? ' ' : c;
    line += '\n';
    if (size_ + line.size() > limit_) {
        line = std::string(stamp) + " log: this day's log is full; nothing more is written\n";
        full_ = true;
    }
    size_ += std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

}  // namespace platform
