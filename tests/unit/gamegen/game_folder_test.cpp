/*
 * Checks in a temporary folder that writing the demo game creates each folder in kGameFolders, and
 * that a written game file is found again under the path joinPath builds.
 */
#include "tools/gamegen/game_folder.h"

#include "common/paths.h"
#include "common/platform.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace velk::gamegen {
namespace {

TEST(GameFolder, DemoGameHasTheInstallLayout) {
    test::TempFolder root;
    writeDemoGame(root.path());
    writeDemoGame(root.path());  // rerunnable over an existing folder
    for (std::string_view folder : kGameFolders)
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(root.path()) / folder)) << folder;
}

TEST(GameFolder, GamePathsWithBackslashesLandWhereTheEngineLooks) {
    test::TempFolder root;
    // The explicit length 2 keeps the leading NUL byte; built from the bare literal, the string
    // would end there and be empty.
    writeGameFile(root.path(), "Cars\\RX7\\GEOMETRY.BIN", std::string("\0\1", 2));
    const std::string enginePath = joinPath(root.path(), "Cars\\RX7\\GEOMETRY.BIN");
    ASSERT_TRUE(platform::fileExists(enginePath));
    EXPECT_EQ(platform::readTextFile(enginePath), std::string("\0\1", 2));
}

}  // namespace
}  // namespace velk::gamegen
