#pragma once

#include <array>

namespace desk {

enum Page : int {
    kEntryPage = 0,
    kPositionsPage = 1,
    kOrdersPage = 2,
    kTradesPage = 3,
    kConditionalPage = 4,
    kQueriesPage = 5,
    kPasswordPage = 6,
    kPageCount = 7,
};

struct Zone {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Zone&) const = default;
};

// Where the desk's parts lie for a client size, the current node and the order panel's fold.
// Pages not shown keep the zone they had.
struct DeskLayout {
    Zone header;
    Zone tree;
    std::array<Zone, kPageCount> pages{};
    std::array<bool, kPageCount> shown{};
    bool changed = true;  // false for a node that names no layout: nothing is shown or hidden

    static DeskLayout of(int width, int height, int node, bool folded, const DeskLayout& before);
};

// Where the header's greeting, funds and third texts start: at 10, 170 and 350, each moved right
// when the text before it would reach it, so long texts never run together.
std::array<int, 3> headerTextColumns(int greetingWidth, int fundsWidth);

// The node ids of the function tree.
enum Node : int {
    kTradeNode = 1,
    kOrdersNode = 2,
    kTradesNode = 3,
    kPositionsNode = 4,
    kConditionalNode = 5,
    kQueriesNode = 6,
    kPasswordNode = 12,
};

}  // namespace desk
