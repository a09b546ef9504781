/*
 * Bridges platform::TcpClient callbacks to waiting tests: received bytes go through inbox_, and
 * each arrival or close wakes arrived_. Bodies drained from the inbox but not yet consumed wait in
 * seen_, in arrival order. waitFor() consumes bodies up to its match, bodies() only reads them,
 * and takeInbound() hands all of them over.
 */
#include "tests/support/TestLink.h"

namespace testing_support {

void TestLink::onReceive(platform::TcpClient&, const char* data, std::size_t length) {
    inbox_.receive(data, length, "20161201 09:30:00");
    std::lock_guard lock(mutex_);
    arrived_.notify_all();
}

void TestLink::onClose(platform::TcpClient&) {
    std::lock_guard lock(mutex_);
    closed_ = true;
    arrived_.notify_all();
}

void TestLink::onError(platform::TcpClient& c, platform::SocketOperation, int) {
    // An error counts as a close, so waiters stop early.
    onClose(c);
}

bool TestLink::closedByPeer() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

net::InboundBatch TestLink::takeInbound() {
    // Bodies a wait looked at but did not consume come first: they arrived first.
    std::lock_guard lock(mutex_);
    net::InboundBatch messages;
    // Each kept body gets the same fixed stamp that onReceive() uses.
    for (const auto& body : seen_) messages.add(net::Stamp("20161201 09:30:00"), body);
    seen_.clear();
    messages.append(inbox_.takeAll());
    return messages;
}

std::vector<std::string> TestLink::bodies() {
    std::lock_guard lock(mutex_);
    for (const auto& m : inbox_.takeAll()) seen_.emplace_back(m.body);
    return seen_;
}

std::string TestLink::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        for (const auto& m : inbox_.takeAll()) seen_.emplace_back(m.body);
        for (std::size_t i = 0; i < seen_.size(); ++i) {
            if (seen_[i].find(text) == std::string::npos) continue;
            std::string found = seen_[i];
            // With seen_ holding {"a", "b x", "c"} and text "x", the call returns "b x" and leaves
            // seen_ as {"c"}.
            seen_.erase(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return found;
        }
        // After a close or once the deadline passes, one last drain catches bodies that arrived
        // with it; if nothing matches, the result is an empty string.
        if (closed_ || arrived_.wait_until(lock, deadline) == std::cv_status::timeout) {
            for (const auto& m : inbox_.takeAll()) seen_.emplace_back(m.body);
            for (std::size_t i = 0; i < seen_.size(); ++i)
                if (seen_[i].find(text) != std::string::npos) {
                    std::string found = seen_[i];
                    seen_.erase(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    return found;
                }
            return {};
        }
    }
}

}  // namespace testing_support
