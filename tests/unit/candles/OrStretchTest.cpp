/*
 * Checks orStretch, which resizes one pixel view into another. When shrinking, each target pixel
 * is the bitwise OR of the source pixels in its cell; when enlarging, each source pixel is
 * repeated over its cell. Surface holds a zero-filled row-major buffer whose stride equals its
 * width, and it hands out the views.
 */
#include "plugins/candles/core/OrStretch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using candles::orStretch;

struct Surface {
    Surface(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0u) {}
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
    candles::PixelView view() { return {pixels.data(), width, height, width}; }
    candles::ConstPixelView constView() const { return {pixels.data(), width, height, width}; }
    int width, height;
    std::vector<std::uint32_t> pixels;
};

constexpr std::uint32_t kRed = 0xFFFF3C39, kCyan = 0xFF00FFFF;

// Bars 22 pixels apart with a one-pixel outline and wick, shrunk ten times: every bar still shows.
TEST(OrStretch, OnePixelLinesSurviveATenfoldShrink) {
    constexpr int kBars = 50, kSlot = 22;
    Surface source(kBars * kSlot, 200);
    for (int bar = 0; bar < kBars; ++bar) {
        const int x = bar * kSlot;
        for (int y = 50; y < 150; ++y) source.at(x, y) = source.at(x + 19, y) = kRed;  // outline
        for (int y = 20; y < 50; ++y) source.at(x + 10, y) = kRed;                     // wick
    }
    source.at(kBars * kSlot - 1, 199) = kCyan;  // the last pixel of all
    // This shrinks 1100 by 200 into 110 by 20, so each target pixel covers a 10 by 10 cell. Row 10
    // takes source rows 100..109, which lie inside the outlines.
    Surface target(kBars * kSlot / 10, 20);
    orStretch(source.constView(), target.view());
    for (int bar = 0; bar < kBars; ++bar) {
        // Bar 7 starts at source x 154 and lands at 15.4, floored to 15. The cell edges can put
        // its lit pixel up to two pixels further right.
        const int x = bar * kSlot / 10;
        bool lit = false;
        for (int dx = 0; dx <= 2 && x + dx < target.width; ++dx)
            lit = lit || target.at(x + dx, 10) == kRed;
        EXPECT_TRUE(lit) << "bar " << bar;
    }
    EXPECT_EQ(target.at(target.width - 1, target.height - 1), kCyan);
    // That cell covers source x 1090..1099 and rows 0..9, which are above every wick.
    EXPECT_EQ(target.at(target.width - 1, 0), 0u);  // black stays black
}

TEST(OrStretch, PixelsOfOneCellAreCombinedAndEnlargingRepeats) {
    Surface source(4, 2);
    source.at(0, 0) = 0x00FF0000;
    source.at(1, 1) = 0x000000FF;
    source.at(3, 0) = 0x0000FF00;
    Surface halved(2, 1);
    orStretch(source.constView(), halved.view());
    // Cell 0 ORs source x 0..1 of both rows: 0x00FF0000 | 0x000000FF.
    EXPECT_EQ(halved.at(0, 0), 0x00FF00FFu);
    EXPECT_EQ(halved.at(1, 0), 0x0000FF00u);
    Surface doubled(8, 4);
    orStretch(source.constView(), doubled.view());
    EXPECT_EQ(doubled.at(0, 0), 0x00FF0000u);
    EXPECT_EQ(doubled.at(1, 1), 0x00FF0000u);
    EXPECT_EQ(doubled.at(2, 2), 0x000000FFu);
    EXPECT_EQ(doubled.at(7, 0), 0x0000FF00u);
}

}  // namespace
