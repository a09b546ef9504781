#pragma once

#include "client/net/LoginReply.h"

#include <functional>
#include <string>

namespace net {

// The commands the window sends on the TRADE and QUERY links. Results: 0 sent, -3 an argument
// was refused (nothing is sent), -4 the link is missing or did not take the bytes.
class TradeCommands {
  public:
    static constexpr int kSent = 0;
    static constexpr int kRefused = -3;
    static constexpr int kSendFailed = -4;

    // Sends a text on the link "3_TRADE" (linkType "3") or "4_QUERY" ("4"); false when it could
    // not.
    using Sender = std::function<bool(LinkType link, const std::string& text)>;

    explicit TradeCommands(Sender sender) : sender_(std::move(sender)) {}

    int newOrder(const std::string& code, const std::string& price, const std::string& quantity,
                 const std::string& side, const std::string& type,
                 const std::string& clientOrderId);
    int cancelOrder(const std::string& orderId);
    int ordersByState(int kind, int requestNumber);
    int ordersByDate(int kind, const std::string& startDate, const std::string& endDate,
                     int requestNumber);
    int position();
    int summary();
    // Takes the passwords as typed and sends their digests.
    int changePassword(const std::string& currentPassword, const std::string& newPassword);

    // "%d%ld" of a random number 0 to 9999 and the milliseconds since the system started.
    static std::string newClientOrderId();

  private:
    int sendOn(LinkType link, const std::string& text) const {
        return sender_ && sender_(link, text) ? kSent : kSendFailed;
    }
    Sender sender_;
};

}  // namespace net
