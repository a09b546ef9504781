#pragma once

#include "client/net/TradeGrammar.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// An order the window sent and has not seen end: what the desk's row shows until the server's
// list has it.
struct PendingOrder {
    std::string time;  // "yyyy-mm-dd hh:mm:ss"
    std::string code;
    std::string name;
    std::string orderType;  // "0" market, "1" limit, "2" conditional stop
    std::string side;       // "0" buy, "1" sell
    std::string price;
    std::string quantity;
    std::string clientId;
    bool answered = false;  // the exchange named its order id
    bool lost = false;      // sent unanswered when the TRADE link dropped
};

// One row of today's orders: time, name, code, order type, side, order price, ordered, filled,
// state, fee, average fill price, order id (GBK).
using OrderRow = std::array<std::string, 12>;
inline constexpr std::size_t kOrderIdColumn = 11;
inline constexpr std::size_t kStateColumn = 8;

// What a change asks of the desk's order list: the rows after a removed one move up by one.
struct RowChange {
    enum Kind { Append, Rewrite, Remove } kind;
    int row;
};

// The day's orders as the desk shows them, keyed by order id, and the orders sent but not yet
// ended, keyed by client order id. Every push and list updates a row in place or appends one:
// an order never appears twice and no state is dropped. Prices are shown with the decimals of
// their contract, whether they came from the form, a push or a list.
class OrderBook {
  public:
    using PrecisionOf = std::function<int(const std::string& code)>;

    // Without a precision source every price has two decimals.
    explicit OrderBook(PrecisionOf precision = {}) : precision_(std::move(precision)) {}

    // 可撤 lists the working orders only: while on, an order that ends (a push or a list saying
    // so) leaves the rows and an ended order never enters them. An order of unknown state stays
    // in sight, so that it is not sent again.
    void setWorkingOnly(bool on) { workingOnly_ = on; }

    void addPending(PendingOrder order);
    bool isPending(const std::string& clientId) const { return pending_.count(clientId) != 0; }
    void dropPending(const std::string& clientId) { pending_.erase(clientId); }
    std::size_t pendingCount() const { return pending_.size(); }

    // An order state pushed by the TRADE link.
    std::vector<RowChange> applyOrderInfo(const net::OrderInfoRecord& info);
    // A page of an order list (precision by code for the average price).
    std::vector<RowChange> applyOrderList(const std::vector<net::OrderListRecord>& orders);

    // The TRADE link dropped (`dropped`): every order sent and not yet answered is lost to
    // sight. Each lost order without a row gets one "状态未知", so that the trader sees it and
    // does not send it again (also after the rows were cleared).
    std::vector<RowChange> markUnknown(bool dropped);
    // A page of today's orders after the drop: a listed order the book does not know that is
    // like an unknown one (code, side, type, quantity) is that order; its row becomes the listed
    // order's. Call before applyOrderList with the same page.
    void claimUnknown(const std::vector<net::OrderListRecord>& orders);
    // Today's orders were listed in full and an unknown order was not among them: it never
    // reached the exchange ("未送达").
    std::vector<RowChange> settleUnknown();
    // The orders that never reached the exchange are the trader's all day, though no list of the
    // exchange holds them: after a clear, their rows come back (the changes to show them).
    std::vector<RowChange> restoreUndelivered();
    std::size_t unknownCount() const { return unknown_.size(); }

    const std::vector<OrderRow>& rows() const { return rows_; }
    // Orders that ended while only the working ones were listed, by id: out of the list, still
    // the trader's (their fills stay on the charts).
    const std::map<std::string, OrderRow>& endedOutOfView() const { return endedOutOfView_; }
    const OrderRow* find(const std::string& orderId) const;
    // Working: on the server's book and still cancellable.
    bool isWorking(const std::string& orderId) const;
    void clear();

    // A listed order's average fill price with its contract's decimals, "---" when none filled.
    std::string averagePrice(const net::OrderListRecord& order) const;

    static std::string stateLabelOfLetter(std::string_view state);  // GBK
    // The label of a pushed state ("Filled": 已成交), empty for a state not shown.
    static std::string stateLabelOfInfo(std::string_view state);  // GBK
    static std::string sideLabel(std::string_view side);          // GBK 买/卖
    static std::string typeLabel(std::string_view type);  // GBK 市价/限价/条件止损价

  private:
    // Nothing when the row is neither shown nor was: an ended order while working only.
    std::optional<RowChange> put(OrderRow row);
    std::optional<RowChange> put(OrderRow row, const std::string& key);
    bool shown(const OrderRow& row) const;
    // The unknown order of `clientId` is the exchange's order `orderId`: its row is keyed so.
    void identify(const std::string& clientId, const std::string& orderId);
    OrderRow pendingRow(const PendingOrder& p, const std::string& orderId) const;
    std::string price(std::string_view text, const std::string& code) const;
    int precisionOf(const std::string& code) const;

    std::vector<OrderRow> rows_;
    std::map<std::string, std::size_t> byId_;
    std::map<std::string, PendingOrder> pending_;
    std::map<std::string, std::string> unknown_;  // client id: the row's key
    PrecisionOf precision_;
    bool workingOnly_ = false;
    std::map<std::string, OrderRow> endedOutOfView_;
    std::map<std::string, OrderRow> undelivered_;  // by key, as settled
};

}  // namespace ui
