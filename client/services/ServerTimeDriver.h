#pragma once

#include "platform/LocalChannel.h"
#include "platform/ManualResetEvent.h"
#include "platform/MessageSink.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace services {

inline constexpr unsigned kServerClockMessage = 1912;  // wParam date yyyymmdd, lParam offset

// Starts the server-time helper by its full path and has it report to the window: the helper's
// endpoint "GetHoralis" is looked for until kFindLimit after the start, then asked with 1912 and
// this process's reply endpoint, on which only 1912 is taken and handed to the window. Runs on a
// thread of its own; the destructor ends it and closes the reply endpoint.
class ServerTimeDriver {
  public:
    static constexpr std::chrono::milliseconds kFindLimit{3000};
    static constexpr const char* kHelperName = "GetHoralis";

    ServerTimeDriver(std::string helperPath, platform::MessageSink& window);
    ~ServerTimeDriver();
    ServerTimeDriver(const ServerTimeDriver&) = delete;
    ServerTimeDriver& operator=(const ServerTimeDriver&) = delete;

    void start();
    // The helper was found and asked (for tests).
    bool asked() const { return asked_; }
    void wait();

  private:
    class ServerClockOnly : public platform::MessageSink {
      public:
        explicit ServerClockOnly(platform::MessageSink& window) : window_(window) {}
        platform::LResult send(unsigned message, platform::WParam w, platform::LParam l) override {
            return message == kServerClockMessage ? window_.send(message, w, l) : 0;
        }
        bool post(unsigned message, platform::WParam w, platform::LParam l) override {
            return message == kServerClockMessage && window_.post(message, w, l);
        }

      private:
        platform::MessageSink& window_;
    };

    void run();

    std::string helperPath_;
    ServerClockOnly replies_;
    std::unique_ptr<platform::LocalEndpoint> replyEndpoint_;
    platform::ManualResetEvent stop_;
    std::atomic<bool> asked_{false};
    std::thread thread_;
};

}  // namespace services
