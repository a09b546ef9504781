/*
 * Builds each wire command by plain concatenation. The three login commands hash their secrets
 * with md5hex before sending; the order, query and password commands join their arguments with '|'
 * or '#' as given, without escaping.
 */
#include "client/net/Commands.h"

#include "common/Md5.h"

namespace net::commands {
namespace {

// Appends the parts in order with no separator.
std::string join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) text.append(part);
    return text;
}

}  // namespace

std::string accountLogin(std::string_view user, std::string_view passwordDigest) {
    // User "u" and digest "d" give md5hex("ud"), then "login@uName:u#uPwd:" hash "#@".
    const std::string hash = common::md5hex(join({user, passwordDigest}));
    return join({"login@uName:", user, "#uPwd:", hash, "#@"});
}

std::string linkRelogin(std::string_view user, std::string_view passwordDigest,
                        std::string_view entryName) {
    const std::string hash = common::md5hex(join({user, passwordDigest}));
    // Same hash as accountLogin, with the entry's name added.
    return join({"login@uName:", user, "#uPwd:", hash, "#uContract:", entryName, "#@"});
}

std::string linkLogin(std::string_view passwordDigest, std::string_view mark,
                      std::string_view entryKey, std::string_view user,
                      std::string_view loginRange) {
    // Only the key is hashed; the user and login range go in clear.
    const std::string key = common::md5hex(join({passwordDigest, mark, entryKey}));
    return join({"login@mark:", key, "#name:", user, "#loginrange:", loginRange, "#@"});
}

std::string newOrder(std::string_view code, std::string_view price, std::string_view quantity,
                     std::string_view side, std::string_view type, std::string_view clientOrderId) {
    return join(
        {"neworder@", code, "|", price, "|", quantity, "|", side, "|", type, "|", clientOrderId});
}

std::string cancelOrder(std::string_view orderId) {
    return join({"cancleorder@", orderId});
}

std::string ordersByState(int kind, int requestNumber) {
    // ordersByState(2, 7) gives "querystateorders@2#7#".
    return "querystateorders@" + std::to_string(kind) + "#" + std::to_string(requestNumber) + "#";
}

std::string ordersByDate(int kind, std::string_view startDate, std::string_view endDate,
                         int requestNumber) {
    return join({"querydateorders@", std::to_string(kind), "#", startDate, "#", endDate, "#",
                 std::to_string(requestNumber), "#"});
}

std::string position() {
    return "queryposition@";
}
std::string summary() {
    return "querysummary@";
}

std::string changePassword(std::string_view currentDigest, std::string_view newDigest) {
    // Both digests are sent as given, without another hash.
    return join({"editpwd@", currentDigest, "#", newDigest, "#"});
}

}  // namespace net::commands
