#include "client/services/ServerTimeDriver.h"

#include "platform/Process.h"
#include "platform/ThreadName.h"

#include <unistd.h>

namespace services {

ServerTimeDriver::ServerTimeDriver(std::string helperPath, platform::MessageSink& window)
    : helperPath_(std::move(helperPath)), replies_(window) {}

ServerTimeDriver::~ServerTimeDriver() {
    wait();
    replyEndpoint_.reset();
}

void ServerTimeDriver::start() {
    if (!thread_.joinable())
        thread_ = std::thread([this] {
            platform::nameThisThread("server-time");
            run();
        });
}

void ServerTimeDriver::wait() {
    stop_.set();
    if (thread_.joinable()) thread_.join();
}

void ServerTimeDriver::run() {
    const auto id = static_cast<std::uint64_t>(::getpid());
    replyEndpoint_ = platform::LocalEndpoint::open(platform::replyEndpointName(id), replies_);
    if (!replyEndpoint_) return;
    // The full path, quoted: never a search of the PATH, never a shell.
    std::optional<platform::Process> helper =
        platform::Process::start("\"" + helperPath_ + "\"", platform::WindowMode::Hidden);
    if (!helper) return;
    const auto limit = std::chrono::steady_clock::now() + kFindLimit;
    while (!platform::localEndpointExists(kHelperName)) {
        if (std::chrono::steady_clock::now() > limit || stop_.wait(std::chrono::milliseconds(20)))
            return;
    }
    asked_ = platform::postLocalMessage(kHelperName, {kServerClockMessage, id, 0});
}

}  // namespace services
