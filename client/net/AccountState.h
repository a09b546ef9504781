#pragma once

#include "client/net/LoginReply.h"

#include <atomic>

namespace net {

inline constexpr unsigned kLinkEventMessage = 11102;  // wParam 3 TRADE / 4 QUERY, lParam the state
inline constexpr unsigned kPositionPushMessage = 11103;  // wParam PositionRecord*
inline constexpr unsigned kSummaryPushMessage = 11104;   // wParam SummaryRecord*
inline constexpr unsigned kEditPasswordMessage = 11112;  // wParam the result text (std::string*)
inline constexpr unsigned kInitialOrderListMessage = 11074;
inline constexpr unsigned kInitialPositionMessage = 11075;
inline constexpr unsigned kInitialSummaryMessage = 11076;

// The states of the TRADE and QUERY links, as the link-event message carries them in lParam.
enum LinkState : int {
    kLinkConnected = 1,
    kLinkLost = -1,       // lost, reconnecting
    kLinkForcedOut = 2,   // the same account logged in elsewhere
    kLinkNoAccount = -2,  // no trading account (no TRADE link in the session)
};
// The account links as the link-event message names them in wParam.
inline constexpr int kTradeLink = static_cast<int>(LinkType::Trade);
inline constexpr int kQueryLink = static_cast<int>(LinkType::Query);

inline constexpr int kBusyIdle = 0;
inline constexpr int kBusyInitialising = 8;

// The main window's account-link state that the TRADE and QUERY workers read and write: the two
// link states (1 connected, -1 lost, 2 forced out, -2 no trading account), the routing slots that
// say which message receives the next result of a kind, the busy slot and the query wait counter.
struct AccountState {
    std::atomic<int> tradeState{kLinkNoAccount};
    std::atomic<int> queryState{kLinkLost};

    std::atomic<unsigned> orderInfoSlot{0};
    std::atomic<unsigned> executedOrdersSlot{0};
    std::atomic<unsigned> orderListSlot{0};
    std::atomic<unsigned> positionSlot{0};
    std::atomic<unsigned> summarySlot{0};

    std::atomic<int> busyKind{kBusyIdle};
    std::atomic<int> queryWaitTicks{0};
    std::atomic<int> orderListRequestNumber{1};
};

}  // namespace net
