#pragma once

#include <string>
#include <string_view>

// Texts on the wire, in files and in exported records are GBK bytes; source literals and widget
// texts are UTF-8. These two calls are the only crossing. Bytes that do not decode become '?'.
namespace common {

std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);

// Shorthand for literals that go onto the wire or into a file: gbk("原油").
inline std::string gbk(std::string_view utf8) {
    return utf8ToGbk(utf8);
}

}  // namespace common
