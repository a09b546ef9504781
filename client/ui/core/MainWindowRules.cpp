/*
 * Makes the main window's decisions that need no window. linkEventView maps a link event to a
 * status pane, texts and flags, and an unknown link or state gives an empty view with pane 0. The
 * layout functions are arithmetic on client heights. readLastUser first tries to open the user
 * file for reading and writing, then falls back to reading it only or creating it, so that an
 * unwritable folder gives a warning rather than an error.
 */
#include "client/ui/core/MainWindowRules.h"

#include "client/net/AccountState.h"

#include "client/net/UserFile.h"
#include "common/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace ui {

LinkEventView linkEventView(int link, int state, bool queryConnected, bool tradeConnected,
                            const std::string& phone) {
    const common::ColorRef grey = common::rgb(150, 150, 150);
    LinkEventView view;
    if (link == net::kTradeLink) {
        view.pane = 1;
        switch (state) {
            case net::kLinkConnected:
                view.paneText = "交易服务器：连接成功";
                // The account line replaces the notice only when the QUERY link is also up;
                // otherwise a notice says the trade link connected.
                if (queryConnected)
                    view.accountLine = true;
                else
                    view.notice = "交易服务器：已连接成功!",
                    view.noticeColour = common::rgb(232, 232, 232);
                break;
            case net::kLinkLost:
                // Brace initialisation resets every other field, so accountLine and
                // clearAccountLists are false here.
                view = {1, "交易服务器：正在重连", "交易服务器已断开, 正在重连中...！", grey};
                break;
            case net::kLinkForcedOut:
                view = {1, "交易服务器：强制退出", "重复登录，您已被强制退出！", grey};
                break;
            case net::kLinkNoAccount:
                view = {1, "未开户", "请开户，应用商电话:" + phone, grey};
                view.noticeLinkOn = true;
                break;
            default:
                return {};
        }
        return view;
    }
    if (link == net::kQueryLink) {
        view.pane = 2;
        switch (state) {
            case net::kLinkConnected:
                view.paneText = "查询服务器：连接成功";
                // The account line needs both links. Losing or being forced off QUERY clears the
                // account lists instead.
                view.accountLine = tradeConnected;
                break;
            case net::kLinkLost:
                view.paneText = "查询服务器：正在重连";
                view.clearAccountLists = true;
                break;
            case net::kLinkForcedOut:
                view.paneText = "查询服务器：强制退出";
                view.clearAccountLists = true;
                break;
            default:
                return {};
        }
        return view;
    }
    return {};
}

std::string serverClockText(bool synchronised, const std::string& dateTime) {
    return (synchronised ? "服务器时间:  " : "服务器时间未同步:  ") + dateTime;
}

int tradePanelHeight(int clientHeight) {
    // For example, a height of 400 gives 300, and 480 gives 380.
    return clientHeight < 480 ? clientHeight - 100 : 380;
}

int splitFromDrag(int mouseY) {
    return mouseY < 100 ? 100 : mouseY;
}

int deskHeightWithin(int wanted, int clientHeight) {
    constexpr int kLeastDesk = 250;   // the desk's header and order form, and the status bar
    constexpr int kLeastBoard = 145;  // the toolbar, the tabs and the board's first rows
    // For example, a height of 600 with 500 wanted clamps to the range 250 to 455 and gives 455. A
    // height of 350 is below 395 and falls back to 250.
    if (clientHeight < kLeastDesk + kLeastBoard) return tradePanelHeight(clientHeight);
    return std::clamp(wanted, kLeastDesk, clientHeight - kLeastBoard);
}

namespace {

// The damaged file is named on a line of its own, so that the trader knows which one to replace.
UserFileRead lastUserIn(std::istream& file, const std::string& path) {
    file.seekg(0, std::ios::end);
    // An empty file is a first run, not damage: no name and no error.
    if (file.tellg() == 0) return {};
    file.seekg(0);
    std::string line;
    if (!std::getline(file, line))
        return {"", "错误7:配置文件损坏，请重装安装已解决此问题!\n" + path, ""};
    // The first line, once unscrambled, must read "用户名:" followed by the name.
    const std::string text = net::unscramble(line);
    const size_t colon = text.find(':');
    if (colon == std::string::npos || text.substr(0, colon) != common::gbk("用户名"))
        return {"", "错误8:配置文件损坏，请重装安装已解决此问题!\n" + path, ""};
    return {text.substr(colon + 1), "", ""};
}

}  // namespace

UserFileRead readLastUser(const std::string& path) {
    // Opening for read and write succeeds only when the file exists and is writable.
    if (std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary); file)
        return lastUserIn(file, path);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A missing user folder is the one case that ends the program before any file is read.
    if (!std::filesystem::is_directory(folder)) return {"", "错误1：程序异常，请重装程序！", ""};
    const std::string unwritable =
        "用户文件夹无法写入：" + folder.string() + "\n本次可以登录，但不会保存用户名。";
    if (std::filesystem::is_regular_file(path)) {
        std::ifstream readOnly(path, std::ios::binary);
        // An existing read-only file still yields its name; the warning is added only when the
        // read itself succeeded.
        UserFileRead read = lastUserIn(readOnly, path);
        if (read.error.empty()) read.warning = unwritable;
        return read;
    }
    // A missing file is created empty here. If that fails, only a warning results.
    if (!std::ofstream(path, std::ios::binary | std::ios::app)) return {"", "", unwritable};
    return {};
}

}  // namespace ui
