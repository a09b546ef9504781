/*
 * Turns market-link text into data. Quote assignments are matched to keys by finding key texts
 * anywhere in them, and a value is the assignment with its key text cut out. parseContractList
 * walks the bracket groups with nextBracket: a "contractlist" group fills the header, and every
 * other group becomes a contract until the cap is reached, after which groups are only checked and
 * counted. Each text is length-checked before it is copied. Depth items are cut at "@" and read
 * from their first five bracket groups.
 */
#include "client/net/MarketGrammar.h"

#include "client/net/TextSplit.h"
#include "common/Numbers.h"

#include <algorithm>
#include <array>

namespace net {
namespace {

// Pairs a key text with its key. Ignored appears four times, so a reverse lookup of Ignored finds
// "markPrice".
struct KeyText {
    std::string_view text;
    QuoteKey key;
};

// In the order the keys are tested: the first one contained anywhere in an assignment decides.
constexpr std::array<KeyText, 16> kKeys{{
    {"lP=", QuoteKey::Last},
    {"bS=", QuoteKey::BidSize},
    {"bP=", QuoteKey::Bid},
    {"aS=", QuoteKey::AskSize},
    {"aP=", QuoteKey::Ask},
    {"volume=", QuoteKey::Volume},
    {"highPrice=", QuoteKey::High},
    {"lowPrice=", QuoteKey::Low},
    {"closePrice=", QuoteKey::PrevClose},
    {"startTime=", QuoteKey::SessionStart},
    {"stopTime=", QuoteKey::SessionStop},
    {"markPrice", QuoteKey::Ignored},
    {"openPrice=", QuoteKey::Open},
    {"OptionPutVolume", QuoteKey::Ignored},
    {"OptionCallVolume", QuoteKey::Ignored},
    {"lS", QuoteKey::Ignored},
}};

// An empty value passes, since all_of over an empty range is true.
bool plainValue(std::string_view value) {
    return std::all_of(value.begin(), value.end(), detail::plainCharacter);
}

}  // namespace

namespace detail {

// Succeeds only when valueKey's result equals the index just past the first "=". The value is then
// everything after that "=" and must be all plain characters. For example, "lP=12.5" has eq 2 and
// value "12.5".
bool quickAssignment(std::string_view assignment, QuoteKey& key, std::string_view& value) {
    const size_t eq = assignment.find('=');
    // The npos test comes first, so eq + 1 is never taken from a missing "=".
    if (eq == std::string_view::npos || valueKey(assignment, key) != eq + 1) return false;
    value = assignment.substr(eq + 1);
    return plainValue(value);
}

}  // namespace detail

// The first table entry found anywhere in the assignment wins. "aS=3" gives AskSize, "lS=7" passes
// every earlier entry and gives Ignored, and text matching none gives Unknown.
QuoteKey quoteKeyOf(std::string_view assignment) {
    for (const KeyText& k : kKeys)
        if (contains(assignment, k.text)) return k.key;
    return QuoteKey::Unknown;
}

// Returns the first entry's text for the key: Ignored gives "markPrice", and Unknown, which has no
// entry, gives an empty view.
std::string_view quoteKeyText(QuoteKey key) {
    for (const KeyText& k : kKeys)
        if (k.key == key) return k.text;
    return {};
}

std::string assignmentValue(std::string_view assignment, QuoteKey key) {
    // Unknown and Ignored have no single key text to strip, so the assignment comes back whole.
    if (key == QuoteKey::Unknown || key == QuoteKey::Ignored) return std::string(assignment);
    // Strips every occurrence of the key text, not just the first one. For example, Bid on
    // "bP=10.5" gives "10.5".
    return removeAll(assignment, quoteKeyText(key));
}

namespace {

// The header group's fields: a field past its bound is left out, as if it had not come.
void readListHeader(const std::vector<std::string_view>& fields, ContractListMessage& message) {
    // The caller has already made sure there are at least two fields, so fields[1] exists.
    if (fields[1].size() <= kMaxHeaderFieldBytes)
        message.productCode = std::string(fields[1]);
    else
        ++message.oversized;
    if (fields.size() <= 2) return;
    const size_t dash = fields[2].find('-');
    // Only the first dash splits. A missing dash or a dash at the start leaves secondAndThird
    // unset. "A-B" gives ("A","B"), and "A-" gives an empty third half.
    if (dash == std::string_view::npos || dash == 0) return;
    const std::string_view second = fields[2].substr(0, dash);
    const std::string_view third = fields[2].substr(dash + 1);
    // If either half is too long, both are dropped and counted once.
    if (second.size() > kMaxHeaderFieldBytes || third.size() > kMaxHeaderFieldBytes) {
        ++message.oversized;
        return;
    }
    message.secondAndThird.emplace(second, third);
}

// The fourth field is optional and checked only when present.
bool contractWithinBounds(const std::vector<std::string_view>& fields) {
    return fields[0].size() <= kMaxContractCodeBytes && fields[1].size() <= kMaxContractNameBytes &&
           (fields.size() <= 3 || fields[3].size() <= kMaxContractExtraBytes);
}

}  // namespace

std::optional<ContractListMessage> parseContractList(std::string_view body,
                                                     std::size_t maxContracts) {
    ContractListMessage message;
    size_t from = 0;
    // A later header group overwrites the product code and halves set by an earlier one.
    for (std::string_view group; nextBracket(body, from, group);) {
        // The first field is the group up to its first "|", or the whole group when it has none.
        const std::string_view first = group.substr(0, group.find('|'));
        if (first == "contractlist") {
            const auto fields = cleanSplit(group, "|");
            // A header with fewer than two fields discards the whole message.
            if (fields.size() < 2) return std::nullopt;
            readListHeader(fields, message);
            continue;
        }
        // Only built contracts count toward the cap, so oversized groups skipped below do not use
        // it up.
        if (message.contracts.size() >= maxContracts) {
            // Past the cap a group is only checked: a short one still spoils the message.
            if (std::count(group.begin(), group.end(), '|') < 2) return std::nullopt;
            ++message.leftOut;
            continue;
        }
        const auto fields = cleanSplit(group, "|");
        if (fields.size() < 3) return std::nullopt;
        if (!contractWithinBounds(fields)) {
            ++message.oversized;
            continue;
        }
        ContractRecord contract;
        contract.code = fields[0];
        contract.name = fields[1];
        // The number is the leading integer of the third field, narrowed to 32 bits.
        contract.number = static_cast<std::int32_t>(common::leadingInteger(fields[2]));
        // Without a fourth field, extra keeps its default.
        if (fields.size() > 3) contract.extra = fields[3];
        message.contracts.push_back(std::move(contract));
    }
    return message;
}

// Items are views into the body, so they stay valid only while the caller's text lives. For
// example, "[1][1][1][10.5][3]@" gives level 1, op 1, side 1, price "10.5" and size "3". Groups
// after the fifth are ignored.
std::vector<DepthItem> parseDepthItems(std::string_view body) {
    std::vector<DepthItem> items;
    while (!body.empty()) {
        const size_t at = body.find('@');
        const std::string_view item = body.substr(0, at);
        // Without another "@", the rest of the body is the last item and the loop ends. A trailing
        // "@" also ends it, leaving no empty item.
        body = at == std::string_view::npos ? std::string_view() : body.substr(at + 1);
        const auto groups = extractBrackets(item);
        if (groups.size() < 5) continue;
        items.push_back({static_cast<int>(common::leadingInteger(groups[0])),
                         static_cast<int>(common::leadingInteger(groups[1])),
                         static_cast<int>(common::leadingInteger(groups[2])), groups[3],
                         groups[4]});
    }
    return items;
}

}  // namespace net
