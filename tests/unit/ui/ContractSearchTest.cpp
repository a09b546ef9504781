// The keyboard search: pinyin initials, codes and names, best first.
#include "client/ui/core/BoardGroups.h"
#include "client/ui/core/ContractSearch.h"
#include "client/ui/core/PinyinInitials.h"
#include "common/TextCodec.h"

#include <gtest/gtest.h>

namespace {

using common::gbk;

// Each name goes in as GBK bytes because gbk converts it first. Its Chinese characters come out as
// upper-case pinyin initials, digits stay, letters are upper-cased, and other signs such as
// brackets and the hyphen are dropped, so "原油1612(主力)" gives "YY1612ZL".
TEST(PinyinInitials, ContractNamesReadAsTradersTypeThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"原油1612(主力)", "YY1612ZL"},
        {"黄金", "HJ"},
        {"白银1701", "BY1701"},
        {"美股", "MG"},
        {"外汇", "WH"},
        {"英镑美元", "YBMY"},
        {"沪铜", "HT"},
        {"螺纹钢", "LWG"},
        {"a-b", "AB"},
    };
    for (const auto& [name, initials] : cases) EXPECT_EQ(ui::pinyinInitials(gbk(name)), initials);
}

// Wraps the pairs in one board group under the header's second code. Numbers count down from the
// pair count, so with six pairs the first gets 6 and the last gets 1.
ui::BoardGroups boardOf(const std::vector<std::pair<std::string, std::string>>& contracts) {
    ui::BoardGroups groups;
    net::ContractListHeader header;
    header.secondCode = gbk("原油");
    net::ContractTable table;
    int number = static_cast<int>(contracts.size());
    for (const auto& [code, name] : contracts) {
        net::ContractRecord record;
        record.code = code;
        record.name = gbk(name);
        record.number = number--;  // the board keeps this order
        table.emplace(code, record);
    }
    groups.apply(header, table);
    return groups;
}

std::vector<std::string> codesOf(const std::vector<ui::ContractSearch::Hit>& hits) {
    std::vector<std::string> codes;
    for (const auto& hit : hits) codes.push_back(hit.code);
    return codes;
}

TEST(ContractSearch, FindsCodesInitialsAndNamesBestFirst) {
    ui::ContractSearch search;
    search.rebuild(boardOf({{"YYX", "标的"},
                            {"CL1612", "原油1612(主力)"},
                            {"CL1701", "原油1701"},
                            {"GC1612", "黄金1612(主力)"},
                            {"CL", "布伦特"},
                            {"SI1612", "白银1612"}}));
    // The code itself, then codes starting with it, then initials, then names containing it.
    EXPECT_EQ(codesOf(search.find("cl", 10)), (std::vector<std::string>{"CL", "CL1612", "CL1701"}));
    // YYX starts with the query in its code, so it ranks above the two crude contracts, which
    // match only through their initials YY1612ZL and YY1701.
    EXPECT_EQ(codesOf(search.find("YY", 10)),
              (std::vector<std::string>{"YYX", "CL1612", "CL1701"}));
    // A query that sits inside a code or name, not at its start, still finds it.
    EXPECT_EQ(codesOf(search.find("1612", 10)),
              (std::vector<std::string>{"CL1612", "GC1612", "SI1612"}));
    // The query is lower case and matches the initials HJ1612ZL from their start, so only the gold
    // contract is found.
    EXPECT_EQ(codesOf(search.find("hj1612", 10)), (std::vector<std::string>{"GC1612"}));
    // The limit cuts the ranked list, keeping the best two.
    EXPECT_EQ(codesOf(search.find("YY", 2)), (std::vector<std::string>{"YYX", "CL1612"}));
    EXPECT_TRUE(search.find("", 10).empty());
    EXPECT_TRUE(search.find("Q", 10).empty());
    EXPECT_EQ(search.find("GC", 10).front().name, gbk("黄金1612(主力)"));
}

TEST(ContractSearch, ASecondByteOfAChineseCharacterIsNotALetter) {
    // GBK's second bytes include ASCII letters: "丅丆丏" is 81 42 81 43 81 44, "BCD" read byte by
    // byte. A name's letters come only from its single-byte characters.
    ASSERT_EQ(gbk("丅丆丏"), "\x81\x42\x81\x43\x81\x44");
    ui::ContractSearch search;
    search.rebuild(boardOf({{"X1", "丅丆丏"}, {"X2", "原油B"}}));
    EXPECT_TRUE(search.find("BC", 10).empty());
    // X1's bytes hold 0x42, yet X1 is not found; only X2, whose name ends in a single-byte B,
    // matches.
    EXPECT_EQ(codesOf(search.find("B", 10)), (std::vector<std::string>{"X2"}));
}

}  // namespace
