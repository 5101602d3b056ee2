/*
 * Drives a career event from its start through recorded stage results to its payout, and checks
 * where the career is stored. The event tests build a Career in memory and keep one order:
 * startEvent, recordStageResult for the current stage, nextStage while there is one, then
 * finishEvent, which writes status and cash back to the state. The save tests write into a
 * temporary folder, and the start-up tests vary the options and an environment variable to see
 * which save file or profile store is picked. The German log wording is part of what is checked,
 * so changing a message breaks tests here.
 */
#include "engine/career/career.h"

#include "career_fixture.h"
#include "support/error_text.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "tools/gamegen/career_events_writer.h"
#include "tools/gamegen/chunk_writer.h"
#include "tools/gamegen/game_folder.h"
#include "tools/gamegen/jdlz_encoder.h"
#include "tools/gamegen/opponent_presets_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace velk {
namespace {

using test::careerEvent;

Preset preset(std::string car, std::string name) {
    Preset p;
    p.carType = std::move(car);
    // The key has to be taken before the next line moves the name away.
    p.key = gamegen::presetKeyOf(name);
    p.name = std::move(name);
    p.parts = {{0, 0x1001}};
    return p;
}

EventOpponent opponent(std::string name, std::string_view presetName, std::int16_t skill) {
    EventOpponent o;
    o.name = std::move(name);
    o.presetKey = gamegen::presetKeyOf(presetName);
    // One skill per difficulty. The last entry is a fixed 12, outside 0..9, so a start at
    // difficulty 2 runs into the out-of-range case.
    o.skill = {skill, static_cast<std::int16_t>(skill + 1), 12};
    return o;
}

class CareerEvents : public ::testing::Test {
protected:
    // The one preset known to this Career is FALKE under the name RIVAL_RED, so an opponent with
    // another preset name stays unresolved. The player's car, the levels and the garage part are
    // distinct values, which lets a test see them arrive in the race request.
    Career make(std::vector<CareerEvent> events, RunOptions options = {}) {
        CareerState s;
        s.events = std::move(events);
        s.upgradePrices = test::upgradePriceTable();
        s.active = true;
        s.car = "RX7";
        s.cash = 1000;
        s.levels = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0};
        s.garage.parts = {{6, 0xabc}};
        return Career(std::move(s), {preset("FALKE", "RIVAL_RED")}, std::move(options));
    }
};

TEST_F(CareerEvents, StageRequestAndItsLogLines) {
    CareerEvent e = careerEvent(12, 0, kEventTypeKnockout);
    // The second stage has a negative track and zero laps; both are checked at the end of the
    // test.
    e.stages = {{1001, 3, true}, {-4, 0, false}};
    // Jana's preset is known. The second opponent has no name and a key that matches no preset, so
    // it appears as RX7 in an RX7, taken from the player's car.
    e.opponents = {opponent("Jana", "RIVAL_RED", 4), opponent("", "NOBODY", 20)};
    e.trafficLevel = 2;
    e.raceValues316 = {0.5f, 0.6f, 0.7f};
    Career career = make({e});
    test::LogCapture log;
    // Difficulty 7 is above the range and ends up as 2. That picks the third entry of the
    // per-difficulty values, 0.7 for raceValues316 and 12 for the skill.
    const app::ModeRequest r = career.startEvent(12, 7);
    EXPECT_EQ(r.mode, "race");
    EXPECT_EQ(r.track, "1001");
    EXPECT_TRUE(r.reverse);
    EXPECT_TRUE(r.returnToMenu);
    EXPECT_TRUE(r.careerEvent);
    // The levels are still filled in, as checked below, although this flag stays false.
    EXPECT_FALSE(r.hasLevels);
    EXPECT_EQ(r.event, "knockout");
    EXPECT_EQ(r.car, "RX7");
    EXPECT_EQ(r.levels, career.state.levels);
    EXPECT_EQ(r.carParts, career.state.garage.parts);
    EXPECT_EQ(career.state.status[12], kStatusEntered);
    EXPECT_EQ(career.state.difficulty, 2);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Karriere: Event 12, Etappe 1 von 2, Strecke 1001 rückwärts, knockout, 3 Runde(n), 2 Gegner, Schwierigkeit 2",
                               "Karriere: Gegner Jana fährt FALKE (Preset RIVAL_RED)",
                               "Karriere: Gegner RX7 fährt RX7 (Preset unbekannt)",
                           }));

    const StageRace race = career.stageRace();
    EXPECT_EQ(race.laps, 3);
    EXPECT_EQ(race.trafficLevel, 2);
    EXPECT_EQ(race.value316, 0.7f);
    ASSERT_EQ(race.opponents.size(), 2u);
    EXPECT_EQ(race.opponents[0].skill, 0);  // 12 is outside 0..9
    EXPECT_EQ(race.opponents[0].parts.size(), 1u);
    // Without a preset there is no parts list to hand over.
    EXPECT_TRUE(race.opponents[1].parts.empty());

    // A result holds key, place, finished flag and time. Opponents are keyed from 100 in the order
    // of the event's list, so Jana is 100.
    career.recordStageResult({{kPlayerKey, 1, true, 80}, {100, 2, true, 81}, {101, 3, true, 82}});
    ASSERT_TRUE(career.nextStage());
    EXPECT_EQ(career.stageRequest().track, "-4");
    EXPECT_EQ(career.stageRace().laps, 1);  // 0 laps race as one
}

