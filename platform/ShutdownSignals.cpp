/*
 * Turns SIGTERM and SIGINT into bytes on a pipe. The handler writes one byte to the write end kept
 * in a file-level variable, and read() drains the read end and counts the bytes.
 */
#include "platform/ShutdownSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace platform {
namespace {

int writeEnd = -1;
struct sigaction previousTerm {}, previousInt {};

// Only write is called here. errno is restored so the interrupted code does not see it changed,
// and a full non-blocking pipe makes the write fail instead of blocking the handler.
void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(writeEnd, &byte, 1);
    errno = saved;
}

}  // namespace

ShutdownSignals::ShutdownSignals() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe");
    readEnd_ = ends[0];
    writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = &onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGINT, &action, &previousInt);
}

// The earlier handlers come back before the write end closes, so no handler of this object writes
// to a closed descriptor.
ShutdownSignals::~ShutdownSignals() {
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::close(writeEnd);
    writeEnd = -1;
    ::close(readEnd_);
}

int ShutdownSignals::read() {
    char bytes[64];
    int count = 0;
    // The read end is non-blocking, so the loop ends once the pipe is empty instead of waiting.
    for (ssize_t n; (n = ::read(readEnd_, bytes, sizeof bytes)) > 0;) count += static_cast<int>(n);
    return count;
}

}  // namespace platform
