/*
 * Records what a platform::MessageSink receives, under one mutex with a condition variable that
 * waitFor() sleeps on. sendAll() numbers each hand-over and passes every message through send(),
 * which tags its record with that number; post() records with no number. MessageBoxRecorder
 * installs a presenter that stores each text and returns a fixed answer.
 */
#include "tests/support/RecordingSink.h"

namespace testing_support {
namespace {
thread_local int handOverUnderWay = 0;  // the sendAll() this thread is in
}

platform::LResult RecordingSink::send(unsigned message, platform::WParam w, platform::LParam l) {
    const RecordedMessage record{message, w, l, true, handOverUnderWay};
    // The inspector runs before the lock is taken, so it may call messages() or messagesOf() from
    // inside.
    const platform::LResult result = inspector_ ? inspector_(record) : 0;
    std::lock_guard lock(mutex_);
    messages_.push_back(record);
    arrived_.notify_all();
    return result;
}

void RecordingSink::sendAll(std::span<const platform::Message> messages) {
    {
        std::lock_guard lock(mutex_);
        // The second sendAll() on a sink tags its messages 2. The tag is reset to 0 afterwards, so
        // a later plain send() carries 0.
        handOverUnderWay = ++handOvers_;
    }
    for (const platform::Message& m : messages) send(m.message, m.wParam, m.lParam);
    handOverUnderWay = 0;
}

bool RecordingSink::post(unsigned message, platform::WParam w, platform::LParam l) {
    std::lock_guard lock(mutex_);
    messages_.push_back({message, w, l, false});
    arrived_.notify_all();
    return true;
}

std::vector<RecordedMessage> RecordingSink::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<RecordedMessage> RecordingSink::messagesOf(unsigned message) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedMessage> result;
    for (const auto& m : messages_)
        if (m.message == message) result.push_back(m);
    return result;
}

bool RecordingSink::waitFor(unsigned message, std::size_t count,
                            std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] {
        std::size_t n = 0;
        for (const auto& m : messages_) n += m.message == message;
        return n >= count;
    });
}

MessageBoxRecorder::MessageBoxRecorder(int answer)
    : scope_([this, answer](const std::string& text, const std::string&, platform::BoxButtons) {
          std::lock_guard lock(mutex_);
          texts_.push_back(text);
          return answer;
      }) {}

std::vector<std::string> MessageBoxRecorder::texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

}  // namespace testing_support
