#pragma once

#include <string>
#include <string_view>

// The texts of the client's commands, exactly as they go on the wire (GBK bytes in, GBK out).
// Each is sent as one write with no terminator beyond its own.
namespace net::commands {

// H = md5hex(user + md5hex(password)); the caller holds only md5hex(password).
std::string accountLogin(std::string_view user, std::string_view passwordDigest);
std::string linkRelogin(std::string_view user, std::string_view passwordDigest,
                        std::string_view entryName);
// K = md5hex(md5hex(password) + mark + entry key).
std::string linkLogin(std::string_view passwordDigest, std::string_view mark,
                      std::string_view entryKey, std::string_view user,
                      std::string_view loginRange);
std::string newOrder(std::string_view code, std::string_view price, std::string_view quantity,
                     std::string_view side, std::string_view type, std::string_view clientOrderId);
std::string cancelOrder(std::string_view orderId);
std::string ordersByState(int kind, int requestNumber);
std::string ordersByDate(int kind, std::string_view startDate, std::string_view endDate,
                         int requestNumber);
std::string position();
std::string summary();
std::string changePassword(std::string_view currentDigest, std::string_view newDigest);

}  // namespace net::commands
