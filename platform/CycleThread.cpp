#include "platform/CycleThread.h"

namespace platform {

void CycleThread::start(Cycle cycle) {
    if (thread_.joinable()) return;
    stopEvent_.reset();
    running_ = true;
    thread_ = std::thread([this, cycle = std::move(cycle)] {
        while (!stopEvent_.isSet()) {
            const std::chrono::milliseconds pause = cycle();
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