TEST_F(CareerEvents, TimeTrialsHaveNoOpponentsAndDriftHasNoTraffic) {
    CareerEvent trial = careerEvent(3, 0, kEventTypeTimeTrial);
    // The opponent is listed on purpose: the participants must still come down to the player
    // alone.
    trial.opponents = {opponent("Jana", "RIVAL_RED", 4)};
    CareerEvent drift = careerEvent(4, 0, kEventTypeDrift);
    drift.trafficLevel = 3;
    CareerEvent drag = careerEvent(5, 0, kEventTypeDrag);
    // Four laps are asked for, but a drag stage must come out with one.
    drag.stages[0].laps = 4;
    Career career = make({trial, drift, drag});
    // A time trial is requested from the race mode as a sprint; what marks it as a time trial is
    // the flag in stageRace.
    EXPECT_EQ(career.startEvent(3, 1).event, "sprint");
    EXPECT_EQ(career.currentEvent->participants.size(), 1u);
    EXPECT_TRUE(career.stageRace().timeTrial);
    EXPECT_EQ(career.stageRace().targetTime, 60.0f);
    career.startEvent(4, 1);
    EXPECT_EQ(career.stageRace().trafficLevel, 0);
    career.startEvent(5, 1);
    EXPECT_EQ(career.stageRace().laps, 1);
}

TEST_F(CareerEvents, UnknownOrEmptyEventsAreRefused) {
    CareerEvent empty = careerEvent(6);
    // An event without stages has nothing to drive, so it is refused with the same message as a
    // number that is not in the table.
    empty.stages.clear();
    Career career = make({empty});
    EXPECT_EQ(test::runtimeErrorOf([&] { career.startEvent(6, 1); }), "Unknown career event 6");
    EXPECT_EQ(test::runtimeErrorOf([&] { career.startEvent(7, 1); }), "Unknown career event 7");
}

TEST(CareerPoints, PlacesGivePoints) {
    // The index is the place. Place 0 and negative places count like first, and from fifth on
    // there are no points.
    const std::int32_t expected[] = {8, 8, 6, 4, 2, 0, 0};
    for (std::int32_t place = 0; place <= 6; ++place) EXPECT_EQ(placePoints(place), expected[place]) << place;
    EXPECT_EQ(placePoints(-3), 8);
}

