/*
 * Builds trade and query commands with the commands helpers and hands each to sendOn on the link
 * it belongs to. New orders and cancels go on the TRADE link; order, position, summary and
 * password queries go on the QUERY link. Arguments outside their checked ranges return kRefused
 * without sending. Passwords are sent only as md5hex digests.
 */
#include "client/net/TradeCommands.h"

#include "client/net/Commands.h"
#include "common/Md5.h"
#include "platform/TickCount.h"

#include <random>

namespace net {

int TradeCommands::newOrder(const std::string& code, const std::string& price,
                            const std::string& quantity, const std::string& side,
                            const std::string& type, const std::string& clientOrderId) {
    return sendOn(LinkType::Trade,
                  commands::newOrder(code, price, quantity, side, type, clientOrderId));
}

int TradeCommands::cancelOrder(const std::string& orderId) {
    // An empty order id is refused before anything is sent.
    if (orderId.empty()) return kRefused;
    return sendOn(LinkType::Trade, commands::cancelOrder(orderId));
}

int TradeCommands::ordersByState(int kind, int requestNumber) {
    // Only kinds 1 to 3 are sent.
    if (kind < 1 || kind > 3) return kRefused;
    return sendOn(LinkType::Query, commands::ordersByState(kind, requestNumber));
}

int TradeCommands::ordersByDate(int kind, const std::string& startDate, const std::string& endDate,
                                int requestNumber) {
    // A request number of zero is accepted; only negative ones are refused.
    if (kind < 1 || kind > 3 || requestNumber < 0) return kRefused;
    return sendOn(LinkType::Query, commands::ordersByDate(kind, startDate, endDate, requestNumber));
}

int TradeCommands::position() {
    return sendOn(LinkType::Query, commands::position());
}

int TradeCommands::summary() {
    return sendOn(LinkType::Query, commands::summary());
}

int TradeCommands::changePassword(const std::string& currentPassword,
                                  const std::string& newPassword) {
    // Both passwords are hashed here, so the command carries only their digests.
    return sendOn(LinkType::Query, commands::changePassword(common::md5hex(currentPassword),
                                                            common::md5hex(newPassword)));
}

std::string TradeCommands::newClientOrderId() {
    // Each thread seeds its own engine once, so threads share no state.
    thread_local std::mt19937 random{std::random_device{}()};
    // A random number from 0 to 9999 is followed by the tick count, both in decimal without
    // padding. For example, 42 and 123456 give "42123456".
    return std::to_string(random() % 10000) + std::to_string(platform::tickCount());
}

}  // namespace net
