#pragma once

#include "client/net/AccountState.h"

// The numbered messages and commands of the main window and its quote board pages, in one place.
// Workers and plug-ins post or send these; each window's onMessage switch names them.
namespace ui {

inline constexpr unsigned kStatusTextMessage = 1025;   // wParam pane, lParam const std::string*
inline constexpr unsigned kServerClockMessage = 1912;  // lParam the offset in seconds
inline constexpr unsigned kKeyViewMessage = 11073;     // wParam 0 Enter, 1 Esc

// The chart views.
inline constexpr unsigned kOneLevelMessage = 1029;  // wParam 1: stop the depth link, keep the mode
inline constexpr unsigned kFiveLevelsMessage = 1030;    // start the depth link, five levels
inline constexpr unsigned kPacketLoadedMessage = 1032;  // wParam the period the candles loaded
inline constexpr unsigned kLiveTickMessage = 11057;     // lParam const QuoteRecord* (one tick)
inline constexpr unsigned kLoadOlderBarsMessage = 11109;
inline constexpr unsigned kHistoryDoneMessage =
    11120;  // lParam FetchResult*, from the fetch worker
inline constexpr unsigned kPositionChosenMessage = 1375;  // wParam const std::string* row text

// The quote board pages.
inline constexpr unsigned kBoardUpdateRowMessage = 11080;  // wParam row, lParam const BoardRow*
inline constexpr unsigned kBoardFitMessage = 11035;
inline constexpr unsigned kBoardSelectionMessage = 2029;  // lParam &selected index
inline constexpr unsigned kBoardDoubleClickMessage = 11078;

// The toolbar buttons 0 to 11, in order.
inline constexpr unsigned kToolbarMessages[12] = {11059, 11062, 11063, 11064, 11065, 11066,
                                                  11067, 11068, 11069, 11070, 11071, 11072};
enum ToolbarMessage : unsigned {
    kToolbarBoard = 11059,
    kToolbarRefresh = 11062,
    kToolbarZoomIn = 11063,
    kToolbarZoomOut = 11064,
    kToolbarTrend = 11065,
    kToolbarDaily = 11066,
    kToolbarSixtyMinutes = 11072,
};
// The candle periods of the toolbar's period buttons 11066..11072, in order.
inline constexpr int kToolbarPeriods[7] = {0, 1, 3, 5, 15, 30, 60};

// The window messages of the account links' results (the workers send to the slot set for them).
enum AccountResultMessage : unsigned {
    kFirstOrderList = net::kInitialOrderListMessage,  // 11074
    kFirstPositions = net::kInitialPositionMessage,   // 11075
    kFirstSummary = net::kInitialSummaryMessage,      // 11076
    kOrderReply = 11092,
    kCancelReply = 11093,
    kCancelAllReply = 11094,
    kAllOrders = 11095,
    kCancellableOrders = 11096,
    kFundsSummary = 11100,
    kHistoryOrders = 11101,
    kTradeDetails = 11115,
    kPositionPush = net::kPositionPushMessage,    // 11103
    kSummaryPush = net::kSummaryPushMessage,      // 11104
    kPasswordResult = net::kEditPasswordMessage,  // 11112
};

// The caption buttons' commands, and the system menu's own item.
enum CaptionCommand : int {
    kSystemAbout = 16,  // "关于 Velmora(&A)...": the about box
    kCaptionClose = 110,
    kCaptionMaximise = 111,
    kCaptionMinimise = 112,
    kCaptionTradePanel = 113,
};

}  // namespace ui
