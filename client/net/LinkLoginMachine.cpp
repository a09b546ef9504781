#include "client/net/LinkLoginMachine.h"

#include <algorithm>
#include <utility>

namespace net {

using Target = LinkLoginHost::Target;
using Login = LinkLoginHost::Login;

void LinkLoginMachine::arm(Phase phase, std::chrono::milliseconds delay) {
    phase_ = phase;
    host_.armTimer(++serial_, delay);
}

// The first attempt goes at once (through the timer, so that it starts on the host's thread).
void LinkLoginMachine::start() {
    if (phase_ != Phase::Idle) return;
    arm(Phase::Pausing, std::chrono::milliseconds(0));
}

void LinkLoginMachine::stop() {
    if (phase_ == Phase::Idle) return;
    disarm();
    const bool fallingBack = phase_ >= Phase::FallbackPausing;
    phase_ = Phase::Idle;
    host_.closeTransport();
    if (fallingBack) host_.setQueueing(true);
}

void LinkLoginMachine::retryLater() {
    host_.closeTransport();
    arm(Phase::Pausing, timing_.retry);
}

void LinkLoginMachine::connectToEntry() {
    ++attempts_;
    phase_ = Phase::Connecting;
    if (!host_.connect(Target::Entry)) return retryLater();
    arm(Phase::Connecting, timing_.step * timing_.connectChecks);
}

// No login reply from the entry (or a refusal): a fresh entry is asked of the login server after
// `delay`.
void LinkLoginMachine::fallBack(std::chrono::milliseconds delay) {
    host_.closeTransport();
    host_.setQueueing(false);
    freshLogin_ = false;
    fallbackPause_ = timing_.fallbackFirst;
    arm(Phase::FallbackPausing, delay);
}

// A restarted exchange refuses the old session once and the login server then names a fresh
// entry: the first refusal falls back at once. An entry that keeps refusing answers at once
// too, and the login server readily names it again: without a pause the link would knock on
// both ten times a second for as long as the refusals last. So each further refusal in a row
// waits, from the reply wait doubling up to `refusedMost`.
void LinkLoginMachine::refused() {
    const auto delay = timing_.step + refusedPause_;
    refusedPause_ =
        refusedPause_.count() == 0
            ? timing_.replyWait
            : std::min(refusedPause_ * 2, std::max(timing_.refusedMost, timing_.replyWait));
    fallBack(delay);
}

// The login server did not help this time: it is asked again after the pause, which doubles,
// except that a refused re-login is followed at once by an account login.
void LinkLoginMachine::nextFallback() {
    host_.closeTransport();
    auto delay = timing_.step;
    if (!freshLogin_) {
        delay += fallbackPause_;
        fallbackPause_ = std::min(fallbackPause_ * 2, timing_.fallbackMost);
    }
    arm(Phase::FallbackPausing, delay);
}

void LinkLoginMachine::connectToLoginServer() {
    phase_ = Phase::FallbackConnecting;
    if (!host_.connect(Target::LoginServer)) return nextFallback();
    arm(Phase::FallbackConnecting, timing_.step * timing_.connectChecks);
}

void LinkLoginMachine::connected() {
    if (phase_ == Phase::Connecting) {
        host_.sendLogin(asked_ = Login::Link);
        arm(Phase::AwaitingReply, timing_.replyWait);
    } else if (phase_ == Phase::FallbackConnecting) {
        host_.sendLogin(asked_ =
                            std::exchange(freshLogin_, false) ? Login::Account : Login::Relogin);
        arm(Phase::FallbackAwaitingReply, timing_.replyWait);
    }
}

void LinkLoginMachine::connectFailed() {
    switch (phase_) {
        case Phase::Connecting:
            return retryLater();
        case Phase::AwaitingReply:
            return fallBack(timing_.step);
        case Phase::LoggedIn:
            return retryLater();
        case Phase::FallbackConnecting:
        case Phase::FallbackAwaitingReply:
            return nextFallback();
        default:
            return;
    }
}

void LinkLoginMachine::replied(Reply reply) {
    if (phase_ == Phase::AwaitingReply) {
        if (reply == Reply::Refused) return refused();
        disarm();
        phase_ = Phase::LoggedIn;
        refusedPause_ = std::chrono::milliseconds(0);
        return;
    }
    if (phase_ != Phase::FallbackAwaitingReply) return;
    if (reply == Reply::Refused) {
        if (asked_ == Login::Relogin) freshLogin_ = true;
        return nextFallback();
    }
    if (!host_.adoptReply(asked_)) return nextFallback();
    // A fresh entry: tried after the retry pause, as any new attempt on the entry is.
    host_.closeTransport();
    host_.setQueueing(true);
    arm(Phase::Pausing, timing_.retry);
}

// A pause that ends starts the next attempt; any other wait that runs out (no connection, no
// reply) fails the attempt as a lost connection does.
void LinkLoginMachine::timerFired(std::uint64_t serial) {
    if (serial != serial_) return;  // replaced or cancelled meanwhile
    if (phase_ == Phase::Pausing) return connectToEntry();
    if (phase_ == Phase::FallbackPausing) return connectToLoginServer();
    if (phase_ != Phase::LoggedIn) connectFailed();
}

}  // namespace net
