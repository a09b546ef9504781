#include "platform/TcpClient.h"

#include "tests/support/LoopbackPeer.h"

#include <gtest/gtest.h>

#include <asio.hpp>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::SocketOperation;
using platform::TcpClient;
using testing_support::LoopbackPeer;

// Records what the client reports, in order, as the link code would see it.
class Recorder : public platform::TcpClientListener {
  public:
    void onConnect(TcpClient& client) override { note("connect", client); }
    void onReceive(TcpClient&, const char* data, std::size_t length) override {
        std::lock_guard lock(mutex_);
        ++reads;
        received_.append(data, length);
        changed_.notify_all();
    }
    void onClose(TcpClient& client) override { note("close", client); }
    void onError(TcpClient& client, SocketOperation op, int code) override {
        note(op == SocketOperation::Connect ? "error:connect" : "error", client);
    }

    std::function<void(TcpClient&, const std::string&)> reaction;
    int reads = 0;

    bool waitForEvent(const std::string& event, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            return std::find(events_.begin(), events_.end(), event) != events_.end();
        });
    }
    bool waitForReceived(const std::string& text) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 5s, [&] { return received_ == text; });
    }
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<int> statesSeen() {
        std::lock_guard lock(mutex_);
        return states_;
    }

  private:
    void note(const std::string& event, TcpClient& client) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
            states_.push_back(client.state());
            changed_.notify_all();
        }
        if (reaction) reaction(client, event);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::vector<int> states_;
    std::string received_;
};

std::uint16_t closedPort() {
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    return probe.local_endpoint().port();  // closed again when the acceptor goes
}

TEST(TcpClient, ConnectsSendsReceivesAndSeesTheServerClose) {
    LoopbackPeer echo(true);
    Recorder recorder;
    TcpClient client(recorder);
    EXPECT_EQ(client.state(), TcpClient::Stopped);
    EXPECT_FALSE(client.send("x", 1));

    ASSERT_TRUE(client.start("127.0.0.1", echo.port(), false));
    EXPECT_EQ(client.state(), TcpClient::Started);
    ASSERT_TRUE(recorder.waitForEvent("connect"));
    EXPECT_FALSE(client.start("127.0.0.1", echo.port(), false));  // already started

    ASSERT_TRUE(client.send("^^5~~hello", 10));
    ASSERT_TRUE(client.send("world", 5));
    EXPECT_TRUE(recorder.waitForReceived("^^5~~helloworld"));

    echo.closeClient();
    ASSERT_TRUE(recorder.waitForEvent("close"));
    EXPECT_EQ(client.state(), TcpClient::Stopped);
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connect", "close"}));
    EXPECT_EQ(recorder.statesSeen(), (std::vector<int>{TcpClient::Started, TcpClient::Stopped}));
    EXPECT_FALSE(client.send("x", 1));

    // The same client connects again after a close.
    ASSERT_TRUE(client.start("127.0.0.1", echo.port(), false));
    EXPECT_TRUE(echo.waitForConnections(2, 5s));
}

// A peer that takes the connection and never reads: the bytes waiting to be written stay
// bounded, and the send that would pass the bound fails.
TEST(TcpClient, APeerThatDoesNotReadMakesSendsFailAtTheBound) {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    asio::ip::tcp::socket held(io);
    std::thread accepting([&] { acceptor.accept(held); });
    Recorder recorder;
    TcpClient client(recorder);
    ASSERT_TRUE(client.start("127.0.0.1", acceptor.local_endpoint().port(), false));
    accepting.join();
    const std::string megabyte(1 << 20, 'x');
    int sent = 0;
    while (sent < 200 && client.send(megabyte.data(), megabyte.size())) ++sent;
    // The bound and what the sockets' buffers took meanwhile, not the 200 MB asked.
    EXPECT_LE(sent, static_cast<int>(TcpClient::kMaxQueuedBytes >> 20) + 16);
    EXPECT_EQ(client.state(), TcpClient::Started);  // a refused send closes nothing
    client.stop();
}

TEST(TcpClient, AReadPauseGathersSmallWritesIntoFewReadsAndStillSeesTheClose) {
    LoopbackPeer peer;
    Recorder recorder;
    TcpClient client(recorder);
    client.setReadPause(300ms);
    ASSERT_TRUE(client.start("127.0.0.1", peer.port(), false));
    ASSERT_TRUE(peer.waitForConnections(1, 5s));
    std::string all;
    for (int i = 0; i < 20; ++i) {
        const std::string piece = "piece" + std::to_string(i) + ";";
        all += piece;
        peer.sendToClient(piece);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(recorder.waitForReceived(all));
    EXPECT_LE(recorder.reads, 3);  // the first read, then what the pauses gathered
    // A few bytes after the pauses found nothing more: the read waiting for them sees them.
    std::this_thread::sleep_for(700ms);
    peer.sendToClient("late;");
    EXPECT_TRUE(recorder.waitForReceived(all + "late;"));
    peer.closeClient();  // during a pause: seen by the read after it
    EXPECT_TRUE(recorder.waitForEvent("close"));
}

TEST(TcpClient, RefusedPortOrUnknownHostFailsASynchronousStartAndReportsAnAsynchronousOne) {
    const std::uint16_t port = closedPort();
    Recorder recorder;
    TcpClient client(recorder);
    EXPECT_FALSE(client.start("127.0.0.1", port, false));
    EXPECT_EQ(client.state(), TcpClient::Stopped);
    EXPECT_TRUE(recorder.events().empty());

    ASSERT_TRUE(client.start("127.0.0.1", port, true));
    ASSERT_TRUE(recorder.waitForEvent("error:connect"));
    EXPECT_EQ(client.state(), TcpClient::Stopped);

    // A name that does not resolve: the same, the asynchronous start resolving off the caller.
    Recorder unresolved;
    TcpClient named(unresolved);
    EXPECT_FALSE(named.start("no-such-host.invalid", port, false));
    EXPECT_EQ(named.state(), TcpClient::Stopped);
    ASSERT_TRUE(named.start("no-such-host.invalid", port, true));
    ASSERT_TRUE(unresolved.waitForEvent("error:connect"));
    EXPECT_EQ(named.state(), TcpClient::Stopped);
}

TEST(TcpClient, StopFromAnyThreadIncludingACallbackDoesNotDeadlock) {
    LoopbackPeer peer;
    Recorder recorder;
    TcpClient client(recorder);
    // A callback that stops and restarts its own client, as a reconnecting link does.
    int restarts = 0;
    recorder.reaction = [&](TcpClient& c, const std::string& event) {
        if (event == "connect" && restarts++ == 0) {
            EXPECT_TRUE(c.stop());
            EXPECT_EQ(c.state(), TcpClient::Stopped);
            EXPECT_TRUE(c.start("127.0.0.1", peer.port(), false));  // behaves as asynchronous
        }
    };
    ASSERT_TRUE(client.start("127.0.0.1", peer.port(), true));
    ASSERT_TRUE(peer.waitForConnections(2, 5s));
    ASSERT_TRUE(recorder.waitForEvent("connect"));
    for (int i = 0; i < 100 && recorder.events().size() < 2; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(recorder.events(), (std::vector<std::string>{"connect", "connect"}));

    EXPECT_TRUE(client.stop());  // a stop of our own reports no close
    EXPECT_FALSE(client.stop());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(recorder.events().size(), 2u);
}

}  // namespace
