#include "plugins/candles/core/OrStretch.h"

#include <algorithm>
#include <vector>

namespace candles {
namespace {

// The source span [first, last) that target cell `t` of `targetSize` covers: at least one pixel.
struct Span {
    int first, last;
};
Span spanOf(int t, int sourceSize, int targetSize) {
    const auto first = static_cast<int>(static_cast<long long>(t) * sourceSize / targetSize);
    const auto last = static_cast<int>(static_cast<long long>(t + 1) * sourceSize / targetSize);
    return {std::min(first, sourceSize - 1), std::max(last, first + 1)};
}

}  // namespace

void orStretch(ConstPixelView source, PixelView target) {
    if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0) return;
    std::vector<Span> columns(static_cast<std::size_t>(target.width));
    for (int x = 0; x < target.width; ++x)
        columns[static_cast<std::size_t>(x)] = spanOf(x, source.width, target.width);
    // Rows are folded first, then columns: each source pixel is read once.
    std::vector<std::uint32_t> row(static_cast<std::size_t>(source.width));
    for (int y = 0; y < target.height; ++y) {
        const Span rows = spanOf(y, source.height, target.height);
        std::fill(row.begin(), row.end(), 0u);
        for (int sy = rows.first; sy < rows.last && sy < source.height; ++sy) {
            const std::uint32_t* line =
                source.pixels + static_cast<std::ptrdiff_t>(sy) * source.stride;
            for (int sx = 0; sx < source.width; ++sx) row[static_cast<std::size_t>(sx)] |= line[sx];
        }
        std::uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
        for (int x = 0; x < target.width; ++x) {
            const Span span = columns[static_cast<std::size_t>(x)];
            std::uint32_t pixel = 0;
            for (int sx = span.first; sx < span.last && sx < source.width; ++sx)
                pixel |= row[static_cast<std::size_t>(sx)];
            out[x] = pixel;
        }
    }
}

}  // namespace candles
