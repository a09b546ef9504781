#pragma once

namespace ui {

// After the TRADE or QUERY link connects again, today's orders (every state, every page), the
// positions and the funds are asked for on the desk's own, one after another as the query slot
// frees, so that what happened while the link was down reaches the desk without a click. A link
// that comes back during a run starts it again from the orders.
class AccountResync {
  public:
    enum Step { kNone, kOrders, kPositions, kFunds };

    // A link came back: a run is due.
    void want() { due_ = true; }
    // The step to start now; kNone when queries cannot run, a step is under way or nothing is
    // due. The step returned counts as under way.
    Step next(bool canQuery);
    // The step under way ended with its answer.
    void done(Step step);
    // The step under way got no answer: the run is due again from its start.
    void failed(Step step);
    // A link dropped: the step under way is failed. Its answer may never come, and nothing else
    // would fail it: the QUERY link's re-login frees the busy slot, so no time-out does.
    void linkLost() { failed(running_); }
    Step running() const { return running_; }
    bool idle() const { return !due_ && running_ == kNone && after_ == kNone; }

  private:
    bool due_ = false;
    Step running_ = kNone;
    Step after_ = kNone;  // the last step done of the run under way
};

}  // namespace ui
