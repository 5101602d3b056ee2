/*
 * Checks the setup program's decisions as plain values: what the command line asks for, which
 * folders and registry key follow, what the uninstall entry contains and which command removes the
 * program afterwards. The paths link these steps, since the uninstall arguments stored with them
 * end up in the registered commands, so a test root given at install time is passed on to the
 * uninstaller. Parsing also has a side effect, because tool switches can mark the process as a
 * background run through an environment variable that outlives the call.
 */
#include "setup/setup_core.h"

#include "common/background_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velk::setup {
namespace {

// Puts a program name in front, because parseSetupArgs skips the first element.
SetupArgs parse(std::vector<std::wstring> arguments) {
    arguments.insert(arguments.begin(), L"trevok-setup.exe");
    return parseSetupArgs(arguments);
}

// One command line without the program name, and the values expected from it.
struct FlagCase {
    std::vector<std::wstring> arguments;
    bool silent, uninstall, desktop;
    std::wstring game;
};

TEST(SetupArgsTest, SwitchesAreTakenWhateverTheirCase) {
    const FlagCase cases[] = {
        {{L"/S", L"/game", L"C:\\Kaldora", L"/desktop"}, true, false, true, L"C:\\Kaldora"},
        {{L"/s", L"/GAME", L"C:\\Kaldora", L"/DESKTOP"}, true, false, true, L"C:\\Kaldora"},
        {{L"/Uninstall", L"/S"}, true, true, false, L""},
        {{L"/uninstall"}, false, true, false, L""},
        // Quotes and blanks around a folder are dropped; unknown words ignored.
        {{L"/game", L"  \"D:\\Games\\Kaldora\" ", L"/bogus", L"S"}, false, false, false, L"D:\\Games\\Kaldora"},
        // The program's own name is never a switch.
        {{}, false, false, false, L""},
        // A folder switch at the end takes nothing.
        {{L"/S", L"/game"}, true, false, false, L""},
    };
    for (const FlagCase& c : cases) {
        const SetupArgs args = parse(c.arguments);
        // The trace names only the first argument, narrowed character by character, which is
        // enough for the ASCII switches used here.
        SCOPED_TRACE(c.arguments.empty() ? std::string("no arguments") : std::string(c.arguments[0].begin(), c.arguments[0].end()));
        EXPECT_EQ(args.silent, c.silent);
        EXPECT_EQ(args.uninstall, c.uninstall);
        EXPECT_EQ(args.desktop, c.desktop);
        EXPECT_EQ(args.gameFolder, c.game);
    }
    // Called without the helper, so "/S" stands in the program name's place and must not count.
    EXPECT_FALSE(parseSetupArgs(std::vector<std::wstring>{L"/S"}).silent);
}

// The flag is separate from the folder so that a switch with no usable folder differs from no
// switch at all: both leave testRoot empty, but only the first sets testRootGiven.
TEST(SetupArgsTest, TestRootWithoutAFolderIsMarkedSoItCannotBecomeARealInstall) {
    SetupArgs last = parse({L"/S", L"/testroot"});
    EXPECT_TRUE(last.testRootGiven);
    EXPECT_TRUE(last.testRoot.empty());
    // Blanks and quotes are stripped first, which leaves nothing of this argument.
    SetupArgs blank = parse({L"/testroot", L" \"\" "});
    EXPECT_TRUE(blank.testRootGiven);
    EXPECT_TRUE(blank.testRoot.empty());
    SetupArgs given = parse({L"/TESTROOT", L"\"Z:\\tmp\\root\""});
    EXPECT_TRUE(given.testRootGiven);
    EXPECT_EQ(given.testRoot, L"Z:\\tmp\\root");
    EXPECT_FALSE(parse({L"/S"}).testRootGiven);
}

TEST(SetupArgsTest, ToolSwitchesComeFirstAndAreCaseSensitive) {
    // The variable belongs to the whole process, so a value left from outside or from an earlier
    // test would decide the result.
    unsetenv(kBackgroundVariable);
    SetupArgs args = parse({L"-shot", L"/S", L"-quit"});
    // -shot takes the next argument as its file whatever it looks like, so this "/S" never reaches
    // the setup switches and silent stays false.
    EXPECT_EQ(args.tools.shotFile, L"/S");
    EXPECT_TRUE(args.tools.quit);
    EXPECT_FALSE(args.silent);
    EXPECT_TRUE(isBackgroundRun());
    // The first parse turned the background mark on; without clearing it the last check would see
    // that one.
    unsetenv(kBackgroundVariable);
    SetupArgs upper = parse({L"-QUIT"});
    EXPECT_FALSE(upper.tools.quit);
    EXPECT_FALSE(isBackgroundRun());
}

TEST(SetupPathsTest, TestRootKeepsEverythingInsideTheRoot) {
    // The root ends in a separator on purpose: the folders below must join without doubling it.
    const SetupPaths paths = testRootPaths(L"Z:\\tmp\\root\\");
    EXPECT_EQ(paths.installFolder, L"Z:\\tmp\\root\\app");
    EXPECT_EQ(paths.startMenuFolder, L"Z:\\tmp\\root\\startmenu\\trevok");
    EXPECT_EQ(paths.desktopFolder, L"Z:\\tmp\\root\\desktop");
    EXPECT_EQ(paths.appsKey, L"Software\\trevok-test\\Uninstall");
    EXPECT_EQ(paths.uninstallArgs, L" /testroot \"Z:\\tmp\\root\\\"");
}

TEST(SetupPathsTest, UserFoldersNeedEveryShellFolder) {
    // The program's own folder name is added to the install and start menu folders, while the
    // desktop folder is passed through unchanged.
    const auto paths = userPaths(L"C:\\Users\\a\\AppData\\Local", L"C:\\Start\\Programs", L"C:\\Users\\a\\Desktop");
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->installFolder, L"C:\\Users\\a\\AppData\\Local\\Programs\\trevok");
    EXPECT_EQ(paths->startMenuFolder, L"C:\\Start\\Programs\\trevok");
    EXPECT_EQ(paths->desktopFolder, L"C:\\Users\\a\\Desktop");
    EXPECT_EQ(paths->appsKey, kAppsKey);
    // A normal install adds nothing to the uninstall command. For a test root the text begins with
    // a blank, so it can be appended directly.
    EXPECT_TRUE(paths->uninstallArgs.empty());
    // Each folder is left empty in turn, and one gap is enough to give no paths at all.
    EXPECT_FALSE(userPaths(L"", L"C:\\Start\\Programs", L"C:\\Desktop"));
    EXPECT_FALSE(userPaths(L"C:\\Local", L"", L"C:\\Desktop"));
    EXPECT_FALSE(userPaths(L"C:\\Local", L"C:\\Start\\Programs", L""));
}

