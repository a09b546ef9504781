/*
 * Builds and frees the packets that cross the plug-in boundary. makeTrendPacket allocates the
 * header and its nodes with new, as a doubly linked list numbered from 0. freeTrendPacket releases
 * the list by following the next links.
 */
#include "plugins/trend/core/TrendRecords.h"

#include <utility>

TrendTradePacket* makeTrendPacket(const TrendTradePacket& header,
                                  const std::vector<TrendTradeNode>& minutes) {
    auto* packet = new TrendTradePacket(header);
    // The copied header may carry the caller's links; clearing them keeps the new packet from
    // sharing nodes it does not own.
    packet->first = packet->cursor = packet->last = nullptr;
    packet->count = static_cast<std::int32_t>(minutes.size());
    TrendTradeNode* previous = nullptr;
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        auto* node = new TrendTradeNode(minutes[i]);
        node->id = static_cast<std::int32_t>(i);
        node->prev = previous;
        node->next = nullptr;
        (previous ? previous->next : packet->first) = node;
        previous = node;
    }
    packet->last = previous;
    return packet;
}

void freeTrendPacket(TrendTradePacket* packet) {
    if (packet == nullptr) return;
    for (TrendTradeNode* node = packet->first; node != nullptr;)
        delete std::exchange(node, node->next);
    delete packet;
}
