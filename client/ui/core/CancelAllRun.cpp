/*
 * Runs a cancel-all as a queue of ids sent one by one; start and each answered take the next id,
 * and an empty queue stops the run and reports Finished.
 */
#include "client/ui/core/CancelAllRun.h"

#include <algorithm>

namespace ui {

CancelAllRun::Next CancelAllRun::start(std::vector<std::string> ids) {
    ids_ = std::move(ids);
    // Reversed so the first id sits at the back, where sendNext pops it.
    std::reverse(ids_.begin(), ids_.end());
    running_ = true;
    return sendNext();
}

CancelAllRun::Next CancelAllRun::answered() {
    return running_ ? sendNext() : Next::Idle;
}

void CancelAllRun::stop() {
    ids_.clear();
    sending_.clear();
    running_ = false;
}

CancelAllRun::Next CancelAllRun::sendNext() {
    if (ids_.empty()) {
        stop();
        return Next::Finished;
    }
    sending_ = std::move(ids_.back());
    ids_.pop_back();
    return Next::Send;
}

}  // namespace ui
