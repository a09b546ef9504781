/*
 * Computes the desk's zones from the client size, the chosen tree node and the order panel's fold,
 * along with the header's text start positions.
 */
#include "plugins/pages/core/DeskLayout.h"

#include <algorithm>

namespace desk {

DeskLayout DeskLayout::of(int width, int height, int node, bool folded, const DeskLayout& before) {
    // Starting from before keeps every page zone that this node doesn't set.
    DeskLayout layout = before;
    layout.header = {0, 0, width, 30};
    layout.tree = {0, 30, 130, height};
    // The entry page ends at 141 when folded and at 531 when open; pages to its right start one
    // pixel past it.
    const int panelRight = folded ? 141 : 531;
    layout.pages[kEntryPage] = {131, 30, panelRight, height};
    const int x = panelRight + 1;
    // This is the split for the trade node: a height of 630 gives 600 / 2 + 30 = 330, with
    // positions above it and orders below.
    const int middle = (height - 30) / 2 + 30;
    std::array<bool, kPageCount> shown{};
    switch (node) {
        case kTradeNode:
            shown[kEntryPage] = shown[kPositionsPage] = shown[kOrdersPage] = true;
            layout.pages[kPositionsPage] = {x, 30, width, middle};
            layout.pages[kOrdersPage] = {x, middle, width, height};
            // The trades zone is set here although trades stay hidden on this node.
            layout.pages[kTradesPage] = {x, 30, width, height};
            break;
        case kOrdersNode:
            shown[kEntryPage] = shown[kOrdersPage] = true;
            layout.pages[kOrdersPage] = {x, 30, width, height};
            break;
        case kTradesNode:
            shown[kEntryPage] = shown[kTradesPage] = true;
            layout.pages[kTradesPage] = {x, 30, width, height};
            break;
        case kPositionsNode:
            shown[kEntryPage] = shown[kPositionsPage] = true;
            layout.pages[kPositionsPage] = {x, 30, width, height};
            break;
        case kConditionalNode:
            shown[kEntryPage] = shown[kConditionalPage] = true;
            layout.pages[kConditionalPage] = {x, 30, width, height};
            break;
        case kQueriesNode:
            shown[kQueriesPage] = true;
            layout.pages[kQueriesPage] = {131, 30, width, height};
            break;
        case kPasswordNode:
            shown[kPasswordPage] = true;
            layout.pages[kPasswordPage] = {131, 30, width, height};
            break;
        // Nodes 9 and 10 hide every page but still count as a change.
        case 9:
        case 10:
            break;  // nothing shown
        default:
            // An unknown node keeps before's shown flags, though the header, tree and entry zones
            // are still updated.
            layout.changed = false;
            return layout;
    }
    layout.shown = shown;
    layout.changed = true;
    return layout;
}

std::array<int, 3> headerTextColumns(int greetingWidth, int fundsWidth) {
    constexpr int kGap = 12;
    // With a greeting 200 wide, funds start at max(170, 222) = 222; with funds 100 wide, the third
    // text starts at max(350, 334) = 350.
    const int funds = std::max(170, 10 + greetingWidth + kGap);
    return {10, funds, std::max(350, funds + fundsWidth + kGap)};
}

}  // namespace desk
