#pragma once

#include <filesystem>
#include <string>

namespace ui {

// What the main window remembers of a trader's last session, in the user's settings file
// (section "Window"): its frame, whether it was maximised, the trade panel's height, the board's
// tab and the candle period. Values that make no sense read as not remembered.
struct WindowMemory {
    int x = 0;
    int y = 0;
    int width = 0;  // 0: no frame remembered
    int height = 0;
    bool maximised = true;
    int deskHeight = 0;  // 0: the default share
    std::string tab;     // the tab's caption, GBK; empty: the first
    int period = 0;      // a candle period of the toolbar (0 daily, minutes otherwise)
    int indicator = 0;   // of the candles: 0 MACD, 1 KDJ, 2 RSI, 3 BOLL

    static WindowMemory load(const std::filesystem::path& file);
    bool save(const std::filesystem::path& file) const;
    // The remembered frame, when it has a usable size and enough of it lies on the screen's
    // area to be grabbed (else the window opens maximised).
    bool frameFits(int screenX, int screenY, int screenWidth, int screenHeight) const;
};

}  // namespace ui
