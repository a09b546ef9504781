#pragma once

#include "sim/Exchange.h"

#include <memory>
#include <random>
#include <stdexcept>

namespace testing_support {

// Starts a demo exchange on a port base that no other test process holds: the bases are drawn at
// random and a base whose ports are taken is skipped.
inline std::unique_ptr<sim::Exchange> startExchange(sim::ExchangeOptions& options) {
    static std::mt19937 random{std::random_device{}()};
    for (int attempt = 0;; ++attempt) {
        options.portBase = 12000 + static_cast<int>(random() % 420) * 100;
        try {
            return std::make_unique<sim::Exchange>(options);
        } catch (const std::exception&) {  // a port of this base is taken
            if (attempt == 30) throw;
        }
    }
}

}  // namespace testing_support
