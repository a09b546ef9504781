#include "client/ui/core/ChartFollower.h"

#include "client/ui/core/ChartViews.h"

namespace ui {

ChartFollower::ChartFollower(platform::MessageSink& window, State state)
    : window_(window), state_(std::move(state)) {}

ChartFollower::~ChartFollower() {
    stop();
}

void ChartFollower::follow(const std::string& code, int view, int period) {
    {
        std::lock_guard lock(mutex_);
        followed_ = code;
    }
    view_ = view;
    period_ = period;
    if (!thread_.joinable())
        thread_ = std::thread([this] {
            while (step()) {
            }
        });
}

void ChartFollower::stop() {
    stopEvent_.set();
    if (thread_.joinable()) thread_.join();
}

bool ChartFollower::step() {
    if (!waitFor(kPoll)) return false;
    std::string code;
    {
        std::lock_guard lock(mutex_);
        code = followed_;
    }
    if (code.empty() || code == handled_ || state_.fetching()) return true;
    handle(code);
    return true;
}

void ChartFollower::handle(const std::string& code) {
    const int view = view_;
    bool depthStopped = false;
    if (view == kCandleView || view == kTrendView) {
        window_.send(kFollowDepthMessage, 0, reinterpret_cast<platform::LParam>(&code));
        if (state_.fiveLevels()) {
            window_.send(1029, 1, 0);  // the depth link stops; the panels keep their mode
            depthStopped = true;
        }
    }
    window_.send(kFollowCodeMessage, reinterpret_cast<platform::WParam>(&code), 0);
    auto asked = std::chrono::steady_clock::now();
    for (int retries = 0; view == kCandleView && !state_.loaded(code);) {
        if (!waitFor(kPoll)) return;
        if (std::chrono::steady_clock::now() - asked < kRetryAfter || state_.fetching()) continue;
        if (++retries > kMaxRetries) break;  // a contract without history never loads
        window_.send(kFollowCodeMessage, reinterpret_cast<platform::WParam>(&code), 0);
        asked = std::chrono::steady_clock::now();
    }
    if (depthStopped) window_.send(1030, 0, 0);
    handled_ = code;
}

}  // namespace ui
