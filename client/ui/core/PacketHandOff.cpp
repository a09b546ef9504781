/*
 * Holds at most one packet: offer replaces it and resets the count, due hands it out when nothing
 * is in flight or kPatience has passed, and loaded drops it unless a newer one came meanwhile.
 */
#include "client/ui/core/PacketHandOff.h"

namespace ui {

void PacketHandOff::offer(Packet packet) {
    pending_ = std::move(packet);
    pendingIsNewer_ = true;
    attempts_ = 0;
}

std::optional<PacketHandOff::Packet> PacketHandOff::due(Clock::time_point now) {
    if (!pending_) return std::nullopt;
    if (inFlight_ && now - handedAt_ < kPatience) return std::nullopt;
    // Only re-hands count; after twenty of them the next due drops the packet.
    if (!pendingIsNewer_ && ++attempts_ > kMaxAttempts) {  // the chart never takes it
        pending_.reset();
        inFlight_ = false;
        return std::nullopt;
    }
    inFlight_ = true;
    pendingIsNewer_ = false;
    handedAt_ = now;
    handedCode_ = pending_->code;
    return pending_;
}

std::string PacketHandOff::loaded() {
    inFlight_ = false;
    if (!pendingIsNewer_) pending_.reset();  // the packet reported is the last one handed
    return handedCode_;
}

}  // namespace ui
