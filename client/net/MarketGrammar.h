#pragma once

#include "client/net/TextSplit.h"

#include <cstddef>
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

// Bounds of what a market link may send, far above anything a real feed sends: every text is
// checked before it is copied, so an absurd field costs a scan of the received bytes, never a
// copy of them.
inline constexpr std::size_t kMaxContractCodeBytes = 32;
inline constexpr std::size_t kMaxContractNameBytes = 128;
inline constexpr std::size_t kMaxContractExtraBytes = 128;
inline constexpr std::size_t kMaxHeaderFieldBytes = 64;  // product code and the group halves
// Contracts one list may bring: as many as one link may announce.
inline constexpr std::size_t kMaxListContracts = 5000;
// A quote group's code and value; a longer one is no quote.
inline constexpr std::size_t kMaxQuoteCodeBytes = kMaxContractCodeBytes;
inline constexpr std::size_t kMaxQuoteValueBytes = 32;

struct ContractListMessage {
    std::optional<std::string> productCode;
    std::optional<std::pair<std::string, std::string>> secondAndThird;
    std::vector<ContractRecord> contracts;
    std::size_t oversized = 0;  // contracts and header fields dropped for a text past its bound
    std::size_t leftOut = 0;    // contracts past the cap, never built
};

// Grammar of a contract list; nullopt when a group lacks fields (the whole message is ignored).
// At most `maxContracts` contracts are built; the groups after them are only checked and counted.
std::optional<ContractListMessage> parseContractList(std::string_view body,
                                                     std::size_t maxContracts = kMaxListContracts);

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
// ignored; a piece with fewer than two bracket groups is skipped. A group whose code or value is
// past its bound is dropped unread; the count of those is returned.
template <typename Callback>
std::size_t forEachQuoteUpdate(std::string_view body, Callback&& callback);

// The same walk, calling callback(code, key, value).
template <typename Callback>
std::size_t forEachQuoteAssignment(std::string_view body, Callback&& callback) {
    return forEachQuoteUpdate(body,
                              [&](const QuoteAssignment& a) { callback(a.code, a.key, a.value); });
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
