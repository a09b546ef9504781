#pragma once

#include <cstdint>
#include <span>

namespace platform {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

struct Message {
    unsigned message;
    WParam wParam;
    LParam lParam;
};

// What a window is to the code that talks to it: numbered messages with two parameters.
// send() returns the handler's result once it has run on the window's thread; post() queues.
// Records passed by address in a send are valid only during the call.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    virtual LResult send(unsigned message, WParam wParam, LParam lParam) = 0;
    virtual bool post(unsigned message, WParam wParam, LParam lParam) = 0;
    // Sends each message in order, as send() does, and returns when all have run (results are
    // dropped). A window on another thread is woken once for the whole batch.
    virtual void sendAll(std::span<const Message> messages) {
        for (const Message& m : messages) send(m.message, m.wParam, m.lParam);
    }
};

}  // namespace platform
