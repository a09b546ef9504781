#pragma once

#include "client/net/CLoginProcess.h"
#include "client/net/SessionInfo.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace net {

// What the login needs of the login window (texts are UTF-8).
class LoginWindow {
  public:
    virtual ~LoginWindow() = default;
    virtual void setControlsEnabled(bool enabled) = 0;
    virtual void showStatus(const std::string& text) = 0;
    virtual void loginOver() = 0;         // success: the window closes
    virtual void controlsRestored() = 0;  // after a failure the controls are back
    // Why the login failed (shown apart from progress and information).
    virtual void showFailure(const std::string& text) = 0;
};

// What the login needs of the server lists and configuration.
class ServerBook {
  public:
    virtual ~ServerBook() = default;
    // Line index -100: simulated account. Forces the simulated configuration.
    virtual void forceSimulated() = 0;
    virtual bool realConfiguration() = 0;
    virtual std::string fastestAddress() = 0;
    virtual bool runSpeedTestAndWait() = 0;
    // The name and address of a server line of the arranged list.
    virtual std::optional<std::pair<std::string, std::string>> serverLine(int index) = 0;
    // Rewrites the user file after a login on a server line.
    virtual void writeUserFile(const std::string& user, const std::string& lineName,
                               const std::string& address) = 0;
};

struct LoginRequest {
    std::string user;
    std::string password;
    int lineIndex = 0;  // a server line, or kSimulatedLine
};

inline constexpr int kSimulatedLine = -100;

// Host and port of a server address "host[:port]"; a ":" at the start does not count. A port
// outside 1..65535 gives 0, which no connection accepts.
std::pair<std::string, std::uint16_t> splitAddress(const std::string& address);

// The login thread's work: choose the server, log in, wait for the reply, report.
class LoginFlow {
  public:
    struct Timing {
        int polls = 300;
        std::chrono::milliseconds pollStep{10};
        std::chrono::milliseconds successPause{1000};
    };
    static constexpr const char* kFixedId = "1000000000001";
    static constexpr const char* kFixedKey = "VELMORAUSER";

    LoginFlow(SessionInfo& session, CLoginProcess& process, ServerBook& servers,
              LoginWindow& window, std::atomic<int>& loginResult);
    void setTiming(Timing timing) { timing_ = timing; }

    // Runs one login; returns the login result (1 success, -2 failure).
    int run(const LoginRequest& request);

  private:
    int fail(const std::string& text);

    SessionInfo& session_;
    CLoginProcess& process_;
    ServerBook& servers_;
    LoginWindow& window_;
    std::atomic<int>& loginResult_;
    Timing timing_;
};

}  // namespace net
