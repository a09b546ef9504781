/*
 * Builds chart marks for one contract from the order book. Each group of working limit or stop
 * orders makes one line, each order with fills makes a fill point, and a given position adds an
 * average-cost line. Working orders sharing side, price text and stop suffix are merged into one
 * line. Their labels are written only after every row has been read, so each label carries the
 * summed quantity.
 */
#include "client/ui/core/OwnMarks.h"

#include "common/Numbers.h"
#include "common/TextCodec.h"

#include <algorithm>
#include <cctype>

namespace ui {
namespace {

bool isNumber(const std::string& text) {
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
}

int sideOf(const std::string& label) {
    return label == common::gbk("卖") ? 1 : 0;
}

// "yyyy-mm-dd hh:mm:ss" as the charts' bar labels write it: "yyyymmdd hh:mm:ss".
std::string barTime(const std::string& time) {
    std::string out;
    for (std::size_t i = 0; i < time.size(); ++i)
        if (!(time[i] == '-' && i < 10)) out += time[i];
    return out;
}

}  // namespace

std::vector<ChartOrderMark> ownMarksOf(const OrderBook& book, const std::string& code,
                                       const std::array<std::string, 7>* position) {
    std::vector<ChartOrderMark> marks;
    // Working orders of one side, type and price share a line: their quantities add up.
    struct Line {
        std::size_t mark;
        std::string side, price, suffix;
        long long quantity;
    };
    std::vector<Line> lines;
    const std::string limit = common::gbk("限价"), stop = common::gbk("条件止损价");
    const auto addFill = [&](const OrderRow& row) {
        // A fill mark needs a positive filled count (column 7) and a numeric average price (column
        // 10), so "---" yields none.
        if (common::leadingNumber(row[7]) > 0 && isNumber(row[10]))
            marks.push_back({ChartOrderMark::Fill,
                             sideOf(row[4]),
                             common::leadingNumber(row[10]),
                             {},
                             barTime(row[0])});
    };
    for (const OrderRow& row : book.rows()) {
        if (row[2] != code) continue;
        const int side = sideOf(row[4]);
        // Only limit and stop orders that are still working and have a numeric price get a line.
        if ((row[3] == limit || row[3] == stop) && book.isWorking(row[kOrderIdColumn]) &&
            isNumber(row[5])) {
            const std::string suffix = row[3] == stop ? common::gbk(" 止损") : std::string();
            const long long quantity = common::leadingInteger(row[6]);
            // Lines match on the price text as shown, not on its numeric value.
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
                return l.side == row[4] && l.price == row[5] && l.suffix == suffix;
            });
            if (line != lines.end()) {
                line->quantity += quantity;
            } else {
                // The mark's index is kept so that the label can be filled in once all quantities
                // are summed.
                lines.push_back({marks.size(), row[4], row[5], suffix, quantity});
                marks.push_back(
                    {ChartOrderMark::WorkingOrder, side, common::leadingNumber(row[5]), {}, {}});
            }
        }
        // Every row of the contract is checked for fills, whether or not it is working.
        addFill(row);
    }
    // Orders out of the list while only the working ones are listed keep their fills shown.
    for (const auto& [id, row] : book.endedOutOfView())
        if (row[2] == code) addFill(row);
    for (const Line& line : lines)
        marks[line.mark].label =
            line.side + " " + std::to_string(line.quantity) + " @ " + line.price + line.suffix;
    // A position needs a numeric average cost (column 4). Its side comes from the label in column
    // 2.
    if (position != nullptr && isNumber((*position)[4]))
        marks.push_back({ChartOrderMark::AverageCost,
                         sideOf((*position)[2]),
                         common::leadingNumber((*position)[4]),
                         common::gbk("持仓 ") + (*position)[2] + " " + (*position)[3] +
                             common::gbk(" 均价 ") + (*position)[4] + common::gbk(" 浮动盈亏 ") +
                             (*position)[5],
                         {}});
    return marks;
}

}  // namespace ui
