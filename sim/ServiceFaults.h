#pragma once

#include <chrono>
#include <mutex>
#include <string>

namespace sim {

// Faults on demand for the request-and-reply services (SOAP or HTTP): a delay before every
// answer, and for the next requests a failure (a SOAP fault or HTTP 500), an empty answer or a
// malformed one. Set from the control port, read by the serving threads.
class ServiceFaults {
  public:
    enum class Kind { None, Fail, Empty, Garbage };
    struct Plan {
        std::chrono::milliseconds stall{0};
        Kind kind = Kind::None;
    };

    void stall(std::chrono::milliseconds delay);
    // The next `count` answers (every answer when count is 0 or less) get the fault.
    void inject(Kind kind, int count);
    void clear();
    // The plan for one answer; takes one from the count.
    Plan next();

    // "stall N", "fail N", "empty N", "garbage N" or "ok"; false for anything else.
    bool command(const std::string& verb, long value);

  private:
    std::mutex mutex_;
    std::chrono::milliseconds stall_{0};
    Kind kind_ = Kind::None;
    int remaining_ = 0;  // answers left with the fault; 0 with a kind: until cleared
};

}  // namespace sim
