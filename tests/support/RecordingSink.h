#pragma once

#include "platform/MessageBox.h"
#include "platform/MessageSink.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

struct RecordedMessage {
    unsigned message;
    platform::WParam wParam;
    platform::LParam lParam;
    bool sent;         // send() rather than post()
    int handOver = 0;  // the sendAll() it came in, counted from 1; 0 for a send() of its own
};

// Records every message. An optional inspector runs inside send() so a test can copy a record
// that is only valid during the call.
class RecordingSink : public platform::MessageSink {
  public:
    using Inspector = std::function<platform::LResult(const RecordedMessage&)>;
    explicit RecordingSink(Inspector inspector = {}) : inspector_(std::move(inspector)) {}

    platform::LResult send(unsigned message, platform::WParam w, platform::LParam l) override;
    bool post(unsigned message, platform::WParam w, platform::LParam l) override;
    void sendAll(std::span<const platform::Message> messages) override;

    std::vector<RecordedMessage> messages() const;
    std::vector<RecordedMessage> messagesOf(unsigned message) const;
    // Waits until `count` messages of the number arrived; false on timeout.
    bool waitFor(unsigned message, std::size_t count, std::chrono::milliseconds timeout) const;

  private:
    Inspector inspector_;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<RecordedMessage> messages_;
    int handOvers_ = 0;
};

// Records message-box texts instead of showing them, for the life of the object.
class MessageBoxRecorder {
  public:
    MessageBoxRecorder(int answer = platform::kIdOk);
    std::vector<std::string> texts() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> texts_;
    platform::ScopedMessageBoxPresenter scope_;
};

}  // namespace testing_support
