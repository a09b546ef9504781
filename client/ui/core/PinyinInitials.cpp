/*
 * Turns a GBK name into typing initials by reading it as single ASCII bytes or two-byte
 * characters. Each character is looked up first in a small exception table, then in the sorted
 * start codes of the pinyin-ordered common block.
 */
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
// Must stay sorted ascending for the binary search in initialOf; each letter covers the codes from
// its start up to the next start.
constexpr std::array<LetterStart, 23> kStarts{{
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
    {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
    {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
}};
constexpr unsigned kCommonEnd = 0xD7F9;

// Characters of contract names outside the common block (metals, chemicals, crops), and common
// ones the block files under another reading than trading uses.
const std::unordered_map<unsigned, char>& exceptions() {
    // Built once, on first use, by encoding each character to GBK; one that does not encode to
    // exactly two bytes is left out.
    static const std::unordered_map<unsigned, char> table = [] {
        std::unordered_map<unsigned, char> t;
        const std::pair<const char*, char> words[] = {
            {"钯", 'B'}, {"钴", 'G'}, {"锂", 'L'}, {"钼", 'M'}, {"铑", 'L'},
            {"钛", 'T'}, {"铟", 'Y'}, {"镓", 'J'}, {"铋", 'B'}, {"酯", 'Z'},
            {"籼", 'X'}, {"榈", 'L'}, {"肼", 'J'}, {"圳", 'Z'}, {"行", 'H'},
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
    // Codes outside the common block give '?' unless they are listed as exceptions.
    if (code < kStarts.front().code || code > kCommonEnd) return '?';
    // upper_bound finds the first start above the code; the entry before it is the range that
    // holds the code.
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
        // A lead byte with no trail byte at the end of the name ends the scan without an initial.
        if (i + 1 >= gbkName.size()) break;
        // ++i consumes the trail byte, so a skipped symbol also drops both of its bytes; lead
        // times 256 plus trail is the key both tables use.
        const unsigned code = byte * 256U + static_cast<unsigned char>(gbkName[++i]);
        // Full-width punctuation and symbols (rows 0xA1-0xA9) are left out like ASCII ones.
        if (byte <= 0xA9) continue;
        initials += initialOf(code);
    }
    return initials;
}

}  // namespace ui
