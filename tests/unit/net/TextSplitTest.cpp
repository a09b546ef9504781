/*
 * Checks the text helpers against tables of inputs and the pieces expected back. Four split rules
 * differ only at the first and last piece. The other checks cover bracket extraction, the text
 * after an at sign, removing substrings and characters, and that containsAround always answers as
 * contains does.
 */
#include "client/net/TextSplit.h"

#include <gtest/gtest.h>

namespace {

using Pieces = std::vector<std::string_view>;

// Worked case "#a#b" with "#": cleanSplit gives "", "a", "b". leadSplit keeps each separator on
// the front of the piece after it and emits no empty first piece, giving "#a", "#b". The dropped
// rule leaves out the last piece, and the trimmed rule strips one leading character from it: in
// "x#@y#@" the tail "#@" becomes "@", not "".
TEST(TextSplit, FourRulesAtTheFirstAndLastPiece) {
    const struct {
        const char* text;
        const char* separator;
        Pieces clean, lead, dropped, trimmed;
    } cases[] = {
        {"a#b#c", "#", {"a", "b", "c"}, {"a", "#b", "#c"}, {"a", "#b"}, {"a", "#b", "c"}},
        {"a#b#", "#", {"a", "b", ""}, {"a", "#b", "#"}, {"a", "#b"}, {"a", "#b", ""}},
        {"#a#b", "#", {"", "a", "b"}, {"#a", "#b"}, {"#a"}, {"#a", "b"}},
        {"abc", "#", {"abc"}, {"abc"}, {}, {"abc"}},
        {"", "#", {""}, {""}, {}, {""}},
        {"x#@y#@", "#@", {"x", "y", ""}, {"x", "#@y", "#@"}, {"x", "#@y"}, {"x", "#@y", "@"}},
        {"##", "#", {"", "", ""}, {"#", "#"}, {"#"}, {"#", ""}},
    };
    for (const auto& c : cases) {
        // One loop runs every case, so streaming c.text names the failing input.
        EXPECT_EQ(net::cleanSplit(c.text, c.separator), c.clean) << c.text;
        EXPECT_EQ(net::leadSplit(c.text, c.separator), c.lead) << c.text;
        EXPECT_EQ(net::leadSplitTailDropped(c.text, c.separator), c.dropped) << c.text;
        EXPECT_EQ(net::leadSplitTailTrimmed(c.text, c.separator), c.trimmed) << c.text;
    }
}

TEST(TextSplit, BracketsAndAtSign) {
    // An unclosed "[c" yields nothing, "[[a]]" yields "[a" (text up to the first ']'), and "]["
    // yields no pieces at all.
    EXPECT_EQ(net::extractBrackets("[a][b]x[c"), (Pieces{"a", "b"}));
    EXPECT_EQ(net::extractBrackets("[[a]]"), (Pieces{"[a"}));
    EXPECT_EQ(net::extractBrackets("]["), Pieces{});
    // afterAtSign returns the text after the first '@' up to the next '@' or the end, and "" when
    // there is no '@'.
    EXPECT_EQ(net::afterAtSign("x@a#b@c"), "a#b");
    EXPECT_EQ(net::afterAtSign("x@a#b"), "a#b");
    EXPECT_EQ(net::afterAtSign("nothing"), "");
    // Every occurrence is removed, including adjacent repeats.
    EXPECT_EQ(net::removeAll("#mark:#mark:M", "#mark:"), "M");
    // An empty separator cuts nothing (and must not loop forever).
    EXPECT_EQ(net::cleanSplit("ab", ""), Pieces{"ab"});
    EXPECT_EQ(net::removeAll("ab", ""), "ab");
    // Every character found in the set is dropped wherever it appears.
    EXPECT_EQ(net::removeChars("[a b]", "[] "), "ab");
}

// The cases cover a text shorter than the pivot, the pattern found at offset 1, partial matches at
// either end and an empty text. Each must give the same answer as plain contains.
TEST(TextSplit, ContainsAroundAnswersAsContains) {
    const struct {
        const char* text;
        const char* what;
        size_t pivot;
    } cases[] = {
        {"loginresult@status:1", "loginresult@status:", 18},
        {"xloginresult@status:-1", "loginresult@status:", 18},
        {"[X][startTime=06:00:00]@", "loginresult@status:", 18},
        {"status:status:-1", "status:-1", 6},
        {"status:-", "status:-1", 6},
        {":-1", "status:-1", 6},
        {"[contractlist|CL|a-b]", "contractlist", 2},
        {"contractlis", "contractlist", 2},
        {"n", "contractlist", 2},
        {"", "contractlist", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(net::containsAround(c.text, c.what, c.pivot), net::contains(c.text, c.what))
            << c.text;
}

}  // namespace
