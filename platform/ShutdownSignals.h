#pragma once

namespace platform {

// SIGTERM and SIGINT ask for the orderly shut-down (a logout, a service stop), not a crash dump:
// while an object lives, each such signal puts one byte into a pipe whose read end the program
// watches on its window thread. The earlier handlers come back when it ends.
class ShutdownSignals {
  public:
    ShutdownSignals();
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

    // Readable once a signal came; read() takes what is there.
    int fd() const { return readEnd_; }
    // The signals that came since the last call (0 when none).
    int read();

  private:
    int readEnd_ = -1;
};

}  // namespace platform
