#pragma once

#include "client/net/SessionInfo.h"
#include "platform/TcpClient.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

namespace net {

// The login link: one connection to the chosen login server per login attempt, the account login,
// and the reply read as accumulated text (not deframed).
class CLoginProcess : public platform::TcpClientListener {
  public:
    // status: 0 idle, -1 network error or no result yet, 2 connected, 1 logged in,
    // -2 user name or password refused, -4 bad or incomplete reply.
    static constexpr std::size_t kMaxReply = 1u << 20;

    explicit CLoginProcess(SessionInfo& session,
                           std::chrono::milliseconds sendDelay = std::chrono::milliseconds(1000));
    ~CLoginProcess() override;

    // 0 sent, 1 a required text is empty, 2 the connection failed, 3 the send failed.
    int login(const std::string& host, std::uint16_t port, const std::string& user,
              const std::string& password, const std::string& fixedId, const std::string& fixedKey);
    int status() const { return status_; }
    // The parse's message after a bad reply, or the server's reason given with a refusal (-2).
    std::string message() const;
    bool closed() const { return closed_; }
    void stopTransport() { transport_.stop(); }

    void onConnect(platform::TcpClient&) override;
    void onReceive(platform::TcpClient&, const char* data, std::size_t length) override;
    void onClose(platform::TcpClient&) override;
    void onError(platform::TcpClient&, platform::SocketOperation, int) override;

  private:
    SessionInfo& session_;
    std::chrono::milliseconds sendDelay_;
    std::atomic<int> status_{0};
    std::atomic<bool> closed_{false};
    mutable std::mutex mutex_;
    std::string accumulator_;
    std::string message_;
    platform::TcpClient transport_;  // last: destroyed first
};

}  // namespace net
