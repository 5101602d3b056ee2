/*
 * Drives the real MainLoop over recording fakes and checks its timing, mode switches, drawing,
 * display changes and choice of the first mode. A test sets options and fakes, calls
 * createFirstMode(), scripts that mode through factory.lastMode and then calls run(). A script has
 * to request quit unless a quit time, a screenshot or a closing window ends the loop. What
 * happened is read from the shared event list, the recorded steps and sleeps, and the captured
 * log.
 */
#include "engine/app/main_loop.h"

#include "fakes.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace velk::app {
namespace {

using test::Events;
using test::FakeMode;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Holds the fakes by value and creates the loop on first use, which leaves a test free to set
// options before that.
class MainLoopTest : public ::testing::Test {
protected:
    MainLoopTest() { ::unsetenv("VELK_BACKGROUND"); }
    ~MainLoopTest() override { ::unsetenv("VELK_BACKGROUND"); }

    // Builds the loop over the fakes; options must be final before this.
    MainLoop& loop() {
        if (!context_) {
            // careerPresent is read once here, so it has to be set before the first call of loop()
            // or context().
            context_ = std::make_unique<AppContext>(AppContext{options, window, device, audio, display,
                                                               careerPresent ? &career : nullptr, options.keys,
                                                               settings});
            // Pauses are recorded instead of slept, so tests take no real time for them.
            loop_ = std::make_unique<MainLoop>(*context_, factory, clock, [this](int ms) { sleeps.push_back(ms); });
        }
        return *loop_;
    }

    AppContext& context() {
        // Makes sure the context exists before it is dereferenced.
        loop();
        return *context_;
    }

    int count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }

    // Declared before the fakes because they keep a reference to it and their destructors still
    // write to it; members are destroyed in reverse order.
    Events events;
    RunOptions options;
    Settings settings;
    test::FakeWindow window{events};
    test::FakeDevice device{events};
    test::FakeDisplay display{events};
    test::FakeAudio audio{events};
    test::FakeCareer career{events};
    bool careerPresent = false;
    test::FakeFactory factory{events};
    test::FakeClock clock;
    std::vector<int> sleeps;
    test::LogCapture log;

private:
    // Declared before loop_, which is built on it, so the loop goes first at the end of the test.
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<MainLoop> loop_;
};

TEST_F(MainLoopTest, QuitTimeEndsBeforeTheUpdateOfThePassThatPassesIt) {
    options.quitAfter = 2.0;
    options.fixedDt = 0.1;
    loop().createFirstMode();
    FakeMode* menu = factory.lastMode;
    EXPECT_EQ(loop().run(), 0);
    // Clock values 0.1 .. 2.0 are updated; 2.1 ends the loop first.
    ASSERT_EQ(menu->steps.size(), 20u);
    for (float step : menu->steps) EXPECT_FLOAT_EQ(step, 0.1f);
    // 21 additions of 0.1 do not give exactly 2.1 in binary, hence the tolerance.
    EXPECT_NEAR(loop().gameClock(), 2.1, 1e-9);
}

TEST_F(MainLoopTest, StepIsCappedAtATenthAndScaledBySpeed) {
    options.speed = 2.0f;
    loop().createFirstMode();
    FakeMode* menu = factory.lastMode;
    menu->onUpdate = [&](FakeMode& mode, int n) {
        // Falls into the step of update 2: the next read is 5.01 s after the last one. By update 3
        // the clock is back to 0.01 s a read.
        if (n == 1) clock.now += 5.0;  // a long stall
        if (n == 3) mode.requestMode(plainRequest("quit"));
    };
    loop().run();
    ASSERT_EQ(menu->steps.size(), 3u);
    EXPECT_FLOAT_EQ(menu->steps[0], 0.02f);  // 0.01 s of real time, doubled
    EXPECT_FLOAT_EQ(menu->steps[1], 0.2f);   // the stall is cut to 0.1 s, doubled
    EXPECT_FLOAT_EQ(menu->steps[2], 0.02f);
}

TEST_F(MainLoopTest, QuitRequestEndsTheFrameWithoutDrawingIt) {
    loop().createFirstMode();
    factory.lastMode->onUpdate = [](FakeMode& mode, int n) {
        if (n == 2) mode.requestMode(plainRequest("quit"));
    };
    EXPECT_EQ(loop().run(), 0);
    EXPECT_EQ(count("update menu"), 2);
    // Update 1 is drawn. The request in update 2 ends the loop before its drawing.
    EXPECT_EQ(count("draw menu"), 1);
}

