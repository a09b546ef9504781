/*
 * Serves the exchange's HTTP port on the io thread. Each accepted connection reads one request of
 * at most 64 KiB until its headers and its Content-Length body are in, and records statistics
 * hits. It gets the reply from the pure answer(), lets the shared ServiceFaults plan replace or
 * delay it, then writes it and shuts the socket. Calendar requests carry a form field "code" that
 * is opened with the calendar key into JSON. The hits list is the only state other threads read,
 * and it sits under its own mutex.
 */
#include "sim/HttpService.h"

#include <mutex>

#include "client/services/RequestCipher.h"
#include "sim/AcceptBackOff.h"
#include "sim/TradingCalendar.h"

#include <jansson.h>

#include <cstdio>
#include <cstdlib>

namespace sim {

using asio::ip::tcp;

namespace {

// A buffered request that grows beyond this is dropped without any reply.
constexpr std::size_t kMaxRequest = 64 * 1024;

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

// Decodes %XX escapes and '+' as a space; a '%' with fewer than two characters after it is copied
// as it stands.
std::string urlDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(
                std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// The JSON object sealed in the form field "code", or null when it does not open with the key.
Json openCode(const std::string& body, const std::string& key) {
    // Only a body starting with "code=" is opened: the five characters are skipped and the rest is
    // URL-decoded and handed to openRequest with the key. A failed open or text that is not JSON
    // also gives null.
    if (body.rfind("code=", 0) != 0) return Json(nullptr, &json_decref);
    const auto plain = services::openRequest(urlDecode(std::string_view(body).substr(5)), key);
    if (!plain) return Json(nullptr, &json_decref);
    json_error_t error;
    return Json(json_loads(plain->c_str(), 0, &error), &json_decref);
}

// Takes over the reference to value, so callers pass fresh json_pack or json_array results and
// must not decref them; a value that cannot be printed yields an empty body.
std::string dump(json_t* value) {
    Json owned(value, &json_decref);
    std::unique_ptr<char, decltype(&std::free)> text(json_dumps(value, JSON_COMPACT), &std::free);
    return text ? text.get() : "";
}

// A missing or non-string member reads as empty, and the calendar functions then get that as the
// date.
std::string text(const json_t* object, const char* name) {
    const json_t* value = json_object_get(object, name);
    return json_is_string(value) ? json_string_value(value) : "";
}

}  // namespace

// Every route answers status 200 except an unknown target, which gets 404; the two calendar routes
// match on the target alone, whatever the method.
HttpService::Reply HttpService::answer(const std::string& method, const std::string& target,
                                       const std::string& body, const std::string& key,
                                       bool everyDay) {
    if (target == "/services/validateMarketDay") {
        const Json request = openCode(body, key);
        // Here returnCode is a string ("400" or "200"), unlike the integer that marketCalendar
        // sends.
        if (!request)
            return {200, dump(json_pack("{s:s,s:s}", "returnCode", "400", "status", "N"))};
        const bool open = isMarketDay(text(request.get(), "date"), everyDay);
        return {200, dump(json_pack("{s:s,s:s}", "returnCode", "200", "status", open ? "Y" : "N"))};
    }
    if (target == "/services/marketCalendar") {
        const Json request = openCode(body, key);
        if (!request)
            return {200, dump(json_pack("{s:i,s:s}", "returnCode", 400, "code", "false"))};
        // A missing or non-integer "day" is passed on as 0.
        const json_t* days = json_object_get(request.get(), "day");
        const auto dates = marketDaysBefore(
            text(request.get(), "date"),
            json_is_integer(days) ? static_cast<int>(json_integer_value(days)) : 0, everyDay);
        if (dates.empty())
            return {200, dump(json_pack("{s:i,s:s}", "returnCode", 200, "code", "false"))};
        json_t* list = json_array();
        for (const std::string& date : dates)
            json_array_append_new(list, json_pack("{s:s}", "date", date.c_str()));
        // The date list travels as a JSON string inside "code", e.g.
        // {"returnCode":200,"code":"[{\"date\":...}]"}; an empty list sends "false" instead.
        const std::string listText = dump(list);
        return {200, dump(json_pack("{s:i,s:s}", "returnCode", 200, "code", listText.c_str()))};
    }
    // The hit itself is recorded by the connection reader and not here, so answer() keeps no
    // state.
    if (method == "GET" && target.rfind("/Statistic/insertStatistic?", 0) == 0) return {200, "ok"};
    if (method == "GET" && target == "/UpdateList.ini")
        return {200, "[Update]\r\nVersion=1.0.0\r\n"};
    return {404, "not found"};
}

struct HttpService::Impl {
    asio::io_context& io;
    std::string key;
    bool everyDay;
    ServiceFaults& faults;
    mutable std::mutex hitsMutex;
    std::vector<std::string> hits;
    tcp::acceptor acceptor;
    asio::steady_timer pause;
    AcceptBackOff backOff;

    // Binding the acceptor here throws if the port cannot be taken; accepting starts at once.
    Impl(asio::io_context& context, const ExchangeOptions& options, ServiceFaults& f)
        : io(context),
          key(options.calendarKey),
          everyDay(options.everyDayTrades),
          faults(f),
          acceptor(context,
                   tcp::endpoint(asio::ip::make_address(options.host), options.httpPort())),
          pause(context) {
        accept();
    }

