#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class TcpClient;

enum class SocketOperation { Connect = 1, Send = 2, Receive = 3, Close = 4 };

// Listener callbacks run on the client's own thread. They may call start(), stop() and send()
// on the same client; they must not destroy it.
class TcpClientListener {
  public:
    virtual ~TcpClientListener() = default;
    virtual void onConnect(TcpClient& client) {}
    virtual void onReceive(TcpClient& client, const char* data, std::size_t length) = 0;
    // The peer closed the connection. A stop() of our own does not report a close.
    virtual void onClose(TcpClient& client) {}
    virtual void onError(TcpClient& client, SocketOperation operation, int errorCode) {}
};

// A TCP client with the operations and states the server links rely on:
// 0 starting, 1 started (connected), 2 stopping, 3 stopped. Keep-alive is on
// (20000 ms idle, 5000 ms between probes).
class TcpClient {
  public:
    enum State : int { Starting = 0, Started = 1, Stopping = 2, Stopped = 3 };

    explicit TcpClient(TcpClientListener& listener);
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Starts a connection attempt; false when the client is not stopped or the host does not
    // resolve. With asyncConnect false the call returns once connected (true) or failed (false);
    // a failure is then reported by the result alone. Called from a listener callback, a
    // synchronous start cannot wait for its own thread and behaves as an asynchronous one.
    bool start(const std::string& host, std::uint16_t port, bool asyncConnect);
    // Closes the connection at once, from any thread, without waiting for callbacks in progress.
    bool stop();
    // Queues the bytes for sending; false unless connected.
    bool send(const char* data, std::size_t length);
    State state() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
