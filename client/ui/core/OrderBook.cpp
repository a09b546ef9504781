/*
 * Keeps the desk's order rows in a vector and maps each row's key to its index. The key is the
 * order id, or "?" plus the client id for an order of unknown state. Every row change goes through
 * put, which appends, rewrites or removes one row and reports it to the view as a RowChange.
 * Pending orders, keyed by client id, supply a row's contents until a push or list names the
 * order. After a link drop, markUnknown gives lost orders a placeholder row; claimUnknown or
 * applyOrderInfo later rekeys it to the exchange's id, and settleUnknown turns the rest into
 * undelivered rows that restoreUndelivered can bring back.
 */
#include "client/ui/core/OrderBook.h"

#include "common/Numbers.h"
#include "common/PriceText.h"
#include "common/TextCodec.h"

#include <cctype>

namespace ui {
namespace {

std::string dashedDate(std::string_view date) {
    // Only an eight-character "yyyymmdd" is dashed into "yyyy-mm-dd"; any other text passes
    // through unchanged.
    if (date.size() != 8) return std::string(date);
    return std::string(date.substr(0, 4)) + "-" + std::string(date.substr(4, 2)) + "-" +
           std::string(date.substr(6, 2));
}

bool isNumber(std::string_view text) {
    // A lone "-" or "." is not a number, while ".5" and "-.5" are.
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) ||
                             (text.size() > 1 && text.front() == '.'));
}

}  // namespace

std::string OrderBook::stateLabelOfLetter(std::string_view state) {
    // An empty state falls to the default case and gets no label.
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

std::string OrderBook::stateLabelOfInfo(std::string_view state) {
    if (state == "Received") return common::gbk("已接收");
    if (state == "Filled") return common::gbk("已成交");
    if (state == "Submitted" || state == "PreSubmitted" || state == "PendingSubmit")
        return common::gbk("已提交");
    if (state == "Inactive") return common::gbk("已作废");
    if (state == "Cancelled") return common::gbk("已取消");
    return {};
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
    // Without a precision source, every price uses two decimals.
    return precision_ ? precision_(code) : 2;
}

// The average fill price of a listed order, or "---" when nothing filled.
std::string OrderBook::averagePrice(const net::OrderListRecord& order) const {
    const std::int64_t filled = common::leadingInteger(order.filled());
    // A zero, negative or unparsable fill count gives "---" and avoids dividing by zero.
    // Otherwise, for example, a traded value of 9050 over 2 lots gives 4525.
    if (filled < 1) return "---";
    return common::priceText(
        common::leadingNumber(order.tradedValue()) / static_cast<double>(filled),
        precisionOf(order.code()));
}

void OrderBook::addPending(PendingOrder order) {
    // A second order with the same client id replaces the first.
    pending_[order.clientId] = std::move(order);
}

const OrderRow* OrderBook::find(const std::string& orderId) const {
    const auto at = byId_.find(orderId);
    // The pointer points into rows_. Any later put can move or erase rows, so it must not be held
    // across calls.
    return at == byId_.end() ? nullptr : &rows_[at->second];
}

bool OrderBook::isWorking(const std::string& orderId) const {
    const OrderRow* row = find(orderId);
    return row != nullptr && ((*row)[kStateColumn] == common::gbk("已提交") ||
                              (*row)[kStateColumn] == common::gbk("已接收"));
}

void OrderBook::clear() {
    // pending_ and undelivered_ survive a clear. Later pushes can still match pending orders,
    // markUnknown can give lost ones rows again, and restoreUndelivered can reshow settled rows.
    rows_.clear();
    endedOutOfView_.clear();
    byId_.clear();
    unknown_.clear();
}

bool OrderBook::shown(const OrderRow& row) const {
    const std::string& state = row[kStateColumn];
    // With working-only off every row is shown. With it on, only submitted, received and unknown
    // rows are.
    return !workingOnly_ || state == common::gbk("已提交") || state == common::gbk("已接收") ||
           state == common::gbk("状态未知");
}

std::optional<RowChange> OrderBook::put(OrderRow row) {
    const std::string id = row[kOrderIdColumn];
    return put(std::move(row), id);
}

std::optional<RowChange> OrderBook::put(OrderRow row, const std::string& key) {
    const auto at = byId_.find(key);
    if (!shown(row)) {
        // An ended order is remembered even if it never had a row, so its fills still reach the
        // charts.
        endedOutOfView_[key] = row;
        if (at == byId_.end()) return std::nullopt;
        const std::size_t removed = at->second;
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(removed));
        byId_.erase(at);
        // Indices above the removed row drop by one to keep byId_ in step with rows_. For example,
        // removing index 2 of 5 turns indices 3 and 4 into 2 and 3.
        for (auto& [id, index] : byId_)
            if (index > removed) --index;
        return RowChange{RowChange::Remove, static_cast<int>(removed)};
    }
    // A shown row drops any out-of-view copy, so a key is never in both places.
    endedOutOfView_.erase(key);
    if (at != byId_.end()) {
        rows_[at->second] = std::move(row);
        return RowChange{RowChange::Rewrite, static_cast<int>(at->second)};
    }
    // The size before push_back is the new row's index.
    byId_[key] = rows_.size();
    rows_.push_back(std::move(row));
    return RowChange{RowChange::Append, static_cast<int>(rows_.size() - 1)};
}

OrderRow OrderBook::pendingRow(const PendingOrder& p, const std::string& orderId) const {
    return {p.time,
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
            orderId};
}

