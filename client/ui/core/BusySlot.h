#pragma once

#include "client/net/AccountState.h"

#include <string>

namespace ui {

// The one query or cancel that may run: its kind lives in the account state (the link workers
// read it too), with a tick count that times it out on the sixth tick of the window's 1 s timer.
class BusySlot {
  public:
    enum Kind : int {
        kIdle = 0,
        kPositions = 1,
        kAllOrders = 2,
        kCancellable = 3,
        kCancel = 4,
        kCancelAll = 5,
        kFunds = 6,
        kHistory = 7,
        kInitialising = 8,
        kTradeDetails = 9,
    };
    static constexpr int kTimeOutTicks = 6;

    explicit BusySlot(net::AccountState& state) : state_(state) {}

    // Takes the slot for `kind`; false (the slot unchanged) while another kind holds it.
    bool begin(int kind);
    void end() { state_.busyKind = kIdle; }
    bool idle() const { return state_.busyKind == kIdle; }
    int kind() const { return state_.busyKind; }
    // The reply counts as progress: the time-out starts again.
    void progress() { state_.queryWaitTicks = 0; }
    // One tick of the timer; the kind that timed out (the slot is idle again then), or kIdle.
    int tick();

    static std::string busyText(int kind);     // UTF-8
    static std::string timeOutText(int kind);  // UTF-8; empty when the kind times out silently

  private:
    net::AccountState& state_;
};

}  // namespace ui
