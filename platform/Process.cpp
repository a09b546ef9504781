/*
 * Starts programs with posix_spawnp and tracks their end. start splits the command line, resolves
 * the program path, builds the environment for the window mode and hands null-ended pointer arrays
 * over those strings to the spawn. reap is the only place that calls waitpid; wait, waitFor and
 * the destructor go through it. Once exitCode_ holds a value the child has been reaped and no
 * later waitpid is made. A child still running when its Process is destroyed gets a detached
 * thread that waits for it.
 */
#include "platform/Process.h"

#include "platform/Folders.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>
#include <utility>

extern char** environ;

namespace platform {
namespace {

std::string programPath(std::string name) {
    // Only names longer than the suffix lose it, so a program named ".exe" keeps its name, while
    // "Tool.EXE" becomes "Tool".
    if (name.size() > 4) {
        std::string suffix = name.substr(name.size() - 4);
        for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (suffix == ".exe") name.resize(name.size() - 4);
    }
    // A name with a slash is used as given. A bare name that is not beside the running program
    // stays bare, and posix_spawnp then searches the PATH.
    if (name.find('/') != std::string::npos) return name;
    const std::string beside = runningProgramFolder() + name;
    std::error_code error;
    return std::filesystem::exists(beside, error) ? beside : name;
}

std::vector<std::string> environmentFor(WindowMode mode) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // Hidden mode replaces any inherited platform setting, so the child sees exactly one
        // QT_QPA_PLATFORM entry.
        if (mode == WindowMode::Hidden && text.starts_with("QT_QPA_PLATFORM=")) continue;
        env.emplace_back(text);
    }
    if (mode == WindowMode::Hidden) env.emplace_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

// The pointers point into the strings' buffers, so texts must stay alive and unchanged until the
// spawn has used them; the trailing null ends the array as argv and envp need.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

std::vector<std::string> Process::splitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (const char c : commandLine) {
        // Quotes only toggle quoting and are not kept, but they mark a word: a "b c" "" gives a, b
        // c and an empty word. An unclosed quote runs to the end of the line.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(std::exchange(word, {}));
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

std::optional<Process> Process::start(const std::string& commandLine, WindowMode mode) {
    std::vector<std::string> args = splitCommandLine(commandLine);
    if (args.empty()) return std::nullopt;
    args.front() = programPath(args.front());
    std::vector<std::string> env = environmentFor(mode);
    auto argv = pointers(args);
    auto envp = pointers(env);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv.front(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return std::nullopt;
    return Process(pid);
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exitCode_(other.exitCode_) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The destructor of this moved-out copy reaps or hands off the child this object held
        // before it takes over the other's.
        const Process older(std::move(*this));  // waited for as at any end
        pid_ = std::exchange(other.pid_, -1);
        exitCode_ = other.exitCode_;
    }
    return *this;
}

Process::~Process() {
    // A set exitCode_ means the child was already reaped, and a non-blocking reap that finds it
    // ended makes the waiting thread unneeded.
    if (pid_ <= 0 || exitCode_ || reap(false)) return;
    // Still running: someone must wait for it when it ends, or it stays a zombie.
    std::thread([pid = pid_] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

std::optional<int> Process::reap(bool block) {
    if (exitCode_ || pid_ <= 0) return exitCode_;
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // With WNOHANG, done == 0 means the child still runs, which leaves exitCode_ empty so callers
    // keep polling.
    if (done == pid_)
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    else if (done < 0)
        exitCode_ = -1;  // not our child any more
    return exitCode_;
}

int Process::wait() {
    return *reap(true);
}

std::optional<int> Process::waitFor(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // Polls every 5 ms, so the answer can come up to that much after the end.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exitCode_;
}

}  // namespace platform
