/*
 * Checks that each net::commands builder returns exactly the text sent on the wire. The password
 * is hashed once with md5hex, and the login builders hash it again together with the user name or
 * the two mark inputs, as the comment below sets out. The fixed expected digests therefore pin
 * both the order of joining and the field layout.
 */
#include "client/net/Commands.h"

#include "common/Md5.h"

#include <gtest/gtest.h>

namespace {

using namespace net::commands;
using common::md5hex;

TEST(Commands, TextsAreExactlyTheWireBytes) {
    // Known answers, worked out apart from this code: md5hex("secret"), then
    // md5hex("demo" + that) and md5hex(that + "M1" + "K3").
    const std::string digest = "5ebe2294ecd0e0f08eab7690d2a6ee69";
    // Checking the digest first tells a hashing failure apart from a builder failure.
    ASSERT_EQ(md5hex("secret"), digest);
    EXPECT_EQ(accountLogin("demo", digest),
              "login@uName:demo#uPwd:b9a6ee60940e9ea256c395623d676c60#@");
    EXPECT_EQ(linkRelogin("demo", digest, "TRADE"),
              "login@uName:demo#uPwd:b9a6ee60940e9ea256c395623d676c60#uContract:TRADE#@");
    EXPECT_EQ(linkLogin(digest, "M1", "K3", "demo", "R1"),
              "login@mark:d3107775e4080efec62ac1c28121ec2a#name:demo#loginrange:R1#@");
    EXPECT_EQ(newOrder("CL1612", "45.50", "2", "B", "L", "123456"),
              "neworder@CL1612|45.50|2|B|L|123456");
    EXPECT_EQ(cancelOrder("O9"), "cancleorder@O9");
    EXPECT_EQ(ordersByState(2, 0), "querystateorders@2#0#");
    EXPECT_EQ(ordersByDate(1, "2016-12-01", "2016-12-05", 3),
              "querydateorders@1#2016-12-01#2016-12-05#3#");
    EXPECT_EQ(position(), "queryposition@");
    EXPECT_EQ(summary(), "querysummary@");
    // changePassword takes digests that are already hashed and writes them as they are.
    EXPECT_EQ(changePassword(md5hex("a"), md5hex("b")),
              "editpwd@0cc175b9c0f1b6a831c399e269772661#92eb5ffee6ae2fec3ad71c777531578f#");
}

}  // namespace
