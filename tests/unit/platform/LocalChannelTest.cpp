/*
 * Checks named local endpoints built on Unix datagram sockets. An endpoint is opened under a name
 * and can be found by it. A three-field message posted to the name reaches the sink with its
 * values intact. A second open of a taken name is refused. Datagrams of the wrong size are
 * dropped, and names that are paths are rejected. The fixture points XDG_RUNTIME_DIR at a
 * temporary folder for each test.
 */
#include "platform/LocalChannel.h"

#include "tests/support/RecordingSink.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace std::chrono_literals;
using platform::LocalEndpoint;
using testing_support::RecordingSink;

class LocalChannel : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
    testing_support::TempFolder runtime_;
};

TEST_F(LocalChannel, CarriesMessagesToTheWindowFoundByItsCaption) {
    RecordingSink window;
    EXPECT_FALSE(platform::localEndpointExists("GetHoralis"));
    EXPECT_FALSE(platform::postLocalMessage("GetHoralis", {1912, 1, 0}));
    {
        auto endpoint = LocalEndpoint::open("GetHoralis", window);
        ASSERT_TRUE(endpoint);
        EXPECT_TRUE(platform::localEndpointExists("GetHoralis"));
        EXPECT_FALSE(LocalEndpoint::open("GetHoralis", window));  // the name is taken

        ASSERT_TRUE(platform::postLocalMessage("GetHoralis", {1912, 20160701, -5}));
        ASSERT_TRUE(window.waitFor(1912, 1, 5s));
        const auto m = window.messagesOf(1912).front();
        EXPECT_EQ(m.wParam, 20160701u);
        EXPECT_EQ(m.lParam, -5);
        EXPECT_TRUE(m.sent);
    }
    EXPECT_FALSE(platform::localEndpointExists("GetHoralis"));
}

TEST_F(LocalChannel, DropsDatagramsOfTheWrongSizeAndRefusesPathsAsNames) {
    RecordingSink window;
    // replyEndpointName(77) is "wnd-77", the socket the raw datagram below is aimed at.
    auto endpoint = LocalEndpoint::open(platform::replyEndpointName(77), window);
    ASSERT_TRUE(endpoint);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = platform::localEndpointFolder() + "wnd-77";
    std::strcpy(address.sun_path, path.c_str());
    // A five-byte datagram is not a message; the endpoint must discard it, so only the later post
    // is recorded.
    ASSERT_EQ(::sendto(fd, "short", 5, 0, reinterpret_cast<sockaddr*>(&address), sizeof address),
              5);
    ::close(fd);
    ASSERT_TRUE(platform::postLocalMessage("wnd-77", {42, 1, 2}));
    ASSERT_TRUE(window.waitFor(42, 1, 5s));
    EXPECT_EQ(window.messages().size(), 1u);

    // Names climbing out of the endpoint folder are refused when opening and when posting.
    EXPECT_FALSE(LocalEndpoint::open("../escape", window));
    EXPECT_FALSE(platform::postLocalMessage("../wnd-77", {42, 1, 2}));
}

}  // namespace
