/*
 * Checks how the launcher's settings are written to and read from its ini file, and how its own
 * command line is parsed. Text and file functions are tested apart and then together, by writing
 * settings, reading them back and comparing the file with launcherSettingsText. Parsing arguments
 * can also switch the process to a background run through an environment variable, so the argument
 * test resets that variable between its cases.
 */
#include "common/launcher_config.h"

#include "common/background_run.h"
#include "common/platform.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

TEST(LauncherIni, WritesHeaderFolderDisplayAndSwitchesInTableOrder) {
    LauncherSettings settings;
    settings.gameDir = "C:\\Games\\Kaldora";
    settings.passDisplay = true;
    // Blanks and tabs around a value are trimmed, so 5 is written for quit, and laps, which is
    // blank, gets no line.
    settings.switches = {{"quit", " 5\t"}, {"mode", "race"}, {"laps", "  "}, {"reverse", "1"}};
    EXPECT_EQ(launcherSettingsText(settings),
              "# trevok launcher. The settings of the game itself are in velk.ini.\n"
              "game_dir = C:\\Games\\Kaldora\n"
              "display_as_switches = 1\n"
              "mode = race\n"
              "reverse = 1\n"
              "quit = 5\n");
    EXPECT_EQ(launcherSettingsText({}), "# trevok launcher. The settings of the game itself are in velk.ini.\n");
}

TEST(LauncherIni, ReadsKnownKeysAndSkipsTheRest) {
    LauncherSettings settings = parseLauncherSettings(
        "# comment = ignored\r\n"
        "  game_dir =  D:\\Kal dora\\  \r\n"
        "display_as_switches = yes\n"
        "no equals sign\n"
        "speed = 0,5 # kept as it is\n"
        "laps =\n"
        "unknown = 1\n"
        "reverse = 0\n"
        "mode = a = b\n"
        "= 3\n");
    // The blank inside the path and the backslash at its end survive; the blanks around it and the
    // carriage return do not.
    EXPECT_EQ(settings.gameDir, "D:\\Kal dora\\");
    EXPECT_FALSE(settings.passDisplay);
    // A line is split at its first equals sign, which leaves "a = b" as the value of mode. A #
    // starts a comment at the head of a line but not behind a value.
    EXPECT_EQ(settings.switches, (SwitchValues{{"speed", "0,5 # kept as it is"}, {"reverse", "0"}, {"mode", "a = b"}}));
    EXPECT_TRUE(parseLauncherSettings("display_as_switches = 1").passDisplay);
}

TEST(LauncherIni, RoundTripThroughTheFile) {
    test::TempFolder folder;
    const std::string path = folder.file("launcher.ini");
    EXPECT_EQ(readLauncherSettings(path), LauncherSettings{});  // missing file: defaults
    LauncherSettings settings;
    settings.gameDir = "E:\\Spiele\\Kaldora";
    settings.switches = {{"cam", "1,2,3,4,5"}, {"keys", "accept,key:Num 8"}, {"turbo", "1"}};
    ASSERT_TRUE(writeLauncherSettings(path, settings));
    EXPECT_EQ(readLauncherSettings(path), settings);
    EXPECT_EQ(folder.read("launcher.ini"), launcherSettingsText(settings));
    // Writing does not create the folder; it reports failure.
    EXPECT_FALSE(writeLauncherSettings(folder.file("missing/launcher.ini"), settings));
}

TEST(LauncherArgs, SwitchesValuesAndTheToolSwitches) {
    // The variable belongs to the process and would otherwise carry over from an earlier test into
    // the isBackgroundRun check below.
    platform::setEnvironmentVariable(kBackgroundVariable, "");
    std::vector<std::wstring> args = {L"trevok-launcher.exe", L"-data", L"C:\\My Game\\", L"-tab", L"2",
                                      L"-config", L"cfg", L"-save", L"-Play", L"-play", L"stray"};
    LauncherArgs parsed = parseLauncherArgs(args);
    EXPECT_EQ(parsed.dataFolder, L"C:\\My Game\\");
    EXPECT_EQ(parsed.configFolder, L"cfg");
    EXPECT_EQ(parsed.tab, 2);
    EXPECT_TRUE(parsed.save);
    EXPECT_TRUE(parsed.play);
    EXPECT_FALSE(isBackgroundRun());

    // A value switch at the end is ignored; "-shot" at the end is no tool switch.
    args = {L"x", L"-quit", L"-shot", L"out.png", L"-tab"};
    parsed = parseLauncherArgs(args);
    EXPECT_TRUE(parsed.tools.quit);
    EXPECT_EQ(parsed.tools.shotFile, L"out.png");
    EXPECT_EQ(parsed.tab, 0);
    EXPECT_TRUE(isBackgroundRun());

    platform::setEnvironmentVariable(kBackgroundVariable, "");
    // The first -shot must not be read as a switch that takes the second as its file: shotFile
    // would then be "-shot" and the run a background run.
    args = {L"x", L"-tab", L"-shot", L"-shot"};
    parsed = parseLauncherArgs(args);
    EXPECT_EQ(parsed.tab, 0);
    EXPECT_EQ(parsed.tools.shotFile, L"");
    EXPECT_FALSE(isBackgroundRun());
}

}  // namespace
}  // namespace velk
