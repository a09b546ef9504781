#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

// A scripted TCP server on 127.0.0.1. Its port (port() tells it) is drawn below the range Linux
// hands out for outgoing connections (32768 up), so that no client's connection can hold it. It
// accepts any number of connections (the newest is "the client"), records what it receives, and
// can echo, answer through a script, send, or close the client's connection.
class LoopbackPeer {
  public:
    using Script = std::function<void(LoopbackPeer& peer, std::string_view received)>;

    explicit LoopbackPeer(bool echo = false);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::uint16_t port() const;
    void setScript(Script script);  // runs on the peer's thread for every read
    void sendToClient(std::string bytes);
    void closeClient();

    std::string received() const;
    std::size_t connections() const;
    bool waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const;
    bool waitForReceived(std::size_t bytes, std::chrono::milliseconds timeout) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
