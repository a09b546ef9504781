#pragma once

// A standard header before asio's: asio picks its handler-memory allocator by what the standard
// library has announced when its configuration is read, and every file of this layer must pick
// the same one (an allocation released by another allocator is a fault).
#include <cstddef>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <thread>

namespace platform {

// The one network thread of the process: every socket and network timer runs on its io_context,
// so twenty links cost one thread, not twenty. Inside the platform layer only.
class NetworkThread {
  public:
    static constexpr const char* kName = "net-io";

    static NetworkThread& instance();
    asio::io_context& io() { return io_; }
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    NetworkThread();
    ~NetworkThread();

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
    std::thread thread_;
};

}  // namespace platform