TEST_F(CareerEvents, TournamentTieGoesToThePlayer) {
    CareerEvent t = careerEvent(20, kEventCategoryTournament, 0, {}, 3);
    t.opponents = {opponent("Jana", "RIVAL_RED", 4), opponent("Milo", "RIVAL_RED", 4)};
    Career career = make({t});
    career.startEvent(20, 1);
    test::LogCapture log;
    // Places 1, 2 and 3 give 8, 6 and 4 points, and the second stage repeats them: the player has
    // 16, Jana 12, Milo 8.
    career.recordStageResult({{kPlayerKey, 1, true, 50}, {100, 2, true, 51}, {101, 3, true, 52}});
    EXPECT_TRUE(log.contains("Karriere: Platz 1 Player (RX7), Punkte 8, gesamt 8"));
    EXPECT_TRUE(career.stageWon(0));
    ASSERT_TRUE(career.hasFurtherStage());
    ASSERT_TRUE(career.nextStage());
    career.recordStageResult({{kPlayerKey, 1, true, 50}, {100, 2, true, 51}, {101, 3, true, 52}});
    ASSERT_TRUE(career.nextStage());
    // Jana wins this stage and the player comes third, so both reach 20: 12 + 8 and 16 + 4. Milo
    // did not finish but still gets the 6 points of second place, 14 in total.
    career.recordStageResult({{100, 1, true, 50}, {101, 2, false, 0}, {kPlayerKey, 3, true, 51}});
    EXPECT_TRUE(log.contains("Karriere: Platz 2 Milo (FALKE), nicht im Ziel, Punkte 6, gesamt 14"));
    EXPECT_FALSE(career.stageWon(2));
    EXPECT_FALSE(career.nextStage());
    EXPECT_EQ(career.totalPoints(kPlayerKey), 20);
    EXPECT_EQ(career.totalPoints(100), 20);
    // With equal points the player is sorted ahead of key 100, and eventWon follows that order.
    EXPECT_EQ(career.standings().front().key, kPlayerKey);
    EXPECT_TRUE(career.eventWon());
    // Read before finishEvent, because that call adds the prize: 200 for difficulty 1.
    const float cash = career.state.cash;
    career.finishEvent();
    EXPECT_EQ(career.state.status[20], kStatusWon);
    EXPECT_EQ(career.state.cash, cash + 200);
    EXPECT_EQ(career.state.earned, 200.0f);
    // finishEvent drops the running event, so standings and points have to be read before it.
    EXPECT_FALSE(career.currentEvent);
}

TEST_F(CareerEvents, RetryAndRestart) {
    Career career = make({careerEvent(21, 0, 0, {}, 2)});
    career.startEvent(21, 1);
    career.recordStageResult({{kPlayerKey, 1, true, 50}});
    ASSERT_TRUE(career.nextStage());
    career.recordStageResult({{kPlayerKey, 2, true, 50}});
    // Clears the results of the current stage only; the first stage keeps its win.
    career.retryStage();
    EXPECT_TRUE(career.currentEvent->results[1].empty());
    EXPECT_FALSE(career.currentEvent->results[0].empty());
    // A restart goes back to stage 0 and clears the earlier results too.
    career.restartEvent();
    EXPECT_EQ(career.currentEvent->stage, 0);
    EXPECT_TRUE(career.currentEvent->results[0].empty());
    // Not finished in a stage: no next stage, and the event is lost.
    career.recordStageResult({{kPlayerKey, 1, false, 0}});
    EXPECT_FALSE(career.nextStage());
    EXPECT_FALSE(career.eventWon());
}

TEST_F(CareerEvents, TimeTrialAgainstTheTarget) {
    // At difficulty 1 the target is 60. The time has to be strictly below it, so 60.0 loses, and
    // 0.0 counts as no time rather than as the fastest one.
    for (const auto& [time, expectWon] : {std::pair{59.9, true}, std::pair{60.0, false}, std::pair{0.0, false}}) {
        Career career = make({careerEvent(3, 0, kEventTypeTimeTrial)});
        career.startEvent(3, 1);
        // Place 1 and finished are the same in all three runs, so the time alone decides.
        career.recordStageResult({{kPlayerKey, 1, true, time}});
        EXPECT_EQ(career.eventWon(), expectWon) << time;
    }
}

TEST_F(CareerEvents, OrdinaryEventsNeedFirstPlaceInEveryStage) {
    Career career = make({careerEvent(8, 0, 0, {}, 2)});
    career.startEvent(8, 1);
    career.recordStageResult({{kPlayerKey, 1, true, 50}});
    career.nextStage();
    // Second place in one stage loses the event, although the stage before it was won.
    career.recordStageResult({{kPlayerKey, 2, true, 50}});
    EXPECT_FALSE(career.eventWon());
    // The retry replaces just the second result. The win in the first stage still stands, which is
    // why one more first place is enough.
    career.retryStage();
    career.recordStageResult({{kPlayerKey, 1, true, 50}});
    EXPECT_TRUE(career.eventWon());
}

