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
    bool operator==(const Seen&) const = default;
};

// The groups of a body; a number read on the way must be the value's leading number.
std::vector<Seen> quoteGroups(std::string_view body) {
    std::vector<Seen> seen;
    net::forEachQuoteUpdate(body, [&](const net::QuoteAssignment& a) {
        if (!std::isnan(a.number)) {
            EXPECT_EQ(a.number, common::leadingNumber(a.value)) << "value " << a.value;
        }
        seen.push_back({std::string(a.code), a.key, std::string(a.value)});
    });
    return seen;
}

TEST(QuoteGrammar, EveryGroupMustBeFollowedByAnAtSign) {
    EXPECT_TRUE(quoteGroups("[CL1612][lP=45.53]").empty());
    EXPECT_EQ(quoteGroups("[CL1612][lP=45.53]@"),
              (std::vector<Seen>{{"CL1612", QuoteKey::Last, "45.53"}}));
    EXPECT_EQ(quoteGroups("[A][bS=3]@[B][volume=12]@[C][aP=1.5]"),
              (std::vector<Seen>{{"A", QuoteKey::BidSize, "3"}, {"B", QuoteKey::Volume, "12"}}));
    EXPECT_EQ(quoteGroups("[A]@[A][lP=1]@"), (std::vector<Seen>{{"A", QuoteKey::Last, "1"}}));
}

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
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string assignment;
        const int parts = 1 + static_cast<int>(random() % 5);
        for (int p = 0; p < parts; ++p) assignment += fragments[random() % std::size(fragments)];
        const auto seen = quoteGroups("[C][" + assignment + "]@");
        ASSERT_EQ(seen.size(), 1u);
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
    for (size_t at = body.find('@', 1); at != std::string_view::npos;
         at = body.find('@', cut + 1)) {
        const std::string_view piece = body.substr(cut, at - cut);
        cut = at;
        size_t from = 0;
        std::string_view code, assignment;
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
    std::mt19937 random(5);
    for (int i = 0; i < 20000; ++i) {
        std::string body;
        for (int p = 1 + static_cast<int>(random() % 6); p > 0; --p)
            body += pieces[random() % std::size(pieces)];
        ASSERT_EQ(quoteGroups(body), groupsByTheRule(body)) << body;
    }
}

TEST(ContractListGrammar, HeaderAndContracts) {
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
    EXPECT_EQ(list->contracts[1].extra, "NULL");

    const auto leadingDash = net::parseContractList("[contractlist|GC|-X]");
    ASSERT_TRUE(leadingDash);
    EXPECT_FALSE(leadingDash->secondAndThird);
    EXPECT_FALSE(net::parseContractList("[contractlist][A|a|1]"));
    EXPECT_FALSE(net::parseContractList("[contractlist|CL|a-b][A|a]"));
}

TEST(DepthGrammar, ItemsUpToEachAtSign) {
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