std::vector<RowChange> OrderBook::markUnknown(bool dropped) {
    std::vector<RowChange> changes;
    for (auto& [clientId, order] : pending_) {
        // Only a drop marks unanswered orders lost. An order that already has an unknown row is
        // skipped so it never gets a second one.
        if (dropped && !order.answered) order.lost = true;
        if (unknown_.count(clientId) != 0 || !order.lost) continue;
        // Keyed by the client id, which no order id of the exchange can equal.
        const std::string key = "?" + clientId;
        OrderRow row = pendingRow(order, "---");
        row[kStateColumn] = common::gbk("状态未知");
        unknown_[clientId] = key;
        if (const auto change = put(std::move(row), key)) changes.push_back(*change);
    }
    return changes;
}

void OrderBook::claimUnknown(const std::vector<net::OrderListRecord>& orders) {
    for (const net::OrderListRecord& listed : orders) {
        if (unknown_.empty()) return;
        // A listed order without an id, or with an id the book already has, cannot be a lost
        // order.
        if (listed.orderId().empty() || byId_.count(listed.orderId()) != 0) continue;
        for (auto it = unknown_.begin(); it != unknown_.end(); ++it) {
            // at() assumes every unknown client id is still pending.
            const PendingOrder& sent = pending_.at(it->first);
            const bool same =
                sent.code == listed.code() && sideLabel(sent.side) == sideLabel(listed.side()) &&
                typeLabel(sent.orderType) == typeLabel(listed.orderType()) &&
                common::leadingInteger(sent.quantity) == common::leadingInteger(listed.quantity());
            if (!same) continue;
            const std::string clientId = it->first;
            // identify erases this entry from unknown_, invalidating the iterator, so the loop
            // breaks at once. Each listed order claims at most one unknown order.
            identify(clientId, listed.orderId());
            pending_.erase(clientId);
            break;
        }
    }
}

void OrderBook::identify(const std::string& clientId, const std::string& orderId) {
    // Requires clientId in unknown_ with its key in byId_. The row keeps its index; only its key
    // and order id column change.
    const auto at = byId_.find(unknown_.at(clientId));
    rows_[at->second][kOrderIdColumn] = orderId;
    byId_[orderId] = at->second;
    byId_.erase(at);
    unknown_.erase(clientId);
    // claimUnknown erases the pending entry only after this call. When the entry is present, it is
    // marked answered so a later drop cannot lose it again.
    if (const auto sent = pending_.find(clientId); sent != pending_.end()) {
        sent->second.answered = true;
        sent->second.lost = false;
    }
}

std::vector<RowChange> OrderBook::settleUnknown() {
    std::vector<RowChange> changes;
    for (const auto& [clientId, key] : unknown_) {
        // This is a copy, because put rewrites or removes the stored row by its key.
        OrderRow row = rows_[byId_.at(key)];
        row[kStateColumn] = common::gbk("未送达");
        // The row is saved before put, so it can be restored even when working-only removes it
        // from view.
        undelivered_[key] = row;
        if (const auto change = put(std::move(row), key)) changes.push_back(*change);
        pending_.erase(clientId);
    }
    unknown_.clear();
    return changes;
}

std::vector<RowChange> OrderBook::restoreUndelivered() {
    std::vector<RowChange> changes;
    // put with the saved key rewrites a row still present or appends one after a clear.
    for (const auto& [key, row] : undelivered_)
        if (const auto change = put(row, key)) changes.push_back(*change);
    return changes;
}

std::vector<RowChange> OrderBook::applyOrderInfo(const net::OrderInfoRecord& info) {
    const std::string& st = info.st;
    if (info.oid.empty()) {
        // Refused before the exchange gave it a number: nothing to show, nothing to wait for.
        if (st == "Inactive") pending_.erase(info.cid);
        return {};
    }
    const std::string label = stateLabelOfInfo(st);
    if (label.empty()) return {};
    // The row is rekeyed only if no row already carries this order id, for example one a list has
    // already claimed.
    const bool identified = unknown_.count(info.cid) != 0 && find(info.oid) == nullptr;
    if (identified) identify(info.cid, info.oid);
    OrderRow row;
    if (const OrderRow* known = find(info.oid)) {
        row = *known;
        // Already listed: a repeated "Received" adds nothing.
        if (st == "Received" && !identified) return {};
    } else {
        const auto pending = pending_.find(info.cid);
        if (pending == pending_.end()) return {};  // not ours to show: the next list brings it
        pending->second.answered = true;
        // On the first push for a sent order, the row comes from the form's values. Marking it
        // answered keeps a later drop from marking it lost.
        row = pendingRow(pending->second, info.oid);
    }
    row[kStateColumn] = label;
    if (st != "Received") {
        // Column 7 is the filled count, kept when the push has none. Column 10 is the fill price,
        // written with the decimals of the code in column 2.
        row[7] = info.fnum.empty() ? row[7] : info.fnum;
        if (st == "Filled" && !info.ps.empty()) row[10] = price(info.ps, row[2]);
    }
    // Ended orders leave pending_, and working ones stay.
    if (st == "Filled" || st == "Inactive" || st == "Cancelled") pending_.erase(info.cid);
    const auto change = put(std::move(row));
    return change ? std::vector<RowChange>{*change} : std::vector<RowChange>{};
}

std::vector<RowChange> OrderBook::applyOrderList(const std::vector<net::OrderListRecord>& orders) {
    std::vector<RowChange> changes;
    for (const net::OrderListRecord& order : orders) {
        if (order.orderId().empty()) continue;
        const double fee = common::leadingNumber(order.fee());
        // The row is built the same way on every page, so comparing it with the stored row shows
        // whether anything changed.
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
        // An unchanged row yields no RowChange, so repeated pages do not redraw.
        if (known != nullptr && *known == row) continue;
        if (const auto change = put(std::move(row))) changes.push_back(*change);
    }
    return changes;
}

}  // namespace ui
