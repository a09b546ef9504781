#pragma once

// The numbered messages and commands of the main window and its quote board pages, in one place.
// Workers and plug-ins post or send these; each window's onMessage switch names them.
namespace ui {

inline constexpr unsigned kStatusTextMessage = 1025;   // wParam pane, lParam const std::string*
inline constexpr unsigned kServerClockMessage = 1912;  // lParam the offset in seconds
inline constexpr unsigned kKeyViewMessage = 11073;     // wParam 0 Enter, 1 Esc

// The quote board pages.
inline constexpr unsigned kBoardUpdateRowMessage = 11080;  // wParam row, lParam const BoardRow*
inline constexpr unsigned kBoardFitMessage = 11035;
inline constexpr unsigned kBoardSelectionMessage = 2029;  // lParam &selected index
inline constexpr unsigned kBoardDoubleClickMessage = 11078;

// The toolbar buttons 0 to 11, in order.
inline constexpr unsigned kToolbarMessages[12] = {11059, 11062, 11063, 11064, 11065, 11066,
                                                  11067, 11068, 11069, 11070, 11071, 11072};

// The caption buttons' commands.
enum CaptionCommand : int {
    kCaptionClose = 110,
    kCaptionMaximise = 111,
    kCaptionMinimise = 112,
    kCaptionTradePanel = 113,
};

}  // namespace ui
