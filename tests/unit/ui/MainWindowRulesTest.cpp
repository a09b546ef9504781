/*
 * Checks the main window's rules that take plain values and give plain results: the trade panel's
 * height and splitter floor, fitting a wanted panel height into the client area, the status
 * clock's label, what each link event shows, and reading the last user from the scrambled user
 * file. None of these needs a window, so each case calls the rule directly and compares what comes
 * back.
 */
#include "client/ui/core/MainWindowRules.h"

#include "client/net/UserFile.h"
#include "common/TextCodec.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The panel takes the window height less 100, up to 380. So 400 gives 300, and from 480 up it
// stays at 380. A drag below 100 is raised to 100.
TEST(Layout, TradePanelShareAndSplitterFloor) {
    EXPECT_EQ(ui::tradePanelHeight(400), 300);
    EXPECT_EQ(ui::tradePanelHeight(479), 379);
    EXPECT_EQ(ui::tradePanelHeight(480), 380);
    EXPECT_EQ(ui::tradePanelHeight(1000), 380);
    EXPECT_EQ(ui::splitFromDrag(40), 100);
    EXPECT_EQ(ui::splitFromDrag(250), 250);
}

// A panel dragged or remembered on a larger window stays usable on a smaller one, and never
// takes the whole board.
TEST(Layout, TheTradePanelKeepsAUsableHeight) {
    // With a client of 662 the panel is capped at 517, and with 500 at 355, 145 below the client
    // each time. A wanted 55 is raised to 250, and a client of 300 gives 200.
    const struct {
        int wanted, client, height;
    } cases[] = {{380, 662, 380}, {55, 662, 250},  {700, 662, 517},
                 {380, 500, 355}, {380, 300, 200}, {380, 1000, 380}};
    for (const auto& c : cases)
        EXPECT_EQ(ui::deskHeightWithin(c.wanted, c.client), c.height)
            << c.wanted << " " << c.client;
}

// Until the helper answers, the clock shown is the local one and the pane says so.
TEST(StatusClock, SaysWhetherTheTimeIsTheServers) {
    EXPECT_EQ(ui::serverClockText(true, "2016-12-01 09:30:05"), "服务器时间:  2016-12-01 09:30:05");
    EXPECT_EQ(ui::serverClockText(false, "2016-12-01 09:30:05"),
              "服务器时间未同步:  2016-12-01 09:30:05");
}

TEST(LinkEvents, TextsByLinkAndState) {
    // The first argument picks the link (3 the trade server, 4 the query server) and the second
    // its state. With the third argument set, the event fills the account line and shows no
    // notice.
    auto view = ui::linkEventView(3, 1, false, false, "400");
    EXPECT_EQ(view.pane, 1);
    EXPECT_EQ(view.paneText, "交易服务器：连接成功");
    EXPECT_EQ(view.notice, "交易服务器：已连接成功!");
    EXPECT_EQ(view.noticeColour, common::rgb(232, 232, 232));
    view = ui::linkEventView(3, 1, true, false, "400");
    EXPECT_TRUE(view.accountLine);
    EXPECT_TRUE(view.notice.empty());
    EXPECT_EQ(ui::linkEventView(3, -1, false, false, "").notice,
              "交易服务器已断开, 正在重连中...！");
    EXPECT_EQ(ui::linkEventView(3, 2, false, false, "").paneText, "交易服务器：强制退出");
    // State -2 puts the last argument, the phone number, into the notice and switches the notice's
    // link on.
    EXPECT_EQ(ui::linkEventView(3, -2, false, false, "400-1").notice, "请开户，应用商电话:400-1");
    EXPECT_TRUE(ui::linkEventView(3, -2, false, false, "400-1").noticeLinkOn);
    EXPECT_FALSE(ui::linkEventView(3, -1, false, false, "").noticeLinkOn);
    EXPECT_EQ(ui::linkEventView(4, 1, false, true, "").paneText, "查询服务器：连接成功");
    EXPECT_TRUE(ui::linkEventView(4, -1, false, false, "").clearAccountLists);
    EXPECT_EQ(ui::linkEventView(4, 7, false, false, "").pane, 0);
}

// A missing file is created empty. A first line starting with the user-name label gives the name
// after it, while a first line with another label is error 8 followed by the file's path.
TEST(UserFileReading, LastUserAndTheThreeErrors) {
    testing_support::TempFolder folder;
    const std::string path = (folder / "usrcfg.ini").string();
    EXPECT_EQ(ui::readLastUser(path).error, "");  // created empty
    EXPECT_TRUE(std::filesystem::exists(path));
    folder.write("usrcfg.ini", net::scramble(common::gbk("用户名:")) + "\n");
    EXPECT_EQ(ui::readLastUser(path).userName, "");
    EXPECT_EQ(ui::readLastUser(path).error, "");
    folder.write("usrcfg.ini",
                 net::scramble(common::gbk("用户名:张三")) + "\n" + net::scramble("x\n"));
    EXPECT_EQ(ui::readLastUser(path).userName, common::gbk("张三"));
    folder.write("usrcfg.ini", net::scramble(common::gbk("密码:张三")) + "\n");
    EXPECT_EQ(ui::readLastUser(path).error,
              "错误8:配置文件损坏，请重装安装已解决此问题!\n" + path);  // the file is named
    EXPECT_EQ(ui::readLastUser((folder / "missing" / "usrcfg.ini").string()).error,
              "错误1：程序异常，请重装程序！");
    // A user folder that takes no file: the login goes on, and the trader is told where.
    std::filesystem::create_directories(folder / "locked" / "usrcfg.ini");
    const auto locked = ui::readLastUser((folder / "locked" / "usrcfg.ini").string());
    EXPECT_EQ(locked.error, "");
    EXPECT_NE(locked.warning.find((folder / "locked").string()), std::string::npos);
}

}  // namespace
