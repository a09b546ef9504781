/*
 * Cuts login reply bodies into their named pieces and server entries. Each entry is parsed by
 * parseServerEntry, which also fills a market entry's session hours.
 */
#include "client/net/LoginReply.h"

#include "client/net/TextSplit.h"

namespace net {

ServerEntry parseServerEntry(std::string_view text) {
    const std::string plain = removeAll(text, "&");
    const auto pieces = leadSplit(plain, "|");
    ServerEntry entry;
    for (size_t i = 0; i < pieces.size() && i < 10; ++i)
        entry.fields[i] = i == 0 ? std::string(pieces[i]) : removeAll(pieces[i], "|");
    entry.fieldCount = static_cast<int>(std::min<size_t>(pieces.size(), 10));
    entry.setTradingHours();
    return entry;
}

void ServerEntry::setTradingHours() {
    if (!is(LinkType::Market)) return;
    fields[10] = "06:00";
    fields[11] = "24:00";
}

LoginReply parseLoginReply(std::string_view body, ReplyLink link) {
    const std::string_view text = afterAtSign(body);
    const auto pieces =
        link == ReplyLink::Login ? leadSplit(text, "#") : leadSplitTailDropped(text, "#");
    LoginReply reply;
    reply.pieceCount = pieces.size();
    const auto piece = [&](size_t i, std::string_view key) {
        // A piece loses its key text, so "#mark:M" gives "M"; a missing piece gives an empty
        // string.
        return i < pieces.size() ? removeAll(pieces[i], key) : std::string();
    };
    reply.mark = piece(1, "#mark:");
    reply.code = piece(2, "#code:");
    reply.trademark = piece(3, "#trademark:");
    reply.loginRange = piece(4, "#loginrange:");
    reply.serverListText = piece(5, "#markserver:");
    const auto servers = leadSplit(reply.serverListText, "&");
    // The last "&"-piece is not an entry: "E1&E2&" cuts to E1, &E2 and &, and gives two entries.
    for (size_t i = 0; i + 1 < servers.size(); ++i)
        reply.entries.push_back(parseServerEntry(servers[i]));
    return reply;
}

}  // namespace net
