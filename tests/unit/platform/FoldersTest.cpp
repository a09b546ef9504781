#include "platform/Folders.h"

#include <gtest/gtest.h>

namespace {

TEST(Folders, BaseDropsATrailingBinFolderOnly) {
    const auto installed = platform::Folders::fromProgramFolder("/opt/velmora/bin/");
    EXPECT_EQ(installed.program, "/opt/velmora/bin/");
    EXPECT_EQ(installed.base, "/opt/velmora/");
    EXPECT_EQ(installed.data, "/opt/velmora/data/");
    EXPECT_EQ(installed.database, "/opt/velmora/db/");
    EXPECT_EQ(installed.log, "/opt/velmora/log/");
    EXPECT_EQ(installed.update, "/opt/velmora/update/");
    EXPECT_EQ(installed.temporary, "/opt/velmora/temp/");
    EXPECT_EQ(installed.test, "/opt/velmora/test/");
    EXPECT_EQ(installed.user, "/opt/velmora/usr/");

    EXPECT_EQ(platform::Folders::fromProgramFolder("/opt/velmora/cabin").base,
              "/opt/velmora/cabin/");
    EXPECT_EQ(platform::Folders::fromProgramFolder("/opt/bin/x/").base, "/opt/bin/x/");
}

TEST(Folders, RunningProgramFolderEndsInASlash) {
    const std::string folder = platform::runningProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
}

}  // namespace
