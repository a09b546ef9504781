/*
 * Checks session-level parts of the client network code: SessionInfo::parse on login replies,
 * CNetwork::applyRelogin on a relogin reply, and splitAddress. It also checks the one-bit byte
 * rotation and line layout of the user file. Last, it checks how TradeCommands refuses, sends and
 * reports failed sends through the sender callback it is given. Each test builds its inputs from
 * literal reply texts and checks return codes, messages and the values left behind.
 */
#include "client/net/CNetwork.h"
#include "client/net/LoginFlow.h"
#include "client/net/SessionInfo.h"
#include "client/net/TradeCommands.h"
#include "client/net/UserFile.h"

#include "common/TextCodec.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// A successful reply up to the server list, which each case completes.
const std::string kHead = "loginresult@status:1#mark:M#code:C#trademark:T#loginrange:R#markserver:";

// Result 1 is success. -4 covers an unknown entry type, an empty server list and an unrecognized
// reply, each with its own message, and -2 a failed status. Type-1 entries go to the Market list
// and type-3 entries to the Trade list, and both lists stay empty on failure.
TEST(SessionParse, ListsByTypeAndTheFailureTexts) {
    const struct {
        std::string reply;
        int result;
        std::string message;
        std::size_t market, trade;
    } cases[] = {
        {kHead + "CL|a|b|h|7001|c|1|d|e|K&TRADE|a|b|h|7003|c|3|d|e|K&#@", 1, "", 1, 1},
        {kHead + "X|a|b|h|7001|c|5|d|e|K&#@", -4, "服务器数据错误！", 0, 0},
        {kHead + "#@&#@", -4, "程序错误！", 0, 0},
        {"loginresult@status:-1", -2, "用户名或密码错误，请重新输入!", 0, 0},
        // A terminated reply with neither status is not taken for a login.
        {"hello&#@", -4, "服务器数据错误！", 0, 0},
    };
    for (const auto& c : cases) {
        net::SessionInfo session;
        std::string message;
        EXPECT_EQ(session.parse(c.reply, message), c.result) << c.reply;
        EXPECT_EQ(message, c.message) << c.reply;
        EXPECT_EQ(session.servers(net::LinkType::Market).size(), c.market);
        EXPECT_EQ(session.servers(net::LinkType::Trade).size(), c.trade);
    }
    net::SessionInfo session;
    std::string message;
    session.parse(kHead + "CL|a|b|h|7001|c|1|d|e|K&#@", message);
    EXPECT_EQ(session.mark(), "M");
    EXPECT_EQ(session.loginRange(), "R");
    // Field 11 of a market entry holds "24:00" although the entry sends only ten fields.
    EXPECT_EQ(session.servers(net::LinkType::Market)[0].fields[11], "24:00");
}

TEST(LinkRelogin, RefreshesEntryMarkAndRangeOrNothing) {
    net::ServerEntry entry = net::parseServerEntry("TRADE|x|y|old|7003|z|3|a|b|OLDKEY");
    net::LinkCredentials credentials{"u", "d", "OLDMARK", "OLDRANGE", "h", 5001};
    const std::string fresh =
        "loginresult@status:1#mark:NEW#code:C#trademark:T#loginrange:R2#markserver:TRADE|q|w|new|"
        "7103|z|3|a|b|NEWKEY&#@";
    // Host, port and key come from the fresh entry, and the mark and login range from the reply.
    ASSERT_TRUE(net::CNetwork::applyRelogin(fresh, entry, credentials));
    EXPECT_EQ(entry.host(), "new");
    EXPECT_EQ(entry.port(), "7103");
    EXPECT_EQ(entry.key(), "NEWKEY");
    EXPECT_EQ(entry.fields[1], "x");  // fields 0 and 1 stay
    EXPECT_EQ(credentials.mark, "NEW");
    EXPECT_EQ(credentials.loginRange, "R2");

    const std::string shortEntry =
        "loginresult@status:1#mark:N3#code:C#trademark:T#loginrange:R3#markserver:TRADE|q|w&#@";
    // An entry with too few fields makes the call fail and leaves the credentials as they were.
    EXPECT_FALSE(net::CNetwork::applyRelogin(shortEntry, entry, credentials));
    EXPECT_EQ(credentials.mark, "NEW");
    EXPECT_FALSE(net::CNetwork::applyRelogin("loginresult@status:1#mark:N", entry, credentials));
}

