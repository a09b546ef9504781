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
    onClose(c);
}

bool TestLink::closedByPeer() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::vector<net::InboundMessage> TestLink::takeInbound() {
    // Bodies a wait looked at but did not consume come first: they arrived first.
    std::lock_guard lock(mutex_);
    std::vector<net::InboundMessage> messages;
    for (auto& body : seen_) messages.push_back({net::Stamp("20161201 09:30:00"), std::move(body)});
    seen_.clear();
    for (auto& m : inbox_.takeAll()) messages.push_back(std::move(m));
    return messages;
}

std::vector<std::string> TestLink::bodies() {
    std::lock_guard lock(mutex_);
    for (auto& m : inbox_.takeAll()) seen_.push_back(std::move(m.body));
    return seen_;
}

std::string TestLink::waitFor(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        for (auto& m : inbox_.takeAll()) seen_.push_back(std::move(m.body));
        for (std::size_t i = 0; i < seen_.size(); ++i) {
            if (seen_[i].find(text) == std::string::npos) continue;
            std::string found = seen_[i];
            seen_.erase(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return found;
        }
        if (closed_ || arrived_.wait_until(lock, deadline) == std::cv_status::timeout) {
            for (auto& m : inbox_.takeAll()) seen_.push_back(std::move(m.body));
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
