#pragma once

#include "client/net/LinkFeed.h"
#include "client/net/LinkInbox.h"
#include "platform/TcpClient.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

// A typed link as a test drives it: a TCP client whose reads go through the client's own
// deframer, with helpers that wait for a body. It is also a LinkFeed for the feed workers.
class TestLink : public platform::TcpClientListener, public net::LinkFeed {
  public:
    TestLink() : client_(*this) {}
    ~TestLink() override { client_.stop(); }

    bool connect(std::uint16_t port) { return client_.start("127.0.0.1", port, false); }
    bool send(const std::string& text) { return client_.send(text.data(), text.size()); }
    void stop() { client_.stop(); }

    // Waits for a body that contains `text` (not past a close by the peer), keeping every body
    // that came before it; the bodies up to and including the match are consumed.
    std::string waitFor(const std::string& text,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::vector<std::string> bodies();  // everything received and not consumed yet
    bool closedByPeer() const;

    net::InboundBatch takeInbound() override;
    bool isConnected() const override { return client_.state() == platform::TcpClient::Started; }

    void onReceive(platform::TcpClient&, const char* data, std::size_t length) override;
    void onClose(platform::TcpClient&) override;
    void onError(platform::TcpClient&, platform::SocketOperation, int) override;

  private:
    net::LinkInbox inbox_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> seen_;
    bool closed_ = false;
    platform::TcpClient client_;  // last: destroyed first, so no callback outlives the rest
};

}  // namespace testing_support
