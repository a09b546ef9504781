#pragma once

#include <optional>
#include <vector>

namespace candles {

// A rectangle of the chart in pixels; right and bottom are one past the last pixel.
struct Box {
    int left = 0, top = 0, width = 0, height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool overlaps(const Box& other) const {
        return left < other.right() && other.left < right() && top < other.bottom() &&
               other.top < bottom();
    }
    bool operator==(const Box&) const = default;
};

// The texts one frame of the chart draws: a text goes where it is wanted when nothing drawn
// before it is there, else to the nearest free height, so that no text a trader reads is
// covered by another.
class LabelSpace {
  public:
    void reserve(const Box& box) { boxes_.push_back(box); }
    bool isFree(const Box& box) const;
    // Reserves and returns `wanted` moved up or down the least to a free place whose top and
    // bottom stay within [top, bottom]; nothing when there is none.
    std::optional<Box> place(Box wanted, int top, int bottom);
    const std::vector<Box>& boxes() const { return boxes_; }

  private:
    std::vector<Box> boxes_;
};

}  // namespace candles
