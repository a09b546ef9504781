#pragma once

#include "plugins/candles/core/ChartRecords.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// Hands bar packets to the candle chart so that none is lost. The chart refuses a packet while it
// is still loading or painting the last one (it says nothing then) and reports each packet it
// loads (1032). So a packet goes out only when none is on its way, and one that has not been
// reported within kPatience is taken as refused and handed again, kMaxAttempts times at most; a
// newer packet replaces one not yet handed.
class PacketHandOff {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kPatience{1500};
    static constexpr int kMaxAttempts = 20;

    struct Packet {
        std::string code;
        std::string name;
        std::string period;
        std::vector<StockTradeNode> bars;
        int precision = 5;
    };

    void offer(Packet packet);
    // The packet to hand now, if any (a copy: the chart frees what it gets).
    std::optional<Packet> due(Clock::time_point now);
    // The chart reported a loaded packet; returns the code of the packet on its way.
    std::string loaded();
    // Something waits to be handed or reported.
    bool busy() const { return pending_.has_value() || inFlight_; }

  private:
    std::optional<Packet> pending_;  // the newest packet, until the chart reports it
    bool inFlight_ = false;
    bool pendingIsNewer_ = false;  // pending_ has not been handed yet
    std::string handedCode_;
    Clock::time_point handedAt_{};
    int attempts_ = 0;
};

}  // namespace ui
