/*
 * Checks the market text grammars: quote update bodies read by net::forEachQuoteUpdate, contract
 * lists read by net::parseContractList and depth items read by net::parseDepthItems. Quote groups
 * are "[code][key=value]" followed by "@". The tests fix the key order and the removal rule, and
 * compare the one-pass reader with quoteKeyOf and assignmentValue and with a slow restatement of
 * the cutting rule on random bodies. They also check that oversized groups are dropped and counted
 * without disturbing their neighbours. The contract-list tests cover the header, field defaults,
 * size bounds and the contract cap.
 */
#include "client/net/MarketGrammar.h"
#include "client/net/TextSplit.h"
#include "common/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using net::QuoteKey;

struct Seen {
    std::string code;
    QuoteKey key;
    std::string value;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of groups.
    bool operator==(const Seen&) const = default;
};

// The groups of a body; a number read on the way must be the value's leading number.
std::vector<Seen> quoteGroups(std::string_view body) {
    std::vector<Seen> seen;
    net::forEachQuoteUpdate(body, [&](const net::QuoteAssignment& a) {
        // NaN means the reader parsed no number; any number it did parse must equal
        // common::leadingNumber of the same value.
        if (!std::isnan(a.number)) {
            EXPECT_EQ(a.number, common::leadingNumber(a.value)) << "value " << a.value;
        }
        seen.push_back({std::string(a.code), a.key, std::string(a.value)});
    });
    return seen;
}

TEST(QuoteGrammar, EveryGroupMustBeFollowedByAnAtSign) {
    // No "@" follows the only group, so nothing is delivered.
    EXPECT_TRUE(quoteGroups("[CL1612][lP=45.53]").empty());
    EXPECT_EQ(quoteGroups("[CL1612][lP=45.53]@"),
              (std::vector<Seen>{{"CL1612", QuoteKey::Last, "45.53"}}));
    // The third group lacks its "@" and is dropped, while the first two arrive.
    EXPECT_EQ(quoteGroups("[A][bS=3]@[B][volume=12]@[C][aP=1.5]"),
              (std::vector<Seen>{{"A", QuoteKey::BidSize, "3"}, {"B", QuoteKey::Volume, "12"}}));
    // "[A]@" has only one bracket group before its "@" and yields nothing; the next group is read
    // normally.
    EXPECT_EQ(quoteGroups("[A]@[A][lP=1]@"), (std::vector<Seen>{{"A", QuoteKey::Last, "1"}}));
}

// Each case is wrapped as the single group "[X][...]@". Ignored and Unknown keys leave the whole
// assignment as the value. In the last three rows the key matches anywhere in the text, the
// earliest key in the list wins, and all copies of it go: "lP=1lP=2" gives "12".
TEST(QuoteGrammar, KeysAreTestedInOrderAndRemovedFromTheValue) {
    const struct {
        const char* assignment;
        QuoteKey key;
        const char* value;
    } cases[] = {
        {"lP=1.25", QuoteKey::Last, "1.25"},
        {"bS=10", QuoteKey::BidSize, "10"},
        {"bP=1.2", QuoteKey::Bid, "1.2"},
        {"aS=7", QuoteKey::AskSize, "7"},
        {"aP=1.3", QuoteKey::Ask, "1.3"},
        {"volume=100", QuoteKey::Volume, "100"},
        {"highPrice=2", QuoteKey::High, "2"},
        {"lowPrice=1", QuoteKey::Low, "1"},
        {"closePrice=1.1", QuoteKey::PrevClose, "1.1"},
        {"startTime=06:00:00", QuoteKey::SessionStart, "06:00:00"},
        {"stopTime=", QuoteKey::SessionStop, ""},
        {"openPrice=5", QuoteKey::Open, "5"},
        {"lS=4", QuoteKey::Ignored, "lS=4"},
        {"OptionPutVolume=3", QuoteKey::Ignored, "OptionPutVolume=3"},
        {"foo=1", QuoteKey::Unknown, "foo=1"},
        // an earlier key hidden in the value decides, and every occurrence of it goes
        {"bS=lP=5", QuoteKey::Last, "bS=5"},
        {"lP=1lP=2", QuoteKey::Last, "12"},
        {"xvolume=9", QuoteKey::Volume, "x9"},
    };
    for (const auto& c : cases) {
        const std::string body = std::string("[X][") + c.assignment + "]@";
        EXPECT_EQ(quoteGroups(body), (std::vector<Seen>{{"X", c.key, c.value}})) << c.assignment;
    }
}

