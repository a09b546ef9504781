#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The TRADE and QUERY links' messages: order states, positions, order lists, executions,
// account summaries and the password change result.
namespace net {

// cid, fnum, oid, st, mg, ps.
struct OrderInfoRecord {
    std::string cid;
    std::string fnum;
    std::string oid;
    std::string st;
    std::string mg;
    std::string ps;
};

// 0 code, 1 name, 2 unused, 3 side ("0" long, "1" short), 4 quantity, 5 average price,
// 6 multiplier (at least "1"), 7 currency.
struct PositionRecord {
    std::array<std::string, 8> texts;

    const std::string& code() const { return texts[0]; }
    const std::string& name() const { return texts[1]; }
    const std::string& side() const { return texts[3]; }
    const std::string& quantity() const { return texts[4]; }
    const std::string& averagePrice() const { return texts[5]; }
    const std::string& multiplier() const { return texts[6]; }
    const std::string& currency() const { return texts[7]; }
};

// 0 code, 1 name, 2 unused, 3 order id, 4 side, 5 price, 6 quantity, 7 date, 8 time,
// 9 traded value, 10 fee, 11 order type, 12 filled quantity, 13 state.
struct OrderListRecord {
    std::array<std::string, 14> texts;

    const std::string& code() const { return texts[0]; }
    const std::string& name() const { return texts[1]; }
    const std::string& orderId() const { return texts[3]; }
    const std::string& side() const { return texts[4]; }
    const std::string& price() const { return texts[5]; }
    const std::string& quantity() const { return texts[6]; }
    const std::string& date() const { return texts[7]; }
    const std::string& time() const { return texts[8]; }
    const std::string& tradedValue() const { return texts[9]; }
    const std::string& fee() const { return texts[10]; }
    const std::string& orderType() const { return texts[11]; }
    const std::string& filled() const { return texts[12]; }
    const std::string& state() const { return texts[13]; }
};

// Date, time, then fields 1 to 3.
struct ExecOrderRecord {
    std::array<std::string, 5> texts;

    const std::string& date() const { return texts[0]; }
    const std::string& time() const { return texts[1]; }
};

// Net liquidation, initial margin, maintenance margin, available funds, excess liquidity,
// day-trade count.
struct SummaryRecord {
    std::array<std::string, 6> texts;
};

// The pushes of one TRADE body, cut at "#@" with the tail trimmed; each piece is tested for
// every kind independently.
struct TradePushes {
    std::vector<OrderInfoRecord> orderInfos;
    std::vector<PositionRecord> positions;
    std::vector<SummaryRecord> summaries;
};
TradePushes parseTradePushes(std::string_view body);

OrderInfoRecord parseOrderInfo(std::string_view piece);
std::optional<PositionRecord> parsePositionPush(std::string_view piece);
std::optional<SummaryRecord> parseSummaryPush(std::string_view piece);

struct PositionList {
    std::vector<PositionRecord> rows;
    bool endMark = false;  // the "#" end piece came, or the list is empty
};
// No list reply yields more rows than this: a broken or hostile server cannot exhaust memory.
inline constexpr std::size_t kMaxRowsPerReply = 10000;

PositionList parsePositionList(std::string_view body);

// Rows of an order list; a bracketed piece that is blank or short keeps its row with empty texts,
// an empty piece (a run of "]") makes none. nullopt
// means "no orders" (the text after the at-sign is exactly "#").
std::optional<std::vector<OrderListRecord>> parseOrderList(std::string_view body);

std::vector<ExecOrderRecord> parseExecOrders(std::string_view body);
std::optional<SummaryRecord> parseSummaryResult(std::string_view body);
// The text between the first "@" and the first "#" after it.
std::string parseEditPwdResult(std::string_view body);

}  // namespace net