TEST(AppsEntryTest, ValuesInOrderWithTheUninstallCommands) {
    const std::vector<RegistryValue> values = appsEntryValues(testRootPaths(L"Z:\\r"), L"D:\\Kaldora");
    const std::vector<std::pair<std::wstring, std::wstring>> texts = {
        {L"DisplayName", L"trevok"},
        {L"DisplayVersion", L"0.3.0"},
        {L"Publisher", L"trevok"},
        {L"DisplayIcon", L"Z:\\r\\app\\velk.exe"},
        {L"InstallLocation", L"Z:\\r\\app"},
        {L"UninstallString", L"\"Z:\\r\\app\\trevok-setup.exe\" /uninstall /testroot \"Z:\\r\""},
        {L"QuietUninstallString", L"\"Z:\\r\\app\\trevok-setup.exe\" /S /uninstall /testroot \"Z:\\r\""},
        {L"GameDir", L"D:\\Kaldora"},
    };
    // Eight texts and two numbers make ten values. The test stops here on another size, since the
    // loops and the indices 8 and 9 below rely on it.
    ASSERT_EQ(values.size(), texts.size() + 2);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_FALSE(values[i].isNumber);
        EXPECT_EQ(values[i].name, texts[i].first);
        EXPECT_EQ(values[i].text, texts[i].second);
    }
    for (size_t i = texts.size(); i < values.size(); ++i) {
        EXPECT_TRUE(values[i].isNumber);
        EXPECT_EQ(values[i].number, 1u);
    }
    EXPECT_EQ(values[8].name, L"NoModify");
    EXPECT_EQ(values[9].name, L"NoRepair");
}

