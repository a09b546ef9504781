#pragma once

// Inline walk over a quote update: the market link's hot path, kept free of allocations for the
// usual "[code][key=number]@" groups.

namespace net {
namespace detail {

// The assignment's key and value when it is a known key followed by a plain number or time:
// no key text can then hide in the value, so the first-contained-key rule picks this key.
bool quickAssignment(std::string_view assignment, QuoteKey& key, std::string_view& value);

// "[code][assignment]@" from `start` with nothing between the groups and no "[", "]" or "@"
// inside them: the usual group, read in one forward pass. `at` is then the index of its "@".
inline bool plainGroup(std::string_view body, size_t start, std::string_view& code,
                       std::string_view& assignment, size_t& at) {
    const size_t n = body.size();
    const auto groupEnd = [&](size_t i) {
        while (i < n && body[i] != ']' && body[i] != '[' && body[i] != '@') ++i;
        return i;
    };
    if (start >= n || body[start] != '[') return false;
    const size_t codeEnd = groupEnd(start + 1);
    if (codeEnd + 1 >= n || body[codeEnd] != ']' || body[codeEnd + 1] != '[') return false;
    const size_t assignmentEnd = groupEnd(codeEnd + 2);
    if (assignmentEnd + 1 >= n || body[assignmentEnd] != ']' || body[assignmentEnd + 1] != '@')
        return false;
    code = body.substr(start + 1, codeEnd - start - 1);
    assignment = body.substr(codeEnd + 2, assignmentEnd - codeEnd - 2);
    at = assignmentEnd + 1;
    return true;
}

}  // namespace detail

template <typename Callback>
void forEachQuoteAssignment(std::string_view body, Callback&& callback) {
    // Lead-keeping cut at "@", tail dropped: a piece runs from one cut to the next "@" found at
    // least one character later; what follows the last "@" is never delivered. A piece that is
    // one plain group is read in one pass; any other is searched as the rule says.
    std::string owned;
    for (size_t cut = 0;;) {
        const size_t start = cut < body.size() && body[cut] == '@' ? cut + 1 : cut;
        std::string_view code, assignment;
        size_t at = 0;
        if (detail::plainGroup(body, start, code, assignment, at)) {
            cut = at;
        } else {
            at = body.find('@', cut + 1);
            if (at == std::string_view::npos) return;
            const std::string_view piece = body.substr(cut, at - cut);
            cut = at;
            size_t from = 0;
            if (!nextBracket(piece, from, code) || !nextBracket(piece, from, assignment)) continue;
        }
        QuoteKey key;
        std::string_view value;
        if (!detail::quickAssignment(assignment, key, value)) {
            key = quoteKeyOf(assignment);
            owned = assignmentValue(assignment, key);
            value = owned;
        }
        callback(code, key, value);
    }
}

}  // namespace net
