#include "platform/TcpClient.h"

#include "platform/ClockGrid.h"
#include "platform/NetworkThread.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <asio.hpp>

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

namespace {
constexpr int kKeepAliveIdleSeconds = 20;
constexpr int kKeepAliveIntervalSeconds = 5;
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr auto kResolveDeadline = std::chrono::seconds(3);
}  // namespace

// The socket, its timer and the outbox are touched on the network thread only: every other
// thread posts its work there. `mutex` guards the session bookkeeping (state, session number,
// the synchronous start's result). Each start opens a new session; handlers of an older session
// find the number changed and do nothing, which is how stop() cancels without waiting. Handlers
// keep the Impl alive; the client's destructor waits for a callback in progress, so none runs
// into a destroyed listener.
struct TcpClient::Impl : std::enable_shared_from_this<Impl> {
    TcpClient& owner;
    TcpClientListener& listener;
    NetworkThread& network = NetworkThread::instance();
    asio::ip::tcp::socket socket{network.io()};     // network thread only
    asio::steady_timer connectTimer{network.io()};  // network thread only
    asio::steady_timer readTimer{network.io()};     // network thread only
    std::atomic<std::chrono::milliseconds::rep> readPauseMs{0};
    std::deque<std::string> outbox;  // network thread only
    // Bytes handed to send() and not yet written or dropped: bounded, so that a peer that does
    // not read cannot make the process grow without end.
    std::atomic<std::size_t> queuedBytes{0};
    std::array<char, kReadChunk> readBuffer{};

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::atomic<int> state{Stopped};
    std::uint64_t session = 0;
    bool connectFinished = false;
    bool connectSucceeded = false;
    bool ownerGone = false;
    int callbacksRunning = 0;

    Impl(TcpClient& client, TcpClientListener& l) : owner(client), listener(l) {}

    bool current(std::uint64_t expected) const {
        std::lock_guard lock(mutex);
        return session == expected;
    }

    // Ends the session from any thread; the socket closes on the network thread.
    void endSessionLocked() {
        ++session;
        connectFinished = true;
        connectSucceeded = false;
        state = Stopped;
        changed.notify_all();
        asio::post(network.io(), [self = shared_from_this()] { self->closeSocket(); });
    }

    void closeSocket() {
        asio::error_code ignored;
        connectTimer.cancel();
        readTimer.cancel();
        socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        lowWater = 1;
        dropOutbox();
    }

    // Runs `call` on the listener when the session is still current and the owner is there.
    template <typename Call>
    void report(std::uint64_t expected, bool evenIfStale, Call call) {
        {
            std::lock_guard lock(mutex);
            if (ownerGone || (!evenIfStale && session != expected)) return;
            ++callbacksRunning;
        }
        call();
        std::lock_guard lock(mutex);
        --callbacksRunning;
        changed.notify_all();
    }

