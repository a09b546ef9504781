#pragma once

#include <string>

namespace ui {

// A password change on its way to the server: one at a time, given up when no answer comes
// within ten ticks of the desk's 1 s timer. The new password's digest is kept until an answer
// comes, even past the time-out: a success that arrives late still means the server changed it,
// and the links must log in with the new one from then on.
class PasswordChangeWait {
  public:
    static constexpr int kTimeOutTicks = 10;

    struct Outcome {
        std::string text;      // the notice (UTF-8); empty: nothing to show
        bool changed = false;  // the server took the new password: keep `digest`
        std::string digest;
    };

    // True while a change awaits its answer (not yet timed out).
    bool waiting() const { return waiting_; }
    // A change with this new password's digest has been sent.
    void sent(std::string digest);
    // A tick of the 1 s timer: true once, when the change is given up.
    bool tick();
    // The server's answer: "1" changed, "-1" bad format, "-2" wrong current password, else
    // unknown. An answer when no change was ever sent shows nothing.
    Outcome answered(const std::string& result);

    static constexpr const char* kWaitingText = "密码修改中...";
    static constexpr const char* kTimedOutText = "密码修改超时！";

  private:
    std::string digest_;  // of the change last sent, until it is answered
    bool waiting_ = false;
    int ticks_ = 0;
};

}  // namespace ui
