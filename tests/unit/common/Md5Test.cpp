/*
 * Checks common::md5hex against the known hex digests of the standard MD5 test inputs. It also
 * checks that md5hex hashes all of a string's bytes rather than stopping at a NUL.
 */
#include "common/Md5.h"

#include <gtest/gtest.h>

namespace {

TEST(Md5Hex, Rfc1321TestSuite) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"}};
    for (const auto& [text, digest] : vectors) EXPECT_EQ(common::md5hex(text), digest) << text;
}

TEST(Md5Hex, HashesBytesIncludingNul) {
    EXPECT_EQ(common::md5hex(std::string("a\0b", 3)), common::md5hex(std::string("a\0b", 3)));
    // If hashing stopped at the NUL, "a\0b" would hash the same as "a".
    EXPECT_NE(common::md5hex(std::string("a\0b", 3)), common::md5hex("a"));
}

}  // namespace
