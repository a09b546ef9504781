#pragma once

#include <string>
#include <string_view>

namespace common {

// Rounds a decimal price text to `decimals` digits on its digits, half away from zero, without
// going through a binary float: "12.345"→"12.35", "+3"→"3.00", "-0.004"→"0.00", "-0.5" (0)→"-1".
// Empty texts, texts with any character but digits, "+", "-" and ".", and texts containing "--"
// come back unchanged (after trimming).
std::string roundPriceText(std::string_view text, int decimals);
// A number as a price text of `decimals` digits: its "%f" text rounded as above.
std::string priceText(double value, int decimals);

}  // namespace common
