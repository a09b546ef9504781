#pragma once

#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class WindowMode { Shown, Hidden };

// A started program. The command line is split at blanks outside double quotes; the first word
// names the program, a trailing ".exe" is dropped, and a bare name is looked for in the running
// program's folder before the PATH. A hidden program gets no visible window (its windows go to
// an off-screen display).
class Process {
  public:
    static std::optional<Process> start(const std::string& commandLine, WindowMode mode);
    static std::vector<std::string> splitCommandLine(const std::string& commandLine);

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    // Waits for the end of the program; its exit code, or -1 when it died of a signal.
    int wait();
    // The exit code when the program ended within the timeout.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);
    pid_t pid() const { return pid_; }

  private:
    explicit Process(pid_t pid) : pid_(pid) {}
    std::optional<int> reap(bool block);

    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

}  // namespace platform
