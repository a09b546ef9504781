#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ui {

// The cancels of one cancel-all, sent one at a time: each goes when the one before is answered,
// so the answers come back in the order sent and the last one ends the run. A cancel that cannot
// be sent, or a run that times out, drops the rest; an answer that comes after that sends nothing.
class CancelAllRun {
  public:
    enum class Next {
        Send,      // send sending() now
        Finished,  // every cancel is answered (or there was none)
        Idle,      // no run is going: nothing to do
    };

    // A new run over the order ids, in the order they are to be sent.
    Next start(std::vector<std::string> ids);
    // The id to send after Next::Send.
    const std::string& sending() const { return sending_; }
    // The answer to the cancel in flight.
    Next answered();
    // The run ends here: a send failed or the wait timed out.
    void stop();
    bool running() const { return running_; }
    std::size_t left() const { return ids_.size(); }

  private:
    Next sendNext();

    std::vector<std::string> ids_;  // still to send, the next at the back
    std::string sending_;
    bool running_ = false;
};

}  // namespace ui