TEST_F(MainLoopTest, OnlyTheLastRequestOfAFrameIsActedOn) {
    loop().createFirstMode();
    factory.lastMode->onUpdate = [](FakeMode& mode, int) {
        mode.requestMode(plainRequest("car"));
        mode.requestMode(plainRequest("track"));
    };
    // Set after the first menu was built, so it does not touch that one. The track has to quit by
    // itself, or the loop would not end.
    factory.configure = [](FakeMode& mode) {
        if (std::string(mode.name()) == "track") mode.onUpdate = [](FakeMode& m, int) { m.requestMode(plainRequest("quit")); };
    };
    loop().run();
    EXPECT_EQ(count("create car"), 0);
    EXPECT_EQ(count("create track"), 1);
}

TEST_F(MainLoopTest, OldModeIsDestroyedBeforeTheNewOneIsBuiltAndTheSwitchFrameIsNotDrawn) {
    loop().createFirstMode();
    factory.lastMode->onUpdate = [](FakeMode& mode, int) { mode.requestMode(plainRequest("car")); };
    factory.configure = [](FakeMode& mode) { mode.onUpdate = [](FakeMode& m, int) { m.requestMode(plainRequest("quit")); }; };
    loop().run();
    // The full list also proves what is missing: no begin, draw or end between the two modes.
    // There is no destroy car either, since the loop still holds its last mode when run() returns.
    EXPECT_THAT(events, ElementsAre("create menu", "update menu", "destroy menu", "create car", "update car"));
}

TEST_F(MainLoopTest, FailedSwitchFallsBackToTheMenu) {
    loop().createFirstMode();
    factory.lastMode->onUpdate = [](FakeMode& mode, int) {
        ModeRequest race = plainRequest("race");
        race.track = "1002";
        mode.requestMode(race);
    };
    // Set after the request is scripted but before run(), so it is the switch that fails and not
    // the first mode.
    factory.failing["race"] = "Strecke fehlt";
    int menus = 0;
    factory.configure = [&](FakeMode& mode) {
        ++menus;
        mode.onUpdate = [](FakeMode& m, int) { m.requestMode(plainRequest("quit")); };
    };
    EXPECT_EQ(loop().run(), 0);
    EXPECT_TRUE(log.contains("Modus race, Strecke 1002"));
    EXPECT_TRUE(log.contains("Wechsel menu -> race gescheitert: Strecke fehlt"));
    // configure was installed after the first menu, so it counts only the fallback, while the
    // create events below count both menus.
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(count("create menu"), 2);
}

TEST_F(MainLoopTest, FailedMenuRequestIsNeverRetried) {
    // Starts in another mode so that the menu is first built by the switch. A fallback after its
    // failure would show as a second create event.
    options.mode = "track";
    loop().createFirstMode();
    factory.lastMode->onUpdate = [](FakeMode& mode, int) { mode.requestMode(plainRequest("menu")); };
    factory.failing["menu"] = "kein Menü";
    EXPECT_THROW(loop().run(), std::runtime_error);
    EXPECT_EQ(count("create menu"), 1);
    EXPECT_TRUE(log.contains("Wechsel track -> menu gescheitert: kein Menü"));
}

TEST_F(MainLoopTest, FailedSwitchInAnAutomaticRunEndsTheRun) {
    options.autocareer = 3;
    careerPresent = true;
    // Replaces the default request to quit, with which no first mode would be built.
    career.first = plainRequest("menu");
    loop().createFirstMode();
    factory.lastMode->onUpdate = [](FakeMode& mode, int) { mode.requestMode(plainRequest("race")); };
    factory.failing["race"] = "kaputt";
    // An ordinary run would go back to the menu here. An automatic run passes the error on, and
    // the single create menu event shows that no fallback was tried.
    EXPECT_THROW(loop().run(), std::runtime_error);
    EXPECT_EQ(count("create menu"), 1);
}

