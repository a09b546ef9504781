#pragma once

#include "platform/MessageSink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace platform {

// Numbered messages between two programs of one user: an endpoint is a local datagram socket
// named after a window caption (or "wnd-<id>" for a reply window) in the user's runtime folder,
// which only that user can reach. Each message is (message, first, second).
struct LocalMessage {
    std::uint32_t message;
    std::uint64_t first;
    std::int64_t second;
};

// Folder of the endpoints: $XDG_RUNTIME_DIR when usable, else a private folder under /tmp.
std::string localEndpointFolder();
// Name of the endpoint of a reply window with the given id.
std::string replyEndpointName(std::uint64_t windowId);

// Sends one message to the named endpoint; false when no program listens there.
bool postLocalMessage(const std::string& name, const LocalMessage& message);
// True when a program listens on the named endpoint (the counterpart of finding a window).
bool localEndpointExists(const std::string& name);

// Listens on a named endpoint and hands every message to the sink with send(), from its own
// thread. Closing (or destroying) the endpoint removes the name.
class LocalEndpoint {
  public:
    static std::unique_ptr<LocalEndpoint> open(const std::string& name, MessageSink& sink);
    ~LocalEndpoint();
    LocalEndpoint(const LocalEndpoint&) = delete;
    LocalEndpoint& operator=(const LocalEndpoint&) = delete;

    const std::string& name() const { return name_; }

  private:
    LocalEndpoint(std::string name, std::string path, int socket, int wakePipe[2],
                  MessageSink& sink);
    void run();

    std::string name_;
    std::string path_;
    int socket_;
    int wakeRead_;
    int wakeWrite_;
    MessageSink& sink_;
    std::thread thread_;
};

}  // namespace platform
