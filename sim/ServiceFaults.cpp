/*
 * Holds the stall and fault settings under one mutex, which the control port's calls change and
 * the serving threads read through next(), one plan per answer, counting down a limited fault.
 */
#include "sim/ServiceFaults.h"

namespace sim {

void ServiceFaults::stall(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    stall_ = delay;
}

void ServiceFaults::inject(Kind kind, int count) {
    std::lock_guard lock(mutex_);
    kind_ = kind;
    // A count of 0 or less is stored as 0, which keeps the fault until clear().
    remaining_ = count > 0 ? count : 0;
}

void ServiceFaults::clear() {
    std::lock_guard lock(mutex_);
    stall_ = std::chrono::milliseconds(0);
    kind_ = Kind::None;
    remaining_ = 0;
}

ServiceFaults::Plan ServiceFaults::next() {
    std::lock_guard lock(mutex_);
    const Plan plan{stall_, kind_};
    // With a count of 2, the second call still returns the fault, then resets the kind to None.
    if (remaining_ > 0 && --remaining_ == 0) kind_ = Kind::None;
    return plan;
}

bool ServiceFaults::command(const std::string& verb, long value) {
    if (verb == "ok") {
        clear();
    } else if (verb == "stall" && value >= 0) {
        stall(std::chrono::milliseconds(value));
    } else if (verb == "fail" || verb == "empty" || verb == "garbage") {
        inject(verb == "fail"    ? Kind::Fail
               : verb == "empty" ? Kind::Empty
                                 : Kind::Garbage,
               static_cast<int>(value));
    } else {
        return false;
    }
    return true;
}

}  // namespace sim
