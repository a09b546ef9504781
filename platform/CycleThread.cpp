/*
 * Runs a worker thread that calls the cycle, then waits on the stop event for the pause it
 * returned. `stop` sets the event and joins the thread. Because `start` resets the event, a
 * stopped thread can be started again.
 */
#include "platform/CycleThread.h"

#include "platform/ThreadName.h"

namespace platform {

void CycleThread::start(const char* name, Cycle cycle) {
    if (thread_.joinable()) return;
    // Clears the previous stop first; otherwise the new thread would leave its loop at once.
    stopEvent_.reset();
    running_ = true;
    thread_ = std::thread([this, name, cycle = std::move(cycle)] {
        nameThisThread(name);
        while (!stopEvent_.isSet()) {
            const std::chrono::milliseconds pause = cycle();
            // A pause of zero or less starts the next cycle immediately.
            if (pause.count() > 0) stopEvent_.wait(pause);
        }
        running_ = false;
    });
}

void CycleThread::stop() {
    stopEvent_.set();
    if (thread_.joinable()) thread_.join();
}

}  // namespace platform
