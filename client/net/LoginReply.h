#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The kinds of typed link. Field 6 of a server entry names them "1" to "4", and the link events
// of the account links carry the same numbers.
enum class LinkType : int { Market = 1, Depth = 2, Trade = 3, Query = 4 };
inline constexpr LinkType kLinkTypes[] = {LinkType::Market, LinkType::Depth, LinkType::Trade,
                                          LinkType::Query};
inline std::string linkTypeText(LinkType type) {
    return std::to_string(static_cast<int>(type));
}

// One server of a login reply: twelve texts. 0 name, 3 host, 4 port, 6 link type (1 market,
// 2 depth, 3 TRADE, 4 QUERY), 9 entry key, 10 and 11 the session ("06:00", "24:00" for market
// entries); the others are carried as they came.
struct ServerEntry {
    std::array<std::string, 12> fields;
    int fieldCount = 0;  // fields 0..9 actually present in the reply

    const std::string& name() const { return fields[0]; }
    const std::string& host() const { return fields[3]; }
    const std::string& port() const { return fields[4]; }
    const std::string& type() const { return fields[6]; }
    const std::string& key() const { return fields[9]; }
    bool is(LinkType kind) const { return type() == linkTypeText(kind); }
    // A market entry (type 1) trades from 06:00 to 24:00: fields 10 and 11 say so.
    void setTradingHours();
};

// The pieces of a login reply (the account login on the login link, or a link login / link
// re-login reply on a typed link).
struct LoginReply {
    std::string mark;
    std::string code;
    std::string trademark;
    std::string loginRange;
    std::string serverListText;
    std::vector<ServerEntry> entries;
    std::size_t pieceCount = 0;  // pieces of the "#" cut
};

enum class ReplyLink { Login, Typed };

// Cuts a reply body "loginresult@status:1#mark:M#code:C#trademark:T#loginrange:R#markserver:
// E1&E2&...&#@". On the login link the pieces are cut keeping the tail, on a typed link the
// tail is dropped. Every "&"-piece but the last is an entry, so the list must end in "&".
LoginReply parseLoginReply(std::string_view body, ReplyLink link);

// One server entry: every "&" removed, then fields 0..9 of the "|" lead-keeping cut.
ServerEntry parseServerEntry(std::string_view text);

}  // namespace net
