/*
 * Parses the text bodies of the TRADE and QUERY links into records of fixed text positions. Bodies
 * are cut at "#@", "]" and "#" with the shared splitting helpers; the row builders map field
 * indexes onto each record's texts, and every list parser stops at kMaxRowsPerReply rows.
 * Malformed rows are dropped, except that order-list rows and order-info records are kept with
 * empty texts.
 */
#include "client/net/TradeGrammar.h"

#include "client/net/TextSplit.h"
#include "common/Numbers.h"

namespace net {
namespace {

// Field 0 of a position or order row: three parts cut at its last two "|".
std::optional<std::array<std::string, 3>> threeParts(std::string_view field) {
    // For example "A|B|C|D" gives last 5 and middle 3, so the parts are "A|B", "C" and "D". A "|"
    // only at 0 is refused here, so last - 1 never wraps below 0.
    const size_t last = field.rfind('|');
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    const size_t middle = field.rfind('|', last - 1);
    if (middle == std::string_view::npos) return std::nullopt;
    return std::array<std::string, 3>{std::string(field.substr(0, middle)),
                                      std::string(field.substr(middle + 1, last - middle - 1)),
                                      std::string(field.substr(last + 1))};
}

std::optional<PositionRecord> positionFromFields(const std::vector<std::string_view>& fields) {
    if (fields.size() < 6) return std::nullopt;
    const auto parts = threeParts(fields[0]);
    if (!parts) return std::nullopt;
    PositionRecord record;
    for (size_t i = 0; i < 3; ++i) record.texts[i] = (*parts)[i];
    // Field i goes to texts 2 + i, so fields 1 to 5 fill texts 3 to 7 after the three parts.
    for (size_t i = 1; i <= 5; ++i) record.texts[2 + i] = fields[i];
    // A multiplier whose leading number is below 1, such as "0", becomes "1".
    if (common::leadingNumber(record.texts[6]) < 1) record.texts[6] = "1";
    return record;
}

std::optional<SummaryRecord> summaryFromText(std::string_view text) {
    const auto fields = cleanSplit(text, "#");
    if (fields.size() < 6) return std::nullopt;
    SummaryRecord record;
    for (size_t i = 0; i < 6; ++i) record.texts[i] = fields[i];
    return record;
}

}  // namespace

OrderInfoRecord parseOrderInfo(std::string_view piece) {
    // Only the text after the last "@" is read.
    const size_t lastAt = piece.rfind('@');
    const std::string_view text =
        lastAt == std::string_view::npos ? piece : piece.substr(lastAt + 1);
    auto pieces = leadSplitTailTrimmed(text, "#");
    if (!pieces.empty()) pieces.pop_back();  // the record must end with "#"
    OrderInfoRecord record;
    const std::pair<std::string_view, std::string*> keys[] = {
        {"cid:", &record.cid},  {"#fnum:", &record.fnum}, {"#mg:", &record.mg},
        {"#oid:", &record.oid}, {"#ps:", &record.ps},     {"#st:", &record.st}};
    // Keys are tried in order and the first one the piece contains wins; removeAll strips that key
    // to leave the value. A piece with no key is ignored, and a later piece with the same key
    // overwrites the earlier value.
    for (const std::string_view p : pieces) {
        for (const auto& [key, field] : keys) {
            if (!contains(p, key)) continue;
            *field = removeAll(p, key);
            break;
        }
    }
    return record;
}

std::optional<PositionRecord> parsePositionPush(std::string_view piece) {
    // The row is everything after the first "[" with every "]" removed; without a "[" an empty
    // text is split.
    const size_t open = piece.find('[');
    const std::string text = removeAll(
        open == std::string_view::npos ? std::string_view() : piece.substr(open + 1), "]");
    return positionFromFields(cleanSplit(text, "#"));
}

std::optional<SummaryRecord> parseSummaryPush(std::string_view piece) {
    if (piece.starts_with("#@")) piece.remove_prefix(2);
    return summaryFromText(afterAtSign(piece));
}

TradePushes parseTradePushes(std::string_view body) {
    TradePushes pushes;
    // A piece naming several kinds is parsed once for each, and an order-info piece always adds a
    // record, even when no key was found.
    for (const std::string_view piece : leadSplitTailTrimmed(body, "#@")) {
        if (contains(piece, "OrderInfo")) pushes.orderInfos.push_back(parseOrderInfo(piece));
        if (contains(piece, "PositionResult"))
            if (auto position = parsePositionPush(piece))
                pushes.positions.push_back(std::move(*position));
        if (contains(piece, "SummaryResult"))
            if (auto summary = parseSummaryPush(piece))
                pushes.summaries.push_back(std::move(*summary));
    }
    return pushes;
}

PositionList parsePositionList(std::string_view body) {
    PositionList list;
    const std::string_view text = afterAtSign(body);
    if (text == "#") {
        list.endMark = true;
        return list;
    }
    for (const std::string_view piece : cleanSplit(text, "]")) {
        const std::string row = removeChars(piece, "[]");
        if (row.empty()) continue;
        if (row == "#") {
            list.endMark = true;
            break;
        }
        // The cap is tested before the parse, so at most kMaxRowsPerReply rows are kept; a "#"
        // beyond the cap is never reached and endMark stays false.
        if (list.rows.size() == kMaxRowsPerReply) break;
        if (auto record = positionFromFields(cleanSplit(row, "#")))
            list.rows.push_back(std::move(*record));
    }
    return list;
}

std::optional<std::vector<OrderListRecord>> parseOrderList(std::string_view body) {
    const std::string_view text = afterAtSign(body);
    if (text == "#") return std::nullopt;
    auto pieces = cleanSplit(text, "]");
    // The piece after the last "]" is never a row.
    pieces.pop_back();
    // A row per bracketed piece, a blank one included; bare "]" runs of a broken reply make no
    // rows, and no reply makes more than kMaxRowsPerReply.
    std::vector<OrderListRecord> rows;
    for (const std::string_view piece : pieces) {
        if (piece.empty()) continue;
        if (rows.size() == kMaxRowsPerReply) break;
        // The row is added before its checks; spaces are removed here too, unlike in position and
        // execution rows.
        OrderListRecord& record = rows.emplace_back();
        const std::string row = removeChars(piece, "[] ");
        if (row.empty()) continue;
        const auto fields = cleanSplit(row, "#");
        if (fields.size() < 12) continue;
        const auto parts = threeParts(fields[0]);
        if (!parts) continue;
        for (size_t i = 0; i < 3; ++i) record.texts[i] = (*parts)[i];
        for (size_t i = 1; i <= 11; ++i) record.texts[2 + i] = fields[i];
    }
    return rows;
}

std::vector<ExecOrderRecord> parseExecOrders(std::string_view body) {
    std::vector<ExecOrderRecord> rows;
    for (const std::string_view piece : cleanSplit(afterAtSign(body), "]")) {
        const std::string row = removeChars(piece, "[]");
        if (row.empty()) continue;
        const auto fields = cleanSplit(row, "#");
        if (fields.size() < 4) continue;
        if (rows.size() == kMaxRowsPerReply) break;
        ExecOrderRecord record;
        const std::string_view stamp = fields[0];
        // A stamp "yyyymmdd HH:MM:SS" gives its first 8 and last 8 characters as date and time; a
        // stamp shorter than 8 fills both with itself.
        record.texts[0] = stamp.substr(0, 8);
        record.texts[1] = stamp.size() >= 8 ? stamp.substr(stamp.size() - 8) : stamp;
        for (size_t i = 1; i <= 3; ++i) record.texts[1 + i] = fields[i];
        rows.push_back(std::move(record));
    }
    return rows;
}

std::optional<SummaryRecord> parseSummaryResult(std::string_view body) {
    return summaryFromText(afterAtSign(body));
}

std::string parseEditPwdResult(std::string_view body) {
    // For example "x@ok#y" gives "ok"; with no "#" after the "@" the whole rest comes back.
    const size_t at = body.find('@');
    if (at == std::string_view::npos) return {};
    const std::string_view rest = body.substr(at + 1);
    return std::string(rest.substr(0, rest.find('#')));
}

}  // namespace net
