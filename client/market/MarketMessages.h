#pragma once

// Window messages of the market feed; records are valid only during the synchronous send.
namespace market {

inline constexpr unsigned kQuoteBlockMessage = 11110;  // wParam QuoteBlock*
inline constexpr unsigned kContractListMessage =
    11111;  // wParam ContractListHeader*, lParam ContractTable*
inline constexpr unsigned kDepthBookMessage = 11056;  // lParam DepthBook*

}  // namespace market
