#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The records that cross the trend plug-in's boundary. Texts are GBK decimal or clock texts.
// A packet and its nodes are allocated by the host with new and owned by the chart once handed
// over; a live node stays the host's (the chart copies it).

struct TrendTradeNode {
    std::string price;
    std::string average;  // filled by the chart
    std::string volume;
    std::string time;  // "yyyymmdd hh:mm:ss", or "hh:mm:ss" for a live update
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t reserved = 0;
    std::int32_t averageY = 0;
    std::int32_t id = 0;
    TrendTradeNode* prev = nullptr;
    TrendTradeNode* next = nullptr;
};

struct TrendTradePacket {
    std::string code;
    std::string name;
    std::string period;
    std::string date;  // yyyymmdd
    std::string prevClose;
    std::string open;
    std::string high;
    std::string low;
    TrendTradeNode* first = nullptr;
    TrendTradeNode* cursor = nullptr;
    TrendTradeNode* last = nullptr;
    std::int32_t count = 0;
};

// The packet's header with the given minutes linked in order and numbered from 0 (allocated
// with new: the receiver frees it with freeTrendPacket).
TrendTradePacket* makeTrendPacket(const TrendTradePacket& header,
                                  const std::vector<TrendTradeNode>& minutes);
void freeTrendPacket(TrendTradePacket* packet);
