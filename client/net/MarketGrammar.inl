#pragma once

// Inline walk over a quote update: the market link's hot path, kept free of allocations for the
// usual "[code][key=number]@" groups.

namespace net {
namespace detail {

// The assignment's key and value when it is a known key followed by a plain number or time:
// no key text can then hide in the value, so the first-contained-key rule picks this key.
bool quickAssignment(std::string_view assignment, QuoteKey& key, std::string_view& value);

}  // namespace detail

template <typename Callback>
void forEachQuoteAssignment(std::string_view body, Callback&& callback) {
    // Lead-keeping cut at "@", tail dropped: a piece runs from one cut to the next "@" found at
    // least one character later; what follows the last "@" is never delivered.
    size_t cut = 0;
    std::string owned;
    for (size_t at = body.find('@', 1); at != std::string_view::npos;
         at = body.find('@', cut + 1)) {
        const std::string_view piece = body.substr(cut, at - cut);
        cut = at;
        size_t from = 0;
        std::string_view code, assignment;
        if (!nextBracket(piece, from, code) || !nextBracket(piece, from, assignment)) continue;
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
