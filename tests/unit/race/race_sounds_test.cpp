#include "engine/race/race_sounds.h"

#include "race/demo_race_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velk {
namespace {

using test::demoRace;
using test::demoRaceTrack;
using test::makeDemoWorld;

TEST(RaceSoundSetup, CarIndexAndUpgradeLevels) {
    const std::vector<VehicleParams>& cars = demoRaceTrack().cars;
    ASSERT_GT(cars.size(), 2u);
    RaceDescription d;
    d.car = cars[2].name;
    d.tune = 2;
    audio::RaceSoundSetup s = raceSoundSetup(d, cars);
    EXPECT_EQ(s.car, 2);
    EXPECT_EQ(s.engineLevel, 2);
    EXPECT_EQ(s.nitrousLevel, 2);
    EXPECT_EQ(s.tyreLevel, 2);
    EXPECT_FALSE(s.drift);

    // The request's own levels win over the tuning level: L2 engine, L4 nitrous, L7 tyres.
    d.hasLevels = true;
    d.levels = {0, 0, 3, 0, 1, 0, 0, 2, 0, 0, 0};
    d.kind = "drift";
    d.car = "NO_SUCH_CAR";
    s = raceSoundSetup(d, cars);
    EXPECT_EQ(s.car, -1);
    EXPECT_EQ(s.engineLevel, 3);
    EXPECT_EQ(s.nitrousLevel, 1);
    EXPECT_EQ(s.tyreLevel, 2);
    EXPECT_TRUE(s.drift);
}

// The player's car driven by the path driver: the countdown and start
// signal, idle revs on the grid, rising revs and speed, and gear changes.
TEST(RaceSoundFeed, FollowsTheCarFromTheGridIntoTheRace) {
    auto world = makeDemoWorld(demoRace({"RX7"}, DriverKind::Autodrive, 1));
    RaceSoundFeed feed;
    std::vector<int> countdown;
    int starts = 0, shiftChanges = 0, gridFrames = 0, gridFramesOnTheGround = 0;
    bool shifting = false;
    float gridFraction = 1, topFraction = 0, topSpeed = 0;
    for (int frame = 0; frame < 30 * 20; ++frame) {
        world->update(1.0f / 30);
        for (const RaceEvent& e : world->takeEvents()) feed.note(e);
        const audio::CarSoundInput in = feed.take(*world, false);
        EXPECT_FALSE(in.paused);
        if (in.countdown > 0) countdown.push_back(in.countdown);
        starts += in.startSignal ? 1 : 0;
        if (starts == 0) {
            gridFraction = std::min(gridFraction, in.engineFraction);
            EXPECT_EQ(in.throttle, 0.0f);
            EXPECT_LT(in.speed, 0.5f);
            ++gridFrames;
            gridFramesOnTheGround +=
                std::all_of(in.wheels.begin(), in.wheels.end(), [](const audio::CarSoundWheel& w) { return w.contact; });
        } else {
            topFraction = std::max(topFraction, in.engineFraction);
            topSpeed = std::max(topSpeed, in.speed);
            shiftChanges += in.shifting != shifting ? 1 : 0;
        }
        shifting = in.shifting;
        EXPECT_LE(in.engineFraction, 1.1f);
    }
    EXPECT_GT(gridFramesOnTheGround, gridFrames / 2);
    EXPECT_EQ(countdown, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(starts, 1);
    EXPECT_LT(gridFraction, 0.05f);
    EXPECT_GT(topFraction, 0.4f);
    EXPECT_GT(topSpeed, 15.0f);
    EXPECT_GE(shiftChanges, 2);  // at least one change up and its end
    // Taken signals are not repeated.
    const audio::CarSoundInput again = feed.take(*world, true);
    EXPECT_EQ(again.countdown, 0);
    EXPECT_FALSE(again.startSignal);
    EXPECT_TRUE(again.paused);
}

}  // namespace
}  // namespace velk
