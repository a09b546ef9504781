/*
 * Test double for net::LinkFeed, shared by a test thread and a feed worker: push(),
 * setConnected(), takeInbound() and isConnected() all run under the same mutex.
 */
#pragma once

#include "client/net/LinkFeed.h"

#include <mutex>
#include <utility>

namespace testing_support {

// A link a test fills by hand: queued bodies and a connected switch.
class FakeLink : public net::LinkFeed {
  public:
    void push(const std::string& body, const std::string& stamp = "20161201 09:30:00") {
        std::lock_guard lock(mutex_);
        queue_.add(stamp, body);
    }
    void setConnected(bool connected) {
        std::lock_guard lock(mutex_);
        connected_ = connected;
    }
    net::InboundBatch takeInbound() override {
        std::lock_guard lock(mutex_);
        // Hands over the whole queue and leaves an empty batch in its place, so each pushed body
        // is taken exactly once.
        return std::exchange(queue_, {});
    }
    bool isConnected() const override {
        std::lock_guard lock(mutex_);
        return connected_;
    }

  private:
    mutable std::mutex mutex_;
    net::InboundBatch queue_;
    bool connected_ = true;
};

}  // namespace testing_support