    // Accepts for ever: after a failed accept (out of descriptors, most often) the next one is
    // asked for after a pause, so the port neither goes deaf nor spins.
    void accept() {
        acceptor.async_accept([this](const asio::error_code& error, tcp::socket socket) {
            // Aborted means the destructor closed the acceptor, so the loop stops without asking
            // for another accept.
            if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
            if (error)
                return backOff.retryLater(pause, "HTTP", error, [this] {
                    if (acceptor.is_open()) accept();
                });
            backOff.succeeded();
            // The socket is shared so that each pending read, timer and write handler keeps it
            // open; the connection closes when the last of them lets go.
            serve(std::make_shared<tcp::socket>(std::move(socket)));
            accept();
        });
    }

    void serve(const std::shared_ptr<tcp::socket>& socket) {
        auto buffer = std::make_shared<std::string>();
        auto chunk = std::make_shared<std::array<char, 4096>>();
        readMore(socket, buffer, chunk);
    }

    void readMore(const std::shared_ptr<tcp::socket>& socket,
                  const std::shared_ptr<std::string>& buffer,
                  const std::shared_ptr<std::array<char, 4096>>& chunk) {
        socket->async_read_some(asio::buffer(*chunk), [=, this](const asio::error_code& error,
                                                                std::size_t n) {
            if (error) return;
            buffer->append(chunk->data(), n);
            // Returning without another read releases the last reference, which closes the
            // connection.
            if (buffer->size() > kMaxRequest) return;  // dropped: no request is that large
            const size_t headerEnd = buffer->find("\r\n\r\n");
            if (headerEnd == std::string::npos) return readMore(socket, buffer, chunk);
            const std::string head = buffer->substr(0, headerEnd);
            size_t length = 0;
            // Only these two spellings of the header are recognised; without either one the body
            // length stays 0.
            for (const char* name : {"Content-Length:", "content-length:"})
                if (const size_t at = head.find(name); at != std::string::npos)
                    length = std::strtoul(head.c_str() + at + std::strlen(name), nullptr, 10);
            // Waits for the whole body. For example, headers ending at offset 100 with
            // Content-Length 20 need 124 bytes: 100, plus 4 for the blank line, plus 20.
            if (buffer->size() < headerEnd + 4 + length) return readMore(socket, buffer, chunk);
            // The request line is split at its first two spaces: the method comes before the first
            // and the target lies between them.
            const size_t space = head.find(' ');
            const size_t space2 = head.find(' ', space + 1);
            const std::string target = head.substr(space + 1, space2 - space - 1);
            // Hits are kept for any method, though answer() replies "ok" only to GET.
            if (const std::string prefix = "/Statistic/insertStatistic?";
                target.rfind(prefix, 0) == 0) {
                const std::lock_guard lock(hitsMutex);
                hits.push_back(target.substr(prefix.size()));
            }
            Reply reply = answer(head.substr(0, space), head.substr(space + 1, space2 - space - 1),
                                 buffer->substr(headerEnd + 4, length), key, everyDay);
            // Each completed request takes the next plan from the shared faults, in the order the
            // requests complete.
            const ServiceFaults::Plan plan = faults.next();
            applyFault(plan.kind, reply);
            // A stall waits on a timer: the io thread goes on serving everyone else.
            auto timer = std::make_shared<asio::steady_timer>(io, plan.stall);
            // The timer captures itself so that it lives until it fires. The reply is written even
            // when the wait ends in error, and a zero stall still passes through the timer.
            timer->async_wait(
                [socket, reply, timer](const asio::error_code&) { write(socket, reply); });
        });
    }

    // Fail replaces both status and body, while Empty and Garbage keep the status and change only
    // the body.
    static void applyFault(ServiceFaults::Kind kind, Reply& reply) {
        switch (kind) {
            case ServiceFaults::Kind::Fail:
                reply = {500, "injected fault"};
                break;
            case ServiceFaults::Kind::Empty:
                reply.body.clear();
                break;
            case ServiceFaults::Kind::Garbage:
                reply.body = "{\"returnCode\":\x01 [garbage";
                break;
            case ServiceFaults::Kind::None:
                break;
        }
    }

    static void write(const std::shared_ptr<tcp::socket>& socket, const Reply& reply) {
        // Any status other than 200 or 500 is labelled Not Found.
        const char* reason = reply.status == 200   ? " OK"
                             : reply.status == 500 ? " Internal Server Error"
                                                   : " Not Found";
        auto response = std::make_shared<std::string>(
            "HTTP/1.1 " + std::to_string(reply.status) + reason +
            "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
            std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
        // The response string is captured so that its buffer outlives the write. Whether the write
        // succeeds or not, both directions are then shut down, which together with Connection:
        // close ends the exchange.
        asio::async_write(*socket, asio::buffer(*response),
                          [socket, response](const asio::error_code&, std::size_t) {
                              asio::error_code ignored;
                              socket->shutdown(tcp::socket::shutdown_both, ignored);
                          });
    }
};

HttpService::HttpService(asio::io_context& io, const ExchangeOptions& options,
                         ServiceFaults& faults)
    : impl_(std::make_unique<Impl>(io, options, faults)) {}

// Closing the acceptor aborts the pending accept, and cancelling the pause keeps a backed-off
// retry from asking for a new accept.
HttpService::~HttpService() {
    asio::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->pause.cancel();
}

// Returns a copy taken under the mutex, so any thread may call it while the io thread adds hits.
std::vector<std::string> HttpService::statisticsHits() const {
    const std::lock_guard lock(impl_->hitsMutex);
    return impl_->hits;
}

}  // namespace sim
