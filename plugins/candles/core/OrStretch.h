#pragma once

#include <cstdint>

namespace candles {

// A 32-bit pixel surface that someone else owns; stride in pixels.
struct PixelView {
    std::uint32_t* pixels;
    int width, height, stride;
};
struct ConstPixelView {
    const std::uint32_t* pixels;
    int width, height, stride;
};

// Stretches `source` over `target` the white-on-black way: a target pixel is the bitwise OR of
// every source pixel it covers, so one-pixel lines on black survive any shrink. Where the target
// is larger, each target pixel takes the source pixel under it.
void orStretch(ConstPixelView source, PixelView target);

// ORs `source` onto `target` pixel for pixel, over the size both have (the panes over the grid).
void orOnto(ConstPixelView source, PixelView target);

}  // namespace candles