TEST(QuoteGrammar, QuickPathAgreesWithTheGeneralRule) {
    // Random assignments built from key fragments and value characters must give the same key and
    // value as testing every key in order and removing it.
    const char* fragments[] = {"lP=", "bS=", "aP=", "volume=", "highPrice=", "lS", "open", "Price=",
                               "1",   ".",   "-",   ":",       "5",          "=",  "l",    "P"};
    // The fixed seed keeps the 20000 generated cases the same on every run.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string assignment;
        // One to five fragments, so a key can appear zero, one or several times, or be split
        // across fragments such as "open" + "Price=".
        const int parts = 1 + static_cast<int>(random() % 5);
        for (int p = 0; p < parts; ++p) assignment += fragments[random() % std::size(fragments)];
        const auto seen = quoteGroups("[C][" + assignment + "]@");
        ASSERT_EQ(seen.size(), 1u);
        // The reference: quoteKeyOf picks the key and assignmentValue removes it from the text.
        const QuoteKey key = net::quoteKeyOf(assignment);
        EXPECT_EQ(seen[0].key, key) << assignment;
        EXPECT_EQ(seen[0].value, net::assignmentValue(assignment, key)) << assignment;
    }
}

// The rule as written: cut at "@" (each piece from one cut to the next "@" at least one character
// later), then the first two bracket groups of the piece, the value with every key text removed.
std::vector<Seen> groupsByTheRule(std::string_view body) {
    std::vector<Seen> seen;
    size_t cut = 0;
    // The first search starts at 1, so an "@" at the very start of the body is not a cut; each
    // later search starts one past the last cut.
    for (size_t at = body.find('@', 1); at != std::string_view::npos;
         at = body.find('@', cut + 1)) {
        // Every piece after the first keeps the "@" that ended the piece before, ahead of its
        // first bracket group.
        const std::string_view piece = body.substr(cut, at - cut);
        cut = at;
        size_t from = 0;
        std::string_view code, assignment;
        // A piece without two bracket groups yields nothing, e.g. "[X]@".
        if (!net::nextBracket(piece, from, code) || !net::nextBracket(piece, from, assignment))
            continue;
        const QuoteKey key = net::quoteKeyOf(assignment);
        seen.push_back({std::string(code), key, net::assignmentValue(assignment, key)});
    }
    return seen;
}

TEST(QuoteGrammar, OnePassGroupsAgreeWithTheRuleOnAnyBody) {
    // Bodies of plain groups mixed with stray brackets, signs and text.
    const char* pieces[] = {"[CL1612][lP=45.01]@",
                            "[CL1701][volume=12]@",
                            "[",
                            "]",
                            "@",
                            "@@",
                            "[X]",
                            "[lP=1]",
                            "x",
                            "[a[b][lP=2]@",
                            "[C][bS=3]x@",
                            "[C] [aP=4]@",
                            "[C][lP=007.250]@",
                            "[C][volume=12345678901234567890]@",
                            "[C][volume=1234567890123456789]@",
                            "[C][bP=.5]@",
                            "[C][aP=5.]@",
                            "[C][lP=1.2.3]@",
                            "[C][lP=-1]@",
                            "[C][lP=]@",
                            "[C][startTime=06:00:00]@",
                            "[C][lowPrice= 2]@",
                            "[C][closePrice=0.000000000000000000001]@"};
    // Bodies are one to six random pieces from a fixed seed. Pieces such as "[a[b]", "@@" or a
    // group without "@" probe the cutting and bracket rules. The value pieces probe leading zeros,
    // a 20-digit volume, ".5", "5.", "1.2.3", "-1", an empty value and a leading space.
    std::mt19937 random(5);
    for (int i = 0; i < 20000; ++i) {
        std::string body;
        for (int p = 1 + static_cast<int>(random() % 6); p > 0; --p)
            body += pieces[random() % std::size(pieces)];
        // ASSERT stops at the first differing body, which the message prints.
        ASSERT_EQ(quoteGroups(body), groupsByTheRule(body)) << body;
    }
}

