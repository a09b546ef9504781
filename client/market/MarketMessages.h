#pragma once

// Window messages of the market feed; records are valid only during the synchronous send.
namespace market {

inline constexpr unsigned kQuoteBlockMessage = 11110;  // wParam QuoteBlock*
inline constexpr unsigned kContractListMessage =
    11111;  // wParam ContractListHeader*, lParam ContractTable*
inline constexpr unsigned kDepthBookMessage = 11056;  // lParam DepthBook*
// wParam the link (as QuoteBlock::link), lParam whole seconds the connected link has been silent
// while its product trades; 0 once it speaks again.
inline constexpr unsigned kLinkQuietMessage = 11118;

}  // namespace market
