/*
 * Handles simulated order entry, matching, cancelling and account reports over Store and
 * MarketModel, and produces the texts pushed to each account. Resting orders (limits that do not
 * cross, and stops) are held in working_, which the constructor rebuilds from stored Submitted and
 * PreSubmitted orders. fillTriggered fills them on entry or when onPriceMoved reports a contract's
 * price change. Each change runs through changeOrRefuse as one Store transaction. On a StoreError
 * it restores working_ from undo_, so memory matches the rolled-back file. A fill writes cash,
 * position, order and fill history together and pushes the order, position and summary texts.
 */
#include "sim/TradingDesk.h"

#include "client/net/TextSplit.h"
#include "common/Numbers.h"
#include "common/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim {
namespace {

bool isDigest(const std::string& text) {
    // Only 32 lowercase hex characters pass; uppercase hex is refused.
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

bool isCount(std::string_view text) {
    // Fewer than nine digits keeps the value at most 99,999,999, so it fits an int before the
    // cast.
    return !text.empty() && text.size() < 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The longest text each order field may hold: code, price, quantity, side, type, client order id.
constexpr std::size_t kFieldBounds[6] = {32, 32, 8, 1, 1, 64};

// Checks only the first six fields; enterOrder separately requires that there are exactly six.
bool withinBounds(const std::vector<std::string_view>& parts) {
    for (std::size_t i = 0; i < parts.size() && i < 6; ++i)
        if (parts[i].size() > kFieldBounds[i]) return false;
    return true;
}

std::string plainDate(const std::string& date) {
    // Turns yyyy-mm-dd into yyyymmdd, the form stored order dates use, so that plain text
    // comparison orders them.
    return net::removeAll(date, "-");
}

}  // namespace

// With a page size of 0, every page would start at row 0 and be empty, so the size is raised to at
// least 1. Reloading the resting orders lets them survive a restart and still trigger.
TradingDesk::TradingDesk(Store& store, MarketModel& market, Clock clock, std::size_t pageSize)
    : store_(store),
      market_(market),
      clock_(std::move(clock)),
      pageSize_(std::max<std::size_t>(1, pageSize)) {
    for (const char* state : {"Submitted", "PreSubmitted"})
        for (const OrderRow& order : store_.ordersInState(state)) working_[order.oid] = order;
}

std::string TradingDesk::orderInfo(const OrderRow& o, const std::string& message) const {
    char price[32];
    // Shows the average fill price once anything has filled, otherwise the order's own price. %.5g
    // keeps five significant digits: 12345.67 prints as 12346.
    std::snprintf(price, sizeof price, "%.5g", o.filled > 0 ? o.averagePrice : o.price);
    return "OrderInfo@cid:" + o.cid + "#fnum:" + std::to_string(o.filled) +
           "#mg:" + common::gbk(message) + "#oid:" + o.oid + "#ps:" + price + "#st:" + o.state +
           "##@";
}

std::string TradingDesk::positionText(const PositionRow& p) const {
    // For a contract the market does not know, this falls back to group 0, the code as its name
    // and the first contract's price format. The side field is 0 when long or flat and 1 when
    // short, followed by the lot count without sign.
    const ContractState* c = market_.find(p.code);
    const ProductGroup& g = market_.groups()[c ? c->group : 0];
    return "[" + p.code + "|" + common::gbk(c ? c->name : p.code) + "|" + g.product + "#" +
           (p.quantity >= 0 ? "0" : "1") + "#" + std::to_string(std::abs(p.quantity)) + "#" +
           market_.price(c ? *c : market_.contracts()[0], p.averagePrice) + "#" +
           std::to_string(static_cast<long>(g.multiplier)) + "#" + g.currency + "]";
}

TradingDesk::Funds TradingDesk::fundsOf(const std::string& user) {
    const auto account = store_.account(user);
    // A missing account counts as no cash. net adds open profit, (last − average) × signed lots ×
    // multiplier; margin is |lots| × last × multiplier × kMarginRate. For example, long 2 at 100
    // with last 105 and multiplier 10 adds 100 to net. Positions on unknown contracts are skipped.
    Funds funds{account ? account->cash : 0, 0};
    for (const PositionRow& p : store_.positions(user)) {
        const ContractState* c = market_.find(p.code);
        if (c == nullptr) continue;
        const double multiplier = market_.groups()[c->group].multiplier;
        funds.net += (c->last - p.averagePrice) * p.quantity * multiplier;
        funds.margin += std::abs(p.quantity) * c->last * multiplier * kMarginRate;
    }
    return funds;
}

double TradingDesk::marginToOpen(const OrderRow& order, double price) {
    const ContractState* c = market_.find(order.code);
    if (c == nullptr) return 0;
    int held = 0;
    for (const PositionRow& p : store_.positions(order.user))
        if (p.code == order.code) held = p.quantity;
    const bool buy = order.side == "B";
    // Only lots that open or add need margin. For example, buying 5 against a short of 3 closes 3
    // and charges margin on 2.
    const int closing = (buy ? held < 0 : held > 0) ? std::min(std::abs(held), order.quantity) : 0;
    return (order.quantity - closing) * price * market_.groups()[c->group].multiplier * kMarginRate;
}

double TradingDesk::availableFor(const std::string& user) {
    const Funds funds = fundsOf(user);
    double reserved = 0;
    // Each of this user's working orders reserves the margin it would need at its own price.
    // During enterOrder the new order is not yet in working_, so it is not counted twice.
    for (const auto& [oid, order] : working_)
        if (order.user == user) reserved += marginToOpen(order, order.price);
    return funds.net - funds.margin - reserved;
}

std::string TradingDesk::summaryFields(const std::string& user) {
    const Funds funds = fundsOf(user);
    int dayTrades = 0;
    const std::string today = clock_.date();
    for (const FillRow& f : store_.fills(user))
        if (f.date == today && f.code.rfind("ASM", 0) == 0) ++dayTrades;
    char text[256];
    std::snprintf(text, sizeof text, "%.2f#%.2f#%.2f#%.2f#%.2f#%d", funds.net, funds.margin,
                  funds.margin * 0.8, funds.net - funds.margin, funds.net - funds.margin * 0.8,
                  dayTrades);
    return text;
}

std::vector<AccountPush> TradingDesk::reject(OrderRow order, const std::string& message) {
    // A refused order is still stored, as Inactive, so it shows in queries of kind 3 and uses up
    // its sequence number.
    order.state = "Inactive";
    store_.putOrder(order);
    return {{order.user, orderInfo(order, message)}};
}

template <typename Work, typename Refused>
std::vector<AccountPush> TradingDesk::changeOrRefuse(Work work, Refused refused) {
    // undo_ is cleared so that only this call's working_ changes are replayed. By the time the
    // catch runs, the transaction's destructor has already rolled the file back. Errors other than
    // StoreError pass through untouched.
    undo_ = {};
    try {
        Store::Transaction change(store_);
        auto pushes = work();
        change.commit();
        return pushes;
    } catch (const StoreError& error) {
        for (const std::string& oid : undo_.added) working_.erase(oid);
        for (const OrderRow& order : undo_.taken) working_[order.oid] = order;
        if (reportStoreFailure_) reportStoreFailure_(error.what());
        return refused();
    }
}

// Builds the refusal echo from the raw fields without touching the store, which has just failed.
// The oid stays empty and the quantity 0.
OrderRow TradingDesk::unstoredOrder(const std::string& user, const std::string& fields) const {
    const auto parts = net::cleanSplit(fields, "|");
    const auto part = [&](std::size_t i) {
        return i < parts.size() ? std::string(parts[i]) : std::string();
    };
    OrderRow order;
    order.user = user;
    order.code = part(0);
    order.price = common::leadingNumber(part(1));
    order.side = part(3);
    order.type = part(4);
    order.cid = part(5);
    order.state = "Inactive";
    return order;
}

std::vector<AccountPush> TradingDesk::newOrder(const std::string& user, const std::string& fields) {
    return changeOrRefuse(
        [&] { return enterOrder(user, fields); },
        [&] {
            return std::vector<AccountPush>{
                {user, orderInfo(unstoredOrder(user, fields),
                                 "交易所暂时无法记录委托，未受理，请稍后再下单")}};
        });
}

std::vector<AccountPush> TradingDesk::enterOrder(const std::string& user,
                                                 const std::string& fields) {
    const auto parts = net::cleanSplit(fields, "|");
    OrderRow order;
    order.user = user;
    // The sequence and oid are taken before any check, so even a refused order is stored under its
    // own oid.
    order.sequence = store_.nextOrderSequence();
    order.oid = "O" + std::to_string(order.sequence);
    order.date = clock_.date();
    order.time = clock_.time();
    // Without a client order id the order cannot be told apart on the client: a command cut
    // right after its last "|" is refused, not taken.
    if (parts.size() != 6 || parts[5].empty() || !withinBounds(parts)) {
        // The client order id is kept whenever it is present and within bounds, so the client can
        // match the refusal to what it sent.
        if (parts.size() > 5 && parts[5].size() <= kFieldBounds[5]) order.cid = parts[5];
        return reject(order, "委托格式错误");
    }
    order.code = parts[0];
    order.side = parts[3];
    order.type = parts[4];
    order.cid = parts[5];
    order.price = common::leadingNumber(parts[1]);
    // A quantity that is not all digits, or too long, becomes 0 and is refused below.
    order.quantity = isCount(parts[2]) ? static_cast<int>(common::leadingInteger(parts[2])) : 0;
    const ContractState* contract = market_.find(order.code);
    if (contract == nullptr) return reject(order, "合约不存在");
    if (order.quantity <= 0) return reject(order, "数量错误");
    if (order.side != "B" && order.side != "S") return reject(order, "买卖方向错误");
    if (order.type != "M" && order.type != "L" && order.type != "S")
        return reject(order, "委托类型错误");
    // Only market orders may come without a price.
    if (order.type != "M" && order.price <= 0) return reject(order, "价格错误");
    const bool buy = order.side == "B";
    // A market order is priced at the opposite side of the book, and the funds check uses that
    // price.
    const double dealPrice =
        order.type == "M" ? (buy ? contract->ask : contract->bid) : order.price;
    // An order the account cannot carry is refused before it is taken: funds never go negative.
    if (marginToOpen(order, dealPrice) > availableFor(user)) return reject(order, "资金不足");

    std::vector<AccountPush> pushes;
    // The order is taken: "Received" first names its order id, then its states follow.
    order.state = "Received";
    // The Received state is only pushed, never stored; the first stored state is PendingSubmit.
    pushes.push_back({user, orderInfo(order, "")});
    order.state = "PendingSubmit";
    store_.putOrder(order);
    pushes.push_back({user, orderInfo(order, "")});
    // A crossing limit fills at the book price, not at its limit: a buy limit at 101 with the ask
    // at 100 fills at 100.
    const bool crosses =
        order.type == "M" ||
        (order.type == "L" && (buy ? order.price >= contract->ask : order.price <= contract->bid));
    if (crosses) {
        // fill stores the order as Filled, and it never enters working_.
        fill(order, buy ? contract->ask : contract->bid, pushes);
        return pushes;
    }
    order.state = order.type == "S" ? "PreSubmitted" : "Submitted";
    store_.putOrder(order);
    working_[order.oid] = order;
    // Recorded so that a StoreError later in this call removes the order from working_ again.
    undo_.added.push_back(order.oid);
    pushes.push_back({user, orderInfo(order, "")});
    // A stop already through its price triggers at once.
    auto triggered = fillTriggered(static_cast<std::size_t>(contract - market_.contracts().data()));
    pushes.insert(pushes.end(), triggered.begin(), triggered.end());
    return pushes;
}

std::vector<AccountPush> TradingDesk::cancelOrder(const std::string& user, const std::string& oid) {
    const auto found = working_.find(oid);
    // An unknown oid, or one belonging to another user, writes nothing. The answer shows the
    // stored order if it is this user's, otherwise an Inactive placeholder.
    if (found == working_.end() || found->second.user != user) {
        OrderRow unknown;
        unknown.user = user;
        unknown.oid = oid;
        unknown.state = "Inactive";
        if (auto stored = store_.order(oid); stored && stored->user == user) unknown = *stored;
        return {{user, orderInfo(unknown, "撤单失败")}};
    }
    // A copy, because erasing the entry inside the work would leave found dangling while the
    // refusal text still needs the order.
    const OrderRow working = found->second;
    return changeOrRefuse(
        [&] {
            OrderRow order = working;
            working_.erase(order.oid);
            // The order is saved so that a failed write puts it back into working_.
            undo_.taken.push_back(working);
            order.state = "Cancelled";
            store_.putOrder(order);
            return std::vector<AccountPush>{{user, orderInfo(order, "")}};
        },
        [&] {
            return std::vector<AccountPush>{
                {user, orderInfo(working, "撤单失败：交易所暂时无法记录，请稍后再撤")}};
        });
}

std::vector<AccountPush> TradingDesk::onPriceMoved(std::size_t contractIndex) {
    // Refused, the triggered orders stay working and fill at a later move.
    return changeOrRefuse([&] { return fillTriggered(contractIndex); },
                          [] { return std::vector<AccountPush>{}; });
}

std::vector<AccountPush> TradingDesk::fillTriggered(std::size_t contractIndex) {
    const ContractState& c = market_.contracts()[contractIndex];
    std::vector<AccountPush> pushes;
    for (auto it = working_.begin(); it != working_.end();) {
        OrderRow& order = it->second;
        const bool buy = order.side == "B";
        bool fillNow = false;
        if (order.code == c.code) {
            // Limits fill when the book crosses them, while stops trigger on the last price;
            // orders on other contracts never fill here.
            if (order.type == "L") fillNow = buy ? order.price >= c.ask : order.price <= c.bid;
            if (order.type == "S") fillNow = buy ? c.last >= order.price : c.last <= order.price;
        }
        if (!fillNow) {
            ++it;
            continue;
        }
        // The copy is taken before the erase, because erasing destroys the entry that order refers
        // to. erase returns the next entry, so the walk goes on.
        OrderRow filled = order;
        undo_.taken.push_back(order);
        it = working_.erase(it);
        fill(filled, buy ? c.ask : c.bid, pushes);
    }
    return pushes;
}

void TradingDesk::fill(OrderRow& order, double price, std::vector<AccountPush>& pushes) {
    const ContractState* c = market_.find(order.code);
    const double multiplier = market_.groups()[c->group].multiplier;
    // The lot count gets a sign: buys count positive, sells negative.
    const int signedQuantity = order.side == "B" ? order.quantity : -order.quantity;

    PositionRow position{order.user, order.code, 0, 0};
    for (const PositionRow& p : store_.positions(order.user))
        if (p.code == order.code) position = p;
    // A missing account is created here with kStartingCash and an empty digest, and it is stored
    // by putAccount below.
    auto account =
        store_.account(order.user).value_or(Account{order.user, "", false, kStartingCash});
    // True only when the fill runs against an existing position of the opposite sign.
    const bool closing = position.quantity != 0 && (position.quantity > 0) != (signedQuantity > 0);
    if (closing) {
        const int closed = std::min(std::abs(position.quantity), std::abs(signedQuantity));
        // Profit per lot is price − average for a long and average − price for a short. For
        // example, buying 3 at 90 against a short of 2 at 100 closes 2 and adds 10 × 2 ×
        // multiplier to cash. The remaining long 1 then averages 90.
        const double perLot = (price - position.averagePrice) * (position.quantity > 0 ? 1 : -1);
        account.cash += perLot * closed * multiplier;
    }
    const int after = position.quantity + signedQuantity;
    if (after == 0) {
        position.averagePrice = 0;
    } else if (!closing || (after > 0) != (position.quantity > 0)) {
        // Opening, adding, or turning round: the average is that of the open part.
        const int opened = closing ? after : signedQuantity;
        const int before = closing ? 0 : position.quantity;
        // When adding, the average is weighted by lots: long 2 at 100 plus a buy of 2 at 110 gives
        // 105. A partial close that does not turn the position keeps the old average.
        position.averagePrice =
            (position.averagePrice * std::abs(before) + price * std::abs(opened)) /
            (std::abs(before) + std::abs(opened));
    }
    position.quantity = after;
    // The whole order fills at one price, so the fee is charged on every lot at once.
    order.fee = kFeePerLot * order.quantity;
    account.cash -= order.fee;
    order.filled = order.quantity;
    order.averagePrice = price;
    order.state = "Filled";

    // These four writes belong to the caller's transaction and land or fail together.
    store_.putAccount(account);
    store_.putPosition(position);
    store_.putOrder(order);
    store_.addFill({order.user, order.oid, order.code, order.side, order.quantity, price,
                    clock_.date(), clock_.time()});
    pushes.push_back({order.user, orderInfo(order, "")});
    pushes.push_back({order.user, "PositionResult@" + positionText(position) + "#@"});
    // The summary is built after the writes, so it reflects the new cash and position.
    pushes.push_back({order.user, "SummaryResult@" + summaryFields(order.user) + "#@"});
}

// The kinds of the order queries split the orders in three: 2 working (cancellable), 1 filled,
// 3 ended without a fill (cancelled or refused).
bool TradingDesk::matches(const OrderRow& order, int kind) const {
    // Whether an order is working comes from working_, not from its state text. Kind 3 therefore
    // covers Cancelled and Inactive orders alike.
    const bool working = working_.count(order.oid) > 0;
    switch (kind) {
        case 1:
            return order.state == "Filled";
        case 2:
            return working;
        case 3:
            return !working && order.state != "Filled";
        default:
            return false;
    }
}

std::string TradingDesk::orderRowText(const OrderRow& o) const {
    const ContractState* c = market_.find(o.code);
    char numbers[160];
    // The side field is 0 for a buy and 1 for a sell. The fifth number is the total average price
    // × filled lots, not the average itself.
    std::snprintf(numbers, sizeof numbers, "%.5g#%d#%s#%s#%.2f#%.2f#%s#%d#", o.price, o.quantity,
                  o.date.c_str(), o.time.c_str(),
                  o.averagePrice * o.filled,  // the client divides by the filled lots
                  o.fee, o.type.c_str(), o.filled);
    return "[" + o.code + "|" + common::gbk(c ? c->name : o.code) + "|" +
           (c ? market_.groups()[c->group].product : "") + "#" + o.oid + "#" +
           (o.side == "B" ? "0" : "1") + "#" + numbers + o.state + "]";
}

std::string TradingDesk::pageOf(const std::vector<OrderRow>& rows, int requestNumber) const {
    // Request numbers count from 1, and 0 or below is treated as 1. With a page size of 10,
    // request 3 shows rows 20 to 29; a page past the end gets an empty body.
    const std::size_t page = static_cast<std::size_t>(std::max(requestNumber, 1)) - 1;
    const std::size_t first = page * pageSize_;
    if (first >= rows.size()) return "SubmittedOrdersResult@#";
    std::string body = "SubmittedOrdersResult@";
    for (std::size_t i = first; i < std::min(rows.size(), first + pageSize_); ++i)
        body += orderRowText(rows[i]);
    return body + "#";
}

std::string TradingDesk::ordersByState(const std::string& user, int kind, int requestNumber) {
    std::vector<OrderRow> rows;
    // store_.orders is already sorted by sequence, so pages follow the order of entry.
    for (const OrderRow& o : store_.orders(user))
        if (matches(o, kind)) rows.push_back(o);
    return pageOf(rows, requestNumber);
}

std::string TradingDesk::ordersByDate(const std::string& user, int kind,
                                      const std::string& startDate, const std::string& endDate,
                                      int requestNumber) {
    // The range includes both ends. It is compared as fixed-width yyyymmdd text, which sorts the
    // same as the dates.
    const std::string from = plainDate(startDate);
    const std::string to = plainDate(endDate);
    std::vector<OrderRow> rows;
    for (const OrderRow& o : store_.orders(user))
        if (o.date >= from && o.date <= to && matches(o, kind)) rows.push_back(o);
    return pageOf(rows, requestNumber);
}

std::string TradingDesk::positionList(const std::string& user) {
    const auto positions = store_.positions(user);
    // An empty list is answered without any row; a full one ends with "[#]".
    if (positions.empty()) return "PositionResult@#";
    std::string body = "PositionResult@";
    for (const PositionRow& p : positions) body += positionText(p);
    return body + "[#]";
}

std::string TradingDesk::summary(const std::string& user) {
    // Unlike the push that fill sends, this reply has no trailing "#@".
    return "SummaryResult@" + summaryFields(user);
}

std::string TradingDesk::changePassword(const std::string& user, const std::string& currentDigest,
                                        const std::string& newDigest) {
    auto account = store_.account(user);
    // -1 the new password's form is wrong, -2 the current password is wrong.
    if (!account || account->digest != currentDigest) return "EditPwdResult@-2#";
    // The new digest must be lowercase 32-character hex and differ from the current one.
    if (!isDigest(newDigest) || newDigest == currentDigest) return "EditPwdResult@-1#";
    account->digest = newDigest;
    // A single statement needs no Transaction; a failure changes nothing and is answered with 0.
    try {
        store_.putAccount(*account);
    } catch (const StoreError& error) {
        if (reportStoreFailure_) reportStoreFailure_(error.what());
        return "EditPwdResult@0#";  // neither changed nor a wrong password
    }
    return "EditPwdResult@1#";
}

}  // namespace sim
