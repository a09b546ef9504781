#pragma once

#include "platform/ManualResetEvent.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace platform {

// A worker thread that runs one cycle after another until stopped. Each cycle returns how long
// to wait before the next; a stop ends that wait at once and the thread after its current cycle.
class CycleThread {
  public:
    using Cycle = std::function<std::chrono::milliseconds()>;

    CycleThread() = default;
    ~CycleThread() { stop(); }
    CycleThread(const CycleThread&) = delete;
    CycleThread& operator=(const CycleThread&) = delete;

    // Does nothing while a thread runs.
    void start(const char* name, Cycle cycle);
    // Waits for the current cycle; not from inside a cycle.
    void stop();
    bool running() const { return running_; }
    bool stopping() const { return stopEvent_.isSet(); }

  private:
    ManualResetEvent stopEvent_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace platform