TEST_F(CareerEvents, TestSwitchCountsDragDriftAndTimeTrialsAsWon) {
    RunOptions options;
    options.autocareer = 5;
    options.testpilot = true;
    Career career = make({careerEvent(3, 0, kEventTypeTimeTrial), careerEvent(4, 0, kEventTypeDrag),
                          careerEvent(5, 0, kEventTypeSprint)},
                         options);
    // With both switches set, the result is rewritten at the moment it is recorded. The log keeps
    // what was really driven.
    career.startEvent(3, 1);
    test::LogCapture log;
    career.recordStageResult({{kPlayerKey, 1, false, 0}});
    EXPECT_TRUE(log.contains("Autocareer: Etappe 1 von Event 3 als Sieg gewertet (gefahren: Platz 1, 0.0 s, nicht im Ziel)"));
    ASSERT_EQ(career.currentEvent->results[0].size(), 1u);
    // The time trial still has to pass the strict comparison with its target of 60, so the
    // rewritten time is 0.01 below it.
    EXPECT_NEAR(career.currentEvent->results[0][0].time, 59.99, 1e-9);
    EXPECT_TRUE(career.countedAsWon());
    EXPECT_TRUE(career.eventWon());

    career.startEvent(4, 1);
    // The mark belongs to the running event, so a new start clears it.
    EXPECT_FALSE(career.countedAsWon());
    // The player moves from third to first and the others slide down in their old order: 101 from
    // 1 to 2, 100 from 2 to 3. The player's own time of 12.5 stays, although it is the slowest.
    career.recordStageResult({{101, 1, true, 10}, {100, 2, true, 11}, {kPlayerKey, 3, true, 12.5}});
    // This refers into the running event and must not be used after the next startEvent.
    const std::vector<StageResult>& list = career.currentEvent->results[0];
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].key, kPlayerKey);
    EXPECT_EQ(list[0].place, 1);
    EXPECT_EQ(list[0].time, 12.5);
    EXPECT_EQ(list[1].key, 101);
    EXPECT_EQ(list[1].place, 2);
    EXPECT_EQ(list[2].key, 100);
    EXPECT_EQ(list[2].place, 3);

    // A sprint is never counted.
    career.startEvent(5, 1);
    career.recordStageResult({{100, 1, true, 10}, {kPlayerKey, 2, true, 11}});
    EXPECT_FALSE(career.countedAsWon());
    EXPECT_FALSE(career.eventWon());
}

TEST_F(CareerEvents, AWonEventStaysWonWhenDrivenAgainAndLost) {
    RunOptions options;
    // A run for a single event ends with it, so finishEvent asks to quit instead of going back to
    // the menu.
    options.eventId = 9;
    Career career = make({careerEvent(9), careerEvent(10)}, options);
    career.state.status[9] = kStatusWon;
    career.startEvent(9, 1);
    career.recordStageResult({{kPlayerKey, 2, true, 50}});
    EXPECT_EQ(career.finishEvent().mode, "quit");
    // A later defeat must not take back a win, since other events may have been opened by it.
    EXPECT_EQ(career.state.status[9], kStatusWon);
    career.startEvent(10, 1);
    career.recordStageResult({{kPlayerKey, 2, true, 50}});
    career.finishEvent();
    // Event 10 was not won before, so here the same result does count as lost.
    EXPECT_EQ(career.state.status[10], kStatusLost);
}

TEST_F(CareerEvents, InteractiveFinishReturnsToTheCareerMenuThroughTheMovie) {
    test::TempFolder temp;
    RunOptions options;
    options.dataFolder = temp.path();
    // Only the winning movie exists on disk. The losing one is named in the event but has no file,
    // so that branch must go straight to the menu.
    gamegen::writeGameFile(temp.path(), "Movies\\won_movie.mad", "x");
    CareerEvent e = careerEvent(9);
    e.movieWon = "won_movie";
    e.movieLost = "lost_movie";
    Career career = make({e}, options);
    career.startEvent(9, 1);
    career.recordStageResult({{kPlayerKey, 1, true, 50}});
    const app::ModeRequest won = career.finishEvent();
    ASSERT_EQ(won.mode, "movie");
    // The movie request carries the menu request with it, and that one opens the career page once
    // the movie is over.
    ASSERT_TRUE(won.next);
    EXPECT_EQ(won.next->mode, "menu");
    EXPECT_TRUE(won.next->openCareer);

    career.startEvent(9, 1);
    career.recordStageResult({{kPlayerKey, 2, true, 50}});
    const app::ModeRequest lost = career.finishEvent();
    EXPECT_EQ(lost.mode, "menu");
    EXPECT_TRUE(lost.openCareer);
}