TEST_F(MainLoopTest, TimeSpentBuildingAModeIsNotHandedToIt) {
    loop().createFirstMode();
    factory.lastMode->onUpdate = [](FakeMode& mode, int) { mode.requestMode(plainRequest("car")); };
    // Set after the menu exists, so the 0.05 s are spent on building the car alone.
    factory.whileBuilding = [&] { clock.now += 0.05; };
    FakeMode* car = nullptr;
    factory.configure = [&](FakeMode& mode) {
        car = &mode;
        mode.onUpdate = [](FakeMode& m, int) { m.requestMode(plainRequest("quit")); };
    };
    loop().run();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->steps.size(), 1u);
    EXPECT_NEAR(car->steps[0], 0.01f, 1e-5);  // not 0.06
}

TEST_F(MainLoopTest, TurboDrawsOnlyTheLastFourStepsBeforeTheScreenshot) {
    options.turbo = true;
    // 0.125 has an exact binary form, so eight steps add up to exactly 1.0 and the shot time is
    // met without rounding.
    options.fixedDt = 0.125;
    options.shotFile = "shot.bmp";
    options.shotAt = 1.0;
    loop().createFirstMode();
    FakeMode* menu = factory.lastMode;
    EXPECT_EQ(loop().run(), 0);
    EXPECT_EQ(menu->steps.size(), 8u);  // 0.125 .. 1.0
    // Four steps of 0.125 are 0.5 s, so drawing starts at 1.0 - 0.5 = 0.5; the updates at 0.125,
    // 0.25 and 0.375 stay undrawn.
    EXPECT_EQ(count("draw menu"), 5);   // 0.5, 0.625, 0.75, 0.875 and the shot at 1.0
    // Saved after drawing, before presenting: what is saved is what is shown.
    const std::vector<std::string> last(events.end() - 3, events.end());
    EXPECT_EQ(last, (std::vector<std::string>{"draw menu", "save shot.bmp", "end"}));
    EXPECT_TRUE(log.contains("Bild shot.bmp (Modus menu): gespeichert"));
}

TEST_F(MainLoopTest, TurboWithoutScreenshotDrawsNothing) {
    options.turbo = true;
    options.fixedDt = 1.0 / 60;
    options.quitAfter = 60;
    loop().createFirstMode();
    loop().run();
    // 60 s in steps of 1/60 s make 3600 updates.
    EXPECT_EQ(count("update menu"), 3600);
    EXPECT_EQ(count("draw menu"), 0);
}

// One outcome of saving, with the exit code and log line that have to go with it.
struct ShotCase {
    bool saveWorks;
    int exitCode;
    const char* logLine;
};

// GoogleTest finds this by the argument's namespace and uses it when it prints the parameter;
// without it the struct would appear as raw bytes.
void PrintTo(const ShotCase& c, std::ostream* out) { *out << (c.saveWorks ? "saved" : "failed"); }

class ScreenshotTest : public MainLoopTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(ScreenshotTest, ShotAtZeroSavesAfterTheFirstDrawnFrameAndEnds) {
    options.shotFile = "x.bmp";
    // Already reached by the first update, so a single frame is drawn and the run ends with it.
    options.shotAt = 0;
    device.saveWorks = GetParam().saveWorks;
    loop().createFirstMode();
    EXPECT_EQ(loop().run(), GetParam().exitCode);
    EXPECT_EQ(count("draw menu"), 1);
    EXPECT_TRUE(log.contains(GetParam().logLine));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ScreenshotTest,
                         ::testing::Values(ShotCase{true, 0, "Bild x.bmp (Modus menu): gespeichert"},
                                           ShotCase{false, 1, "Bild x.bmp (Modus menu): FEHLER"}));

TEST_F(MainLoopTest, DeviceThatCannotDrawCostsAPauseWhileTheModeKeepsUpdating) {
    device.canDraw = false;
    loop().createFirstMode();
    factory.lastMode->onUpdate = [](FakeMode& mode, int n) {
        if (n == 3) mode.requestMode(plainRequest("quit"));
    };
    loop().run();
    // Updates 1 and 2 each fail to draw and cost 50 ms. Update 3 asks to quit, which ends the loop
    // before a third attempt.
    EXPECT_EQ(sleeps, (std::vector<int>{50, 50}));
    EXPECT_EQ(count("draw menu"), 0);
    EXPECT_EQ(count("update menu"), 3);
}

