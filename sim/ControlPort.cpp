/*
 * Turns one text line into a call on the Exchange, and serves such lines over TCP on an io thread
 * of its own. execute is a plain dispatcher that returns the reply text. Impl accepts without end,
 * and each connection reads a line, answers it, and only then reads the next. The listening socket
 * is taken from the exchange when it holds one, so the control port is bound together with the
 * other ports.
 */
#include "sim/ControlPort.h"

#include "sim/AcceptBackOff.h"

#include <asio.hpp>

#include <cstdio>
#include <limits>
#include <sstream>
#include <thread>

namespace sim {

using asio::ip::tcp;

// The verb and the first argument are the first two words, and a missing word stays empty. Numbers
// go through strtol, so text that is no number reads as 0: "drop x" gives 0 and falls outside 1 to
// 4.
std::string ControlPort::execute(Exchange& exchange, const std::string& line) {
    std::istringstream words(line);
    std::string verb, argument;
    words >> verb >> argument;
    if (verb == "soap" || verb == "http") {
        // "soap|http stall N", "... fail|empty|garbage [N]" (N answers, none: until "ok"), "... ok"
        std::string count;
        words >> count;
        ServiceFaults& faults = verb == "soap" ? exchange.soapFaults() : exchange.httpFaults();
        return faults.command(argument, std::strtol(count.c_str(), nullptr, 10))
                   ? "ok"
                   : "error: unknown command";
    }
    if (verb == "login" && argument == "drop") {
        // "login drop N": the next N login requests are answered with a reset; 0 ends it.
        std::string count;
        words >> count;
        const long n = std::strtol(count.c_str(), nullptr, 10);
        // An empty count is refused here, where strtol alone would give 0, so "login drop" is an
        // error while "login drop 0" ends the fault.
        if (count.empty() || n < 0 || n > std::numeric_limits<int>::max())
            return "error: unknown command";
        exchange.dropLogins(static_cast<int>(n));
        return "ok";
    }
    const long value = std::strtol(argument.c_str(), nullptr, 10);
    const bool kindOk = value >= 1 && value <= 4;
    // The cast is made for any value but is used only behind kindOk.
    const auto kind = static_cast<LinkKind>(value);
    if (verb == "drop" && kindOk)
        exchange.dropLinks(kind);
    else if (verb == "garbage" && kindOk)
        exchange.sendGarbage(kind);
    else if (verb == "oversize" && kindOk)
        exchange.sendOversizedLength(kind);
    else if (verb == "links" && kindOk)
        return std::to_string(exchange.loggedInLinks(kind));
    else if (verb == "refuse" && value > 0)
        exchange.refuseConnections(std::chrono::milliseconds(value));
    else if (verb == "stall" && value > 0)
        exchange.stallReplies(std::chrono::milliseconds(value));
    else if (verb == "repeat" && value >= 0 && !argument.empty())
        exchange.repeatPage(static_cast<int>(value));
    else if (verb == "diskfull" && (argument == "on" || argument == "off"))
        exchange.fillDisk(argument == "on");
    else if (verb == "linklogin" && (argument == "fail" || argument == "ok"))
        exchange.failLinkLogins(argument == "fail");
    else
        return "error: unknown command";
    return "ok";
}

struct ControlPort::Impl {
    Exchange& exchange;
    asio::io_context io;
    tcp::acceptor acceptor;
    asio::steady_timer pause{io};
    AcceptBackOff backOff;
    std::thread thread;

    // Takes over the socket the exchange listens on for it, so that the port was taken with all
    // the others; listens itself when there is none.
    explicit Impl(Exchange& e) : exchange(e), acceptor(io) {
        const tcp::endpoint endpoint(asio::ip::make_address(e.options().host),
                                     e.options().controlPort());
        const int socket = e.takeControlSocket();
        // A negative descriptor means the exchange no longer holds the control socket.
        if (socket >= 0) {
            acceptor.assign(endpoint.protocol(), socket);
        } else {
            acceptor.open(endpoint.protocol());
            acceptor.set_option(tcp::acceptor::reuse_address(true));
            acceptor.bind(endpoint);
            acceptor.listen();
        }
        accept();
        thread = std::thread([this] { io.run(); });
    }
    ~Impl() {
        // The stop is posted so it runs on the io thread; join then waits for run to return before
        // the members are destroyed.
        asio::post(io, [this] { io.stop(); });
        thread.join();
    }

    // Accepts for ever: after a failed accept (out of descriptors, most often) the next one is
    // asked for after a pause, so the port neither goes deaf nor spins.
    void accept() {
        acceptor.async_accept([this](const asio::error_code& error, tcp::socket socket) {
            // An aborted accept or a closed acceptor means shutdown, so no further accept is
            // queued.
            if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
            if (error)
                return backOff.retryLater(pause, "control", error, [this] {
                    if (acceptor.is_open()) accept();
                });
            backOff.succeeded();
            auto s = std::make_shared<tcp::socket>(std::move(socket));
            // A line longer than this limit makes async_read_until fail, which ends that
            // connection.
            auto buffer = std::make_shared<asio::streambuf>(4096);
            readLine(s, buffer);
            // The next accept is queued at once, so several clients are served side by side.
            accept();
        });
    }

    void readLine(const std::shared_ptr<tcp::socket>& s,
                  const std::shared_ptr<asio::streambuf>& buffer) {
        asio::async_read_until(
            *s, *buffer, '\n', [=, this](const asio::error_code& error, std::size_t) {
                // Any error, end of stream included, ends the connection because no further read
                // is queued.
                if (error) return;
                std::istream in(buffer.get());
                std::string line;
                // getline takes only the first line; bytes after the newline stay in the streambuf
                // for the next read.
                std::getline(in, line);
                auto reply = std::make_shared<std::string>(execute(exchange, line) + "\n");
                asio::async_write(*s, asio::buffer(*reply),
                                  [=, this](const asio::error_code& e, std::size_t) {
                                      // The next line is read only after the reply is written, so
                                      // the answers go out in the order of the lines.
                                      if (!e) readLine(s, buffer);
                                  });
            });
    }
};

ControlPort::ControlPort(Exchange& exchange) : impl_(std::make_unique<Impl>(exchange)) {}
ControlPort::~ControlPort() = default;

}  // namespace sim