    void detachOwner() {
        std::unique_lock lock(mutex);
        endSessionLocked();
        ownerGone = true;
        if (!network.isCurrent()) changed.wait(lock, [this] { return callbacksRunning == 0; });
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
            endSessionLocked();
        }
        report(expected, true, [&] {
            if (reportAsClose)
                listener.onClose(owner);
            else
                listener.onError(owner, operation, error.value());
        });
    }

    // The endpoints of a host name, through the resolver within a deadline (off the network
    // thread: a synchronous start waits for them).
    std::optional<asio::ip::tcp::resolver::results_type> resolve(const std::string& host,
                                                                 std::uint16_t port) {
        asio::ip::tcp::resolver resolver(network.io());
        auto pending = std::make_shared<std::promise<asio::ip::tcp::resolver::results_type>>();
        auto result = pending->get_future();
        resolver.async_resolve(host, std::to_string(port),
                               [pending](const asio::error_code& e, auto found) {
                                   if (e) found = {};
                                   pending->set_value(found);
                               });
        if (result.wait_for(kResolveDeadline) != std::future_status::ready) {
            resolver.cancel();
            result.wait();  // the cancelled resolution completes promptly
            return std::nullopt;
        }
        auto found = result.get();
        if (found.empty()) return std::nullopt;
        return found;
    }

    bool start(const std::string& host, std::uint16_t port, bool asyncConnect,
               std::chrono::milliseconds timeout) {
        if (state != Stopped) return false;
        const bool wait = !asyncConnect && !network.isCurrent();
        asio::error_code notAnAddress;
        const auto address = asio::ip::make_address(host, notAnAddress);
        std::optional<asio::ip::tcp::resolver::results_type> endpoints;
        if (!notAnAddress)
            endpoints = asio::ip::tcp::resolver::results_type::create(
                asio::ip::tcp::endpoint(address, port), host, std::to_string(port));
        else if (wait && !(endpoints = resolve(host, port)))
            return false;
        std::unique_lock lock(mutex);
        if (state != Stopped) return false;
        const std::uint64_t expected = ++session;
        state = Starting;
        connectFinished = false;
        connectSucceeded = false;
        if (!endpoints) {
            // A name for an asynchronous start: resolved on the network thread without blocking
            // it; a failure is reported as the connect's.
            asio::post(network.io(), [self = shared_from_this(), expected, host, port, timeout] {
                self->resolveThenConnect(expected, host, port, timeout);
            });
            return true;
        }
        asio::post(network.io(),
                   [self = shared_from_this(), expected, endpoints = *endpoints, timeout, wait] {
                       self->connect(expected, endpoints, timeout, wait);
                   });
        if (!wait) return true;
        changed.wait(lock, [&] { return connectFinished || session != expected; });
        return connectSucceeded && session == expected;
    }

    void resolveThenConnect(std::uint64_t expected, const std::string& host, std::uint16_t port,
                            std::chrono::milliseconds timeout) {
        if (!current(expected)) return;
        auto resolver = std::make_shared<asio::ip::tcp::resolver>(network.io());
        auto deadline = std::make_shared<asio::steady_timer>(network.io(), kResolveDeadline);
        deadline->async_wait([resolver](const asio::error_code& error) {
            if (!error) resolver->cancel();
        });
        resolver->async_resolve(
            host, std::to_string(port),
            [self = shared_from_this(), expected, timeout, deadline, resolver](
                const asio::error_code& error, const asio::ip::tcp::resolver::results_type& found) {
                deadline->cancel();
                if (error || found.empty())
                    return self->onConnected(expected, error ? error : asio::error::host_not_found,
                                             true);
                self->connect(expected, found, timeout, false);
            });
    }

    // On the network thread: a fresh socket connects, within the deadline (a dropped SYN is a
    // failure too).
    void connect(std::uint64_t expected, const asio::ip::tcp::resolver::results_type& endpoints,
                 std::chrono::milliseconds timeout, bool wait) {
        if (!current(expected)) return;
        asio::error_code ignored;
        socket.close(ignored);
        dropOutbox();
        auto self = shared_from_this();
        connectTimer.expires_after(timeout);
        connectTimer.async_wait([self, expected](const asio::error_code& error) {
            if (error || !self->current(expected) || self->state != Starting) return;
            asio::error_code closing;
            self->socket.close(closing);  // the connect handler sees the abort
        });
        asio::async_connect(
            socket, endpoints,
            [self, expected, wait](const asio::error_code& e, const asio::ip::tcp::endpoint&) {
                self->onConnected(expected, e, !wait);
            });
    }

    void onConnected(std::uint64_t expected, const asio::error_code& error, bool reportFailure) {
        if (error) {
            bool current = false;
            {
                std::lock_guard lock(mutex);
                current = session == expected;
                if (current) endSessionLocked();
            }
            if (current && reportFailure)
                report(expected, true,
                       [&] { listener.onError(owner, SocketOperation::Connect, error.value()); });
            return;
        }
        {
            std::lock_guard lock(mutex);
            if (session != expected) return;
            state = Started;
        }
        connectTimer.cancel();
        setKeepAlive();
        // Paused reads take what has come without waiting; asynchronous reads are not affected.
        asio::error_code ignored;
        socket.non_blocking(true, ignored);
        // The connect report comes before a synchronous start returns, as callers rely on.
        report(expected, false, [&] { listener.onConnect(owner); });
        {
            std::lock_guard lock(mutex);
            if (session == expected) {
                connectFinished = true;
                connectSucceeded = true;
            }
            changed.notify_all();
        }
        readNext(expected);
    }

    void readNext(std::uint64_t expected) {
        if (!current(expected)) return;
        setReadLowWater(1);
        socket.async_read_some(
            asio::buffer(readBuffer),
            [self = shared_from_this(), expected](const asio::error_code& error, std::size_t n) {
                self->onRead(expected, error, n);
            });
    }

    void onRead(std::uint64_t expected, const asio::error_code& error, std::size_t n) {
        if (!current(expected)) return;
        if (error) {
            fail(expected, SocketOperation::Receive, error, error == asio::error::eof);
            return;
        }
        report(expected, false, [&] { listener.onReceive(owner, readBuffer.data(), n); });
        // A read that emptied the socket waits for the next point of the pause's grid: what
        // arrives meanwhile comes in one read, and every client with that pause reads then, in
        // one wake of the thread.
        const std::chrono::milliseconds pause{readPauseMs.load()};
        if (pause.count() <= 0) return readNext(expected);
        if (n == readBuffer.size()) {
            asio::post(network.io(),
                       [self = shared_from_this(), expected] { self->readPaused(expected); });
            return;
        }
        waitForGridPoint(expected, pause);
    }

    void waitForGridPoint(std::uint64_t expected, std::chrono::milliseconds pause) {
        setReadLowWater(kPauseLowWater);
        readTimer.expires_at(nextGridPoint(std::chrono::steady_clock::now(), pause));
        readTimer.async_wait([self = shared_from_this(), expected](const asio::error_code& error) {
            if (!error) self->readPaused(expected);
        });
    }

    // At a point of the grid: takes what has come, without waiting for more, and the socket's
    // low-water mark stays raised from one point to the next. When nothing has come, the read
    // waits for the next arrival instead: a quiet link wakes nobody until it speaks.
    void readPaused(std::uint64_t expected) {
        if (!current(expected)) return;
        const std::chrono::milliseconds pause{readPauseMs.load()};
        if (pause.count() <= 0) return readNext(expected);
        asio::error_code error;
        const std::size_t n = socket.read_some(asio::buffer(readBuffer), error);
        if (error == asio::error::would_block || error == asio::error::try_again)
            return readNext(expected);
        onRead(expected, error, n);
    }

    // While a read pauses, the socket does not report what arrives (each arrival would wake the
    // thread for nothing) until this much waits; a close or an error is found by the read at the
    // next grid point.
    static constexpr int kPauseLowWater = 32 * 1024;
    int lowWater = 1;  // the socket's; a new socket's is 1
    void setReadLowWater(int bytes) {
        if (bytes == lowWater) return;
        lowWater = bytes;
        ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes);
    }

    // On the network thread: queues the bytes and starts writing when nothing is in flight.
    void dropOutbox() {
        for (const std::string& bytes : outbox) queuedBytes -= bytes.size();
        outbox.clear();
    }

    void enqueue(std::uint64_t expected, std::string bytes) {
        if (!current(expected)) {
            queuedBytes -= bytes.size();
            return;
        }
        outbox.push_back(std::move(bytes));
        if (outbox.size() == 1) writeFront(expected);
    }

    void writeFront(std::uint64_t expected) {
        asio::async_write(
            socket, asio::buffer(outbox.front()),
            [self = shared_from_this(), expected](const asio::error_code& error, std::size_t) {
                self->onWritten(expected, error);
            });
    }

    void onWritten(std::uint64_t expected, const asio::error_code& error) {
        if (error) {
            fail(expected, SocketOperation::Send, error, false);
            return;
        }
        if (!current(expected) || outbox.empty()) return;
        queuedBytes -= outbox.front().size();
        outbox.pop_front();
        if (!outbox.empty()) writeFront(expected);
    }
};

