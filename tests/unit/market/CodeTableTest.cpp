#include "client/market/CodeTable.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
