/*
 * Checks the trader's input and builds what the desk shows from server records: an order ticket
 * from the form's texts, the order list's buttons, the ids to cancel, a position row, and the
 * checks of history dates and a password change. Each check returns a notice at its first failure,
 * so the order of checks decides which notice the trader sees.
 */
#include "client/ui/core/TradeRules.h"

#include "client/net/TextSplit.h"

#include "common/Numbers.h"
#include "common/PriceText.h"
#include "common/TextCodec.h"

#include <chrono>
#include <cstdio>

namespace ui {
namespace {

bool holdsSeparator(std::string_view text) {
    return text.find_first_of("|@#;,") != std::string_view::npos;
}

// At most nine digits, so the value fits an int, and at least one non-zero digit: "007" passes,
// while "000" and "-1" fail.
bool wholeNumber(std::string_view text) {
    if (text.empty() || text.size() > 9) return false;
    bool positive = false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        positive = positive || c != '0';
    }
    return positive;
}

// Digits with at most one point, none at either end, and a value above zero: "44.5" passes, while
// ".5", "44." and "0.00" fail.
bool positivePrice(std::string_view text) {
    if (text.empty() || text.size() > 20) return false;
    int points = 0;
    for (const char c : text) {
        if (c == '.')
            ++points;
        else if (c < '0' || c > '9')
            return false;
    }
    return points <= 1 && text.front() != '.' && text.back() != '.' &&
           common::leadingNumber(text) > 0;
}

// The mark is matched in its GBK form, and every occurrence is removed.
std::string withoutMainMark(std::string name) {
    const std::string mark = common::gbk("(主力)");
    for (std::size_t at; (at = name.find(mark)) != std::string::npos;) name.erase(at, mark.size());
    return name;
}

}  // namespace

std::optional<std::string> tradeLinkRefusal(int tradeState) {
    if (tradeState == -2) return "未开户，无法进行交易，请开户后操作！";
    if (tradeState != 1) return "交易服务器已断开！不能进行下单操作！";
    return std::nullopt;
}

OrderTicket makeOrderTicket(const OrderFormValues& form, int tradeState,
                            const std::string& contractName, const std::string& lastPrice,
                            const std::string& time, const std::string& clientId) {
    OrderTicket ticket;
    // The link is checked first, so a disconnected link refuses even an empty form. A refused
    // ticket may already carry a side, type or price, so callers must test refusal before using
    // the rest.
    if ((ticket.refusal = tradeLinkRefusal(tradeState))) return ticket;
    // Every form text is scanned for separators before any field's meaning is checked.
    for (const std::string& text : form.texts)
        if (holdsSeparator(text)) {
            ticket.refusal = "委托内容含有非法字符！";
            return ticket;
        }
    if (form.code.empty() || holdsSeparator(form.code) || contractName.empty()) {
        ticket.refusal = "请先选择合约！";
        return ticket;
    }
    const auto& t = form.texts;
    // texts[0] must be exactly one of the two side captions in GBK; any other text refuses the
    // order.
    const bool buy = t[0] == common::gbk("买入");
    if (!buy && t[0] != common::gbk("卖出")) {
        ticket.refusal = "买卖方向错误！";
        return ticket;
    }
    if (!wholeNumber(t[2])) {
        ticket.refusal = "委托手数必须为正整数！";
        return ticket;
    }
    ticket.side = buy ? "B" : "S";
    ticket.kept.orderType = "0";
    // A market order sends the ask for a buy and the bid for a sell, so it needs a quote. The kept
    // price is "0.00" and the kept type "0".
    if (t[1] == common::gbk("市价")) {
        ticket.type = "M";
        ticket.price = buy ? t[5] : t[6];
        if (!positivePrice(ticket.price)) {
            ticket.refusal = "没有行情价格，无法市价下单！";
            return ticket;
        }
        ticket.kept.price = "0.00";
    } else if (t[1] == common::gbk("限价") || t[1] == common::gbk("条件止损价")) {
        const bool stop = t[1] != common::gbk("限价");
        ticket.type = stop ? "S" : "L";
        // Kept types are "1" for limit and "2" for stop, beside the sent "L" and "S".
        ticket.kept.orderType = stop ? "2" : "1";
        if (!positivePrice(t[4])) {
            ticket.refusal = "请输入正确的委托价格！";
            return ticket;
        }
        ticket.price = ticket.kept.price = t[4];
        if (stop) {
            // The comparisons are strict and negated, so a stop at the last price is refused. With
            // last 44.00, a buy stop at 44.00 fails and one at 44.50 passes; a sell stop needs a
            // price below 44.00.
            const double last = common::leadingNumber(lastPrice),
                         entered = common::leadingNumber(t[4]);
            if (buy && !(last < entered)) {
                ticket.refusal = "买入价 必须大于当前合约的最新价！";
                return ticket;
            }
            if (!buy && !(last > entered)) {
                ticket.refusal = " 卖出价 必须小于当前合约的最新价！";
                return ticket;
            }
        }
    } else {
        ticket.refusal = "委托类型错误！";
        return ticket;
    }
    // The kept record is filled only after every check has passed. Its side is "0" for buy and "1"
    // for sell, unlike the sent "B"/"S".
    ticket.kept.time = time;
    ticket.kept.code = form.code;
    ticket.kept.name = contractName;
    ticket.kept.side = buy ? "0" : "1";
    ticket.kept.quantity = t[2];
    ticket.kept.clientId = clientId;
    return ticket;
}