TEST_F(CareerEvents, AutomaticContinuationDrivesATournamentToItsEnd) {
    RunOptions options;
    // The number of events to drive before the run quits.
    options.autocareer = 1;
    CareerEvent t = careerEvent(20, kEventCategoryTournament, 0, {}, 3);
    Career career = make({t}, options);
    career.startEvent(20, 1);
    for (int stage = 0; stage < 3; ++stage) {
        career.recordStageResult({{kPlayerKey, 1, true, 50}});
        // Moves on to the next stage while there is one. After the last stage it finishes the
        // event itself: the win is in the status below without a call to finishEvent.
        const app::ModeRequest next = career.automaticContinuation();
        if (stage < 2) {
            EXPECT_EQ(next.mode, "race");
            EXPECT_EQ(career.currentEvent->stage, stage + 1);
        } else {
            EXPECT_EQ(next.mode, "quit");  // count of one reached
        }
    }
    EXPECT_EQ(career.state.status[20], kStatusWon);
}

// The save file beside the program, or the -career file.
class CareerSave : public ::testing::Test {
protected:
    test::TempFolder temp;
    std::string save() const { return temp.file("save.txt"); }

    Career career() {
        Career c;
        c.state.events = {careerEvent(0)};
        // startNew makes the career active, which save requires unless there are owned parts.
        c.state.startNew("RX7", 1, 100);
        c.savePath = save();
        return c;
    }
};

TEST_F(CareerSave, WritesThroughATemporaryFileAndLogsOnlyASuccess) {
    Career c = career();
    test::LogCapture log;
    ASSERT_TRUE(c.save());
    EXPECT_TRUE(log.contains("Karriere: gespeichert in " + save()));
    EXPECT_EQ(temp.read("save.txt"), c.state.toText());
    // The temporary file must have become the save, not been left beside it.
    EXPECT_FALSE(std::filesystem::exists(save() + ".tmp"));

    const std::string before = temp.read("save.txt");
    // A folder at the temporary path makes the write fail before the real save is touched.
    std::filesystem::create_directories(save() + ".tmp");
    // Changed so that a save written by mistake would differ from the text read before.
    c.state.cash = 5;
    EXPECT_FALSE(c.save());
    EXPECT_TRUE(log.contains("Karriere: nicht schreibbar: " + save()));
    EXPECT_EQ(temp.read("save.txt"), before);
}

TEST_F(CareerSave, NothingToSaveForAnEndedCareerWithoutParts) {
    Career c = career();
    c.state.active = false;
    EXPECT_FALSE(c.save());
    EXPECT_FALSE(std::filesystem::exists(save()));
    // An owned part is worth keeping even when no career is running.
    c.state.garage.owned.insert({1, 2});
    EXPECT_TRUE(c.save());
    // An empty path means there is no place to save to, whatever the state holds.
    c.savePath.clear();
    EXPECT_FALSE(c.save());
}

// createCareer over a small game folder.
class CareerStartUp : public ::testing::Test {
protected:
    CareerStartUp() {
        // The variable may be set in the shell that runs the tests and would change which save is
        // picked. It belongs to the whole process, so the destructor clears it again for the tests
        // that follow.
        unsetenv("VELK_BACKGROUND");
        options.dataFolder = temp.file("game");
        gamegen::ChunkWriter w;
        gamegen::EventEntry first;
        first.number = 0;
        first.stages = {{1001, 1, 0}};
        first.cash = {100, 200, 300};
        const std::vector<gamegen::EventEntry> events{first};
        gamegen::writeCareerEvents(w, events);
        // The event table goes into the game folder compressed, so createCareer has to unpack it
        // as it would real data.
        gamegen::writeJdlzGameFile(options.dataFolder, "FrontEnd\\FrontB.lzc", w.finish());
    }
    ~CareerStartUp() override { unsetenv("VELK_BACKGROUND"); }

    std::string program() const { return temp.file("bin"); }
    std::string defaultSave() const { return temp.file("bin/velk-career.txt"); }