TEST_F(MainLoopTest, DeviceResourcesGoBeforeResetsToggleAndResize) {
    loop().createFirstMode();
    // Set after the first mode is built, so that there is a mode whose resources have to be
    // released.
    window.toggleRequested = true;
    window.resized = true;
    window.width = 1280;
    window.height = 960;
    factory.lastMode->onUpdate = [](FakeMode& mode, int) { mode.requestMode(plainRequest("quit")); };
    loop().run();
    // Both changes are handled before the update, and each has its own release in front of it. The
    // fake toggle leaves the size alone, so the resize uses the width and height set above.
    EXPECT_THAT(events, ElementsAre("create menu", "release menu", "display toggle", "release menu",
                                    "resize 1280x960", "update menu"));
    EXPECT_EQ(context().settings.windowMode, 1);  // display fields refreshed after the toggle
}

TEST_F(MainLoopTest, NotResetDeviceReleasesBeforeTheFrameBegins) {
    loop().createFirstMode();
    device.state = DeviceState::notReset;
    // 0xFF3C4250 is 4282139216 in decimal, the number in the begin event below.
    factory.lastMode->color = 0xFF3C4250u;
    factory.lastMode->onUpdate = [](FakeMode& mode, int n) {
        if (n == 2) mode.requestMode(plainRequest("quit"));
    };
    loop().run();
    // The device stays in this state for the whole run, yet there is one release: it belongs to
    // the drawing part, which the second update never reaches.
    EXPECT_THAT(events, ElementsAre("create menu", "update menu", "release menu", "begin 4282139216", "defaults",
                                    "draw menu", "end", "update menu"));
}

TEST_F(MainLoopTest, PendingDisplayChangeIsAppliedOnce) {
    display.isPending = true;
    loop().createFirstMode();
    factory.lastMode->onUpdate = [](FakeMode& mode, int n) {
        if (n == 2) mode.requestMode(plainRequest("quit"));
    };
    loop().run();
    // Two passes run, but the fake clears its flag when applied, so the second finds nothing
    // pending. The one release belongs to that change.
    EXPECT_EQ(count("display apply"), 1);
    EXPECT_EQ(count("release menu"), 1);
}

TEST_F(MainLoopTest, MouseCaptureFollowsTheModeUnlessInTheBackground) {
    loop().createFirstMode();
    factory.lastMode->captures = true;
    factory.lastMode->onUpdate = [](FakeMode& mode, int n) {
        // The variable changes inside update 2 and the second recorded value is already false, so
        // the loop reads it again after the update and not just once at the start.
        if (n == 2) {
            ::setenv("VELK_BACKGROUND", "1", 1);
            mode.requestMode(plainRequest("quit"));
        }
    };
    loop().run();
    EXPECT_EQ(window.captureWanted, (std::vector<bool>{true, false}));
}

TEST_F(MainLoopTest, ClosedWindowEndsTheLoop) {
    window.closeAtPump = 4;
    loop().createFirstMode();
    EXPECT_EQ(loop().run(), 0);
    // Pumps 1 to 3 return true and are followed by an update and an audio frame each; the fourth
    // returns false and ends the loop before either.
    EXPECT_EQ(count("update menu"), 3);
    EXPECT_EQ(audio.frames, 3);
}

// --- choice of the first mode ---

TEST_F(MainLoopTest, ModeSwitchSkipsTheIntroThatTheSettingsWant) {
    test::TempFolder game;
    // An intro film is really there, so the race below starts first because of the mode switch and
    // not for lack of a film.
    game.write("Movies/logo_eng.mad", "x");
    options.dataFolder = game.path();
    settings.skipIntro = false;
    options.mode = "race";
    options.track = "1003";
    options.reverse = true;
    loop().createFirstMode();
    ASSERT_EQ(factory.built.size(), 1u);
    EXPECT_EQ(factory.built[0].mode, "race");
    EXPECT_EQ(factory.built[0].track, "1003");
    EXPECT_TRUE(factory.built[0].reverse);
    // Neither the event nor the car is set in this test, so these two are the defaults.
    EXPECT_EQ(factory.built[0].event, "circuit");
    EXPECT_EQ(factory.built[0].car, "RX7");
}