// A group whose code or value is past its bound is dropped unread and counted; the groups around
// it still arrive. The cases that are not plain groups take the general path.
TEST(QuoteGrammar, GroupsPastTheirBoundsAreDroppedAndCounted) {
    // Strings exactly at and one past the value and code bounds, plus a 10 MiB text (10 << 20
    // bytes) far past both.
    const std::string atBound(net::kMaxQuoteValueBytes, '9');
    const std::string onePast(net::kMaxQuoteValueBytes + 1, '9');
    const std::string longCode(net::kMaxQuoteCodeBytes + 1, 'C');
    const std::string tenMegabytes(10u << 20, '7');
    std::string manyKeys;  // long as written, empty once its key texts are removed
    // Twenty copies of "lP=" make a 60-byte assignment whose value is empty after removal; the
    // case still expects the group dropped.
    for (int i = 0; i < 20; ++i) manyKeys += "lP=";
    const struct {
        const char* name;
        std::string group;
        std::vector<Seen> kept;
    } cases[] = {
        {"value at its bound", "[C][volume=" + atBound + "]@", {{"C", QuoteKey::Volume, atBound}}},
        {"value one past its bound", "[C][volume=" + onePast + "]@", {}},
        {"value one past, not plain", "[C][volume=x" + atBound + "]@", {}},
        {"a 10 MB value", "[C][lP=" + tenMegabytes + "]@", {}},
        {"a 10 MB value, not plain", "[C][lP=" + tenMegabytes + "x]@", {}},
        {"code at its bound",
         "[" + longCode.substr(1) + "][lP=1]@",
         {{longCode.substr(1), QuoteKey::Last, "1"}}},
        {"code one past its bound", "[" + longCode + "][lP=1]@", {}},
        {"code one past, not plain", "[" + longCode + "][lP=x]@", {}},
        {"a 10 MB code", "[" + tenMegabytes + "][lP=1]@", {}},
        {"assignment too long to copy", "[C][" + manyKeys + "]@", {}},
    };
    for (const auto& c : cases) {
        std::vector<Seen> seen;
        // The case's group sits between two plain groups to show that reading resumes after it;
        // the return value counts the dropped groups.
        const std::size_t dropped = net::forEachQuoteUpdate(
            "[A][lP=1]@" + c.group + "[B][lP=2]@", [&](const net::QuoteAssignment& a) {
                seen.push_back({std::string(a.code), a.key, std::string(a.value)});
            });
        std::vector<Seen> expected{{"A", QuoteKey::Last, "1"}};
        expected.insert(expected.end(), c.kept.begin(), c.kept.end());
        expected.push_back({"B", QuoteKey::Last, "2"});
        EXPECT_EQ(seen, expected) << c.name;
        // Exactly one drop when the case keeps nothing, and none otherwise.
        EXPECT_EQ(dropped, c.kept.empty() ? 1u : 0u) << c.name;
    }
}

TEST(ContractListGrammar, HeaderAndContracts) {
    // The header is "[contractlist|code|first-second]", followed by one group per contract: code,
    // name, number and an optional extra.
    const auto list = net::parseContractList(
        "[contractlist|CL|原油-NYMEX][CL1612|Crude(主力)|1|x][CL1701|Crude|2]");
    ASSERT_TRUE(list);
    EXPECT_EQ(*list->productCode, "CL");
    ASSERT_TRUE(list->secondAndThird);
    EXPECT_EQ(list->secondAndThird->first, "原油");
    EXPECT_EQ(list->secondAndThird->second, "NYMEX");
    ASSERT_EQ(list->contracts.size(), 2u);
    EXPECT_EQ(list->contracts[0].code, "CL1612");
    EXPECT_EQ(list->contracts[0].extra, "x");
    EXPECT_EQ(list->contracts[1].number, 2);
    // A contract with only three fields gets the text "NULL" as its extra.
    EXPECT_EQ(list->contracts[1].extra, "NULL");

    // A third header field that starts with "-" gives no pair, yet the list still parses.
    const auto leadingDash = net::parseContractList("[contractlist|GC|-X]");
    ASSERT_TRUE(leadingDash);
    EXPECT_FALSE(leadingDash->secondAndThird);
    // A header with no fields, or a contract with fewer than three fields, makes the whole list
    // fail.
    EXPECT_FALSE(net::parseContractList("[contractlist][A|a|1]"));
    EXPECT_FALSE(net::parseContractList("[contractlist|CL|a-b][A|a]"));
}