TcpClient::TcpClient(TcpClientListener& listener)
    : impl_(std::make_shared<Impl>(*this, listener)) {}

void TcpClient::setReadPause(std::chrono::milliseconds pause) {
    impl_->readPauseMs = pause.count();
}

TcpClient::~TcpClient() {
    impl_->detachOwner();
}

bool TcpClient::start(const std::string& host, std::uint16_t port, bool asyncConnect) {
    return impl_->start(host, port, asyncConnect, connectTimeout_);
}

bool TcpClient::stop() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->state == Stopped) return false;
    impl_->state = Stopping;
    impl_->endSessionLocked();
    return true;
}

bool TcpClient::send(const char* data, std::size_t length) {
    Impl& d = *impl_;
    std::uint64_t expected = 0;
    {
        std::lock_guard lock(d.mutex);
        if (d.state != Started) return false;
        expected = d.session;
    }
    if (d.queuedBytes.fetch_add(length) + length > kMaxQueuedBytes) {
        d.queuedBytes -= length;
        return false;
    }
    asio::post(d.network.io(),
               [self = impl_, expected, bytes = std::string(data, length)]() mutable {
                   self->enqueue(expected, std::move(bytes));
               });
    return true;
}

TcpClient::State TcpClient::state() const {
    return static_cast<State>(impl_->state.load());
}

}  // namespace platform
