/*
 * Checks net::parseLoginReply and net::parseServerEntry on login reply texts. "#"-separated pieces
 * give the mark, code, trademark and login range, and the markserver piece holds server entries,
 * each ended by "&", with "|"-separated fields. The cases pin down edge rules: an entry without a
 * closing "&" is lost, the Typed link drops everything after the last "#", and a short entry
 * reports its field count and returns empty accessors.
 */
#include "client/net/LoginReply.h"

#include <gtest/gtest.h>

namespace {

using net::parseLoginReply;
using net::ReplyLink;

const std::string kEntryMarket = "CL|a|b|127.0.0.1|7001|c|1|d|e|K1";
const std::string kEntryTrade = "TRADE|a|b|127.0.0.2|7003|c|3|d|e|K3";

TEST(LoginReply, PiecesAndServerEntries) {
    const std::string body =
        "loginresult@status:1#mark:M1#code:C1#trademark:T1#loginrange:R1#markserver:" +
        kEntryMarket + "&" + kEntryTrade + "&#@";
    const auto reply = parseLoginReply(body, ReplyLink::Login);
    EXPECT_EQ(reply.mark, "M1");
    EXPECT_EQ(reply.code, "C1");
    EXPECT_EQ(reply.trademark, "T1");
    EXPECT_EQ(reply.loginRange, "R1");
    ASSERT_EQ(reply.entries.size(), 2u);
    const auto& market = reply.entries[0];
    EXPECT_EQ(market.name(), "CL");
    EXPECT_EQ(market.host(), "127.0.0.1");
    EXPECT_EQ(market.port(), "7001");
    EXPECT_EQ(market.type(), "1");
    EXPECT_EQ(market.key(), "K1");
    // The first entry, of type 1, gets fields 10 and 11 filled in although fieldCount shows only
    // ten were sent; the type-3 entry below has field 10 empty.
    EXPECT_EQ(market.fields[10], "06:00");
    EXPECT_EQ(market.fields[11], "24:00");
    EXPECT_EQ(market.fieldCount, 10);
    EXPECT_EQ(reply.entries[1].name(), "TRADE");
    EXPECT_EQ(reply.entries[1].fields[10], "");
}

TEST(LoginReply, AServerListWithoutFinalAmpersandLosesItsLastEntry) {
    const std::string body =
        "loginresult@status:1#mark:M#code:C#trademark:T#loginrange:R#markserver:" + kEntryMarket +
        "&" + kEntryTrade + "#@";
    const auto reply = parseLoginReply(body, ReplyLink::Login);
    // Only text followed by "&" becomes an entry, so the trade entry that runs into "#" is
    // discarded.
    ASSERT_EQ(reply.entries.size(), 1u);
    EXPECT_EQ(reply.entries[0].name(), "CL");
}

TEST(LoginReply, TypedLinkDropsTheTailPiece) {
    // The framed link login reply: the text after the last "#" is never delivered, so the
    // server list must be followed by "#".
    const std::string body =
        "loginresult@status:1#mark:M2#code:C#trademark:T#loginrange:R2#markserver:" + kEntryTrade +
        "&#@";
    const auto reply = parseLoginReply(body, ReplyLink::Typed);
    EXPECT_EQ(reply.mark, "M2");
    EXPECT_EQ(reply.loginRange, "R2");
    ASSERT_EQ(reply.entries.size(), 1u);
    EXPECT_EQ(reply.entries[0].key(), "K3");
    // Six pieces, the status piece plus the five named ones; the "@" after the last "#" is not
    // counted.
    EXPECT_EQ(reply.pieceCount, 6u);

    const auto unterminated =
        parseLoginReply("loginresult@status:1#mark:M#code:C", ReplyLink::Typed);
    EXPECT_EQ(unterminated.mark, "M");
    // "code:C" follows the last "#", so on the Typed link it is dropped and code stays empty while
    // mark is read.
    EXPECT_EQ(unterminated.code, "");
}

TEST(LoginReply, ShortEntriesCountTheirFields) {
    // Leading and trailing "&" are accepted, and the missing key reads as empty.
    const auto entry = net::parseServerEntry("&QUERY|a|b|h|7004&");
    EXPECT_EQ(entry.fieldCount, 5);
    EXPECT_EQ(entry.name(), "QUERY");
    EXPECT_EQ(entry.port(), "7004");
    EXPECT_EQ(entry.key(), "");
}

}  // namespace
