/*
 * Reads and writes the window's remembered state as keys of one profile section. On load, each
 * value out of range is clamped or dropped. A remembered frame is tested against a screen area
 * before it is used.
 */
#include "client/ui/core/WindowMemory.h"

#include "client/ui/core/MainWindowMessages.h"
#include "platform/Profile.h"
#include "plugins/candles/core/Indicators.h"

#include <algorithm>

namespace ui {
namespace {

constexpr std::string_view kSection = "Window";
constexpr int kLeastWidth = 600, kLeastHeight = 300;  // the window's minimum size
constexpr int kLargest = 20000;
constexpr int kGrabbable = 100;  // of the frame's width and its caption on the screen

bool isPeriod(int period) {
    return std::find(std::begin(kToolbarPeriods), std::end(kToolbarPeriods), period) !=
           std::end(kToolbarPeriods);
}

}  // namespace

WindowMemory WindowMemory::load(const std::filesystem::path& file) {
    const platform::Profile profile(file);
    const auto read = [&](std::string_view key, int fallback) {
        return profile.readInt(kSection, key, fallback);
    };
    WindowMemory m;
    // Positions are clamped to kLargest either way rather than dropped.
    m.x = std::clamp(read("X", 0), -kLargest, kLargest);
    m.y = std::clamp(read("Y", 0), -kLargest, kLargest);
    m.width = read("Width", 0);
    m.height = read("Height", 0);
    // A size below the window's minimum or above kLargest drops both dimensions, so a width of 0
    // means no frame.
    if (m.width < kLeastWidth || m.height < kLeastHeight || m.width > kLargest ||
        m.height > kLargest)
        m.width = m.height = 0;
    // Maximised unless 0 was stored, and always when no frame survived, so a dropped frame opens
    // maximised.
    m.maximised = read("Maximised", 1) != 0 || m.width == 0;
    m.deskHeight = std::clamp(read("DeskHeight", 0), 0, kLargest);
    m.tab = profile.readString(kSection, "Tab");
    // An over-long caption is dropped, which selects the first tab.
    if (m.tab.size() > 64) m.tab.clear();
    m.period = read("Period", 0);
    // A period not on the toolbar, or none stored, falls back to daily.
    if (!isPeriod(m.period)) m.period = 0;
    m.indicator = read("Indicator", 0);
    if (m.indicator < 0 || m.indicator >= candles::kIndicatorCount) m.indicator = 0;
    return m;
}

bool WindowMemory::save(const std::filesystem::path& file) const {
    const platform::Profile profile(file);
    const auto write = [&](std::string_view key, int value) {
        return profile.writeString(kSection, key, std::to_string(value));
    };
    // The && chain stops at the first failed write, so later keys keep their previous values.
    return write("X", x) && write("Y", y) && write("Width", width) && write("Height", height) &&
           write("Maximised", maximised ? 1 : 0) && write("DeskHeight", deskHeight) &&
           profile.writeString(kSection, "Tab", tab) && write("Period", period) &&
           write("Indicator", indicator);
}

bool WindowMemory::frameFits(int screenX, int screenY, int screenWidth, int screenHeight) const {
    if (width == 0) return false;
    // The overlap of the frame's horizontal span with the screen's, negative when they do not
    // meet. Example: x -500, width 600, screen from 0 with width 1920 gives min(100, 1920) -
    // max(-500, 0) = 100, just grabbable.
    const int visibleWidth = std::min(x + width, screenX + screenWidth) - std::max(x, screenX);
    // The frame's top and a 20-pixel caption band must lie within the screen's height.
    const bool captionOnScreen = y >= screenY && y + 20 <= screenY + screenHeight;
    return visibleWidth >= kGrabbable && captionOnScreen;
}

}  // namespace ui
