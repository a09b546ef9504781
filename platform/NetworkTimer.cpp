/*
 * Fires a callback on the network thread after a delay. arm and cancel bump the round number and
 * post the timer work to the network thread. Each posted handler captures the Impl through a
 * shared_ptr, so the Impl outlives the NetworkTimer. expire runs the callback only while its round
 * is current and the owner remains.
 */
#include "platform/NetworkTimer.h"

#include "platform/NetworkThread.h"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// The asio timer is touched on the network thread only. Each arm or cancel opens a new round;
// an expiry of an older round finds the number changed and does nothing.
struct NetworkTimer::Impl : std::enable_shared_from_this<Impl> {
    explicit Impl(Expiry expiry) : onExpiry(std::move(expiry)) {}

    NetworkThread& network = NetworkThread::instance();
    asio::steady_timer timer{network.io()};
    Expiry onExpiry;
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t round = 0;
    bool ownerGone = false;
    int expiriesRunning = 0;

    std::uint64_t nextRound() {
        std::lock_guard lock(mutex);
        return ++round;
    }

    void expire(std::uint64_t expected, std::uint64_t token) {
        {
            std::lock_guard lock(mutex);
            // Example: arm takes round 1 and a second arm takes round 2, so a completion of round
            // 1 that was already queued finds 2 and returns.
            if (ownerGone || round != expected) return;
            ++expiriesRunning;
        }
        onExpiry(token);
        std::lock_guard lock(mutex);
        --expiriesRunning;
        changed.notify_all();
    }
};

NetworkTimer::NetworkTimer(Expiry onExpiry) : impl_(std::make_shared<Impl>(std::move(onExpiry))) {}

NetworkTimer::~NetworkTimer() {
    std::unique_lock lock(impl_->mutex);
    ++impl_->round;
    impl_->ownerGone = true;
    asio::post(impl_->network.io(), [self = impl_] { self->timer.cancel(); });
    if (!impl_->network.isCurrent())
        impl_->changed.wait(lock, [this] { return impl_->expiriesRunning == 0; });
}

void NetworkTimer::arm(std::chrono::milliseconds delay, std::uint64_t token) {
    const std::uint64_t round = impl_->nextRound();
    asio::post(impl_->network.io(), [self = impl_, round, delay, token] {
        self->timer.expires_after(delay);
        self->timer.async_wait([self, round, token](const asio::error_code& error) {
            // A cancelled or replaced wait completes with an error and is skipped.
            if (!error) self->expire(round, token);
        });
    });
}

void NetworkTimer::cancel() {
    impl_->nextRound();
    asio::post(impl_->network.io(), [self = impl_] { self->timer.cancel(); });
}

}  // namespace platform
