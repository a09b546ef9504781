#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class TcpClient;

enum class SocketOperation { Connect = 1, Send = 2, Receive = 3, Close = 4 };

// Listener callbacks run on the process's one network thread. They may call start(), stop() and
// send() on the same client; they must not destroy it, and they must not block.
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
// (20000 ms idle, 5000 ms between probes). Every client shares one network thread; a connection
// attempt fails after its deadline, and a host name that does not resolve within 3 s fails the
// start. Destroying the client waits for a callback in progress.
class TcpClient {
  public:
    enum State : int { Starting = 0, Started = 1, Stopping = 2, Stopped = 3 };

    explicit TcpClient(TcpClientListener& listener);
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Starts a connection attempt; false when the client is not stopped. With asyncConnect false
    // the call returns once connected (true) or failed (false, also for a host name that does
    // not resolve); a failure is then reported by the result alone. An asynchronous start
    // resolves a host name on the network thread and reports a failure as onError(Connect).
    // Called from a listener callback, a synchronous start cannot wait for its own thread and
    // behaves as an asynchronous one.
    bool start(const std::string& host, std::uint16_t port, bool asyncConnect);
    // Closes the connection at once, from any thread, without waiting for callbacks in progress.
    bool stop();
    // Queues the bytes for sending; false unless connected, or when kMaxQueuedBytes would be
    // waiting to be written (a peer that stopped reading).
    bool send(const char* data, std::size_t length);
    static constexpr std::size_t kMaxQueuedBytes = 8u << 20;
    State state() const;
    // How long a connection attempt may take (5000 ms unless set).
    void setConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }
    // After a read that emptied the socket, the next read waits for the next whole multiple of
    // this on the steady clock (no wait unless set): for streams read in cycles anyway, fewer
    // and larger reads, and the clients of one pause read together.
    void setReadPause(std::chrono::milliseconds pause);

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
    std::chrono::milliseconds connectTimeout_{5000};
};

}  // namespace platform
