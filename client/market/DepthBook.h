#pragma once

#include "client/net/MarketGrammar.h"

#include <array>
#include <string>

namespace market {

// Five bid levels "买一".."买五" and five ask levels "卖一".."卖五" (labels in GBK); a clear level
// has empty price and size texts.
struct DepthLevel {
    std::string label;
    std::string price;
    std::string size;
};

struct DepthBook {
    std::array<DepthLevel, 5> bids;
    std::array<DepthLevel, 5> asks;

    DepthBook();
    void reset();  // labels set, every price and size empty
    // Applies one depth message body; a body containing "status:-1" changes nothing.
    void apply(std::string_view body);
    void apply(const net::DepthItem& item);
};

}  // namespace market
