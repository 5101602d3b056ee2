/*
 * Drives option parsing and settings building together: each test writes an ini file into a
 * temporary folder, turns an argument list into run options and checks the settings built from
 * both. One test lays command-line arguments over the file's values, the other makes a background
 * run that leaves the file aside. Every build parses its arguments afresh, so several builds in
 * one test share nothing but the file.
 */
#include "engine/app/run_settings.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velk {
namespace {

class RunSettingsTest : public ::testing::Test {
protected:
    // The variable is cleared before and after each test because the environment belongs to the
    // whole process and would carry over into the next one.
    RunSettingsTest() { ::unsetenv("VELK_BACKGROUND"); }
    ~RunSettingsTest() override { ::unsetenv("VELK_BACKGROUND"); }

    Settings build(std::vector<const char*> arguments) {
        // The parser takes an argv-style array, so the program name goes in at index 0 and is part
        // of the count.
        arguments.insert(arguments.begin(), "velk.exe");
        RunOptions options = parseRunOptions(static_cast<int>(arguments.size()), arguments.data());
        return buildRunSettings(options, folder.file("velk.ini"));
    }

    test::TempFolder folder;
};

TEST_F(RunSettingsTest, FileThenCommandLineOverrides) {
    folder.write("velk.ini", "window = borderless\nwidth = 1600\nheight = 1200\ninteger = 0\nborders = black\n"
                             "skip_intro = 1\nvolume_music = 3\n");
    Settings fromFile = build({});
    EXPECT_EQ(fromFile.windowMode, 1);
    EXPECT_EQ(fromFile.width, 1600);
    EXPECT_FALSE(fromFile.integer);
    EXPECT_EQ(fromFile.options.volumes[2], 3);

    Settings overridden = build({"-window", "exclusive", "-res", "800x600", "-integer", "1", "-borders", "blur", "-intro"});
    EXPECT_EQ(overridden.windowMode, 2);
    EXPECT_EQ(overridden.fullscreenKind, 2);
    EXPECT_EQ(overridden.width, 800);
    EXPECT_EQ(overridden.height, 600);
    EXPECT_TRUE(overridden.integer);
    EXPECT_TRUE(overridden.blurBorders);
    EXPECT_FALSE(overridden.skipIntro);
    EXPECT_EQ(overridden.options.volumes[2], 3);  // options are not touched by overrides

    Settings windowed = build({"-window", "windowed"});
    EXPECT_EQ(windowed.windowMode, 0);
    EXPECT_EQ(windowed.fullscreenKind, 1);  // the toggle's kind stays as the file had it
}

TEST_F(RunSettingsTest, BackgroundRunUsesAFixedWindowAndNeverReadsTheFile) {
    folder.write("velk.ini", "width = 1600\nheight = 1200\nvolume_music = 3\n");
    Settings settings = build({"-background", "-skipintro"});
    EXPECT_EQ(settings.width, 1024);
    EXPECT_EQ(settings.height, 768);
    EXPECT_FALSE(settings.integer);
    // 9 instead of the file's 3 shows that volume_music was not taken from it.
    EXPECT_EQ(settings.options.volumes[2], 9);
    EXPECT_EQ(folder.read("velk.ini"), "width = 1600\nheight = 1200\nvolume_music = 3\n");
}

}  // namespace
}  // namespace velk
