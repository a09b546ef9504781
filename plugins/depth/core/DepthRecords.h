#pragma once

#include <array>
#include <cstdint>
#include <string>

// The records that cross the depth panel's boundary; the panel copies each. Texts are GBK; "---"
// marks a value the host does not have.

struct DepthLevels {
    std::array<std::string, 5> sellPrices;  // index 0 卖五 … index 4 卖一
    std::array<std::int32_t, 5> sellColours{};
    std::array<std::string, 5> sellVolumes;
    std::array<std::string, 5> buyPrices;  // index 0 买一 … index 4 买五
    std::array<std::int32_t, 5> buyColours{};
    std::array<std::string, 5> buyVolumes;
};

// 0 code, 1 name, 2 latest, 3 change, 4 change %, 5 total volume, 6 last trade volume,
// 7 limit-up, 8 —, 9 outside volume, 10 —, 11 previous close, 12 open, 13 high, 14 low,
// 15 limit-down, 16 open interest change, 17 inside volume.
struct DepthStockInfo {
    std::array<std::string, 18> texts;
    std::int32_t direction = 0;  // 0 grey, 1 red, 2 green
};

struct DepthTick {
    std::string time;  // HH:MM:SS
    std::string price;
    std::int32_t priceColour = 255;
    std::string volume;
    std::int32_t volumeColour = 65280;
    std::string countText = "+1";
    std::string sideText;
    std::int32_t number = 1;
    std::array<std::int32_t, 3> spare{};
};

enum DepthStockIndex : int {
    kInfoCode = 0,
    kInfoName = 1,
    kInfoLast = 2,
    kInfoChange = 3,
    kInfoChangePct = 4,
    kInfoVolume = 5,
    kInfoTickVolume = 6,
    kInfoLimitUp = 7,
    kInfoOutside = 9,
    kInfoPrevClose = 11,
    kInfoOpen = 12,
    kInfoHigh = 13,
    kInfoLow = 14,
    kInfoLimitDown = 15,
    kInfoInterestChange = 16,
    kInfoInside = 17,
};
