#include "platform/TcpClient.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <asio.hpp>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

namespace {
constexpr int kKeepAliveIdleSeconds = 20;
constexpr int kKeepAliveIntervalSeconds = 5;
constexpr std::size_t kReadChunk = 64 * 1024;
}  // namespace

// Every use of the socket object happens under `mutex`; listener callbacks run without it.
// Each start opens a new session; handlers of an older session find the number changed and
// do nothing, which is how stop() cancels without waiting for the client's thread.
struct TcpClient::Impl {
    TcpClient& owner;
    TcpClientListener& listener;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    asio::ip::tcp::socket socket{io};
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable connectDone;
    std::atomic<int> state{Stopped};
    std::uint64_t session = 0;
    bool connectFinished = false;
    bool connectSucceeded = false;
    std::deque<std::string> outbox;
    std::array<char, kReadChunk> readBuffer{};

    Impl(TcpClient& client, TcpClientListener& l) : owner(client), listener(l) {
        thread = std::thread([this] { io.run(); });
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            closeLocked();
        }
        work.reset();
        io.stop();
        if (thread.joinable()) thread.join();
    }

    bool onOwnThread() const { return std::this_thread::get_id() == thread.get_id(); }

    void closeLocked() {
        ++session;
        asio::error_code ignored;
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        outbox.clear();
        connectFinished = true;
        connectSucceeded = false;
        state = Stopped;
        connectDone.notify_all();
    }

    void setKeepAlive() {
        asio::error_code ignored;
        socket.set_option(asio::socket_base::keep_alive(true), ignored);
        const int fd = socket.native_handle();
        const int idle = kKeepAliveIdleSeconds;
        const int interval = kKeepAliveIntervalSeconds;
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    }

    // Ends the session after a failure the peer or the network caused, then reports it.
    void fail(std::uint64_t expected, SocketOperation operation, const asio::error_code& error,
              bool reportAsClose) {
        {
            std::lock_guard lock(mutex);
            if (session != expected) return;
            closeLocked();
        }
        if (reportAsClose)
            listener.onClose(owner);
        else
            listener.onError(owner, operation, error.value());
    }

    void onConnected(std::uint64_t expected, const asio::error_code& error, bool reportFailure) {
        if (error) {
            bool current = false;
            {
                std::lock_guard lock(mutex);
                current = session == expected;
                if (current) closeLocked();
            }
            if (current && reportFailure)
                listener.onError(owner, SocketOperation::Connect, error.value());
            return;
        }
        {
            std::lock_guard lock(mutex);
            if (session != expected) return;
            setKeepAlive();
            state = Started;
        }
        // The connect report comes before a synchronous start returns, as callers rely on.
        listener.onConnect(owner);
        {
            std::lock_guard lock(mutex);
            if (session == expected) {
                connectFinished = true;
                connectSucceeded = true;
            }
            connectDone.notify_all();
        }
        readNext(expected);
    }

    void readNext(std::uint64_t expected) {
        std::lock_guard lock(mutex);
        if (session != expected) return;
        socket.async_read_some(asio::buffer(readBuffer),
                               [this, expected](const asio::error_code& error, std::size_t n) {
                                   onRead(expected, error, n);
                               });
    }

    void onRead(std::uint64_t expected, const asio::error_code& error, std::size_t n) {
        {
            std::lock_guard lock(mutex);
            if (session != expected) return;
        }
        if (error) {
            fail(expected, SocketOperation::Receive, error, error == asio::error::eof);
            return;
        }
        listener.onReceive(owner, readBuffer.data(), n);
        readNext(expected);
    }

    void writeFrontLocked(std::uint64_t expected) {
        asio::async_write(socket, asio::buffer(outbox.front()),
                          [this, expected](const asio::error_code& error, std::size_t) {
                              onWritten(expected, error);
                          });
    }

    void onWritten(std::uint64_t expected, const asio::error_code& error) {
        if (error) {
            fail(expected, SocketOperation::Send, error, false);
            return;
        }
        std::lock_guard lock(mutex);
        if (session != expected) return;
        outbox.pop_front();
        if (!outbox.empty()) writeFrontLocked(expected);
    }
};

TcpClient::TcpClient(TcpClientListener& listener)
    : impl_(std::make_unique<Impl>(*this, listener)) {}

TcpClient::~TcpClient() = default;

bool TcpClient::start(const std::string& host, std::uint16_t port, bool asyncConnect) {
    Impl& d = *impl_;
    if (d.state != Stopped) return false;
    asio::error_code error;
    asio::ip::tcp::resolver resolver(d.io);
    const auto endpoints = resolver.resolve(host, std::to_string(port), error);
    if (error || endpoints.empty()) return false;

    const bool wait = !asyncConnect && !d.onOwnThread();
    std::unique_lock lock(d.mutex);
    if (d.state != Stopped) return false;
    const std::uint64_t session = ++d.session;
    d.state = Starting;
    d.connectFinished = false;
    d.connectSucceeded = false;
    asio::async_connect(
        d.socket, endpoints,
        [&d, session, wait](const asio::error_code& e, const asio::ip::tcp::endpoint&) {
            d.onConnected(session, e, !wait);
        });
    if (!wait) return true;
    d.connectDone.wait(lock, [&] { return d.connectFinished || d.session != session; });
    return d.connectSucceeded && d.session == session;
}

bool TcpClient::stop() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->state == Stopped) return false;
    impl_->state = Stopping;
    impl_->closeLocked();
    return true;
}

bool TcpClient::send(const char* data, std::size_t length) {
    Impl& d = *impl_;
    std::lock_guard lock(d.mutex);
    if (d.state != Started) return false;
    d.outbox.emplace_back(data, length);
    if (d.outbox.size() == 1) d.writeFrontLocked(d.session);
    return true;
}

TcpClient::State TcpClient::state() const {
    return static_cast<State>(impl_->state.load());
}

}  // namespace platform
