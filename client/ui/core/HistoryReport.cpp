/*
 * Turns history orders into fixed-width GBK text lines and joins them into a report. add formats
 * each order at once and stores the line with its date-time key. text builds a header with the
 * same column format, sorts a copy of the lines by that key and appends them.
 */
#include "client/ui/core/HistoryReport.h"

#include "client/ui/core/OrderBook.h"
#include "common/Numbers.h"
#include "common/PriceText.h"
#include "common/TextCodec.h"

#include <algorithm>
#include <cstdio>

namespace ui {
namespace {

constexpr const char* kFormat = "%-12s %-12s %-6s %12s %12s %8s %8s    %-12s %-22s %-18s %12s\n";

}  // namespace

void HistoryReport::add(const net::OrderListRecord& order, int precision,
                        const std::string& averagePrice) {
    std::string name = order.name();
    // The mark is converted to GBK so it can match the GBK record name. Only its first occurrence
    // is removed.
    const std::string mark = common::gbk("(主力)");
    if (const auto at = name.find(mark); at != std::string::npos) name.erase(at, mark.size());
    // This key alone decides the line's place in the report; it is compared as a plain string.
    const std::string when = order.date() + " " + order.time();
    char line[512];
    std::snprintf(line, sizeof line, kFormat, order.code().c_str(), order.orderId().c_str(),
                  OrderBook::sideLabel(order.side()).c_str(),
                  common::priceText(common::leadingNumber(order.price()), precision).c_str(),
                  averagePrice.c_str(), order.quantity().c_str(), order.filled().c_str(),
                  OrderBook::stateLabelOfLetter(order.state()).c_str(), when.c_str(), name.c_str(),
                  common::priceText(common::leadingNumber(order.fee()), 2).c_str());
    lines_.emplace_back(when, line);
}

std::string HistoryReport::text() const {
    using common::gbk;
    char header[512];
    // The header uses the line format itself so that the column widths line up.
    std::snprintf(header, sizeof header, kFormat, gbk("合约").c_str(), gbk("委托号").c_str(),
                  gbk("买卖").c_str(), gbk("委托价格").c_str(), gbk("平均价格").c_str(),
                  gbk("委手").c_str(), gbk("成手").c_str(), gbk("状态").c_str(),
                  gbk("成交时间").c_str(), gbk("名称").c_str(), gbk("手续费").c_str());
    // Sorting a copy keeps text const and keeps lines_ in arrival order. The stable sort keeps
    // orders with equal times in that arrival order.
    std::vector<std::pair<std::string, std::string>> lines = lines_;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string report = header;
    for (const auto& [when, line] : lines) report += line;
    return report;
}

}  // namespace ui