TEST(SelfRemovalTest, CommandRunsTheSystemsCmdWithoutAutoRunOrDelayedExpansion) {
    // The system folder's trailing separator must not be doubled in the result. With /s cmd strips
    // only the outermost pair of quotes, which is why the whole command has an extra pair around
    // the quoted paths. The three pings take about two seconds, time for the setup program to end,
    // as Windows does not delete a running executable.
    const auto command = selfRemovalCommand(L"C:\\windows\\system32\\", L"C:\\Users\\a b\\Programs\\trevok");
    ASSERT_TRUE(command);
    EXPECT_EQ(*command,
              L"\"C:\\windows\\system32\\cmd.exe\" /d /v:off /s /c \"\"C:\\windows\\system32\\PING.EXE\" -n 3 "
              L"127.0.0.1 >nul & del /f /q \"C:\\Users\\a b\\Programs\\trevok\\trevok-setup.exe\" & rd "
              L"\"C:\\Users\\a b\\Programs\\trevok\"\"");
    // Nothing is removed recursively.
    EXPECT_EQ(command->find(L"rd /s"), std::wstring::npos);
    EXPECT_EQ(command->find(L"del /s"), std::wstring::npos);
}

TEST(SelfRemovalTest, PathsThatCmdWouldExpandOrSplitGiveNoCommand) {
    // cmd expands % even between quotes and ! under delayed expansion, a quote would end the
    // quoted path early, and a line break would end the command. An empty folder is refused as
    // well.
    for (const wchar_t* folder : {L"C:\\Users\\100%\\trevok", L"C:\\Users\\%TEMP%\\trevok", L"C:\\Users\\wow!\\trevok",
                                  L"C:\\Users\\a\"b\\trevok", L"C:\\Users\\a\nb", L""}) {
        EXPECT_FALSE(selfRemovalCommand(L"C:\\windows\\system32", folder)) << std::wstring(folder).size();
    }
    // The system folder is held to the same rule as the install folder.
    EXPECT_FALSE(selfRemovalCommand(L"C:\\win%dir%\\system32", L"C:\\trevok"));
    // & ^ ( ) are inert between quotes.
    EXPECT_TRUE(selfRemovalCommand(L"C:\\windows\\system32", L"C:\\R&D ^(x)\\trevok"));
}

TEST(SamePathTest, CaseSeparatorsAndTrailingSlashesDoNotCount) {
    EXPECT_TRUE(sameFullPath(L"C:\\Users\\A\\app\\trevok-setup.exe", L"c:/users/a/APP/Trevok-Setup.exe"));
    EXPECT_TRUE(sameFullPath(L"Z:\\tmp\\root\\", L"z:\\TMP\\root"));
    // A shared beginning is not enough, whichever of the two paths is the longer.
    EXPECT_FALSE(sameFullPath(L"Z:\\tmp\\root\\app", L"Z:\\tmp\\root\\app2"));
    EXPECT_FALSE(sameFullPath(L"Z:\\tmp\\root", L"Z:\\tmp\\ro"));
}

TEST(SetupLogTest, ExitCodeLine) {
    EXPECT_EQ(exitCodeText(0), L"Done, exit code 0");
    EXPECT_EQ(exitCodeText(3), L"Done, exit code 3");
    // Negative codes keep their sign.
    EXPECT_EQ(exitCodeText(-1), L"Done, exit code -1");
}

}  // namespace
}  // namespace velk::setup
