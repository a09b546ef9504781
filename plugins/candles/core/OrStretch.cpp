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
    const bool shrinking = target.width <= source.width;
    std::vector<std::uint32_t> folded(static_cast<std::size_t>(source.width));
    for (int y = 0; y < target.height; ++y) {
        const Span rows = spanOf(y, source.height, target.height);
        const auto lineOf = [&](int sy) {
            return source.pixels + static_cast<std::ptrdiff_t>(sy) * source.stride;
        };
        // A target row over one source row reads that row in place.
        const std::uint32_t* row = lineOf(rows.first);
        if (rows.last - rows.first > 1) {
            std::copy(row, row + source.width, folded.begin());
            for (int sy = rows.first + 1; sy < rows.last && sy < source.height; ++sy) {
                const std::uint32_t* line = lineOf(sy);
                for (int sx = 0; sx < source.width; ++sx)
                    folded[static_cast<std::size_t>(sx)] |= line[sx];
            }
            row = folded.data();
        }
        std::uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
        if (shrinking) {
            // The columns' spans lie end to end: one pass over the row.
            int sx = 0;
            for (int x = 0; x < target.width; ++x) {
                std::uint32_t pixel = 0;
                for (const int end = columns[static_cast<std::size_t>(x)].last; sx < end; ++sx)
                    pixel |= row[sx];
                out[x] = pixel;
            }
            continue;
        }
        for (int x = 0; x < target.width; ++x)
            out[x] = row[columns[static_cast<std::size_t>(x)].first];
    }
}

void orOnto(ConstPixelView source, PixelView target) {
    const int width = std::min(source.width, target.width);
    const int height = std::min(source.height, target.height);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* in = source.pixels + static_cast<std::ptrdiff_t>(y) * source.stride;
        std::uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(y) * target.stride;
        for (int x = 0; x < width; ++x) out[x] |= in[x];
    }
}

}  // namespace candles
