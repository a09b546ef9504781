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

// How long the driver waits before it starts the helper again, doubling from the first pause.
struct ServerTimePauses {
    std::chrono::milliseconds first{5000};
    std::chrono::milliseconds most{300000};
};

// Starts the server-time helper by its full path and has it report to the window: the helper's
// endpoint "GetHoralis" is looked for until kFindLimit after the start, then asked with 1912 and
// this process's reply endpoint, on which only 1912 is taken and handed to the window. The helper
// asks the time service once and ends, with or without an answer; until one comes the helper is
// started again after a pause that doubles each time, so a slow or absent service leaves the
// clock unsynchronised only until it answers. Runs on a thread of its own; the destructor ends
// it and closes the reply endpoint.
class ServerTimeDriver {
  public:
    static constexpr std::chrono::milliseconds kFindLimit{3000};
    // A helper that neither answers nor ends within this is given up on for this round.
    static constexpr std::chrono::milliseconds kAnswerLimit{30000};
    static constexpr const char* kHelperName = "GetHoralis";

    using Pauses = ServerTimePauses;

    ServerTimeDriver(std::string helperPath, platform::MessageSink& window, Pauses pauses = {});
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
            if (message != kServerClockMessage) return 0;
            answered.set();
            return window_.send(message, w, l);
        }
        bool post(unsigned message, platform::WParam w, platform::LParam l) override {
            if (message != kServerClockMessage) return false;
            answered.set();
            return window_.post(message, w, l);
        }

        platform::ManualResetEvent answered;

      private:
        platform::MessageSink& window_;
    };

    void run();
    // One helper, one question: true once the answer came (or the driver is ending).
    bool askOnce(std::uint64_t id);

    std::string helperPath_;
    Pauses pauses_;
    ServerClockOnly replies_;
    std::unique_ptr<platform::LocalEndpoint> replyEndpoint_;
    platform::ManualResetEvent stop_;
    std::atomic<bool> asked_{false};
    std::thread thread_;
};

}  // namespace services
