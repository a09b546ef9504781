#pragma once

#include <cstdint>

// Colours are stored as 0x00BBGGRR values, as the records and settings keep them.
namespace common {

using ColorRef = std::uint32_t;

constexpr ColorRef rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) |
           (static_cast<ColorRef>(b) << 16);
}
constexpr std::uint8_t redOf(ColorRef c) {
    return c & 0xff;
}
constexpr std::uint8_t greenOf(ColorRef c) {
    return (c >> 8) & 0xff;
}
constexpr std::uint8_t blueOf(ColorRef c) {
    return (c >> 16) & 0xff;
}

// The market colours: rises red, falls green, unchanged light grey.
inline constexpr ColorRef kRiseColor = rgb(255, 60, 57);
inline constexpr ColorRef kFallColor = rgb(0, 231, 0);
inline constexpr ColorRef kFlatColor = rgb(231, 231, 231);

}  // namespace common
