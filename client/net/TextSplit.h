#pragma once

#include <string>
#include <string_view>
#include <vector>

// The cutting rules of the wire grammar. Their behaviour at the first and the last piece is part
// of the protocol: it decides which trailing separators a server must send. Pieces are views
// into the cut text.
namespace net {

// Cuts at every separator; the text after the last one is kept (empty when the text ends in it).
std::vector<std::string_view> cleanSplit(std::string_view text, std::string_view separator);

// Searches for the separator from one character after the previous cut; the first piece has no
// separator, every later piece begins with it, and the last piece is kept.
std::vector<std::string_view> leadSplit(std::string_view text, std::string_view separator);
// As leadSplit, but the text after the last separator is never delivered.
std::vector<std::string_view> leadSplitTailDropped(std::string_view text,
                                                   std::string_view separator);
// As leadSplit, but the last piece loses the first character of its separator.
std::vector<std::string_view> leadSplitTailTrimmed(std::string_view text,
                                                   std::string_view separator);

// The text between the first "[" at or after `from` and the next "]", with `from` moved past
// that "]"; false when there is no such pair.
inline bool nextBracket(std::string_view text, size_t& from, std::string_view& group) {
    const size_t open = text.find('[', from);
    if (open == std::string_view::npos) return false;
    const size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) return false;
    group = text.substr(open + 1, close - open - 1);
    from = close + 1;
    return true;
}

// Repeatedly the text between the first "[" and the first "]" after it, going on after that "]".
std::vector<std::string_view> extractBrackets(std::string_view text);

// The text between the first and the second "@", or to the end when there is no second one;
// empty when there is no "@" at all.
std::string_view afterAtSign(std::string_view text);

// The text with every occurrence of `what` removed.
std::string removeAll(std::string_view text, std::string_view what);
// The text with every character of `characters` removed.
std::string removeChars(std::string_view text, std::string_view characters);

inline bool contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// The same answer, found by looking for the character of `what` at `pivot` first: one chosen to
// be rare in the texts searched, so that a text without `what` costs one scan and no compare.
inline bool containsAround(std::string_view text, std::string_view what, size_t pivot) {
    for (size_t at = text.find(what[pivot], pivot); at != std::string_view::npos;
         at = text.find(what[pivot], at + 1))
        if (text.compare(at - pivot, what.size(), what) == 0) return true;
    return false;
}

}  // namespace net
