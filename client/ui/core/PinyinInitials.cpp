#include "client/ui/core/PinyinInitials.h"

#include "common/TextCodec.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

namespace ui {
namespace {

// GB2312's common characters (0xB0A1-0xD7F9) are ordered by pinyin: each letter's first code.
struct LetterStart {
    unsigned code;
    char letter;
};
constexpr std::array<LetterStart, 23> kStarts{{
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
}};
constexpr unsigned kCommonEnd = 0xD7F9;

// Characters of contract names outside the common block, and common ones read another way in
// trading (行 of 银行 is "hang"; 重 of 重油 is "zhong").
const std::unordered_map<unsigned, char>& exceptions() {
    static const std::unordered_map<unsigned, char> table = [] {
        std::unordered_map<unsigned, char> t;
        const std::pair<const char*, char> words[] = {
            {"镑", 'B'}, {"钯", 'B'}, {"铂", 'B'}, {"锰", 'M'}, {"钴", 'G'}, {"锂", 'L'},
            {"钼", 'M'}, {"钨", 'W'}, {"铑", 'L'}, {"铱", 'Y'}, {"锑", 'T'}, {"钛", 'T'},
            {"铟", 'Y'}, {"镓", 'J'}, {"锗", 'Z'}, {"铋", 'B'}, {"硅", 'G'}, {"苯", 'B'},
            {"烯", 'X'}, {"酯", 'Z'}, {"醇", 'C'}, {"沥", 'L'}, {"焦", 'J'}, {"纤", 'X'},
            {"粕", 'P'}, {"粳", 'J'}, {"籼", 'X'}, {"菜", 'C'}, {"棕", 'Z'}, {"榈", 'L'},
            {"豆", 'D'}, {"糖", 'T'}, {"棉", 'M'}, {"纱", 'S'}, {"甲", 'J'}, {"乙", 'Y'},
            {"丙", 'B'}, {"丁", 'D'}, {"胶", 'J'}, {"胺", 'A'}, {"肼", 'J'}, {"纯", 'C'},
            {"碱", 'J'}, {"璃", 'L'}, {"泥", 'N'}, {"浆", 'J'}, {"燃", 'R'}, {"镍", 'N'},
            {"锌", 'X'}, {"锡", 'X'}, {"铅", 'Q'}, {"铝", 'L'}, {"铜", 'T'}, {"钢", 'G'},
            {"矿", 'K'}, {"蛋", 'D'}, {"苹", 'P'}, {"枣", 'Z'}, {"猪", 'Z'}, {"圳", 'Z'},
            {"沪", 'H'}, {"深", 'S'}, {"港", 'G'}, {"澳", 'A'}, {"瑞", 'R'}, {"郎", 'L'},
            {"纽", 'N'}, {"兰", 'L'}, {"韩", 'H'}, {"卢", 'L'}, {"比", 'B'}, {"索", 'S'},
            {"兹", 'Z'}, {"里", 'L'}, {"拉", 'L'}, {"尔", 'E'}, {"行", 'H'}, {"重", 'Z'},
        };
        for (const auto& [utf8, letter] : words) {
            const std::string bytes = common::gbk(utf8);
            if (bytes.size() == 2)
                t[static_cast<unsigned char>(bytes[0]) * 256U +
                  static_cast<unsigned char>(bytes[1])] = letter;
        }
        return t;
    }();
    return table;
}

char initialOf(unsigned code) {
    if (const auto found = exceptions().find(code); found != exceptions().end())
        return found->second;
    if (code < kStarts.front().code || code > kCommonEnd) return '?';
    const auto next = std::upper_bound(kStarts.begin(), kStarts.end(), code,
                                       [](unsigned c, const LetterStart& s) { return c < s.code; });
    return std::prev(next)->letter;
}

}  // namespace

std::string pinyinInitials(std::string_view gbkName) {
    std::string initials;
    for (std::size_t i = 0; i < gbkName.size(); ++i) {
        const auto byte = static_cast<unsigned char>(gbkName[i]);
        if (byte < 0x80) {
            if (std::isalnum(byte)) initials += static_cast<char>(std::toupper(byte));
            continue;
        }
        if (i + 1 >= gbkName.size()) break;
        const unsigned code = byte * 256U + static_cast<unsigned char>(gbkName[++i]);
        // Full-width punctuation and symbols (rows 0xA1-0xA9) are left out like ASCII ones.
        if (byte <= 0xA9) continue;
        initials += initialOf(code);
    }
    return initials;
}

}  // namespace ui
