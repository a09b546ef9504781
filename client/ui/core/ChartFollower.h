#pragma once

#include "platform/MessageSink.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace ui {

inline constexpr unsigned kFollowCodeMessage = 11116;   // wParam const std::string* code
inline constexpr unsigned kFollowDepthMessage = 11117;  // refill the depth panels for the view

// Makes the charts follow a contract chosen elsewhere (a position row of the desk), on the window
// thread: once no history fetch runs, it has the window show the code (11116) and waits for the
// candle chart to load it, asking again at most kMaxRetries times a second apart. The window
// calls poll() on a timer while the follower is not idle.
class ChartFollower {
  public:
    struct State {
        std::function<bool()> fetching;                  // a history fetch runs
        std::function<bool(const std::string&)> loaded;  // the candle chart holds the code
        std::function<bool()> fiveLevels;                // the depth panels show five levels
    };
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr int kMaxRetries = 3;
    static constexpr std::chrono::milliseconds kRetryAfter{1000};
    static constexpr std::chrono::milliseconds kPollEvery{50};  // the window's timer

    ChartFollower(platform::MessageSink& window, State state,
                  Clock clock = std::chrono::steady_clock::now);

    // Follow `code` in `view` (1 candles, 2 trend, 0 board) with `period`, from the next poll.
    void follow(const std::string& code, int view, int period);
    // Shows a followed code, asks again or ends the wait, as the time and the charts say.
    void poll();
    // Nothing to show and nothing waited for.
    bool idle() const;

    int view() const { return view_; }
    int period() const { return period_; }

  private:
    struct Showing {
        std::string code;
        int view = 0;
        std::chrono::steady_clock::time_point asked;
        int retries = 0;
        bool depthStopped = false;
    };
    void show(const std::string& code);
    void finish();

    platform::MessageSink& window_;
    State state_;
    Clock clock_;
    std::string followed_;
    std::string handled_;
    std::optional<Showing> showing_;
    int view_ = 0;
    int period_ = 0;
};

}  // namespace ui
