/*
 * Turns a career's current event into a race and a finished race back into stage results, checked
 * against one small fixture. careerWithEvent supplies the career, careerRaceOf reads the race from
 * it, and careerGridOpponents lines up the cars of that race. The opponent keys 100, 102, 103 and
 * 104 leave a gap, so a key mistaken for a position shows up.
 */
#include "engine/race/race_career.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

Career careerWithEvent(std::uint32_t type, std::uint32_t traffic) {
    Career career;
    CareerEventRun run;
    run.event.number = 7;
    run.event.type = type;
    run.event.trafficLevel = traffic;
    run.event.stages = {EventStage{1002, 0, true}};
    for (int i = 0; i < 5; ++i) {
        EventOpponent o;
        o.name = "Gegner" + std::to_string(i);
        // The middle value is the one that difficulty 1 picks: 4, 5, 6 and 7 for the first four
        // opponents, then 12, which lies outside the accepted range.
        o.skill = {3, static_cast<std::int16_t>(i == 4 ? 12 : i + 4), 9};
        run.event.opponents.push_back(o);
    }
    run.difficulty = 1;
    run.participants.push_back({kPlayerKey, "Player", "RX7", 0});
    // The event's second opponent sits out: keys need not be consecutive.
    for (int n : {0, 2, 3, 4}) run.participants.push_back({kFirstOpponentKey + n, "Gegner", "CAR" + std::to_string(n), 0});
    run.results.resize(1);
    career.currentEvent = run;
    career.state.levels[0] = 2;
    return career;
}

app::ModeRequest careerRequest() {
    app::ModeRequest request = app::plainRequest("race");
    request.careerEvent = true;
    return request;
}

TEST(RaceCareerTest, OnlyACareerRequestWithAnEventUnderWayDrivesAStage) {
    Career career = careerWithEvent(0, 0);
    // Each refusal lacks one thing: the request's careerEvent flag, the career, or an event under
    // way. A null career is an accepted argument and gives no race.
    EXPECT_FALSE(careerRaceOf(app::plainRequest("race"), &career));
    EXPECT_FALSE(careerRaceOf(careerRequest(), nullptr));
    Career idle;
    EXPECT_FALSE(careerRaceOf(careerRequest(), &idle));

    const std::optional<CareerRace> race = careerRaceOf(careerRequest(), &career);
    ASSERT_TRUE(race);
    EXPECT_EQ(race->opponentKeys, (std::vector<std::int32_t>{100, 102, 103, 104}));
    // The opponents run in step with opponentKeys, and both leave out the player: position 1 is
    // key 102, so its car is CAR2.
    EXPECT_EQ(race->stage.opponents.at(1).car, "CAR2");
}

TEST(RaceCareerTest, TheStageReplacesTheQuickRaceSettings) {
    RaceDescription base;
    base.trafficLevel = 3;  // from -traffic, which a career stage ignores
    base.opponents = 1;
    base.paint = "ROT";

    const StageRace circuit = careerWithEvent(0, 2).stageRace();
    // What the stage defines wins over base: traffic 3 becomes 2 and one opponent becomes four.
    // The paint does not come from the stage, so ROT passes through.
    const RaceDescription d = careerRaceDescription(base, circuit);
    EXPECT_EQ(d.track, 1002);
    EXPECT_TRUE(d.reverse);
    EXPECT_EQ(d.laps, 1);  // stored as 0
    EXPECT_EQ(d.kind, "circuit");
    EXPECT_EQ(d.difficulty, 1);
    EXPECT_EQ(d.trafficLevel, 2);
    EXPECT_EQ(d.car, "RX7");
    EXPECT_EQ(d.paint, "ROT");
    EXPECT_EQ(d.levels[0], 2);
    EXPECT_EQ(d.opponents, 4);
    EXPECT_TRUE(d.careerEvent);

    // Level 9 drops to 0 instead of being held at a highest level, and a drift drops even the
    // level 2 that a circuit accepts.
    EXPECT_EQ(careerRaceDescription(base, careerWithEvent(0, 9).stageRace()).trafficLevel, 0);
    const RaceDescription drift = careerRaceDescription(base, careerWithEvent(3, 2).stageRace());
    EXPECT_EQ(drift.kind, "drift");
    EXPECT_EQ(drift.trafficLevel, 0);
}

