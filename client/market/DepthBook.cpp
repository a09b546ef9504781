/*
 * Holds five bid and five ask levels as price and size texts beside fixed GBK labels: reset
 * refills each label from tables built once and empties the texts, and the body apply parses the
 * depth items and passes each to the item apply, which sets or clears one level.
 */
#include "client/market/DepthBook.h"

#include "client/net/TextSplit.h"
#include "common/TextCodec.h"

namespace market {
namespace {

const std::array<std::string, 5>& bidLabels() {
    static const std::array<std::string, 5> labels{common::gbk("买一"), common::gbk("买二"),
                                                   common::gbk("买三"), common::gbk("买四"),
                                                   common::gbk("买五")};
    return labels;
}

const std::array<std::string, 5>& askLabels() {
    static const std::array<std::string, 5> labels{common::gbk("卖一"), common::gbk("卖二"),
                                                   common::gbk("卖三"), common::gbk("卖四"),
                                                   common::gbk("卖五")};
    return labels;
}

}  // namespace

DepthBook::DepthBook() {
    reset();
}

void DepthBook::reset() {
    for (size_t i = 0; i < 5; ++i) {
        bids[i] = {bidLabels()[i], {}, {}};
        asks[i] = {askLabels()[i], {}, {}};
    }
}

void DepthBook::apply(const net::DepthItem& item) {
    // Only levels 0 to 4 exist; any other is ignored.
    if (item.level < 0 || item.level > 4) return;
    // Side 1 is the bid side; any other side value lands on the asks.
    DepthLevel& level = (item.side == 1 ? bids : asks)[static_cast<size_t>(item.level)];
    if (item.op == 1) {
        level.price.assign(item.price);
        level.size.assign(item.size);
    } else if (item.op == 2) {
        level.price.clear();
        level.size.clear();
    }
}

void DepthBook::apply(std::string_view body) {
    if (net::contains(body, "status:-1")) return;
    for (const net::DepthItem& item : net::parseDepthItems(body)) apply(item);
}

}  // namespace market
