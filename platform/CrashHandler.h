#pragma once

#include <string>

namespace platform {

// On a fault (SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGABRT, or an uncaught exception; SIGTERM and
// SIGINT are requests to end, see ShutdownSignals)
// writes the signal, the fault address and a backtrace of the faulting thread to `dumpPath`
// (created or overwritten), then ends the process with exit code 1. Only async-signal-safe calls
// are made in the handler.
void installCrashHandler(const std::string& dumpPath);

}  // namespace platform
