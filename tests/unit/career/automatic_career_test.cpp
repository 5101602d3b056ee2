#include "engine/career/career.h"

#include "app/fakes.h"
#include "career_fixture.h"
#include "engine/app/main_loop.h"
#include "support/error_text.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/demo_database.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/jdlz_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace velk {
namespace {

using test::careerEvent;

// The race in place of the race session: the player's place in each stage
// comes from `placeOf` (0 = did not finish); the opponents fill the rest.
using PlaceOf = std::function<int(const Career&)>;

// The career needs a current event, whose participants are the field. With three opponents and
// place 1, the opponents get places 2, 3 and 4 with 62, 63 and 64 s, and the player gets 60 s.
std::vector<StageResult> standInRace(const Career& career, const PlaceOf& placeOf) {
    const StageRace race = career.stageRace();
    const int place = placeOf(career);
    std::vector<StageResult> results;
    // A time trial is won against the clock, so the player beats the target by 5 s. In other races
    // the time is a fixed 60 s and the place alone carries the order.
    const double playerTime = race.timeTrial ? race.targetTime - 5.0 : 60.0;
    int next = 1;
    for (const Participant& p : career.currentEvent->participants) {
        if (p.key == kPlayerKey) continue;
        // Leaves the player's place free. With place 0 nothing is skipped, since `next` starts at
        // 1.
        if (next == place) ++next;
        results.push_back({p.key, next, true, 60.0 + next});
        ++next;
    }
    if (place > 0) results.push_back({kPlayerKey, place, true, playerTime});
    else results.push_back({kPlayerKey, next, false, 0});
    std::sort(results.begin(), results.end(), [](const StageResult& a, const StageResult& b) { return a.place < b.place; });
    return results;
}

// Drives requests until "quit"; returns the number of races driven.
int driveAutomaticRun(Career& career, const PlaceOf& placeOf) {
    app::ModeRequest request = career.firstAutomaticRequest();
    int races = 0;
    while (request.mode != "quit") {
        EXPECT_EQ(request.mode, "race");
        EXPECT_TRUE(request.careerEvent);
        // A career that never asks to quit would hang the test; the limit is far above the longest
        // run here, which is 21 races.
        if (++races > 500) {
            ADD_FAILURE() << "the automatic career does not end";
            break;
        }
        // The result has to be recorded first, because the continuation is decided from it: the
        // next stage, another event or the end.
        career.recordStageResult(standInRace(career, placeOf));
        request = career.automaticContinuation();
    }
    return races;
}

const PlaceOf alwaysFirst = [](const Career&) { return 1; };

class DemoCareer : public ::testing::Test {
protected:
    DemoCareer() {
        // The environment belongs to the whole process and not to the test, so the destructor
        // takes the variable out again for the tests that follow.
        setenv("VELK_BACKGROUND", "1", 1);
        gamegen::ChunkWriter frontEnd;
        gamegen::writeDemoFrontEndTables(frontEnd);
        // The front end tables go in packed and the global ones below as plain bytes, so each file
        // needs its own writer.
        gamegen::writeJdlzGameFile(temp.file("game"), "FrontEnd\\FrontB.lzc", frontEnd.finish());
        gamegen::ChunkWriter global;
        gamegen::writeDemoGlobalTables(global);
        const std::vector<std::uint8_t> bytes = global.finish();
        gamegen::writeGameFile(temp.file("game"), "Global\\GLOBALB.BUN",
                               {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        options.dataFolder = temp.file("game");
        options.career = temp.file("career.txt");
        options.testpilot = true;
        // High enough that the 17 events of the demo career never reach it. Tests that want the
        // count to end the run lower it before they create the career.
        options.autocareer = 200;
    }
    ~DemoCareer() override { unsetenv("VELK_BACKGROUND"); }

    test::TempFolder temp;
    RunOptions options;
};

TEST_F(DemoCareer, AWholeAutomaticCareerIsWonWithUpgradesAndSafetyRaces) {
    // Has to exist before createCareer, as the first line checked below is written while the
    // career is being created.
    test::LogCapture log;
    std::unique_ptr<Career> career = createCareer(options, temp.file("bin"));
    ASSERT_NE(career, nullptr);
    const int races = driveAutomaticRun(*career, alwaysFirst);

    EXPECT_TRUE(log.contains("Karriere: neue Karriere, Auto PIKO, Bargeld 2000"));
    // Level 1 of every category before the first tournament, after two safety races.
    EXPECT_TRUE(log.contains("Autocareer 8/200: Event 8 (safety race, 1 Etappe(n)) gewonnen, Bargeld 5000, 50 %"));
    EXPECT_TRUE(log.contains("Autocareer: Leistungsteile gekauft für 4800, Bargeld 200"));
    // The championship waits for a third safety race, which starts the safety races over.
    EXPECT_TRUE(log.contains("Autocareer 13/200: Event 7 (safety race, 1 Etappe(n)) gewonnen, Bargeld 4700, 71 %"));
    EXPECT_TRUE(log.contains("Autocareer: Leistungsteile gekauft für 4500, Bargeld 200"));
    EXPECT_TRUE(log.contains("Karriere: Event 53, Etappe 2 von 3, Strecke 1001 rückwärts, circuit, 1 Runde(n), 3 Gegner, "
                             "Schwierigkeit 1"));
    EXPECT_TRUE(log.contains("Karriere: Gegner Geist fährt PIKO (Preset unbekannt)"));
    EXPECT_TRUE(log.contains("Karriere: Gegner TEMPEST fährt TEMPEST (Preset BOSS)"));
    EXPECT_TRUE(log.contains("Autocareer fertig (Karriere durchgespielt): 17 Events gefahren, 17 gewonnen (davon 0 nur als "
                             "Sieg gewertet), 0 verloren, Bargeld 10700, 100 % der Karriere, Finale gewonnen"));
    // A tournament is one event but three races, so each of the two adds 2 to the 17 events: 21
    // races.
    EXPECT_EQ(races, 17 + 2 * 2);  // two tournaments of three stages

    // The save file holds the finished career.
    CareerState saved;
    const std::string text = temp.read("career.txt");
    // Read into a fresh state, so the values below can come only from the text on disk and not
    // from the career still in memory.
    ASSERT_TRUE(saved.fromText(text));
    EXPECT_EQ(saved.status[kFinalEvent], kStatusWon);
    EXPECT_EQ(saved.cash, 10700.0f);
    EXPECT_EQ(saved.car, "PIKO");
    EXPECT_EQ(saved.levels[0], 2);
}

// The same career through the main loop: each race mode hands its stand-in
// result to the career and asks for what the career decides next.
TEST_F(DemoCareer, TheMainLoopRunsTheWholeCareerUntilTheCareerQuits) {
    std::unique_ptr<Career> career = createCareer(options, temp.file("bin"));
    ASSERT_NE(career, nullptr);
    test::Events events;
    test::FakeWindow window{events};
    test::FakeDevice device{events};
    test::FakeDisplay display{events};
    test::FakeAudio audio{events};
    test::FakeFactory factory{events};
    test::FakeClock clock;
    // Set before createFirstMode, because the first race is built there and needs the hook as
    // well.
    factory.configure = [&](test::FakeMode& mode) {
        mode.onUpdate = [&](test::FakeMode& race, int update) {
            // One race may report only once. A second report would count as the result of another
            // stage.
            if (update != 1) return;
            career->recordStageResult(standInRace(*career, alwaysFirst));
            race.requestMode(career->automaticContinuation());
        };
    };
    options.fixedDt = 0.1;
    app::AppContext context{options, window, device, audio, display, career.get(), {}, Settings{}};
    app::MainLoop loop(context, factory, clock, [](int) {});
    test::LogCapture log;
    loop.createFirstMode();
    // run() returns by itself once the career asks for "quit"; the 21 modes built are the same 21
    // races as in the test above.
    EXPECT_EQ(loop.run(), 0);
    EXPECT_EQ(factory.built.size(), 21u);
    EXPECT_TRUE(std::all_of(factory.built.begin(), factory.built.end(),
                            [](const app::ModeRequest& r) { return r.mode == "race" && r.careerEvent; }));
    EXPECT_TRUE(log.anyStartsWith("Autocareer fertig (Karriere durchgespielt): 17 Events gefahren"));
    loop.destroyMode();
}

TEST_F(DemoCareer, TheTestSwitchCountsDragDriftAndTimeTrials) {
    test::LogCapture log;
    std::unique_ptr<Career> career = createCareer(options, temp.file("bin"));
    // The player wins the races the switch does not count and never finishes the others.
    const PlaceOf firstUnlessCounted = [](const Career& c) {
        const std::uint32_t type = c.currentEvent->event.type;
        const bool counted = type == kEventTypeDrag || type == kEventTypeDrift || type == kEventTypeTimeTrial;
        // 0 means the player never finishes, so a win in these types can come only from the
        // switch.
        return counted ? 0 : 1;
    };
    driveAutomaticRun(*career, firstUnlessCounted);
    EXPECT_TRUE(log.contains("Autocareer 3/200: Event 3 (drag, 1 Etappe(n)) gewonnen [ALS SIEG GEWERTET, Prüfschalter], "
                             "Bargeld 3200, 28 %"));
    // The places come from standInRace. Event 3 has one opponent, so the unplaced player is
    // second; event 5 has none, so the line says place 1 and still "nicht im Ziel".
    EXPECT_TRUE(log.contains("Autocareer: Etappe 1 von Event 3 als Sieg gewertet (gefahren: Platz 2, 0.0 s, nicht im Ziel)"));
    EXPECT_TRUE(log.contains("Autocareer: Etappe 1 von Event 5 als Sieg gewertet (gefahren: Platz 1, 0.0 s, nicht im Ziel)"));
    EXPECT_TRUE(log.anyStartsWith("Autocareer fertig (Karriere durchgespielt): 17 Events gefahren, 17 gewonnen (davon 5 nur als Sieg gewertet)"));
}

TEST_F(DemoCareer, TheCountEndsTheRun) {
    options.autocareer = 2;
    test::LogCapture log;
    std::unique_ptr<Career> career = createCareer(options, temp.file("bin"));
    EXPECT_EQ(driveAutomaticRun(*career, alwaysFirst), 2);
    EXPECT_TRUE(log.anyStartsWith("Autocareer fertig (Anzahl erreicht): 2 Events gefahren, 2 gewonnen"));
}

// Choosing an event ignores whether it is open. The three races are its three stages, and the
// career quits afterwards without any summary of an automatic run.
TEST_F(DemoCareer, EventIdDrivesAClosedEventAndQuits) {
    options.autocareer = 0;
    options.eventId = 53;
    test::LogCapture log;
    std::unique_ptr<Career> career = createCareer(options, temp.file("bin"));
    EXPECT_EQ(driveAutomaticRun(*career, alwaysFirst), 3);
    EXPECT_TRUE(log.contains("Karriere: Event 53 ist in diesem Spielstand nicht offen, es wird trotzdem gefahren"));
    EXPECT_TRUE(log.contains("Karriere: Event 53 gewonnen, Bargeld 4500"));
    EXPECT_FALSE(log.anyStartsWith("Autocareer"));

    // Driven again and lost, it stays won.
    std::unique_ptr<Career> again = createCareer(options, temp.file("bin"));
    driveAutomaticRun(*again, [](const Career&) { return 0; });
    EXPECT_EQ(again->state.status[53], kStatusWon);
}

// A career without events must fail at once with the name of the file it needs, and not quit as if
// it were finished.
TEST_F(DemoCareer, NoEventDataIsAnError) {
    Career career;
    EXPECT_EQ(test::runtimeErrorOf([&] { career.firstAutomaticRequest(); }), "No career data (FrontEnd/FrontB.lzc)");
}

class SmallAutomaticCareer : public ::testing::Test {
protected:
    // `options` ends with this call, so the returned career must not depend on it staying alive.
    // In careerEvent the second argument is the category and the last one lists the events that
    // open it.
    Career make(std::vector<CareerEvent> events) {
        RunOptions options;
        options.autocareer = 10;
        CareerState s;
        s.events = std::move(events);
        s.startNew("RX7", 1, 0);
        return Career(std::move(s), {}, options);
    }
};

TEST_F(SmallAutomaticCareer, LosingTheSameEventTwiceEndsTheRun) {
    const PlaceOf neverFinish = [](const Career&) { return 0; };
    {
        // Event 0 already counts as done, which gives 50 % for one of two events. Event 1 is then
        // the only one left, is driven twice and lost twice.
        Career career = make({careerEvent(0), careerEvent(1, 0, 0, {0})});
        test::LogCapture log;
        EXPECT_EQ(driveAutomaticRun(career, neverFinish), 2);
        EXPECT_TRUE(log.contains("Autocareer 1/10: Event 1 (circuit, 1 Etappe(n)) verloren, Bargeld 200, 50 %"));
        EXPECT_TRUE(log.contains("Autocareer fertig (dasselbe Event zweimal verloren): 2 Events gefahren, 0 gewonnen "
                                 "(davon 0 nur als Sieg gewertet), 2 verloren, Bargeld 200, 50 % der Karriere"));
    }
    {
        // Lost, event 3 (category 2) opens event 2; reopened, it no longer
        // does, so the run goes 3, 2, 3, 2, ... until the count.
        Career career = make({careerEvent(0), careerEvent(2, 0, 0, {3}), careerEvent(3, 2, 0, {0})});
        test::LogCapture log;
        // Event 3 is lost several times here without ending the run, because event 2 always comes
        // in between. Only two losses in a row of the same event stop it, so the count of 10 has
        // to.
        EXPECT_EQ(driveAutomaticRun(career, neverFinish), 10);
        EXPECT_TRUE(log.contains("Autocareer 2/10: Event 2 (circuit, 1 Etappe(n)) verloren, Bargeld 200, 33 %"));
        EXPECT_TRUE(log.anyStartsWith("Autocareer fertig (Anzahl erreicht): 10 Events gefahren, 0 gewonnen"));
    }
}

// Both events are done and the career stands at 100 %, but there is no final to win. The reason
// given is therefore "nichts mehr fahrbar" and not "Karriere durchgespielt".
TEST_F(SmallAutomaticCareer, NothingLeftWithoutTheFinal) {
    Career career = make({careerEvent(0), careerEvent(1, 0, 0, {0})});
    test::LogCapture log;
    EXPECT_EQ(driveAutomaticRun(career, alwaysFirst), 1);
    EXPECT_TRUE(log.contains("Autocareer fertig (nichts mehr fahrbar): 1 Events gefahren, 1 gewonnen (davon 0 nur als Sieg "
                             "gewertet), 0 verloren, Bargeld 400, 100 % der Karriere"));
}

}  // namespace
}  // namespace velk
