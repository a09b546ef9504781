#include "tests/support/LoopbackHttpServer.h"

#include <asio.hpp>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace testing_support {

using asio::ip::tcp;

struct LoopbackHttpServer::Impl {
    Handler handler;
    int delayMs;
    asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::thread thread;

    Impl(Handler h, int delay) : handler(std::move(h)), delayMs(delay) {
        thread = std::thread([this] {
            while (true) {
                asio::error_code error;
                tcp::socket socket(io);
                acceptor.accept(socket, error);
                // stopping is checked after accept(), so the destructor's wake-up connection is
                // dropped without being served.
                if (error || stopping) return;
                serve(socket);
            }
        });
    }

    ~Impl() {
        // A held answer ends at once; a blocked accept() does not wake on close: connect once to
        // release it.
        {
            std::lock_guard lock(mutex);
            // Set under the mutex so that serve()'s timed wait cannot check its predicate and then
            // miss the notify.
            stopping = true;
        }
        stopped.notify_all();
        asio::error_code ignored;
        tcp::socket poke(io);
        poke.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), ignored);
        thread.join();
    }

    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable stopped;

    // Declared after acceptor, so it is read only once the acceptor is bound; the port 0 given
    // there lets the system choose a free port.
    std::uint16_t port = acceptor.local_endpoint().port();

    void serve(tcp::socket& socket) {
        asio::error_code error;
        asio::streambuf buffer;
        // headerEnd counts up to and including the blank line, and the buffer may already hold the
        // first bytes of the body.
        const std::size_t headerEnd = asio::read_until(socket, buffer, "\r\n\r\n", error);
        if (error) return;
        std::string data(asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data()));
        const std::string head = data.substr(0, headerEnd);
        Request request;
        const auto firstSpace = head.find(' ');
        const auto secondSpace = head.find(' ', firstSpace + 1);
        request.method = head.substr(0, firstSpace);
        // For "POST /orders HTTP/1.1", method is POST and target is /orders.
        request.target = head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        std::size_t length = 0;
        // Only these two spellings are searched for; if both appear, the later one wins.
        for (const char* name : {"Content-Length:", "content-length:"}) {
            const auto at = head.find(name);
            if (at != std::string::npos) length = std::stoul(head.substr(at + std::strlen(name)));
        }
        request.body = data.substr(headerEnd);
        if (request.body.size() < length) {
            std::string rest(length - request.body.size(), '\0');
            asio::read(socket, asio::buffer(rest), error);
            request.body += rest;
        }
        if (delayMs > 0) {
            std::unique_lock lock(mutex);
            // True when stopping was set during the delay, and the connection is then dropped
            // without an answer.
            if (stopped.wait_for(lock, std::chrono::milliseconds(delayMs),
                                 [this] { return stopping.load(); }))
                return;
        }
        const Response response = handler(request);
        const std::string reply =
            "HTTP/1.1 " + std::to_string(response.status) +
            " X\r\nContent-Length: " + std::to_string(response.body.size()) +
            "\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + response.body;
        asio::write(socket, asio::buffer(reply), error);
        socket.shutdown(tcp::socket::shutdown_both, error);
    }
};

LoopbackHttpServer::LoopbackHttpServer(Handler handler, int delayMs)
    : impl_(std::make_unique<Impl>(std::move(handler), delayMs)) {}
LoopbackHttpServer::~LoopbackHttpServer() = default;

std::uint16_t LoopbackHttpServer::port() const {
    return impl_->port;
}

}  // namespace testing_support
