/*
 * Builds and frees the heap packets of bars: makePacket copies each bar into a new node, links it
 * both ways to its predecessor and numbers it from 0. freePacket frees the chain by following next
 * pointers, then the packet.
 */
#include "plugins/candles/core/ChartRecords.h"

#include <cstdlib>
#include <utility>

StockTradePacket* makePacket(std::string code, std::string name, std::string period,
                             const std::vector<StockTradeNode>& bars) {
    auto* packet = new StockTradePacket{std::move(code),
                                        std::move(name),
                                        std::move(period),
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        static_cast<std::int32_t>(bars.size())};
    StockTradeNode* previous = nullptr;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        auto* node = new StockTradeNode(bars[i]);
        node->id = static_cast<std::uint32_t>(i);
        const double open = std::atof(node->open.c_str()), close = std::atof(node->close.c_str());
        // Direction from parsed texts, e.g. open "10.5", close "10.2" gives 2; text atof cannot
        // parse counts as 0.
        node->direction = close > open ? 1 : (close < open ? 2 : 0);
        node->prev = previous;
        // The first node becomes packet->first, each later one its predecessor's next.
        node->next = nullptr;
        (previous ? previous->next : packet->first) = node;
        previous = node;
    }
    // With no bars, first and last stay null and count is 0.
    packet->last = previous;
    return packet;
}

// std::exchange reads next before the node is deleted.
void freeNodes(StockTradeNode* first) {
    while (first != nullptr) delete std::exchange(first, first->next);
}

void freePacket(StockTradePacket* packet) {
    if (packet == nullptr) return;
    freeNodes(packet->first);
    delete packet;
}
