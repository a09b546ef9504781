#pragma once

#include <string>
#include <string_view>

namespace ui {

// The initials of a GBK name as a trader types them: each Chinese character gives the first
// letter of its pinyin, ASCII letters and digits stay (upper case), other characters are left
// out. A character it does not know gives '?', which no typed text matches.
std::string pinyinInitials(std::string_view gbkName);

}  // namespace ui
