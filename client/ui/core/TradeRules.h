#pragma once

#include "client/net/TradeGrammar.h"
#include "client/ui/core/OrderBook.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// The order form's action as the window checks it (texts GBK): side, price type, quantity,
// contract name, entered price, ask, bid, and the code of the contract the form follows.
struct OrderFormValues {
    std::array<std::string, 7> texts;
    std::string code;
};

// What an order sends and keeps, or why it is refused (a UTF-8 message for the trader).
struct OrderTicket {
    std::optional<std::string> refusal;
    std::string price;  // sent
    std::string side;   // "B" / "S"
    std::string type;   // "M" / "L" / "S"
    PendingOrder kept;
};

// Why no order can go on a TRADE link in `tradeState` (-2 no account, else not connected).
std::optional<std::string> tradeLinkRefusal(int tradeState);

// Checks and builds an order: the TRADE link's state, fields without separators, a positive
// whole quantity, a price present for limit and stop, a stop on the right side of the last price,
// the contract found by its code.
OrderTicket makeOrderTicket(const OrderFormValues& form, int tradeState,
                            const std::string& contractName, const std::string& lastPrice,
                            const std::string& time, const std::string& clientId);

// The buttons of the desk's order list, as its command message names them by caption (GBK):
// 全部, 可撤, 撤单 and 全部撤单; None for any other caption.
enum class OrdersButton { None, All, Cancellable, Cancel, CancelAll };
OrdersButton ordersButtonOf(const std::string& captionGbk);

// The order ids of a cancel-all list ("row;row;..." with the order id the last field of a row)
// that are still working by the order book; the text after the last ";" is left out.
std::vector<std::string> cancelAllIds(const std::string& rows, const OrderBook& book);

// A position row of the desk: name without "(主力)", code, 买/卖/---, quantity, average price (the
// precision plus one decimal), floating profit against `last` (precision; "---" without a last
// price), currency label.
std::array<std::string, 7> positionRow(const net::PositionRecord& position, const std::string& last,
                                       int precision);

// The history query's dates: nothing when they will do, else the notice (UTF-8).
std::optional<std::string> historyDatesProblem(std::string start, std::string end,
                                               const std::string& today);

// The password change's checks: nothing when it may be sent, else the notice (UTF-8).
std::optional<std::string> passwordProblem(const std::string& current, const std::string& fresh,
                                           const std::string& again, bool currentMatches);

}  // namespace ui
