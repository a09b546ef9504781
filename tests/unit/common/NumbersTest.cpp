/*
 * Checks the text-to-number readers and the fixed-point formatter against hand-picked cases and
 * against the C library's strtod and printf.
 */
#include "common/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

TEST(LeadingNumber, TakesTheLongestLeadingNumber) {
    // Reading stops at the first character that cannot extend a number. "1.2.3" gives 1.2, and "-
    // 5" gives 0 because the space after the sign ends it. Text with no number gives 0.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"", 0},
                 {"abc", 0},
                 {"12.5a", 12.5},
                 {"  -3.25", -3.25},
                 {"+7", 7},
                 {".5", 0.5},
                 {"-.25x", -0.25},
                 {"1.2.3", 1.2},
                 {"100", 100},
                 {"0.000001", 1e-6},
                 {"- 5", 0},
                 {"3.", 3},
                 {"6132.15", 6132.15},
                 {"1234567890.123456789", 1234567890.1234568}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(common::leadingNumber(c.text), c.value) << c.text;
}

TEST(LeadingNumber, AgreesWithStrtodOnPrices) {
    // strtod and printf follow LC_NUMERIC, so the C locale keeps '.' as their decimal point.
    std::setlocale(LC_NUMERIC, "C");
    for (const char* text : {"1.1", "0.3", "66.43", "1279.9", "0.00012", "99999.99999", "17.015"})
        EXPECT_EQ(common::leadingNumber(text), std::strtod(text, nullptr)) << text;
}

TEST(FormatFixed6, MatchesPrintfIncludingTiesAndSigns) {
    std::setlocale(LC_NUMERIC, "C");
    // Halves at the sixth decimal, tiny negatives that print as "-0.000000", negative zero and
    // 1e300 cover ties, signs and very long output.
    std::vector<double> values{0.0,       -0.0,          1.0,  -1.0,  0.5e-6,    1.5e-6,
                               2.5e-6,    -2.5e-6,       1e-9, -1e-9, 0.0000004, -0.0000005,
                               1.0000005, 45.53 - 45.52, 1e15, -1e16, 1e300};
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> spread(-5000, 5000);
    for (int i = 0; i < 100000; ++i) values.push_back(spread(random));
    // These are two-decimal prices from -10000 to 9999.99, which binary doubles hold only
    // approximately.
    for (int i = 0; i < 10000; ++i)
        values.push_back(static_cast<double>(random() % 2000000) / 100 - 10000);
    std::string text;
    char expected[512];
    for (const double value : values) {
        common::formatFixed6(value, text);
        std::snprintf(expected, sizeof expected, "%f", value);
        ASSERT_EQ(text, expected) << value;
    }
}

TEST(LeadingInteger, ReadsSignAndDigitsOnly) {
    EXPECT_EQ(common::leadingInteger(""), 0);
    EXPECT_EQ(common::leadingInteger("42abc"), 42);
    EXPECT_EQ(common::leadingInteger(" -17.9"), -17);
    EXPECT_EQ(common::leadingInteger("+5"), 5);
    EXPECT_EQ(common::leadingInteger("x5"), 0);
    // Too many digits saturate at INT64_MAX.
    EXPECT_EQ(common::leadingInteger("99999999999999999999999"), INT64_MAX);
}

}  // namespace
