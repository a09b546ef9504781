#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The records that cross the candlestick plug-in's boundary. Texts are GBK decimal texts.
// A packet and its nodes are allocated by the host with new and owned by the chart once handed
// over; freePacket() releases both.

struct StockTradeNode {
    std::string label;  // "yyyymmdd" (daily) or "yyyymmdd hh:mm:ss"
    std::string open;
    std::string high;
    std::string low;
    std::string close;
    std::string volume;
    std::string spare;
    std::uint32_t id = 0;
    std::int32_t direction = 0;  // 1 close above open, 2 below, 0 equal
    StockTradeNode* prev = nullptr;
    StockTradeNode* next = nullptr;
};

struct StockTradePacket {
    std::string code;
    std::string name;
    std::string period;  // "0" daily; "1", "3", "5", "10", "15", "30", "60", "120" minutes
    StockTradeNode* first = nullptr;
    StockTradeNode* cursor = nullptr;
    StockTradeNode* last = nullptr;
    std::int32_t count = 0;
};

// The trader's own on a chart: a working order's dashed line at its price, a filled order's mark
// at its bar and average fill price, the held position's average cost line.
struct ChartOrderMark {
    enum Kind : int { WorkingOrder = 0, Fill = 1, AverageCost = 2 };
    int kind = WorkingOrder;
    int side = 0;  // 0 buy, 1 sell
    double price = 0;
    std::string label;  // GBK, beside a line
    std::string time;   // of a fill: "yyyymmdd hh:mm:ss"

    bool operator==(const ChartOrderMark&) const = default;
};

// Makes `kept` the marks a chart was sent; false when it had them already (a tick that moved
// nothing of the trader's), so that the chart need not be painted again.
inline bool keepOwnMarks(std::vector<ChartOrderMark>& kept,
                         const std::vector<ChartOrderMark>& sent) {
    if (sent == kept) return false;
    kept = sent;
    return true;
}

// 0 title, 1 period code, 2 spare, 3 latest, 4 day open, 5 day high, 6 day low, 7 previous close.
struct ChartTitleInfo {
    std::array<std::string, 8> texts;
};

// A packet of the given bars, linked in order, numbered from 0, each with its direction from its
// open and close (allocated with new: the receiver frees it).
StockTradePacket* makePacket(std::string code, std::string name, std::string period,
                             const std::vector<StockTradeNode>& bars);

void freeNodes(StockTradeNode* first);
void freePacket(StockTradePacket* packet);
