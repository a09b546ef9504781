/*
 * Implements LoopbackPeer on an asio io_context run by one thread, where every accept, read, write
 * and close takes place. Impl keeps a chain of async accepts; each new connection replaces and
 * closes the previous client and starts its own chain of reads. Each read appends to received
 * under the mutex and wakes waiters, then echoes and runs the script. Calls from the test thread
 * either post work to the io thread or read the shared counters under the mutex.
 */
#include "tests/support/LoopbackPeer.h"

#include <asio.hpp>

#include <array>
#include <condition_variable>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

namespace testing_support {

using asio::ip::tcp;

namespace {

// A listening socket on a port drawn from [10000, 32768): above the usual services' ports and
// below those the system hands out for outgoing connections. A port in use is drawn again.
tcp::acceptor listenBelowEphemeral(asio::io_context& io) {
    // 64 draws from the 22768 ports in range; if the 64th bind also fails, its exception is
    // rethrown to the caller.
    constexpr int kLowest = 10000, kFirstEphemeral = 32768, kAttempts = 64;
    std::mt19937 draw{std::random_device{}()};
    std::uniform_int_distribution<int> port(kLowest, kFirstEphemeral - 1);
    for (int attempt = 1;; ++attempt) {
        try {
            // A port already in use makes the acceptor's constructor throw std::system_error, and
            // the loop then draws again.
            return tcp::acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"),
                                                   static_cast<std::uint16_t>(port(draw))));
        } catch (const std::system_error&) {
            if (attempt == kAttempts) throw;
        }
    }
}

}  // namespace

struct LoopbackPeer::Impl {
    LoopbackPeer& owner;
    bool echo;
    asio::io_context io;
    // Initialised in declaration order, after io, which it needs.
    tcp::acceptor acceptor = listenBelowEphemeral(io);
    std::shared_ptr<tcp::socket> client;
    // A single buffer serves every read; all reads complete on the io thread.
    std::array<char, 65536> buffer{};
    std::thread thread;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::string received;
    std::size_t connections = 0;
    Script script;

    Impl(LoopbackPeer& peer, bool echoing) : owner(peer), echo(echoing) {
        // Queued before the thread starts, so io.run() has work to do and does not return at once.
        accept();
        thread = std::thread([this] { io.run(); });
    }

    ~Impl() {
        // Closing on the io thread cancels the pending accept and read. Their handlers see an
        // error and do not re-arm, so run() runs out of work and join() returns.
        asio::post(io, [this] {
            asio::error_code ignored;
            acceptor.close(ignored);
            if (client) client->close(ignored);
        });
        thread.join();
    }

    void accept() {
        acceptor.async_accept([this](const asio::error_code& error, tcp::socket socket) {
            if (error) return;
            // The read chain holds this shared_ptr, so a replaced socket stays alive until its
            // last read handler has ended.
            auto fresh = std::make_shared<tcp::socket>(std::move(socket));
            if (client) {
                asio::error_code ignored;
                client->close(ignored);
            }
            client = fresh;
            {
                std::lock_guard lock(mutex);
                ++connections;
                changed.notify_all();
            }
            read(fresh);
            accept();
        });
    }

    void read(const std::shared_ptr<tcp::socket>& socket) {
        socket->async_read_some(asio::buffer(buffer),
                                [this, socket](const asio::error_code& error, std::size_t n) {
                                    if (error) return;
                                    const std::string_view bytes(buffer.data(), n);
                                    // The script is copied under the lock and called after it is
                                    // released, so a script may call setScript(), received() or
                                    // sendToClient() without deadlocking on the mutex.
                                    Script current;
                                    {
                                        std::lock_guard lock(mutex);
                                        received.append(bytes);
                                        current = script;
                                        changed.notify_all();
                                    }
                                    // A synchronous echo on the io thread, done before the next
                                    // read is armed.
                                    if (echo) asio::write(*socket, asio::buffer(bytes));
                                    if (current) current(owner, bytes);
                                    read(socket);
                                });
    }
};

LoopbackPeer::LoopbackPeer(bool echo) : impl_(std::make_unique<Impl>(*this, echo)) {}
LoopbackPeer::~LoopbackPeer() = default;

std::uint16_t LoopbackPeer::port() const {
    return impl_->acceptor.local_endpoint().port();
}

void LoopbackPeer::setScript(Script script) {
    std::lock_guard lock(impl_->mutex);
    impl_->script = std::move(script);
}

void LoopbackPeer::sendToClient(std::string bytes) {
    // Posted, so the write runs on the io thread in order with other work; when no client has
    // connected yet, the bytes are dropped.
    asio::post(impl_->io, [this, data = std::move(bytes)] {
        if (!impl_->client) return;
        asio::error_code ignored;
        asio::write(*impl_->client, asio::buffer(data), ignored);
    });
}

void LoopbackPeer::closeClient() {
    asio::post(impl_->io, [this] {
        if (!impl_->client) return;
        asio::error_code ignored;
        impl_->client->shutdown(tcp::socket::shutdown_both, ignored);
        impl_->client->close(ignored);
    });
}

std::string LoopbackPeer::received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

std::size_t LoopbackPeer::connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->connections;
}

bool LoopbackPeer::waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    // Predicate form: it returns true at once if the count has already been reached, and false
    // only at timeout.
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->connections >= count; });
}

bool LoopbackPeer::waitForReceived(std::size_t bytes, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->received.size() >= bytes; });
}

}  // namespace testing_support
