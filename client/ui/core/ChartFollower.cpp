/*
 * Drives the charts to a contract picked elsewhere by sending window messages. Follow records the
 * target, and poll shows it once no history fetch runs; for the candle view, poll keeps resending
 * the code until the chart holds it or the retries run out. Finish marks the code handled.
 */
#include "client/ui/core/ChartFollower.h"

#include "client/ui/core/ChartViews.h"
#include "client/ui/core/MainWindowMessages.h"

namespace ui {

ChartFollower::ChartFollower(platform::MessageSink& window, State state, Clock clock)
    : window_(window), state_(std::move(state)), clock_(std::move(clock)) {}

void ChartFollower::follow(const std::string& code, int view, int period) {
    followed_ = code;
    view_ = view;
    period_ = period;
}

bool ChartFollower::idle() const {
    // Following the code just handled again counts as idle, so it is not shown twice.
    return !showing_ && (followed_.empty() || followed_ == handled_);
}

void ChartFollower::poll() {
    if (!showing_) {
        if (!idle() && !state_.fetching()) show(followed_);
        return;
    }
    if (showing_->view != kCandleView || state_.loaded(showing_->code)) return finish();
    if (clock_() - showing_->asked < kRetryAfter || state_.fetching()) return;
    if (++showing_->retries > kMaxRetries) return finish();  // a contract without history
    // The pointer refers to showing_'s code, which stays put until finish resets it.
    window_.send(kFollowCodeMessage, reinterpret_cast<platform::WParam>(&showing_->code), 0);
    showing_->asked = clock_();
}

void ChartFollower::show(const std::string& code) {
    showing_ = Showing{code, view_, clock_(), 0, false};
    if (view_ == kCandleView || view_ == kTrendView) {
        window_.send(kFollowDepthMessage, 0, reinterpret_cast<platform::LParam>(&showing_->code));
        if (state_.fiveLevels()) {
            // The depth link stops for the chart switch; depthStopped makes finish ask for five
            // levels again.
            window_.send(kOneLevelMessage, 1,
                         0);  // the depth link stops; the panels keep their mode
            showing_->depthStopped = true;
        }
    }
    window_.send(kFollowCodeMessage, reinterpret_cast<platform::WParam>(&showing_->code), 0);
    if (view_ != kCandleView) finish();
}

void ChartFollower::finish() {
    if (showing_->depthStopped) window_.send(kFiveLevelsMessage, 0, 0);
    handled_ = showing_->code;
    showing_.reset();
}

}  // namespace ui
