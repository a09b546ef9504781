// The replies that reach the client outside the quote and account streams, one grammar chosen by
// the first byte: the account login's session parse, the typed link's re-login and fresh-login
// replies (they rewrite host, port, key and mark), the market calendar's JSON replies and the
// bar history service's text (intraday, two-date trend and daily windows).
#include "client/net/CNetwork.h"
#include "client/net/SessionInfo.h"
#include "client/services/BarHistoryParser.h"
#include "client/services/MarketCalendarClient.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            net::SessionInfo session;
            std::string message;
            (void)session.parse(body, message);
            for (const net::LinkType type : net::kLinkTypes) (void)session.servers(type);
            break;
        }
        case 1: {
            net::ServerEntry entry = net::parseServerEntry("TRADE|a|b|127.0.0.1|7003|c|3|d|e|K");
            net::LinkCredentials credentials{"u", "d", "m", "r", "127.0.0.1", 5001};
            (void)net::CNetwork::applyRelogin(body, entry, credentials);
            (void)net::CNetwork::applyFreshLogin(body, entry, credentials);
            break;
        }
        case 3: {
            market::HistoryRequest trend = market::MarketClock::fillFromDates(
                "20160705", "20160706", "CL", market::kTrendPeriod);
            trend.secondEndTime = "05:00:00";
            (void)services::parseIntraday(body, trend);
            (void)services::parseIntraday(
                body, market::MarketClock::fillFromDates("20160705", "20160705", "CL", 5));
            (void)services::parseDaily(body, "20160101", "20161231");
            break;
        }
        default:
            (void)services::MarketCalendarClient::readMarketDayReply(body);
            (void)services::MarketCalendarClient::readCalendarReply(body);
            break;
    }
    return 0;
}
