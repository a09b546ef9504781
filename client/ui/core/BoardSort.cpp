/*
 * Keeps the display order of one board page's rows under a clickable column sort. Reset and click
 * re-sort every row through sortAll, while update moves a single row by taking it out of order_
 * and reinserting it where before places it. order_ and position_ are inverse maps, position to
 * row and row to position, and renumber keeps them so over any range that changed.
 */
#include "client/ui/core/BoardSort.h"

#include "common/Numbers.h"

#include <algorithm>
#include <numeric>

namespace ui {

SortKey SortKey::of(const BoardRow& row, int column) {
    const std::string& text = row.texts[static_cast<std::size_t>(column)];
    SortKey key;
    // Empty text and "---" placeholders give a Missing key, which before puts after every present
    // key in both directions.
    if (text.empty() || text.starts_with("---")) return key;
    if (column == 0) {
        key.kind = Kind::Text;
        key.text = text;
    } else {
        key.kind = Kind::Number;
        key.number = common::leadingNumber(text);
    }
    return key;
}

void BoardSort::reset(std::vector<SortKey> keys) {
    keys_ = std::move(keys);
    sortAll();
}

void BoardSort::click(int column, std::vector<SortKey> keys) {
    // A new column, or an unsorted page, starts the cycle; a second click on the same column
    // reverses it, and a third returns to None.
    if (column != column_ || direction_ == Direction::None) {
        column_ = column;
        // Names read best A to Z; numbers largest first.
        direction_ = column == 0 ? Direction::Ascending : Direction::Descending;
    } else if (direction_ == (column == 0 ? Direction::Ascending : Direction::Descending)) {
        direction_ = column == 0 ? Direction::Descending : Direction::Ascending;
    } else {
        direction_ = Direction::None;
    }
    reset(std::move(keys));
}

// Strict: missing keys last, then by key in the direction, then the page's own order.
bool BoardSort::before(int a, int b) const {
    if (direction_ != Direction::None) {
        const SortKey& ka = keys_[static_cast<std::size_t>(a)];
        const SortKey& kb = keys_[static_cast<std::size_t>(b)];
        const bool missingA = ka.kind == SortKey::Kind::Missing;
        const bool missingB = kb.kind == SortKey::Kind::Missing;
        if (missingA != missingB) return missingB;
        if (!missingA) {
            const bool descending = direction_ == Direction::Descending;
            if (ka.kind == SortKey::Kind::Number && kb.kind == SortKey::Kind::Number &&
                ka.number != kb.number)
                return descending ? ka.number > kb.number : ka.number < kb.number;
            if (ka.kind == SortKey::Kind::Text && kb.kind == SortKey::Kind::Text &&
                ka.text != kb.text)
                return descending ? ka.text > kb.text : ka.text < kb.text;
        }
    }
    // Ties, mixed kinds and the unsorted state fall back to row numbers, which keeps the order
    // strict and equal keys in arrival order.
    return a < b;
}

void BoardSort::sortAll() {
    order_.resize(keys_.size());
    std::iota(order_.begin(), order_.end(), 0);
    if (direction_ != Direction::None)
        std::sort(order_.begin(), order_.end(), [this](int a, int b) { return before(a, b); });
    position_.resize(keys_.size());
    // With no rows this is renumber(0, -1), which does nothing.
    renumber(0, size() - 1);
}

void BoardSort::renumber(int first, int last) {
    for (int p = first; p <= last; ++p) position_[static_cast<std::size_t>(rowAt(p))] = p;
}

std::pair<int, int> BoardSort::update(int row, SortKey key) {
    if (row < 0 || row >= size()) return {-1, -1};
    keys_[static_cast<std::size_t>(row)] = std::move(key);
    if (direction_ == Direction::None) return {-1, -1};
    const int from = shownAt(row);
    // The remaining rows are still sorted, so lower_bound can search them for the row's new place.
    order_.erase(order_.begin() + from);
    const auto place = std::lower_bound(order_.begin(), order_.end(), row,
                                        [this](int shown, int r) { return before(shown, r); });
    const int to = static_cast<int>(place - order_.begin());
    order_.insert(place, row);
    // Example: order_ [2, 0, 1], and row 1 at position 2 gets the largest key; it moves to
    // position 0, order_ becomes [1, 2, 0], and positions 0 to 2 are renumbered and returned.
    if (to == from) return {-1, -1};
    const int first = std::min(from, to), last = std::max(from, to);
    renumber(first, last);
    return {first, last};
}

}  // namespace ui
