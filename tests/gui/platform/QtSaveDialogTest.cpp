// The save dialog's filter and the folder it opens in.
#include "platform/gui/QtSaveDialog.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(QtSaveDialog, FiltersAndTheFolderItOpensIn) {
    EXPECT_EQ(platform::qtFilterOf("Deal files(*.txt)|*.txt|All files(*.*)|*.*||"),
              "Deal files(*.txt);;All files(*.*)");
    const testing_support::TempFolder documents;
    const std::string docs = documents.path().string();
    // A bare name opens in the documents folder, or the home folder when there is none; never
    // where the program was started.
    EXPECT_EQ(platform::initialSavePath("positions.txt", docs, "/home/t"), docs + "/positions.txt");
    EXPECT_EQ(platform::initialSavePath("positions.txt", docs + "/missing", "/home/t"),
              "/home/t/positions.txt");
    EXPECT_EQ(platform::initialSavePath("/tmp/x/positions.txt", docs, "/home/t"),
              "/tmp/x/positions.txt");
}

}  // namespace