TEST(RaceCareerTest, GridKeepsTheKeysOfTheDrivableOpponents) {
    Career career = careerWithEvent(0, 0);
    const CareerRace race = *careerRaceOf(careerRequest(), &career);
    const auto all = [](const std::string&) { return true; };

    std::vector<CareerGridCar> grid = careerGridOpponents(race, false, all);
    ASSERT_EQ(grid.size(), 4u);
    EXPECT_EQ(grid[1].key, 102);
    EXPECT_EQ(grid[1].car, "CAR2");
    EXPECT_EQ(grid[1].level, 6);
    EXPECT_EQ(grid[3].level, 0);  // a skill beyond 9 counts as 0

    // Without CAR2, key 103 moves up to position 1: keys stay with their cars and are not
    // renumbered.
    grid = careerGridOpponents(race, false, [](const std::string& car) { return car != "CAR2"; });
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(grid[1].key, 103);

    EXPECT_EQ(careerGridOpponents(race, true, all).size(), 3u);
}

TEST(RaceCareerTest, GridCarsCarryTheirPresetsParts) {
    Career career = careerWithEvent(0, 0);
    // The preset listed first belongs to another car, so it takes a lookup by key to give CAR2 its
    // two parts.
    career.presets = {Preset{"CAR9", "ANDERER", 0x51u, {{20, 0x99u}}},
                      Preset{"CAR2", "GLANZ", 0x42u, {{20, 0x1234u}, {30, 0x5555u}}}};
    career.currentEvent->participants[2].presetKey = 0x42u;  // key 102, driving CAR2
    career.currentEvent->participants[3].presetKey = 0x77u;  // no such preset
    const CareerRace race = *careerRaceOf(careerRequest(), &career);

    const std::vector<CareerGridCar> grid = careerGridOpponents(race, false, [](const std::string&) { return true; });
    ASSERT_EQ(grid.size(), 4u);
    ASSERT_EQ(grid[1].parts.size(), 2u);
    EXPECT_EQ(grid[1].parts[0].slot, 20);
    EXPECT_EQ(grid[1].parts[0].part, 0x1234u);
    EXPECT_EQ(grid[1].parts[1].slot, 30);
    EXPECT_EQ(grid[1].parts[1].part, 0x5555u);
    EXPECT_TRUE(grid[0].parts.empty());
    EXPECT_TRUE(grid[2].parts.empty());

    // A car left out of the grid takes its parts with it.
    const std::vector<CareerGridCar> without =
        careerGridOpponents(race, false, [](const std::string& car) { return car != "CAR0"; });
    ASSERT_EQ(without.size(), 3u);
    EXPECT_EQ(without[0].car, "CAR2");
    EXPECT_EQ(without[0].parts.size(), 2u);
}

TEST(RaceCareerTest, ResultsFollowTheFinishOrder) {
    std::vector<RaceParticipant> p(4);
    p[0].done = true;  // the player, second
    p[0].finishTime = 61.5f;
    p[1].done = true;  // first
    p[1].finishTime = 60.0f;
    p[2].done = true;  // dropped out
    p[2].droppedOut = true;
    p[2].finishTime = 20.0f;
    // p[3] still racing

    const std::vector<StageResult> r = stageResultsOf(p, {1, 0, 3, 2}, {0, 100, 102, 103});
    ASSERT_EQ(r.size(), 4u);
    // The order holds participant indices, and each key is found at the same index: 1, 0, 3, 2
    // give 100, 0, 103, 102. Dropping out overrides done, so the 20 s of participant 2 turn into
    // an unfinished 0.
    const std::int32_t keys[] = {100, 0, 103, 102};
    const bool finished[] = {true, true, false, false};
    const double times[] = {60.0, 61.5, 0.0, 0.0};
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].key, keys[i]) << i;
        EXPECT_EQ(r[i].place, static_cast<std::int32_t>(i) + 1) << i;
        EXPECT_EQ(r[i].finished, finished[i]) << i;
        EXPECT_DOUBLE_EQ(r[i].time, times[i]) << i;
    }

    // A participant without a key (not of the event) is left out and the places close up.
    const std::vector<StageResult> partial = stageResultsOf(p, {1, 0, 3, 2}, {0, 100});
    ASSERT_EQ(partial.size(), 2u);
    // Key 0 is the player's and counts like the others; participants 3 and 2 drop out because the
    // key list ends at index 1.
    EXPECT_EQ(partial[1].key, 0);
    EXPECT_EQ(partial[1].place, 2);
}

}  // namespace
}  // namespace velk
