/*
 * Runs one login on the calling thread and reports through the window. It picks the address from
 * the simulated speed test or the chosen server line, starts the login process, and polls its
 * status until accepted, failed or out of polls. Every failure after the input check goes through
 * fail, which sets the shared result to -2, stops the transport and gives the controls back.
 * Success sets the result to 1 after a pause.
 */
#include "client/net/LoginFlow.h"

#include "common/Numbers.h"

#include <thread>

namespace net {

std::pair<std::string, std::uint16_t> splitAddress(const std::string& address) {
    const size_t colon = address.find(':');
    // No colon, or one at the start, keeps the whole text as host with port 5001. For example
    // ":80" gives host ":80" and port 5001.
    if (colon == std::string::npos || colon == 0) return {address, 5001};
    return {address.substr(0, colon), common::portNumber(address.substr(colon + 1))};
}

LoginFlow::LoginFlow(SessionInfo& session, CLoginProcess& process, ServerBook& servers,
                     LoginWindow& window, std::atomic<int>& loginResult)
    : session_(session),
      process_(process),
      servers_(servers),
      window_(window),
      loginResult_(loginResult) {}

int LoginFlow::fail(const std::string& text) {
    window_.showFailure(text);
    loginResult_ = -2;
    process_.stopTransport();
    window_.setControlsEnabled(true);
    window_.controlsRestored();
    return -2;
}

int LoginFlow::run(const LoginRequest& request) {
    window_.setControlsEnabled(false);
    window_.showStatus("正在连接服务器....");
    const bool simulated = request.lineIndex == kSimulatedLine;
    if (!simulated && (request.user.empty() || request.password.empty())) {
        // Nothing was sent: say what is missing rather than leave "connecting" standing.
        window_.showStatus("请输入用户名和密码！");
        window_.setControlsEnabled(true);
        return -2;
    }
    std::string address;
    std::string lineName;
    if (simulated) {
        session_.setAccountMode(0);
        servers_.forceSimulated();
        address = servers_.fastestAddress();
        // An empty fastest address runs the speed test once and asks again only if the test
        // reports success.
        if (address.empty() && servers_.runSpeedTestAndWait()) address = servers_.fastestAddress();
        if (address.empty()) return fail("安装文件被破坏，请重新安装!");
    } else {
        session_.setAccountMode(servers_.realConfiguration() ? 1 : 0);
        const auto line = servers_.serverLine(request.lineIndex);
        if (!line) return fail("连接服务器失败！");
        lineName = line->first;
        address = line->second;
    }
    const auto [host, port] = splitAddress(address);
    if (process_.login(host, port, request.user, request.password, kFixedId, kFixedKey) != 0)
        return fail("连接服务器失败！");
    // Waits at most polls × pollStep (300 × 10 ms = 3 s by default), stopping early on success or
    // any negative status.
    for (int i = 0; i < timing_.polls; ++i) {
        const int status = process_.status();
        if (status == 1 || status < 0) break;
        std::this_thread::sleep_for(timing_.pollStep);
    }
    // The status is read again after the loop. Any status but 1, -2, -1 and -4, including one
    // still pending after the last poll, is reported as a timeout.
    switch (process_.status()) {
        case 1:
            break;
        case -2: {
            // A refusal for another cause than the credentials says why.
            const std::string reason = process_.message();
            return fail(reason.empty() ? "用户名或密码错误！" : reason);
        }
        case -1:
            return fail("网络错误！");
        case -4: {
            // The reply's own reason when it has one ("程序错误！" for a reply without servers).
            const std::string reason = process_.message();
            return fail(reason.empty() ? "服务器数据错误！" : reason);
        }
        default:
            return fail("服务器超时！");
    }
    window_.showStatus("登录成功!");
    if (!simulated) servers_.writeUserFile(request.user, lineName, address);
    std::this_thread::sleep_for(timing_.successPause);
    loginResult_ = 1;
    window_.loginOver();
    return 1;
}

}  // namespace net
