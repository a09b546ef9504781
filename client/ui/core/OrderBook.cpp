#include "client/ui/core/OrderBook.h"

#include "common/Numbers.h"
#include "common/PriceText.h"
#include "common/TextCodec.h"

#include <cctype>

namespace ui {
namespace {

std::string dashedDate(std::string_view date) {
    if (date.size() != 8) return std::string(date);
    return std::string(date.substr(0, 4)) + "-" + std::string(date.substr(4, 2)) + "-" +
           std::string(date.substr(6, 2));
}

bool isNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) ||
                             (text.size() > 1 && text.front() == '.'));
}

}  // namespace

std::string OrderBook::stateLabelOfLetter(std::string_view state) {
    switch (state.empty() ? ' ' : state.front()) {
        case 'C':
            return common::gbk("已取消");
        case 'F':
            return common::gbk("已成交");
        case 'I':
            return common::gbk("已作废");
        case 'P':
        case 'S':
            return common::gbk("已提交");
        default:
            return {};
    }
}

std::string OrderBook::sideLabel(std::string_view side) {
    if (side == "0" || side == "B") return common::gbk("买");
    if (side == "1" || side == "S") return common::gbk("卖");
    return std::string(side);
}

std::string OrderBook::typeLabel(std::string_view type) {
    if (type == "0" || type == "M") return common::gbk("市价");
    if (type == "1" || type == "L") return common::gbk("限价");
    if (type == "2" || type == "S") return common::gbk("条件止损价");
    return std::string(type);
}

std::string OrderBook::price(std::string_view text, const std::string& code) const {
    if (!isNumber(text)) return std::string(text);  // "---" stays as it is
    return common::priceText(common::leadingNumber(text), precisionOf(code));
}

int OrderBook::precisionOf(const std::string& code) const {
    return precision_ ? precision_(code) : 2;
}

// The average fill price of a listed order, or "---" when nothing filled.
std::string OrderBook::averagePrice(const net::OrderListRecord& order) const {
    const std::int64_t filled = common::leadingInteger(order.filled());
    if (filled < 1) return "---";
    return common::priceText(
        common::leadingNumber(order.tradedValue()) / static_cast<double>(filled),
        precisionOf(order.code()));
}

void OrderBook::addPending(PendingOrder order) {
    pending_[order.clientId] = std::move(order);
}

const OrderRow* OrderBook::find(const std::string& orderId) const {
    const auto at = byId_.find(orderId);
    return at == byId_.end() ? nullptr : &rows_[at->second];
}

bool OrderBook::isWorking(const std::string& orderId) const {
    const OrderRow* row = find(orderId);
    return row != nullptr && ((*row)[kStateColumn] == common::gbk("已提交") ||
                              (*row)[kStateColumn] == common::gbk("已接收"));
}

void OrderBook::clear() {
    rows_.clear();
    byId_.clear();
}

RowChange OrderBook::put(OrderRow row) {
    const std::string id = row[kOrderIdColumn];
    if (const auto at = byId_.find(id); at != byId_.end()) {
        rows_[at->second] = std::move(row);
        return {RowChange::Rewrite, static_cast<int>(at->second)};
    }
    byId_[id] = rows_.size();
    rows_.push_back(std::move(row));
    return {RowChange::Append, static_cast<int>(rows_.size() - 1)};
}

std::vector<RowChange> OrderBook::applyOrderInfo(const net::OrderInfoRecord& info) {
    if (info.oid.empty()) return {};
    const std::string& st = info.st;
    std::string label;
    if (st == "Received")
        label = common::gbk("已接收");
    else if (st == "Filled")
        label = common::gbk("已成交");
    else if (st == "Submitted" || st == "PreSubmitted" || st == "PendingSubmit")
        label = common::gbk("已提交");
    else if (st == "Inactive")
        label = common::gbk("已作废");
    else if (st == "Cancelled")
        label = common::gbk("已取消");
    else
        return {};
    OrderRow row;
    if (const OrderRow* known = find(info.oid)) {
        row = *known;
        if (st == "Received") return {};  // already listed: a repeated "Received" adds nothing
    } else {
        const auto pending = pending_.find(info.cid);
        if (pending == pending_.end()) return {};  // not ours to show: the next list brings it
        const PendingOrder& p = pending->second;
        row = {p.time,
               p.name,
               p.code,
               typeLabel(p.orderType),
               sideLabel(p.side),
               price(p.price, p.code),
               p.quantity,
               "0",
               "",
               "---",
               "---",
               info.oid};
    }
    row[kStateColumn] = label;
    if (st != "Received") {
        row[7] = info.fnum.empty() ? row[7] : info.fnum;
        if (st == "Filled" && !info.ps.empty()) row[10] = price(info.ps, row[2]);
    }
    if (st == "Filled" || st == "Inactive" || st == "Cancelled") pending_.erase(info.cid);
    return {put(std::move(row))};
}

std::vector<RowChange> OrderBook::applyOrderList(const std::vector<net::OrderListRecord>& orders) {
    std::vector<RowChange> changes;
    for (const net::OrderListRecord& order : orders) {
        if (order.orderId().empty()) continue;
        const double fee = common::leadingNumber(order.fee());
        OrderRow row = {dashedDate(order.date()) + " " + order.time(),
                        order.name(),
                        order.code(),
                        typeLabel(order.orderType()),
                        sideLabel(order.side()),
                        price(order.price(), order.code()),
                        order.quantity(),
                        order.filled(),
                        stateLabelOfLetter(order.state()),
                        fee > 0 ? order.fee() : "---",
                        averagePrice(order),
                        order.orderId()};
        const OrderRow* known = find(order.orderId());
        if (known != nullptr && *known == row) continue;
        changes.push_back(put(std::move(row)));
    }
    return changes;
}

}  // namespace ui
