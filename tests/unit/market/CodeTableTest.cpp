#include "client/market/CodeTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using market::CodeTable;

TEST(CodeTable, FindsEveryCodeThroughGrowthAndNothingElse) {
    CodeTable table;
    EXPECT_EQ(table.find("CL1612"), CodeTable::kAbsent);
    for (std::size_t i = 0; i < 3000; ++i) table.insert("CL" + std::to_string(i), i);
    EXPECT_EQ(table.size(), 3000u);
    for (std::size_t i = 0; i < 3000; ++i) ASSERT_EQ(table.find("CL" + std::to_string(i)), i);
    // Near misses: a prefix, a longer code, another case, the empty code.
    for (const char* absent : {"CL", "CL30000", "cl1", "", "CL-1"})
        EXPECT_EQ(table.find(absent), CodeTable::kAbsent) << absent;
    table.insert("", 7);  // an empty code is a code like any other
    EXPECT_EQ(table.find(""), 7u);
}

TEST(CodeTable, CodesOfEveryLengthDifferInEveryByte) {
    // Codes of 1 to 40 bytes, and for each the same code with one byte changed at every place:
    // the word packing must tell them all apart, the long ones by their text.
    CodeTable table;
    std::vector<std::string> codes;
    for (std::size_t size = 1; size <= 40; ++size) {
        std::string code;
        for (std::size_t i = 0; i < size; ++i) code += static_cast<char>('A' + i % 26);
        codes.push_back(code);
        table.insert(code, codes.size() - 1);
    }
    for (std::size_t c = 0; c < codes.size(); ++c) {
        ASSERT_EQ(table.find(codes[c]), c) << codes[c];
        for (std::size_t i = 0; i < codes[c].size(); ++i) {
            std::string near = codes[c];
            near[i] = '0';
            EXPECT_EQ(table.find(near), CodeTable::kAbsent) << near;
        }
        EXPECT_EQ(table.find(codes[c] + '\0'), CodeTable::kAbsent) << codes[c];
    }
}

}  // namespace
