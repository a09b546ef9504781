#include "client/services/ServerTimeDriver.h"

#include "platform/Process.h"
#include "platform/ThreadName.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace services {

ServerTimeDriver::ServerTimeDriver(std::string helperPath, platform::MessageSink& window,
                                   Pauses pauses)
    : helperPath_(std::move(helperPath)), pauses_(pauses), replies_(window) {}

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
    // A helper of an earlier round may still answer late: then none is started again.
    for (auto pause = pauses_.first; !replies_.answered.isSet() && !askOnce(id);
         pause = std::min(pause * 2, pauses_.most))
        if (stop_.wait(pause)) return;
}

bool ServerTimeDriver::askOnce(std::uint64_t id) {
    // The full path, quoted: never a search of the PATH, never a shell.
    std::optional<platform::Process> helper =
        platform::Process::start("\"" + helperPath_ + "\"", platform::WindowMode::Hidden);
    if (!helper) return false;
    // A helper given up on is ended: it must not outlive its round holding the helper's name,
    // nor pile up with the next rounds'.
    const auto giveUp = [&helper] {
        ::kill(helper->pid(), SIGKILL);
        helper->wait();
        return false;
    };
    const auto found = std::chrono::steady_clock::now() + kFindLimit;
    while (!platform::localEndpointExists(kHelperName)) {
        if (stop_.wait(std::chrono::milliseconds(20))) return true;
        if (std::chrono::steady_clock::now() > found) return giveUp();
    }
    if (!platform::postLocalMessage(kHelperName, {kServerClockMessage, id, 0})) return giveUp();
    asked_ = true;
    // The helper answers and ends, or ends without an answer when its call fails.
    const auto limit = std::chrono::steady_clock::now() + kAnswerLimit;
    while (!replies_.answered.isSet() && !helper->waitFor(std::chrono::milliseconds(0))) {
        if (stop_.wait(std::chrono::milliseconds(50))) return true;
        if (std::chrono::steady_clock::now() > limit) return giveUp();
    }
    // An answer posted just before the helper ended may still be on its way.
    return replies_.answered.wait(std::chrono::milliseconds(500)) || stop_.isSet();
}

}  // namespace services