TEST_F(MainLoopTest, IntroPlaysBeforeTheMenuWhenWanted) {
    test::TempFolder game;
    game.write("Movies/logo_ger.mad", "x");
    game.write("Movies/e3_title.mad", "x");
    options.dataFolder = game.path();
    settings.skipIntro = false;
    // Naming the menu does not skip the intro, unlike the race in the test before.
    options.mode = "menu";
    loop().createFirstMode();
    ASSERT_EQ(factory.built.size(), 1u);
    const ModeRequest& movie = factory.built[0];
    EXPECT_EQ(movie.mode, "movie");
    // Three films are looked for and two exist. The missing one is logged and left out, and the
    // others keep their order.
    ASSERT_EQ(movie.movies.size(), 2u);
    EXPECT_THAT(movie.movies[0], HasSubstr("logo_ger.mad"));
    EXPECT_THAT(movie.movies[1], HasSubstr("e3_title.mad"));
    // The film carries the request that follows it, so the menu is chosen now but not built yet;
    // built holds one entry.
    ASSERT_TRUE(movie.next);
    EXPECT_EQ(movie.next->mode, "menu");
    EXPECT_TRUE(log.anyStartsWith("Film thx_logo: keine Datei in "));
}

TEST_F(MainLoopTest, MissingMovieGoesOnWithTheModeSwitch) {
    test::TempFolder game;
    options.dataFolder = game.path();
    options.movie = "nowhere";
    options.mode = "car";
    loop().createFirstMode();
    EXPECT_TRUE(log.contains("Film nowhere: keine Datei in " + game.path() + "\\Movies"));
    ASSERT_EQ(factory.built.size(), 1u);
    // The folder has no films at all, so the search fails, is logged and the mode switch decides.
    EXPECT_EQ(factory.built[0].mode, "car");
}

TEST_F(MainLoopTest, FoundMovieIsFollowedByTheMenuEvenWithAModeSwitch) {
    test::TempFolder game;
    game.write("Movies/GRstory_movie1.mad", "x");
    options.dataFolder = game.path();
    // The name given differs from the file name in its prefix and in the last underscore, and the
    // film still has to be found.
    options.movie = "story_movie_1";
    options.mode = "track";
    loop().createFirstMode();
    ASSERT_EQ(factory.built.size(), 1u);
    EXPECT_EQ(factory.built[0].mode, "movie");
    EXPECT_EQ(factory.built[0].next->mode, "menu");
}

TEST_F(MainLoopTest, MenuFailureStartsARaceOnlyWithDebug) {
    factory.failing["menu"] = "FrontB fehlt";
    options.debug = true;
    options.track = "1002";
    loop().createFirstMode();
    EXPECT_TRUE(log.contains("Menü geht nicht (FrontB fehlt), -debug: starte das Rennen"));
    // The failed menu is not in the list, because the fake factory throws before it records a
    // build.
    ASSERT_EQ(factory.built.size(), 1u);
    EXPECT_EQ(factory.built[0].mode, "race");
    EXPECT_EQ(factory.built[0].track, "1002");
}

TEST_F(MainLoopTest, MenuFailureWithoutDebugReachesTheEntry) {
    factory.failing["menu"] = "FrontB fehlt";
    // Without the debug option the exception leaves createFirstMode() and no race is tried.
    EXPECT_THROW(loop().createFirstMode(), std::runtime_error);
    EXPECT_EQ(count("create race"), 0);
}

TEST_F(MainLoopTest, AutomaticRunThatHasNothingToPlayBuildsNoMode) {
    options.eventId = 4;
    options.career = "save.txt";
    // The career's request keeps its default, quit, which stands for a run with nothing left to
    // play.
    careerPresent = true;
    loop().createFirstMode();
    EXPECT_EQ(loop().mode(), nullptr);
    EXPECT_EQ(loop().run(), 0);
    // No mode means run() returns 0 before the window is asked for messages even once.
    EXPECT_EQ(window.pumps, 0);
}

TEST_F(MainLoopTest, UnknownModeNameIsRefused) {
    loop().createFirstMode();
    factory.lastMode->onUpdate = [](FakeMode& mode, int) { mode.requestMode(plainRequest("garage")); };
    // Applies to the fallback menu only, since the first one already exists. Without it the run
    // would not end after the refused switch.
    factory.configure = [](FakeMode& mode) { mode.onUpdate = [](FakeMode& m, int) { m.requestMode(plainRequest("quit")); }; };
    loop().run();
    // The factory has no method for this name, so the refusal comes from the loop and is then
    // handled like any other failed switch.
    EXPECT_TRUE(log.contains("Wechsel menu -> garage gescheitert: Unbekannter Modus garage"));
}

}  // namespace
}  // namespace velk::app
