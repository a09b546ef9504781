#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Numbers travel as decimal texts. Where a value is needed, the longest leading number is read
// (leading blanks skipped, optional sign, digits, for prices a point and fraction); anything
// after it is ignored and a text without a number reads as 0. No locale is consulted.
namespace common {

double leadingNumber(std::string_view text);
std::int64_t leadingInteger(std::string_view text);
// A TCP port 1..65535 from the longest leading number of the text; 0 for anything else, which
// no connection accepts (a port never wraps into another).
std::uint16_t portNumber(std::string_view text);

// The text without leading and trailing spaces, tabs, CRs and LFs.
std::string_view trimBlanks(std::string_view text);

// printf's "%f" (six decimals) without the C library's locale or its cost.
void formatFixed6(double value, std::string& out);

}  // namespace common
