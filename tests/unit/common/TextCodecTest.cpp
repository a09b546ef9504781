#include "common/TextCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodec, ChineseTextsRoundTripThroughGbkBytes) {
    // "原油" in GBK is D4 AD D3 CD.
    EXPECT_EQ(common::utf8ToGbk("原油"), std::string("\xd4\xad\xd3\xcd"));
    for (const char* text : {"原油", "黄金", "白银", "美股", "外汇", "(主力)", "用户名或密码错误！",
                             "服务器时间:  2016-07-01", "ascii only", ""}) {
        const std::string gbk = common::utf8ToGbk(text);
        EXPECT_EQ(common::gbkToUtf8(gbk), text);
    }
}

TEST(TextCodec, BrokenBytesBecomeQuestionMarksAndTheRestSurvives) {
    // A lone lead byte at the end and an invalid pair in the middle.
    EXPECT_EQ(common::gbkToUtf8(std::string("ab\xd4")), "ab?");
    EXPECT_EQ(common::gbkToUtf8(std::string("\xd4\xad\xd3\xcd\xff")), "原油?");
    EXPECT_EQ(common::utf8ToGbk(std::string("a\xff"
                                            "b")),
              "a?b");
}

}  // namespace