// A contract or header field past its bound is left out and counted, without a copy of it.
TEST(ContractListGrammar, TextsPastTheirBoundsAreLeftOut) {
    const auto text = [](std::size_t size) { return std::string(size, 'n'); };
    const std::string tenMegabytes(10u << 20, 'n');
    const struct {
        const char* name;
        std::string group;
        std::size_t contracts;
    } cases[] = {
        {"name at its bound", "[A|" + text(net::kMaxContractNameBytes) + "|1]", 1},
        {"name one past its bound", "[A|" + text(net::kMaxContractNameBytes + 1) + "|1]", 0},
        {"a 10 MB name", "[A|" + tenMegabytes + "|1]", 0},
        {"code at its bound", "[" + text(net::kMaxContractCodeBytes) + "|n|1]", 1},
        {"code one past its bound", "[" + text(net::kMaxContractCodeBytes + 1) + "|n|1]", 0},
        {"extra one past its bound", "[A|n|1|" + text(net::kMaxContractExtraBytes + 1) + "]", 0},
    };
    for (const auto& c : cases) {
        // Contract B always comes first and is within bounds, so it must be kept whatever the
        // case's group does.
        const auto list = net::parseContractList("[contractlist|CL|a-b][B|b|2]" + c.group);
        ASSERT_TRUE(list) << c.name;
        EXPECT_EQ(list->contracts.size(), 1 + c.contracts) << c.name;
        EXPECT_EQ(list->contracts[0].code, "B") << c.name;
        // Both operands are size_t, so 1 - c.contracts is 1 when the case's contract is left out
        // and 0 when it is kept.
        EXPECT_EQ(list->oversized, 1 - c.contracts) << c.name;
    }
    // The product code is 10 MiB and the first half sits exactly at its bound: the code is left
    // out and counted once, while the pair is still kept.
    const auto header = net::parseContractList("[contractlist|" + tenMegabytes + "|" +
                                               text(net::kMaxHeaderFieldBytes) + "-x][B|b|2]");
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->productCode);
    ASSERT_TRUE(header->secondAndThird);
    EXPECT_EQ(header->secondAndThird->first, text(net::kMaxHeaderFieldBytes));
    EXPECT_EQ(header->oversized, 1u);
    // The second half is one past its bound, so the whole pair is dropped and counted while the
    // product code is kept.
    const auto halves =
        net::parseContractList("[contractlist|CL|a-" + text(net::kMaxHeaderFieldBytes + 1) + "]");
    ASSERT_TRUE(halves);
    EXPECT_EQ(*halves->productCode, "CL");
    EXPECT_FALSE(halves->secondAndThird);
    EXPECT_EQ(halves->oversized, 1u);
}

// Past the cap the groups are only checked and counted: no contract of them is built, a header
// after them still counts and a short group among them still spoils the message.
TEST(ContractListGrammar, AListPastTheCapStopsAtTheCap) {
    std::string body = "[contractlist|CL|a-b]";
    for (int i = 0; i < 10; ++i) body += "[X" + std::to_string(i) + "|n|1]";
    body += "[contractlist|GC|c-d]";
    // With a cap of 3, X0 to X2 are built and X3 to X9 are counted in leftOut; the second header
    // still replaces the product code.
    const auto list = net::parseContractList(body, 3);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->contracts.size(), 3u);
    EXPECT_EQ(list->contracts[2].code, "X2");
    EXPECT_EQ(list->leftOut, 7u);
    EXPECT_EQ(*list->productCode, "GC");
    // "[Y|n]" comes after the cap yet still makes the whole list fail.
    EXPECT_FALSE(net::parseContractList(body + "[Y|n]", 3));

    std::string huge = "[contractlist|CL|a-b]";
    constexpr std::size_t kListed = 200000;
    for (std::size_t i = 0; i < kListed; ++i) huge += "[X" + std::to_string(i) + "|name|1]";
    // The default cap applied to 200000 contracts.
    const auto capped = net::parseContractList(huge);
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->contracts.size(), net::kMaxListContracts);
    // The capacity bound shows the vector did not grow well past the cap while the groups were
    // read.
    EXPECT_LT(capped->contracts.capacity(), 2 * net::kMaxListContracts);
    EXPECT_EQ(capped->leftOut, kListed - net::kMaxListContracts);
}

TEST(DepthGrammar, ItemsUpToEachAtSign) {
    // Each item is five bracket groups (level, op, side, price, size) up to its "@"; "[0][1]@" has
    // only two groups and is dropped.
    const auto items =
        net::parseDepthItems("[0][1][1][45.50][10]@[1][2][2][0][0]@[7][1][1][1][1]@[0][1]@");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].level, 0);
    EXPECT_EQ(items[0].op, 1);
    EXPECT_EQ(items[0].side, 1);
    EXPECT_EQ(items[0].price, "45.50");
    EXPECT_EQ(items[0].size, "10");
    EXPECT_EQ(items[1].op, 2);
    EXPECT_EQ(items[2].level, 7);                                   // the book skips it
    EXPECT_EQ(net::parseDepthItems("[0][1][1][2][3]").size(), 1u);  // the last item needs no "@"
}

}  // namespace
