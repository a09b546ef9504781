/*
 * Checks common::roundPriceText, which rounds a price given as text to a number of decimals. It
 * also checks priceText for doubles and the per-product precision table. The rounding cases run as
 * a parameterised gtest suite, with one test per Case.
 */
#include "common/Precision.h"
#include "common/PriceText.h"

#include <gtest/gtest.h>

namespace {

// Each row holds the input text, the decimals wanted and the text expected back.
struct Case {
    const char* text;
    int decimals;
    const char* shown;
};

class PriceTextRounding : public ::testing::TestWithParam<Case> {};

TEST_P(PriceTextRounding, RoundsOnDigits) {
    const Case& c = GetParam();
    EXPECT_EQ(common::roundPriceText(c.text, c.decimals), c.shown) << "text '" << c.text << "'";
}

// Across the rows, halves round away from zero and a result of zero drops its minus sign. Text
// that is not a plain number comes back unchanged. A carry can lengthen the integer part while
// keeping leading zeros, as "009.96" becomes "010.0". The last row carries through 19 digits, more
// than a double holds exactly.
INSTANTIATE_TEST_SUITE_P(Table, PriceTextRounding,
                         ::testing::Values(
                             // the board's own examples
                             Case{"12.345", 2, "12.35"}, Case{"-0.004", 2, "0.00"},
                             Case{"+3", 2, "3.00"}, Case{"--", 2, "--"}, Case{"-0.5", 0, "-1"},
                             // shown unchanged: empty, foreign characters, a double minus anywhere
                             Case{"", 2, ""}, Case{"  ", 2, ""}, Case{"12a", 2, "12a"},
                             Case{"1--2", 2, "1--2"}, Case{"1e5", 2, "1e5"}, Case{"---", 3, "---"},
                             // trimming, padding, cutting
                             Case{" 1.5 ", 3, "1.500"}, Case{"1.234", 2, "1.23"}, Case{"7", 0, "7"},
                             Case{"1.4999", 0, "1"}, Case{"2.5", 0, "3"}, Case{"-2.5", 0, "-3"},
                             // carries through the integer part
                             Case{"9.995", 2, "10.00"}, Case{"-99.96", 1, "-100.0"},
                             Case{"0.99999", 4, "1.0000"},
                             // leading point forms and signed zeros
                             Case{".5", 2, "0.50"}, Case{"-.5", 0, "-1"}, Case{"-.", 2, "0.00"},
                             Case{"-0", 0, "0"}, Case{"-0.4", 0, "0"}, Case{"+-1", 2, "-1.00"},
                             Case{"1.", 2, "1.00"},
                             // leading zeros are the server's and stay
                             Case{"007.5", 1, "007.5"}, Case{"009.96", 1, "010.0"},
                             Case{"1234567890123456789.5", 0, "1234567890123456790"}));

TEST(PriceText, NumbersAsPricesOfTheirDecimals) {
    EXPECT_EQ(common::priceText(1285.3, 1), "1285.3");
    EXPECT_EQ(common::priceText(45.5, 2), "45.50");
    EXPECT_EQ(common::priceText(-0.2, 2), "-0.20");
    EXPECT_EQ(common::priceText(1.102504, 5), "1.10250");
    EXPECT_EQ(common::priceText(3, 0), "3");
}

TEST(Precision, ByProductCode) {
    EXPECT_EQ(common::precisionOf("CL"), 2);
    EXPECT_EQ(common::precisionOf("GC"), 1);
    EXPECT_EQ(common::precisionOf("SI"), 3);
    EXPECT_EQ(common::precisionOf("ASM"), 2);
    EXPECT_EQ(common::precisionOf("FEC"), 5);
    // The lookup is case-sensitive: "cl" does not get CL's 2.
    EXPECT_EQ(common::precisionOf("cl"), 5);
}

}  // namespace
