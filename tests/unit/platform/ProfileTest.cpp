/*
 * Checks Profile reading and writing INI files: defaults for a missing file, section or key,
 * case-insensitive names, trimmed and quoted values, writes that create the file and keep other
 * entries, failed writes, GBK bytes in names and values, and what counts as a damaged file.
 */
#include "platform/AtomicFile.h"
#include "platform/Profile.h"

#include "common/TextCodec.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using common::gbk;
using platform::Profile;
using testing_support::TempFolder;

TEST(Profile, MissingFileSectionOrKeyGivesTheDefault) {
    TempFolder folder;
    const Profile missing(folder / "none.ini");
    // A file that does not exist reads like an empty one, so every lookup falls back to its
    // default.
    EXPECT_EQ(missing.readString("trade", "market", "analog"), "analog");
    EXPECT_EQ(missing.readInt("testnet", "true_needtest", 1), 1);

    folder.write("Config.ini", "[testnet]\r\nanalog_needtest=0\r\n");
    const Profile config(folder / "Config.ini");
    EXPECT_EQ(config.readString("trade", "market", "analog"), "analog");
    EXPECT_EQ(config.readInt("testnet", "true_needtest", 1), 1);
    // The stored 0 wins over the default of 1 only for the key that is really present.
    EXPECT_EQ(config.readInt("testnet", "analog_needtest", 1), 0);
}

TEST(Profile, NamesMatchCaseInsensitivelyAndValuesAreTrimmed) {
    TempFolder folder;
    folder.write("a.ini",
                 "; comment\n[Trade]\n  Market =  real  \nquoted=\"  spaced \"\n"
                 "[Other]\nmarket=analog\n");
    const Profile profile(folder / "a.ini");
    EXPECT_EQ(profile.readString("TRADE", "market"), "real");
    // The quotes are stripped but the blanks inside them are kept, unlike the trimmed unquoted
    // value.
    EXPECT_EQ(profile.readString("trade", "QUOTED"), "  spaced ");
    // The same key in another section is a separate entry.
    EXPECT_EQ(profile.readString("other", "MARKET"), "analog");
}

TEST(Profile, WritesCreateTheFileAndKeepEverythingElse) {
    TempFolder folder;
    const Profile profile(folder / "Config.ini");
    ASSERT_TRUE(profile.writeString("testnet", "true_needtest", "0"));
    ASSERT_TRUE(profile.writeString("trade", "market", "real"));
    // A section or key matched case-insensitively keeps its first spelling: the expected text has
    // [testnet] and market, not TESTNET or MARKET, and the second write to market replaces the
    // value in place.
    ASSERT_TRUE(profile.writeString("TESTNET", "analog_needtest", "0"));
    ASSERT_TRUE(profile.writeString("trade", "MARKET", "analog"));
    // New keys are added at the end of their section, new sections at the end of the file, and
    // every line ends in CR LF.
    EXPECT_EQ(folder.read("Config.ini"),
              "[testnet]\r\ntrue_needtest=0\r\nanalog_needtest=0\r\n[trade]\r\nmarket=analog\r\n");
}

TEST(Profile, AWriteThatCannotLandSaysSoAndLeavesNothing) {
    testing_support::TempFolder folder;
    const std::string path = folder.unwritablePath("Config.ini");
    const platform::Profile profile(path);
    EXPECT_FALSE(profile.writeString("trade", "market", "real"));
    // A write that failed leaves no value behind, so the default is read.
    EXPECT_EQ(profile.readString("trade", "market", "analog"), "analog");
    EXPECT_FALSE(platform::replaceFileAtomically(path, "x"));
}

TEST(Profile, KeepsGbkBytesOfNamesAndValues) {
    TempFolder folder;
    const Profile profile(folder / "usr.ini");
    ASSERT_TRUE(profile.writeString(gbk("用户"), gbk("名字"), gbk("张三")));
    EXPECT_EQ(profile.readString(gbk("用户"), gbk("名字")), gbk("张三"));
    // The trail byte of a GBK character may be an ASCII letter and must not be folded:
    // 0x81 0x41 and 0x81 0x61 are two different characters.
    ASSERT_TRUE(profile.writeString("s", std::string("\x81\x41"), "upper"));
    // The key bytes differ only in the case of the trail byte, and they do not match.
    EXPECT_EQ(profile.readString("s", std::string("\x81\x61"), "none"), "none");
    // The section name still matches case-insensitively while the key bytes must match exactly.
    EXPECT_EQ(profile.readString("S", std::string("\x81\x41")), "upper");
}

// Damaged: not readable as INI lines. Comments and blank lines may come before the first
// section; a key may not, and text with NUL bytes is not text.
TEST(Profile, ADamagedFileIsOneThatIsNotIniLines) {
    TempFolder folder;
    const struct {
        std::string bytes;
        bool damaged;
    } cases[] = {
        {"", false},
        {"[trade]\r\nmarket=real\r\n", false},
        {"; shipped\r\n\r\n[trade]\r\nmarket=real\r\n", false},
        {"market=real\r\n[trade]\r\n", true},
        {std::string("[trade]\r\nmarket=r\0al\r\n", 22), true},
        {std::string(64, '\0'), true},
    };
    for (const auto& c : cases) {
        folder.write("Config.ini", c.bytes);
        EXPECT_EQ(Profile(folder / "Config.ini").damaged(), c.damaged) << c.bytes;
    }
    EXPECT_FALSE(Profile(folder / "missing.ini").damaged());
    std::filesystem::create_directories(folder / "folder.ini");  // there, but no file to read
    // A directory at the path is damaged, unlike a path with nothing at it.
    EXPECT_TRUE(Profile(folder / "folder.ini").damaged());
}

}  // namespace
