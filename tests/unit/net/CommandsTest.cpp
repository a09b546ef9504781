#include "client/net/Commands.h"

#include "common/Md5.h"

#include <gtest/gtest.h>

namespace {

using namespace net::commands;
using common::md5hex;

TEST(Commands, TextsAreExactlyTheWireBytes) {
    const std::string digest = md5hex("secret");
    EXPECT_EQ(accountLogin("demo", digest),
              "login@uName:demo#uPwd:" + md5hex("demo" + digest) + "#@");
    EXPECT_EQ(linkRelogin("demo", digest, "TRADE"),
              "login@uName:demo#uPwd:" + md5hex("demo" + digest) + "#uContract:TRADE#@");
    EXPECT_EQ(linkLogin(digest, "M1", "K3", "demo", "R1"),
              "login@mark:" + md5hex(digest + "M1" + "K3") + "#name:demo#loginrange:R1#@");
    EXPECT_EQ(newOrder("CL1612", "45.50", "2", "B", "L", "123456"),
              "neworder@CL1612|45.50|2|B|L|123456");
    EXPECT_EQ(cancelOrder("O9"), "cancleorder@O9");
    EXPECT_EQ(ordersByState(2, 0), "querystateorders@2#0#");
    EXPECT_EQ(ordersByDate(1, "2016-12-01", "2016-12-05", 3),
              "querydateorders@1#2016-12-01#2016-12-05#3#");
    EXPECT_EQ(position(), "queryposition@");
    EXPECT_EQ(summary(), "querysummary@");
    EXPECT_EQ(changePassword(md5hex("a"), md5hex("b")),
              "editpwd@" + md5hex("a") + "#" + md5hex("b") + "#");
}

}  // namespace
