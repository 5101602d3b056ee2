/*
 * Runs engineMain from the argument list to the exit code, with FakeServices standing in for the
 * window, device, audio and career. A test writes settings or scripts the fakes first, then calls
 * run() and reads three things: the exit code, velk.log in the temporary folder and the error
 * boxes. The fakes share one event list, which shows the order in which the engine takes its parts
 * down. The expected log texts are compared word for word, so a changed message needs a changed
 * test.
 */
#include "engine/app/engine_run.h"

#include "common/log.h"
#include "engine/app/run_options.h"
#include "fakes.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace velk::app {
namespace {

using test::Events;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Hands out a new fake for each create call and keeps what the engine passed in, so a test can
// look at it after the run. The factory and the clock are lent by reference and stay owned here.
class FakeServices final : public EngineServices {
public:
    FakeServices(std::string folder, Events& events) : folder_(std::move(folder)), events_(events), factory(events) {}

    std::string programPath() override { return folder_ + "/velk.exe"; }
    std::unique_ptr<DisplaySettings> createDisplaySettings(const Settings& settings, bool, const std::string& iniPath) override {
        seenSettings = settings;
        seenIniPath = iniPath;
        return std::make_unique<test::FakeDisplay>(events_);
    }
    std::unique_ptr<GameWindow> createWindow(const std::string& title, int, int) override {
        seenTitle = title;
        return std::make_unique<test::FakeWindow>(events_);
    }
    std::unique_ptr<GraphicsDevice> createDevice(GameWindow&, int, int) override {
        auto device = std::make_unique<test::FakeDevice>(events_);
        // Copied when the device is created, so a test has to set screenshotsWork before run().
        device->saveWorks = screenshotsWork;
        return device;
    }
    std::unique_ptr<audio::AudioSystem> createAudio(GameWindow&, const RunOptions&, bool silent, const Settings&) override {
        audioSilent = silent;
        return std::make_unique<test::FakeAudio>(events_);
    }
    std::unique_ptr<Career> createCareer(const RunOptions&) override { return std::make_unique<test::FakeCareer>(events_); }
    ModeFactory& modeFactory() override { return factory; }
    Clock& clock() override { return clock_; }
    void sleep(int) override {}
    void showErrorBox(const std::string& text) override { boxes.push_back(text); }

    std::string folder_;
    Events& events_;
    test::FakeFactory factory;
    test::FakeClock clock_;
    std::vector<std::string> boxes;
    Settings seenSettings;
    std::string seenIniPath;
    std::string seenTitle;
    bool audioSilent = false;
    bool screenshotsWork = true;
};

class EngineRunTest : public ::testing::Test {
protected:
    // The variable belongs to the whole process. It is cleared before and after each test so that
    // a value set by one cannot turn the next into a background run.
    EngineRunTest() { ::unsetenv("VELK_BACKGROUND"); }
    ~EngineRunTest() override {
        ::unsetenv("VELK_BACKGROUND");
        // Runs before the members are destroyed, so the log is closed while its temporary folder
        // still exists.
        closeLog();
    }

    int run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), folder.path() + "/velk.exe");
        return engineMain(arguments, services);
    }
    std::string logText() const { return folder.read("velk.log"); }

    // The order counts: services is built from the folder path and keeps a reference to events, so
    // both have to be declared before it.
    test::TempFolder folder;
    Events events;
    FakeServices services{folder.path(), events};
};

TEST_F(EngineRunTest, BadSwitchIsLoggedWithTheUsageAndShownInABox) {
    EXPECT_EQ(run({"-bogus"}), 1);
    const std::string expected = "Fehler: Unknown option -bogus\n" + std::string(usageText()) + "\n";
    EXPECT_EQ(logText(), expected);
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_THAT(services.boxes[0], StartsWith("Unknown option -bogus\n"));
}

TEST_F(EngineRunTest, UnattendedRunsShowNoErrorBox) {
    // Each list pairs an unknown switch with one that marks an unattended run. In the first the
    // bad switch comes before -background, so the box has to stay away even when parsing fails
    // before the marker is reached.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-bogus", "-background"}, {"-shot-at", "3", "-oops"}, {"-laps", "quitter", "-x"}}) {
        ::unsetenv("VELK_BACKGROUND");
        EXPECT_EQ(run(arguments), 1);
        EXPECT_THAT(logText(), StartsWith("Fehler: Unknown option "));
    }
    ::setenv("VELK_BACKGROUND", "1", 1);  // inherited from the program that started us
    EXPECT_EQ(run({"-bogus"}), 1);
    EXPECT_TRUE(services.boxes.empty());
}

