/*
 * Hands out one re-query step at a time, in the order orders, positions, funds. done moves the run
 * on, and failed restarts it from the orders.
 */
#include "client/ui/core/AccountResync.h"

namespace ui {

AccountResync::Step AccountResync::next(bool canQuery) {
    if (!canQuery || running_ != kNone) return kNone;
    if (due_) {
        due_ = false;
        after_ = kNone;
        return running_ = kOrders;
    }
    if (after_ == kOrders) return running_ = kPositions;
    if (after_ == kPositions) return running_ = kFunds;
    return kNone;
}

void AccountResync::done(Step step) {
    // A report for a step that is not under way is ignored.
    if (step == kNone || step != running_) return;
    running_ = kNone;
    // After funds the run is over, so next returns kNone.
    after_ = step == kFunds ? kNone : step;
}

void AccountResync::failed(Step step) {
    if (step == kNone || step != running_) return;
    running_ = kNone;
    after_ = kNone;
    due_ = true;
}

}  // namespace ui