// Compares exactly with each caption encoded to GBK, so 全部撤单 does not match 全部.
OrdersButton ordersButtonOf(const std::string& captionGbk) {
    static const std::pair<const char*, OrdersButton> kButtons[] = {
        {"全部", OrdersButton::All},
        {"可撤", OrdersButton::Cancellable},
        {"撤单", OrdersButton::Cancel},
        {"全部撤单", OrdersButton::CancelAll},
    };
    for (const auto& [caption, button] : kButtons)
        if (captionGbk == common::gbk(caption)) return button;
    return OrdersButton::None;
}

std::vector<std::string> cancelAllIds(const std::string& rows, const OrderBook& book) {
    std::vector<std::string> ids;
    std::size_t at = 0;
    // Only text followed by ';' is read; the loop ends when no further ';' is found.
    for (std::size_t end = rows.find(';'); end != std::string::npos;
         at = end + 1, end = rows.find(';', at)) {
        // A row of the desk's list has twelve fields, the order id twelfth; a shorter one is
        // not a row of it, and nothing after it is trusted either.
        constexpr std::size_t kRowFields = 12;
        const auto fields = net::cleanSplit(std::string_view(rows).substr(at, end - at), ",");
        if (fields.size() < kRowFields) break;
        const std::string id(fields[kRowFields - 1]);
        // An id listed twice comes out twice; ids the book does not hold as working are left out.
        if (!id.empty() && book.isWorking(id)) ids.push_back(id);
    }
    return ids;
}

std::array<std::string, 7> positionRow(const net::PositionRecord& position, const std::string& last,
                                       int precision) {
    std::array<std::string, 7> row;
    row[0] = withoutMainMark(position.name());
    row[1] = position.code();
    // Only "0" counts as long; any other side, "---" included, takes the short sign in the profit
    // below.
    const bool longSide = position.side() == "0";
    row[2] = longSide ? common::gbk("买") : position.side() == "1" ? common::gbk("卖") : "---";
    row[3] = position.quantity();
    const double average = common::leadingNumber(position.averagePrice());
    row[4] = common::priceText(average, precision + 1);
    if (last.empty() || common::leadingNumber(last) <= 0) {
        row[5] = "---";  // no price: no profit to show, never a false loss
    } else {
        const double quantity = static_cast<double>(common::leadingInteger(position.quantity()));
        // A multiplier below 1 counts as 1.
        const double multiplier =
            std::max<double>(1, static_cast<double>(common::leadingInteger(position.multiplier())));
        // Example: long 3 at average 44.00, last 44.50, multiplier 10 gives 0.50 × 3 × 10 = 15;
        // the same position short gives -15.
        const double move = common::leadingNumber(last) - average;
        row[5] = common::priceText((longSide ? move : -move) * quantity * multiplier, precision);
    }
    const std::string& currency = position.currency();
    // Any other currency leaves the label empty.
    row[6] = currency == "USD"   ? common::gbk("美元")
             : currency == "CNH" ? common::gbk("人民币")
             : currency == "CHF" ? common::gbk("瑞郞")
                                 : std::string();
    return row;
}

std::optional<std::string> historyDatesProblem(std::string start, std::string end,
                                               const std::string& today) {
    // Spaces and tabs anywhere in the dates are removed before any check.
    const auto strip = [](std::string& text) {
        std::erase_if(text, [](char c) { return c == ' ' || c == '\t'; });
    };
    strip(start);
    strip(end);
    if (start.empty() || end.empty()) return "查询日期不能为空!";
    if (start.size() != 8 || end.size() != start.size()) return "查询日期格式错误!";
    const auto day = [](const std::string& text) -> std::optional<std::chrono::year_month_day> {
        for (const char c : text)
            if (c < '0' || c > '9') return std::nullopt;
        // All eight characters are digits here, so the value fits an int. The year is the first
        // four, the month the next two and the day the last two; ok() refuses a month above 12 or
        // a day past the month's end.
        const int number = std::stoi(text);
        const std::chrono::year_month_day ymd{
            std::chrono::year{number / 10000},
            std::chrono::month{static_cast<unsigned>(number / 100 % 100)},
            std::chrono::day{static_cast<unsigned>(number % 100)}};
        if (!ymd.ok()) return std::nullopt;
        return ymd;
    };
    const auto from = day(start), to = day(end);
    if (!from || !to) return "输入的日期不存在!";
    // Checked before the comparison with today, so reversed dates get this notice first.
    if (*to < *from) return "查询日期错误：起始日期>结束日期!";
    // This is a string comparison; with `today` in the same eight-digit form it orders by date,
    // and a date equal to today passes.
    if (today < start || today < end) return "只能查询今日以前的日期!";
    return std::nullopt;
}

// The caller's currentMatches is judged first. Lengths count bytes, so 6 to 20 bytes pass.
std::optional<std::string> passwordProblem(const std::string& current, const std::string& fresh,
                                           const std::string& again, bool currentMatches) {
    if (!currentMatches) return "当前密码不正确！";
    if (fresh.empty()) return "新密码不能为空！";
    if (fresh.size() <= 5) return "新密码长度不能小于 6 位！";
    if (fresh.size() > 20) return "新密码长度不能大于 20 位！";
    if (fresh == current) return "新密码与当前密码相同！";
    if (fresh != again) return "两次输入的新密码不一致！";
    return std::nullopt;
}

}  // namespace ui
