/*
 * Splitting helpers whose results are views into the input text, so the text must outlive the
 * pieces. leadSplit and its two variants share one loop and differ only in what happens to the
 * text after the last separator. removeAll is built on cleanSplit.
 */
#include "client/net/TextSplit.h"

namespace net {

std::vector<std::string_view> cleanSplit(std::string_view text, std::string_view separator) {
    // With an empty separator there is nothing to cut at, so the whole text is one piece.
    if (separator.empty()) return {text};
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // For example, "a|b|" on "|" gives "a", "b" and "". An empty text gives one empty piece.
    for (size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

namespace {

enum class Tail { Kept, Dropped, Trimmed };

std::vector<std::string_view> leadKeeping(std::string_view text, std::string_view separator,
                                          Tail tail) {
    std::vector<std::string_view> pieces;
    size_t cut = 0;
    // The first search starts at 1, so a separator at position 0 stays inside the first piece
    // instead of making an empty one. Each later search starts one past the cut, skipping the
    // separator that begins the current piece. "a@b@c" gives "a", "@b", "@c"; Dropped gives "a",
    // "@b"; Trimmed gives "a", "@b", "c".
    for (size_t at = text.find(separator, 1); at != std::string_view::npos;
         at = text.find(separator, cut + 1)) {
        pieces.push_back(text.substr(cut, at - cut));
        cut = at;
    }
    std::string_view last = text.substr(cut);
    switch (tail) {
        case Tail::Kept:
            pieces.push_back(last);
            break;
        case Tail::Dropped:
            break;
        case Tail::Trimmed:
            // When no separator was found, the last piece is the whole text and is left untouched.
            if (last.starts_with(separator)) last.remove_prefix(1);
            pieces.push_back(last);
            break;
    }
    return pieces;
}

}  // namespace

std::vector<std::string_view> leadSplit(std::string_view text, std::string_view separator) {
    return leadKeeping(text, separator, Tail::Kept);
}

std::vector<std::string_view> leadSplitTailDropped(std::string_view text,
                                                   std::string_view separator) {
    return leadKeeping(text, separator, Tail::Dropped);
}

std::vector<std::string_view> leadSplitTailTrimmed(std::string_view text,
                                                   std::string_view separator) {
    return leadKeeping(text, separator, Tail::Trimmed);
}

std::vector<std::string_view> extractBrackets(std::string_view text) {
    std::vector<std::string_view> groups;
    size_t from = 0;
    // An unclosed "[" ends the walk, and its text is not delivered.
    for (std::string_view group; nextBracket(text, from, group);) groups.push_back(group);
    return groups;
}

std::string_view afterAtSign(std::string_view text) {
    const size_t first = text.find('@');
    if (first == std::string_view::npos) return {};
    const size_t second = text.find('@', first + 1);
    // "x@y@z" gives "y", and "x@y" gives "y".
    return second == std::string_view::npos ? text.substr(first + 1)
                                            : text.substr(first + 1, second - first - 1);
}

std::string removeAll(std::string_view text, std::string_view what) {
    std::string result;
    result.reserve(text.size());
    // Occurrences are cut left to right without overlap. An empty `what` gives the text back
    // unchanged.
    for (const std::string_view piece : cleanSplit(text, what)) result.append(piece);
    return result;
}

std::string removeChars(std::string_view text, std::string_view characters) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text)
        if (characters.find(c) == std::string_view::npos) result.push_back(c);
    return result;
}

}  // namespace net
