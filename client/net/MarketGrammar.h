#pragma once

#include "client/net/TextSplit.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The market and depth links' messages: contract lists, quote updates and depth updates.
namespace net {

// A contract announced by the market link.
struct ContractRecord {
    std::string code;
    std::string name;
    std::int32_t number = 0;
    std::string extra = "NULL";
};

// The "contractlist" group: product code, then the two halves of its third field.
struct ContractListHeader {
    std::string productCode;
    std::string secondCode;  // also the board group that the list fills
    std::string thirdCode;
};

// Contracts by code, in byte order of the code.
using ContractTable = std::map<std::string, ContractRecord, std::less<>>;

struct ContractListMessage {
    std::optional<std::string> productCode;
    std::optional<std::pair<std::string, std::string>> secondAndThird;
    std::vector<ContractRecord> contracts;
};

// Grammar of a contract list; nullopt when a group lacks fields (the whole message is ignored).
std::optional<ContractListMessage> parseContractList(std::string_view body);

enum class QuoteKey : std::uint8_t {
    Last,
    BidSize,
    Bid,
    AskSize,
    Ask,
    Volume,
    High,
    Low,
    PrevClose,
    SessionStart,
    SessionStop,
    Open,     // the day's opening price
    Ignored,  // markPrice, OptionPutVolume, OptionCallVolume, lS
    Unknown,
};

// One assignment of a quote update. `number` is the value's leading number as
// common::leadingNumber reads it, when the walk read it on the way (a plain decimal of at most
// 19 digits); otherwise NaN, and whoever needs the number reads the value.
struct QuoteAssignment {
    std::string_view code;
    QuoteKey key = QuoteKey::Unknown;
    std::string_view value;
    double number = 0;
};

// Walks the groups of a quote update in order, "[code][key=value]@" each, calling
// callback(assignment) with views valid during the call. The text after the last "@" is
// ignored; a piece with fewer than two bracket groups is skipped.
template <typename Callback>
void forEachQuoteUpdate(std::string_view body, Callback&& callback);

// The same walk, calling callback(code, key, value).
template <typename Callback>
void forEachQuoteAssignment(std::string_view body, Callback&& callback) {
    forEachQuoteUpdate(body, [&](const QuoteAssignment& a) { callback(a.code, a.key, a.value); });
}

// The value of an assignment: the assignment with every occurrence of its key removed.
std::string assignmentValue(std::string_view assignment, QuoteKey key);
QuoteKey quoteKeyOf(std::string_view assignment);
std::string_view quoteKeyText(QuoteKey key);

// One depth item "[level][op][side][price][size]".
struct DepthItem {
    int level;
    int op;    // 1 set, 2 clear, anything else ignored
    int side;  // 1 bid, anything else ask
    std::string_view price;
    std::string_view size;
};

// Items are taken up to each "@" until the body is used up; an item with fewer than five groups
// is skipped.
std::vector<DepthItem> parseDepthItems(std::string_view body);

}  // namespace net

#include "client/net/MarketGrammar.inl"
