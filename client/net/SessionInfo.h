#pragma once

#include "client/net/LoginReply.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace net {

// What the login leaves for the rest of the run: the credentials every link login needs, and the
// servers of each link type (1 market, 2 depth, 3 TRADE, 4 QUERY). The password itself is not
// kept: every hash of the protocol needs only md5hex(password), and so does the password check of
// the password change page.
class SessionInfo {
  public:
    void setUser(const std::string& user, const std::string& passwordDigest);
    std::string user() const;
    std::string passwordDigest() const;

    void setLoginServer(const std::string& host, std::uint16_t port);
    std::string loginHost() const;
    std::uint16_t loginPort() const;

    // Session parse of an account login reply: 1 with the lists filled, -2 refused, -4 bad data;
    // `message` gets the failure text (UTF-8).
    int parse(const std::string& reply, std::string& message);

    std::string mark() const;
    std::string code() const;
    std::string trademark() const;
    std::string loginRange() const;
    std::vector<ServerEntry> servers(LinkType type) const;

    // -1 before login, 0 simulated account, 1 real account.
    int accountMode() const;
    void setAccountMode(int mode);

  private:
    mutable std::mutex mutex_;
    std::string user_;
    std::string passwordDigest_;
    std::string loginHost_;
    std::uint16_t loginPort_ = 5001;
    std::string mark_, code_, trademark_, loginRange_, serverListText_;
    std::array<std::vector<ServerEntry>, 4> lists_;
    int accountMode_ = -1;
};

}  // namespace net