TEST(LoginAddress, PortDefaultsTo5001) {
    EXPECT_EQ(net::splitAddress("127.0.0.1"),
              (std::pair<std::string, std::uint16_t>{"127.0.0.1", 5001}));
    EXPECT_EQ(net::splitAddress("127.0.0.1:7001"),
              (std::pair<std::string, std::uint16_t>{"127.0.0.1", 7001}));
    // A leading ":" is not taken as a separator: the whole text is the host and the port falls
    // back to 5001.
    EXPECT_EQ(net::splitAddress(":7001"), (std::pair<std::string, std::uint16_t>{":7001", 5001}));
}

TEST(UserFile, BytesAreRotatedOneBit) {
    // Each byte rotates left by one bit: 0x81 becomes 0x03, 0x01 becomes 0x02 and 0x40 becomes
    // 0x80.
    EXPECT_EQ(net::scramble(std::string("\x81\x01\x40", 3)), std::string("\x03\x02\x80", 3));
    const std::string text = common::gbk("用户名:张三");
    EXPECT_EQ(net::unscramble(net::scramble(text)), text);

    testing_support::TempFolder folder;
    ASSERT_TRUE(net::writeUserFile((folder / "usrcfg.ini").string(), "demo", common::gbk("模拟"),
                                   "127.0.0.1:5001"));
    // An unwritable path makes writeUserFile return false.
    EXPECT_FALSE(net::writeUserFile(folder.unwritablePath("usrcfg.ini"), "demo", "x", "y"));
    const std::string bytes = folder.read("usrcfg.ini");
    // The first line ends at a raw newline byte, while the second line decodes with its own
    // trailing newline, so that final newline is stored rotated.
    const size_t newline = bytes.find('\n');
    ASSERT_NE(newline, std::string::npos);
    EXPECT_EQ(net::unscramble(bytes.substr(0, newline)), common::gbk("用户名:") + "demo");
    EXPECT_EQ(net::unscramble(bytes.substr(newline + 1)),
              common::gbk("服务器地址:模拟(127.0.0.1:5001)") + "\n");
}

TEST(TradeCommands, RefusalsSendNothingAndFailedSendsAreReported) {
    std::vector<std::pair<std::string, std::string>> sent;
    bool linkUp = true;
    net::TradeCommands commands([&](net::LinkType type, const std::string& text) {
        if (!linkUp) return false;
        sent.emplace_back(net::linkTypeText(type), text);
        return true;
    });
    // Invalid arguments are refused before the sender is called, so nothing is recorded.
    EXPECT_EQ(commands.cancelOrder(""), net::TradeCommands::kRefused);
    EXPECT_EQ(commands.ordersByState(0, 1), net::TradeCommands::kRefused);
    EXPECT_EQ(commands.ordersByState(4, 1), net::TradeCommands::kRefused);
    EXPECT_EQ(commands.ordersByDate(2, "2016-12-01", "2016-12-02", -1),
              net::TradeCommands::kRefused);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(commands.cancelOrder("O1"), net::TradeCommands::kSent);
    EXPECT_EQ(commands.ordersByState(2, 1), net::TradeCommands::kSent);
    // Each sent command carries its link type as text: "3" for the cancel and "4" for the state
    // query.
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{
                        {"3", "cancleorder@O1"}, {"4", "querystateorders@2#1#"}}));
    linkUp = false;
    // A sender that returns false turns into kSendFailed.
    EXPECT_EQ(commands.summary(), net::TradeCommands::kSendFailed);
    const std::string id = net::TradeCommands::newClientOrderId();
    EXPECT_FALSE(id.empty());
    // The id must be non-empty and all decimal digits.
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace
