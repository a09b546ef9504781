#include "plugins/candles/core/ChartRecords.h"

#include <utility>

void freeNodes(StockTradeNode* first) {
    while (first != nullptr) delete std::exchange(first, first->next);
}

void freePacket(StockTradePacket* packet) {
    if (packet == nullptr) return;
    freeNodes(packet->first);
    delete packet;
}