    // Members are initialised before the constructor body runs, so temp is ready when the body
    // asks it for a path.
    test::TempFolder temp;
    RunOptions options;
};

TEST_F(CareerStartUp, NoEventDataNoCareer) {
    options.dataFolder = temp.file("nothing");
    test::LogCapture log;
    EXPECT_EQ(createCareer(options, program()), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    // Only the start of the line is compared, as the reason in the brackets may vary.
    EXPECT_EQ(log.lines()[0].rfind("Karriere: keine Eventdaten (", 0), 0u);
}

TEST_F(CareerStartUp, WhichSaveOrProfileStoreARunUses) {
    {
        test::LogCapture log;
        auto c = createCareer(options, program());
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->profiles, nullptr);
        EXPECT_EQ(c->profiles->folder(), program() + "\\velk-profiles");
        EXPECT_TRUE(log.contains("Karriere: Spielerprofile, 0 vorhanden"));
        EXPECT_EQ(c->playerName(), "Player");
    }
    {
        // Options and environment build up from block to block: these scripted keys stay set in
        // the blocks below. With keys the run uses the single save file beside the program and no
        // profiles.
        options.keys = {"accept"};
        auto c = createCareer(options, program());
        EXPECT_EQ(c->profiles, nullptr);
        EXPECT_EQ(c->savePath, program() + "\\velk-career.txt");
        EXPECT_FALSE(c->state.active);
    }
    {
        // Background mode leaves the save path empty, so not even an active career can be written.
        setenv("VELK_BACKGROUND", "1", 1);
        test::LogCapture log;
        auto c = createCareer(options, program());
        EXPECT_TRUE(c->savePath.empty());
        EXPECT_TRUE(log.contains("Karriere: Hintergrundmodus, kein Spielstand"));
        c->state.startNew("RX7", 1, 0);
        EXPECT_FALSE(c->save());
    }
    {
        // A profile folder given explicitly wins over both the scripted keys and background mode,
        // which are still in force here.
        options.profiles = temp.file("p");
        auto c = createCareer(options, program());
        ASSERT_NE(c->profiles, nullptr);
        EXPECT_EQ(c->profiles->folder(), temp.file("p"));
    }
}

TEST_F(CareerStartUp, LoadsTheCareerFile) {
    options.career = temp.file("my.txt");
    CareerState saved;
    saved.startNew("FALKE", 1, 0);
    saved.cash = 2500;
    temp.write("my.txt", saved.toText());
    test::LogCapture log;
    auto c = createCareer(options, program());
    EXPECT_TRUE(log.contains("Karriere: Spielstand " + options.career + ", Bargeld 2500, Auto FALKE"));
    EXPECT_EQ(c->state.car, "FALKE");
    // The saved state had no events. This one comes from the game folder, so loading a save must
    // keep the table.
    EXPECT_EQ(c->state.events.size(), 1u);
}

TEST_F(CareerStartUp, AnUnusableSaveIsCopiedAsideBeforeItIsReplaced) {
    options.career = temp.file("my.txt");
    temp.write("my.txt", "velk-career 2\nsum 00000000\n");
    test::LogCapture log;
    auto c = createCareer(options, program());
    EXPECT_TRUE(log.contains("Karriere: Spielstand " + options.career +
                             " unbrauchbar (Version oder Prüfsumme), neue Karriere beim Start"));
    EXPECT_FALSE(c->state.active);
    // The copy is made while loading, before anything can replace the file.
    EXPECT_EQ(temp.read("my.txt.bad"), "velk-career 2\nsum 00000000\n");
    c->state.startNew("RX7", 1, 0);
    // With the copy in place the unusable file may be overwritten.
    EXPECT_TRUE(c->save());
}

TEST_F(CareerStartUp, AnUnusableSaveThatCannotBeCopiedIsNeverOverwritten) {
    options.career = temp.file("my.txt");
    temp.write("my.txt", "garbage");
    // A folder at the copy's temporary path makes the copy fail.
    std::filesystem::create_directories(temp.file("my.txt.bad.tmp"));
    auto c = createCareer(options, program());
    c->state.startNew("RX7", 1, 0);
    // The damaged file is now the last trace of the player's career, so saving is refused even for
    // an active one.
    EXPECT_FALSE(c->save());
    EXPECT_EQ(temp.read("my.txt"), "garbage");
}

}  // namespace
}  // namespace velk
