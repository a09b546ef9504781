#pragma once

#include "client/ui/core/BoardGroups.h"

#include <string>
#include <utility>
#include <vector>

namespace ui {

// A row's place in a sorted column: a number (prices, sizes, percentages), a text (names), or
// nothing ("---" or empty), which sorts last whichever the direction.
struct SortKey {
    enum class Kind { Number, Text, Missing };
    Kind kind = Kind::Missing;
    double number = 0;
    std::string text;

    static SortKey of(const BoardRow& row, int column);
    bool operator==(const SortKey&) const = default;
};

// The order of one board page's rows. Rows are numbered as their contracts arrive (the page's own
// order); a header click sorts by that column, a second reverses, a third returns to the page's
// own order. Equal keys keep the page's order. While sorted, a row whose key changes moves to its
// new place and only the rows between its old and new place shift.
class BoardSort {
  public:
    enum class Direction { None, Descending, Ascending };

    // The rows and their keys for the current column (ignored when unsorted).
    void reset(std::vector<SortKey> keys);
    // A header click on `column` with the rows' keys for that column.
    void click(int column, std::vector<SortKey> keys);

    // The row's key changed: returns the range of shown positions [first, last] whose rows
    // changed, or {-1, -1} when no row moved.
    std::pair<int, int> update(int row, SortKey key);

    int column() const { return direction_ == Direction::None ? -1 : column_; }
    Direction direction() const { return direction_; }
    int shownAt(int row) const { return position_[static_cast<std::size_t>(row)]; }
    int rowAt(int position) const { return order_[static_cast<std::size_t>(position)]; }
    int size() const { return static_cast<int>(order_.size()); }

  private:
    bool before(int a, int b) const;
    void sortAll();
    void renumber(int first, int last);

    int column_ = -1;
    Direction direction_ = Direction::None;
    std::vector<SortKey> keys_;  // by row
    std::vector<int> order_;     // by position: the row shown there
    std::vector<int> position_;  // by row: where it is shown
};

}  // namespace ui
