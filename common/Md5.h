#pragma once

#include <string>
#include <string_view>

namespace common {

// MD5 of the text's bytes as 32 lower-case hexadecimal digits; every credential hash uses it.
std::string md5hex(std::string_view bytes);

}  // namespace common
