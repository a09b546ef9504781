#pragma once

#include "client/market/ServerConfig.h"

#include <string>
#include <vector>

namespace market {

// What reading the server lines needs of the login window; safe to call from any thread. Status
// texts are UTF-8, server-line names GBK in arranged-list order.
class ServerLineWindow {
  public:
    virtual ~ServerLineWindow() = default;
    virtual void setControlsEnabled(bool enabled) = 0;
    virtual void showStatus(const std::string& text) = 0;
    virtual void setServerLines(const std::vector<std::string>& names) = 0;
};

enum class ServerLinesOutcome {
    Ready,    // the lines are in the window and its controls are back
    Stopped,  // lists missing or damaged: the window stays disabled with the reason shown
};

inline constexpr const char* kSpeedTestRunning = "正在测试服务器网速...请稍候...";
inline constexpr const char* kListsMissing = "服务器列表缺失，请重新安装程序以解决此问题！";
inline constexpr const char* kListDamaged = "服务器列表错误，请重新安装程序以解决此问题！";

// Fills the login window with the server lines of the current mode. The speed test runs first
// when the mode's flag asks for it (the flag is cleared only when the tool really ran) or when
// `measureAgain` is set, and again, hidden, when the arranged list is missing but the shipped list
// is there.
ServerLinesOutcome readServerLinesInto(ServerConfig& config, ServerLineWindow& window,
                                       bool measureAgain = false);

}  // namespace market
