/*
 * Checks how the display mode is chosen, switched and stored: windowed is 0, borderless 1,
 * exclusive 2. A test typically builds a DisplaySettings from a Settings value, calls start with a
 * fake window and device, then changes the fakes or the settings and reads the mode, the log or
 * velk.ini in a temporary folder. Window and device are handed in with the calls that may switch
 * the mode. The last two tests are about the window's record of key clicks and typed text.
 */
#include "engine/render/display_settings.h"

#include "app/fakes.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velk {
namespace {

using ::testing::HasSubstr;

class DisplaySettingsTest : public ::testing::Test {
protected:
    DisplaySettings make(const Settings& settings, bool background = false) {
        return DisplaySettings(settings, background, folder.file("velk.ini"), {1280, 960});
    }

    test::TempFolder folder;
    // Declared ahead of window and device because both are built from it.
    test::Events events;
    test::FakeWindow window{events};
    test::FakeDevice device{events};
    test::LogCapture log;
};

TEST_F(DisplaySettingsTest, DefaultSizeStandsInForAnUnsetOne) {
    Settings settings;
    EXPECT_EQ(make(settings).initialWidth(), 1280);
    settings.width = 800;
    settings.height = 600;
    EXPECT_EQ(make(settings).initialHeight(), 600);
}

TEST_F(DisplaySettingsTest, StartInAWindowLogsTheDisplayLine) {
    Settings settings;
    settings.width = 800;
    settings.height = 600;
    settings.blurBorders = false;
    DisplaySettings display = make(settings);
    display.start(window, device);
    EXPECT_TRUE(events.empty());  // a window is what exists already
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Anzeige: windowed, Fenster 800x600, Bildpuffer 800x600, Oberfläche ganzzahlig, Ränder schwarz"}));
}

TEST_F(DisplaySettingsTest, ExclusiveTakesTheNearestModeOfTheMonitor) {
    Settings settings;
    settings.windowMode = 2;
    // A size slightly off a usual mode, so the choice has to go to the nearest one, 1920 x 1080,
    // instead of asking for an exact match.
    window.monitor = {1910, 1070};
    DisplaySettings display = make(settings);
    display.start(window, device);
    EXPECT_EQ(display.currentMode(), 2);
    EXPECT_TRUE(log.contains("Anzeige: exklusiv 1920x1080 60 Hz"));
    EXPECT_FALSE(window.takeResized());
}

TEST_F(DisplaySettingsTest, RefusedExclusiveFallsBackToBorderlessAndIsStoredSo) {
    Settings settings;
    settings.windowMode = 2;
    device.exclusiveWorks = false;
    DisplaySettings display = make(settings);
    display.start(window, device);
    EXPECT_EQ(display.currentMode(), 1);
    EXPECT_TRUE(log.contains("Anzeige: exklusives Vollbild geht nicht, randlos"));
    EXPECT_TRUE(log.contains("Anzeige: borderless, Bildpuffer 1920x1080"));
    // Stores the mode that is running, not the exclusive one the settings asked for.
    display.storeOnExit(window);
    EXPECT_THAT(folder.read("velk.ini"), HasSubstr("window = borderless\n"));
}

TEST_F(DisplaySettingsTest, NoDisplayModeFallsBackToo) {
    Settings settings;
    settings.windowMode = 2;
    device.modes.clear();
    DisplaySettings display = make(settings);
    display.start(window, device);
    EXPECT_EQ(display.currentMode(), 1);
}

TEST_F(DisplaySettingsTest, ToggleGoesToTheFullscreenKindAndBackKeepingTheWindowSize) {
    // Two values the display does not own, so the test can see that storing changes the file
    // instead of replacing it.
    folder.write("velk.ini", "volume_music = 4\nmine = 1\n");
    Settings settings;
    settings.fullscreenKind = 1;
    DisplaySettings display = make(settings);
    display.start(window, device);
    // The window's size is read at the toggle, so 1000 x 700 goes into the file and comes back
    // with the second toggle instead of the fullscreen size.
    window.width = 1000;  // the player resized the window
    window.height = 700;
    display.toggle(window, device);
    EXPECT_EQ(display.currentMode(), 1);
    EXPECT_THAT(folder.read("velk.ini"), HasSubstr("window = borderless\nfullscreen = borderless\nwidth = 1000\nheight = 700\n"));
    display.toggle(window, device);
    EXPECT_EQ(display.currentMode(), 0);
    EXPECT_EQ(window.width, 1000);
    const std::string ini = folder.read("velk.ini");
    EXPECT_THAT(ini, HasSubstr("window = windowed\n"));
    EXPECT_THAT(ini, HasSubstr("volume_music = 4\n"));  // other writers' values survive
    EXPECT_THAT(ini, HasSubstr("mine = 1\n"));
}

TEST_F(DisplaySettingsTest, BackgroundStaysWindowedAndNeverWrites) {
    Settings settings;
    settings.windowMode = 2;
    DisplaySettings display = make(settings, true);
    display.start(window, device);
    display.toggle(window, device);
    // These calls could otherwise switch the mode or write the file; in the background none of
    // them may.
    display.setSettings(settings);
    display.storeOnExit(window);
    EXPECT_EQ(display.currentMode(), 0);
    EXPECT_FALSE(display.pending());
    EXPECT_FALSE(std::filesystem::exists(folder.file("velk.ini")));
}

TEST_F(DisplaySettingsTest, NewSettingsArePendingOnlyWhenModeOrSizeChange) {
    Settings settings;
    settings.width = 800;
    settings.height = 600;
    DisplaySettings display = make(settings);
    display.start(window, device);
    // integer takes effect at once, while a new mode waits as pending, since setSettings is given
    // no window or device to switch with.
    settings.integer = false;
    display.setSettings(settings);
    EXPECT_FALSE(display.pending());
    EXPECT_FALSE(display.integer());
    settings.windowMode = 1;
    display.setSettings(settings);
    EXPECT_TRUE(display.pending());
    display.applyPending(window, device);
    EXPECT_FALSE(display.pending());
    EXPECT_EQ(display.currentMode(), 1);
}

TEST_F(DisplaySettingsTest, MinimizedWindowDoesNotChangeTheStoredSize) {
    Settings settings;
    settings.width = 800;
    settings.height = 600;
    DisplaySettings display = make(settings);
    display.start(window, device);
    // A minimized window reports a size nobody chose, here 160 x 28; the last normal size must
    // reach the file instead.
    window.minimized = true;
    window.width = 160;
    window.height = 28;
    display.storeOnExit(window);
    EXPECT_THAT(folder.read("velk.ini"), HasSubstr("width = 800\nheight = 600\n"));
}

TEST_F(DisplaySettingsTest, UnwritableFileIsLogged) {
    // The folder of this path was never made, so the file cannot be opened; the failure ends in a
    // log line and not in an exception.
    DisplaySettings display(Settings{}, false, folder.file("missing/velk.ini"), {640, 480});
    display.storeOnExit(window);
    EXPECT_TRUE(log.contains("Anzeige: " + folder.file("missing/velk.ini") + " nicht schreibbar"));
}

TEST(GameWindowKeys, ClicksCountOnlyForPressesAfterTheReset) {
    test::Events events;
    test::FakeWindow window{events};
    // A key already down at the reset must not count when it is released; only a press made
    // afterwards may give a click.
    window.down[13] = true;  // held when the movie starts
    window.resetClicks();
    window.keyUp(13);
    EXPECT_FALSE(window.takeClick(13));
    window.down[27] = true;
    window.keyUp(27);
    EXPECT_TRUE(window.takeClick(27));
    EXPECT_FALSE(window.takeClick(27));
    window.keyUp(300);  // out of range: ignored
    EXPECT_FALSE(window.takeClick(-1));
    EXPECT_FALSE(window.isDown(256));
}

TEST(GameWindowKeys, TypedTextKeepsTheLast64Characters) {
    test::Events events;
    test::FakeWindow window{events};
    // 70 characters are six too many: a to f fall out at the front, and g, u'a' + 6, is the oldest
    // one left.
    for (int i = 0; i < 70; ++i) window.addTypedCharacter(U'a' + (i % 26));
    const std::u32string text = window.takeTypedText();
    ASSERT_EQ(text.size(), 64u);
    EXPECT_EQ(text.front(), U'a' + 6);
    EXPECT_TRUE(window.takeTypedText().empty());
}

}  // namespace
}  // namespace velk
