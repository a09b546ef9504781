// An exchange whose entries refuse every link login for a minute: a market link keeps asking,
// but at a pace that leaves the servers alone.
#include "client/net/CNetwork.h"
#include "client/net/Commands.h"
#include "client/net/LoginReply.h"
#include "common/Md5.h"
#include "sim/ControlPort.h"
#include "sim/Exchange.h"
#include "tests/integration/ExchangeHarness.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing_support::TestLink;

// One line to the exchange's control port; its answer, or "" when the port did not answer.
std::string control(std::uint16_t port, const std::string& line) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    const timeval second{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string sent = line + "\n";
    std::string answer;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, sent.data(), sent.size(), 0) == static_cast<ssize_t>(sent.size())) {
        char c = 0;
        for (int i = 0; i < 64 && ::recv(fd, &c, 1, 0) == 1 && c != '\n'; ++i) answer += c;
    }
    ::close(fd);
    return answer;
}

// The real account's login reply, taken as the client's login does.
std::optional<net::LoginReply> accountLogin(const sim::ExchangeOptions& options) {
    TestLink login;
    if (!login.connect(options.loginRealPort())) return std::nullopt;
    login.send(net::commands::accountLogin(options.realUser, common::md5hex(options.realPassword)));
    return net::parseLoginReply(login.waitFor("loginresult"), net::ReplyLink::Login);
}

TEST(Reliability, RefusedLinkLoginsArePaced) {
    testing_support::TempFolder folder;
    sim::ExchangeOptions options;
    options.database = (folder / "exchange.sqlite").string();
    const auto exchange = testing_support::startExchange(options);
    const sim::ControlPort controlPort(*exchange);
    const auto reply = accountLogin(options);
    ASSERT_TRUE(reply.has_value());
    const net::ServerEntry* market = nullptr;
    for (const net::ServerEntry& entry : reply->entries)
        if (!market && entry.is(net::LinkType::Market)) market = &entry;
    ASSERT_NE(market, nullptr);
    ASSERT_EQ(control(options.controlPort(), "linklogin fail"), "ok");

    // The link's own waits, as the client runs them.
    net::CNetwork link(*market,
                       {options.realUser, common::md5hex(options.realPassword), reply->mark,
                        reply->loginRange, "127.0.0.1", options.loginRealPort()},
                       {});
    link.start();
    std::this_thread::sleep_for(60s);
    const int logins = link.connectAttempts();
    EXPECT_FALSE(link.isConnected() && !link.connecting());  // never logged in
    link.stop();
    std::printf("FIGURE link_logins_per_minute_refused %d\n", logins);
    EXPECT_GE(logins, 2);  // it does keep asking
    EXPECT_LE(logins, 12);
}

}  // namespace
