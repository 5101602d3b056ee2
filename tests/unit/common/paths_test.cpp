/*
 * Checks cutting the folder off a program path and joining a folder to a name, with both slash
 * kinds recognised as separators.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

TEST(Paths, FolderOfAProgramPath) {
    EXPECT_EQ(folderOf("C:\\Games\\velk\\velk.exe"), "C:\\Games\\velk");
    EXPECT_EQ(folderOf("/opt/velk/velk.exe"), "/opt/velk");
    EXPECT_EQ(folderOf("C:\\a/b\\velk.exe"), "C:\\a/b");
    EXPECT_EQ(folderOf("velk.exe"), ".");
}

// An empty folder adds no separator, and a trailing slash of either kind is not doubled.
TEST(Paths, JoinWithTheGamesSeparator) {
    EXPECT_EQ(joinPath("", "Global\\GLOBALB.BUN"), "Global\\GLOBALB.BUN");
    EXPECT_EQ(joinPath("C:\\Game", "Movies"), "C:\\Game\\Movies");
    EXPECT_EQ(joinPath("C:\\Game\\", "Movies"), "C:\\Game\\Movies");
    EXPECT_EQ(joinPath("/data/", "Movies"), "/data/Movies");
}

}  // namespace
}  // namespace velk