TEST_F(EngineRunTest, NormalRunLogsStartAndEndAndTearsDownInOrder) {
    folder.write("velk.ini", "skip_intro = 0\n");
    services.factory.configure = [](test::FakeMode& mode) {
        // Asks to quit in the first update, since nothing else would end this run.
        mode.onUpdate = [](test::FakeMode& m, int) { m.requestMode(plainRequest("quit")); };
    };
    EXPECT_EQ(run({"-data", "C:\\Spiele\\Kaldora"}), 0);
    EXPECT_EQ(logText(),
              "velk: Spielverzeichnis C:\\Spiele\\Kaldora, Modus (Standard)\n"
              "Intro-Filme: an\n"
              "Film logo_eng: keine Datei in C:\\Spiele\\Kaldora\\Movies\n"
              "Film thx_logo: keine Datei in C:\\Spiele\\Kaldora\\Movies\n"
              "Film e3_title: keine Datei in C:\\Spiele\\Kaldora\\Movies\n"
              "Modus menu\n"
              "velk: beendet\n");
    EXPECT_EQ(services.seenTitle, "Kaldora (velk)");
    EXPECT_EQ(services.seenIniPath, folder.path() + "\\velk.ini");
    EXPECT_FALSE(services.audioSilent);
    // Six entries are compared: the display settings are stored while window and device still
    // exist, then the mode goes before the career, audio and device, and the window goes last.
    const std::vector<std::string> teardown(events.end() - 6, events.end());
    EXPECT_EQ(teardown, (std::vector<std::string>{"display store", "destroy menu", "destroy career", "destroy audio",
                                                  "destroy device", "destroy window"}));
}

TEST_F(EngineRunTest, BackgroundRunIgnoresTheSettingsFileAndIsSilent) {
    // All three values differ from what is expected below, so a file that was read after all would
    // show up.
    folder.write("velk.ini", "width = 1600\nheight = 1200\nskip_intro = 0\n");
    services.factory.configure = [](test::FakeMode& mode) {
        mode.onUpdate = [](test::FakeMode& m, int) { m.requestMode(plainRequest("quit")); };
    };
    EXPECT_EQ(run({"-background"}), 0);
    EXPECT_EQ(services.seenSettings.width, 1024);
    EXPECT_EQ(services.seenSettings.height, 768);
    EXPECT_FALSE(services.seenSettings.integer);
    EXPECT_TRUE(services.seenSettings.skipIntro);
    EXPECT_TRUE(services.audioSilent);
    EXPECT_THAT(logText(), HasSubstr("Intro-Filme: übersprungen (skip_intro)\n"));
}

TEST_F(EngineRunTest, TurboRunReportsGameTimeAgainstRealTime) {
    EXPECT_EQ(run({"-turbo", "-quit", "60", "-speed", "2"}), 0);
    // 60 s of clock at speed 2 are 120.0 s of game time. The text stops before the real time,
    // which the test leaves open.
    EXPECT_THAT(logText(), HasSubstr("Turbo: 120.0 s Spielzeit in "));
    EXPECT_THAT(logText(), HasSubstr("velk: beendet\n"));
}

TEST_F(EngineRunTest, ModeThatCannotBeBuiltEndsTheRunThroughTheErrorPath) {
    services.factory.failing["track"] = "TRACKB1001.lzc fehlt";
    EXPECT_EQ(run({"-mode", "track", "-quit", "2", "-fixed-dt", "0.1"}), 1);
    EXPECT_THAT(logText(), HasSubstr("Modus track, Strecke 1001\nFehler: TRACKB1001.lzc fehlt\n"));
    // The closing line is missing because the exception leaves the run before its normal end,
    // unlike the failed screenshot in the next test.
    EXPECT_THAT(logText(), ::testing::Not(HasSubstr("velk: beendet")));
    EXPECT_TRUE(services.boxes.empty());  // "-quit" marks an unattended run
}

TEST_F(EngineRunTest, FailedScreenshotEndsInOrderButWithExitCodeOne) {
    services.screenshotsWork = false;
    EXPECT_EQ(run({"-shot", "out.bmp", "-shot-at", "0"}), 1);
    // A failed save is not an exception: the run still reaches its closing line, and only the exit
    // code tells of the failure.
    EXPECT_THAT(logText(), HasSubstr("Bild out.bmp (Modus menu): FEHLER\nvelk: beendet\n"));
    EXPECT_TRUE(services.boxes.empty());
}

}  // namespace
}  // namespace velk::app
