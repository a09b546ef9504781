#pragma once

#include "platform/ManualResetEvent.h"
#include "platform/MessageSink.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ui {

inline constexpr unsigned kFollowCodeMessage = 11116;   // wParam const std::string* code
inline constexpr unsigned kFollowDepthMessage = 11117;  // refill the depth panels for the view

// Makes the charts follow a contract chosen elsewhere (a position row of the desk): a thread that
// sees the followed code change and, when no history fetch runs, has the window show it (11116)
// and waits for the candle chart to load it, asking again at most kMaxRetries times a second
// apart. It checks its stop event at every wait.
class ChartFollower {
  public:
    struct State {
        std::function<bool()> fetching;                  // a history fetch runs
        std::function<bool(const std::string&)> loaded;  // the candle chart holds the code
        std::function<bool()> fiveLevels;                // the depth panels show five levels
    };
    static constexpr int kMaxRetries = 3;
    static constexpr std::chrono::milliseconds kPoll{5};
    static constexpr std::chrono::milliseconds kRetryAfter{1000};

    ChartFollower(platform::MessageSink& window, State state);
    ~ChartFollower();
    ChartFollower(const ChartFollower&) = delete;
    ChartFollower& operator=(const ChartFollower&) = delete;

    // Follow `code` in `view` (1 candles, 2 trend, 0 board) with `period`; starts the thread once.
    void follow(const std::string& code, int view, int period);
    // Asks the thread to end (it may still be in a send to the window); stop() then waits.
    void signalStop() { stopEvent_.set(); }
    void stop();

    int view() const { return view_; }
    int period() const { return period_; }

    // One pass of the thread's loop (tests call it directly); false once stopped.
    bool step();

  private:
    void handle(const std::string& code);
    bool waitFor(std::chrono::milliseconds delay) const { return !stopEvent_.wait(delay); }

    platform::MessageSink& window_;
    State state_;
    std::mutex mutex_;
    std::string followed_;
    std::string handled_;
    std::atomic<int> view_{0};
    std::atomic<int> period_{0};
    platform::ManualResetEvent stopEvent_;
    std::thread thread_;
};

}  // namespace ui
