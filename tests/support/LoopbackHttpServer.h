#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace testing_support {

// A small HTTP/1.1 server on 127.0.0.1 (port of the system's choosing) that answers each request
// through a handler and closes the connection. `delayMs` holds every answer back, to play a
// silent service.
class LoopbackHttpServer {
  public:
    struct Request {
        std::string method;
        std::string target;
        std::string body;
    };
    struct Response {
        int status = 200;
        std::string body;
    };
    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(Handler handler, int delayMs = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t port() const;
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port()); }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testing_support
