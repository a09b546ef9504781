// Login replies, server entries and every TRADE and QUERY grammar.
#include "client/net/LoginReply.h"
#include "client/net/TradeGrammar.h"

#include <cstdint>
#include <string>

// Each parser gets the whole input with no selector byte, and every result is thrown away. Only a
// crash or abort counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    (void)net::parseLoginReply(body, net::ReplyLink::Login);
    (void)net::parseLoginReply(body, net::ReplyLink::Typed);
    (void)net::parseTradePushes(body);
    (void)net::parsePositionList(body);
    (void)net::parseOrderList(body);
    (void)net::parseExecOrders(body);
    (void)net::parseSummaryResult(body);
    (void)net::parseEditPwdResult(body);
    return 0;
}
