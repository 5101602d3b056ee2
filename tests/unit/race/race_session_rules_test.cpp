// What the race session works out before and while it runs, apart from the
// device: the race description, the seed, the opponents, the scripted keys,
// the log lines and the camera.
#include "engine/race/race_camera.h"
#include "engine/race/race_log.h"
#include "engine/race/race_script.h"
#include "engine/race/race_setup.h"

#include "race/demo_race_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace velk {
namespace {

// Where both sources name a track, the request wins: 1001 beats the 1002 of the options. The
// request sets no kind or laps here, so "drift" and 4 come from the options, and the seed is
// passed through unchanged.
TEST(RaceSetup, DescriptionFollowsTheRequestThenTheCommandLine) {
    RunOptions options;
    options.track = "1002";
    options.laps = 4;
    options.event = "drift";
    options.traffic = 2;
    options.tune = 2;
    Settings settings;
    app::ModeRequest request = app::plainRequest("race");
    request.track = "1001";
    request.reverse = true;
    const RaceDescription d = describeRace(request, options, settings, 7);
    EXPECT_EQ(d.track, 1001);
    EXPECT_TRUE(d.reverse);
    EXPECT_EQ(d.kind, "drift");
    EXPECT_EQ(d.laps, 4);
    EXPECT_EQ(d.trafficLevel, 0);  // never traffic in a drift race
    EXPECT_EQ(d.handlingMode(), HandlingMode::Drift);
    EXPECT_TRUE(d.tuned());
    // The single tuning number 2 is spread into the level table; entry 5 stands as the sample.
    EXPECT_EQ(d.tuning().levels[5], 2);
    EXPECT_EQ(d.seed, 7u);
}

TEST(RaceSetup, KindsLevelsAndTraffic) {
    RaceDescription d;
    struct Case {
        const char* kind;
        HandlingMode mode;
        bool pointToPoint;
        bool knockOut;
    };
    for (const Case c : {Case{"circuit", HandlingMode::Normal, false, false},
                         Case{"sprint", HandlingMode::Normal, true, false},
                         Case{"knockout", HandlingMode::Normal, false, true},
                         Case{"drag", HandlingMode::Drag, true, false}, Case{"drift", HandlingMode::Drift, false, false}}) {
        d.kind = c.kind;
        EXPECT_EQ(d.handlingMode(), c.mode) << c.kind;
        EXPECT_EQ(d.pointToPoint(), c.pointToPoint) << c.kind;
        EXPECT_EQ(d.knockOut(), c.knockOut) << c.kind;
    }
    d.kind = "drag";
    EXPECT_TRUE(d.tuned());  // a drag race always takes the tuned block
    // Difficulty 0, 1 and 2 give driver levels 2, 5 and 8.
    for (int difficulty : {0, 1, 2}) {
        d.difficulty = difficulty;
        EXPECT_EQ(d.driverLevel(), 2 + 3 * difficulty);
    }

    // The second argument is the explicitly requested level, and -1 leaves the choice to the
    // settings: 1 with original traffic on, 0 with it off. An explicit level beats the settings
    // both ways, 9 is cut to 3, and a drift race gets 0 whatever is asked.
    Settings on, off;
    off.originalTraffic = false;
    EXPECT_EQ(raceTrafficLevel("circuit", -1, on), 1);
    EXPECT_EQ(raceTrafficLevel("circuit", -1, off), 0);
    EXPECT_EQ(raceTrafficLevel("circuit", 3, off), 3);
    EXPECT_EQ(raceTrafficLevel("circuit", 0, on), 0);
    EXPECT_EQ(raceTrafficLevel("sprint", 9, on), 3);
    EXPECT_EQ(raceTrafficLevel("drift", 3, on), 0);
}

TEST(RaceSetup, SeedWrapsInsteadOfOverflowing) {
    // The seed is the first number times 31 plus the second: 10 * 31 + 2 = 312. The arithmetic is
    // unsigned, so the largest value times 31 wraps modulo 2^32, which is well defined where
    // signed overflow would not be.
    EXPECT_EQ(raceSeed(10, 2), 312u);
    EXPECT_EQ(raceSeed(0xFFFFFFFFu, 0), 0xFFFFFFFFu * 31u);
    // Successive races of one process get different seeds.
    EXPECT_NE(raceSeed(1234, 0), raceSeed(1234, 1));
}

TEST(RaceSetup, OpponentsAreDrivableCarsInTableOrder) {
    const std::vector<VehicleParams>& types = test::demoRaceTrack().cars;
    const auto all = [](const VehicleParams&) { return true; };
    const auto three = chooseOpponents(types, 3, false, all);
    ASSERT_EQ(three.size(), 3u);
    // The result points into the table that was passed in and holds no copies, so the addresses
    // are compared and the table has to outlive the choice.
    EXPECT_EQ(three[0], &types[0]);
    for (const VehicleParams* p : three) EXPECT_NE(p->usage, 2);
    // Traffic cars never race.
    const auto many = chooseOpponents(types, 100, false, all);
    for (const VehicleParams* p : many) EXPECT_NE(p->usage, 2) << p->name;
    // A drag race has four cars at most.
    EXPECT_EQ(chooseOpponents(types, 3, true, all).size(), 3u);
    // Five are asked for, but the player's own car takes one of the four drag places, which leaves
    // three opponents.
    EXPECT_LE(chooseOpponents(types, 5, true, all).size(), 3u);
    // Cars without geometry are passed over.
    const auto noRx7 = chooseOpponents(types, 1, false, [&](const VehicleParams& p) { return p.name != types[0].name; });
    ASSERT_EQ(noRx7.size(), 1u);
    EXPECT_EQ(noRx7[0], &types[1]);
    EXPECT_TRUE(chooseOpponents(types, 0, false, all).empty());
}

TEST(RaceScript, PauseGoesAtOnceOtherTokensWaitForThePauseOrTheResults) {
    // The second argument of take is true while the race is running. The interval lies between 0.7
    // and 0.8 s: 0.7 s yields nothing, and another 0.1 s releases "pause".
    RaceScript script({"pause", "key:Enter", "accept"});
    EXPECT_FALSE(script.take(0.7f, true));
    EXPECT_EQ(script.take(0.1f, true), "pause");
    // Racing: "key:Enter" waits, however long.
    EXPECT_FALSE(script.take(0.8f, true));
    // Time spent waiting does not let the token through; 5.8 s of racing have passed here. Only
    // the switch of the flag to false releases it, even with a time step of 0.
    EXPECT_FALSE(script.take(5.0f, true));
    // Paused: it goes at once, and the next a full interval later.
    EXPECT_EQ(script.take(0.0f, false), "key:Enter");
    EXPECT_FALSE(script.take(0.5f, false));
    EXPECT_EQ(script.take(0.3f, false), "accept");
    EXPECT_TRUE(script.empty());
}

TEST(RaceLog, TimesAreMinutesAndSecondsWithTwoDecimals) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Rounding has to happen before the split into minutes and seconds: 59.999 becomes 60.00 and
    // must carry to 1:00.00, not print as 0:60.00. A negative time puts its sign before the
    // minutes, and a NaN prints as zero.
    for (const Case c : {Case{0, "0:00.00"}, Case{75.5f, "1:15.50"}, Case{59.999f, "1:00.00"},
                         Case{600.25f, "10:00.25"}, Case{-3.5f, "-0:03.50"},
                         Case{std::numeric_limits<float>::quiet_NaN(), "0:00.00"}})
        EXPECT_EQ(raceTimeText(c.seconds), c.text) << c.seconds;
}

TEST(RaceLog, EventAndSetUpLinesOfADemoRace) {
    // Participant 0 is driven by the player and therefore appears as "Spieler" in the lines, while
    // participant 1 keeps the car name FALKE.
    auto world = test::makeDemoWorld(test::demoRace({"RX7", "FALKE"}, DriverKind::Player));
    RaceEvent lap{RaceEventType::Lap, 1, 1, 95.25f, {}, 0};
    EXPECT_EQ(raceEventLine(lap, *world), "Rennen: FALKE Runde 1 in 1:35.25");
    RaceEvent done{RaceEventType::Finished, 0, 2, 190.0f, {}, 0};
    EXPECT_EQ(raceEventLine(done, *world), "Rennen: Spieler im Ziel, Platz 2, 3:10.00");
    RaceEvent engine{RaceEventType::DroppedOut, 1, kDropOutEngine, 20, {}, 0};
    EXPECT_EQ(raceEventLine(engine, *world), "Rennen: FALKE ausgeschieden, Motorschaden");
    // The event's value carries the reason for dropping out, so changing it alone switches the
    // text from engine damage to total damage.
    engine.value = 3;
    EXPECT_EQ(raceEventLine(engine, *world), "Rennen: FALKE ausgeschieden, Totalschaden");
    RaceEvent reset{RaceEventType::Reset, 0, 0, 3, {1.25f, -2.0f, 0.5f}, 0};
    // 1.25 is exact in binary and lies halfway between two one-digit results; it is rounded to the
    // even digit, giving 1.2.
    EXPECT_EQ(raceEventLine(reset, *world), "Rennen: Spieler zurückgesetzt auf (1.2, -2.0, 0.5)");
    EXPECT_EQ(raceEventLine(RaceEvent{RaceEventType::Start, -1, 0, 0, {}, 0}, *world), "Rennen: LOS");
    // An empty line means that the event is not logged.
    EXPECT_TRUE(raceEventLine(RaceEvent{RaceEventType::Split, 0, 1, 3, {}, 0}, *world).empty());

    const auto lines = raceSetupLines(*world, "circuit", 1, 1001, "Nordring", 12, 3400);
    // Two lines describe the race and one follows for each of the two participants.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Rennen: Art circuit, Schwierigkeit 1, Verkehrsstufe 0 (0 Autos)");
    EXPECT_EQ(lines[1],
              "Rennen: Strecke 1001 (Nordring), 2 Runde(n), 2 Teilnehmer, Stadt 12 Sektionen, 3400 Kollisionspolygone");
    // rfind with start position 0 can match only at the beginning, so this tests the prefix and
    // leaves the grid coordinates open.
    EXPECT_EQ(lines[2].rfind("Rennen: Platz 1 Spieler bei (", 0), 0u);
    EXPECT_EQ(lines[3].substr(lines[3].size() - 5), " (KI)");

    const auto status = raceStatusLines(*world, 16.7f, 300);
    // One heading and one line per car.
    ASSERT_EQ(status.size(), 3u);
    EXPECT_EQ(status[0], "Stand 0:00.00: Bildzeit 16.7 ms über 300 Bilder");
    EXPECT_NE(status[2].find("FALKE: ("), std::string::npos);
    EXPECT_NE(status[2].find(" km/h Gang "), std::string::npos);
}

TEST(RaceCamera, ViewsCycleWithoutThreeAndTheJumpViewSlowsTheRace) {
    RaceCamera camera(nullptr, CameraView::Bumper);
    std::vector<int> seen;
    // The view is noted before switching, so six rounds record the starting view, the four others
    // and the return to 0.
    for (int i = 0; i < 6; ++i) {
        seen.push_back(static_cast<int>(camera.view()));
        camera.nextView();
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 4, 5, 0}));

    // A car thrown into the air at speed: the high view turns to slow motion
    // after a moment and back once it lands.
    const FlatGround ground(0);
    CarPhysics car(test::demoRaceTrack().car("RX7"), ground);
    car.placeMoving(0, 0, 0, 0, 30, true);
    while (camera.view() != CameraView::High) camera.nextView();
    camera.update(car, 1.0f / 60);
    EXPECT_EQ(camera.timeFactor(), 1.0f);
    car.moveBy({0, 0, 8});
    // Half a second of flight from 8 m up. The car is stepped by the full 1/60 s throughout; the
    // test reads timeFactor but does not apply it.
    for (int i = 0; i < 30; ++i) {
        car.step(DriveControls{}, 1.0f / 60);
        camera.update(car, 1.0f / 60);
    }
    EXPECT_TRUE(camera.jumping());
    EXPECT_FLOAT_EQ(camera.timeFactor(), 0.4f);
    // Runs until the first wheel touches down. The limit of 240 steps, 4 s, keeps a car that never
    // lands from hanging the test.
    for (int i = 0; i < 240 && car.wheelsOnGround() == 0; ++i) {
        car.step(DriveControls{}, 1.0f / 60);
        camera.update(car, 1.0f / 60);
    }
    camera.update(car, 1.0f / 60);
    EXPECT_EQ(camera.timeFactor(), 1.0f);
}

TEST(RaceCamera, ChaseViewFollowsBehindAndHardImpactsShake) {
    const FlatGround ground(0);
    CarPhysics car(test::demoRaceTrack().car("RX7"), ground);
    car.place(0, 0, 0, 0);
    RaceCamera camera(nullptr, CameraView::Near);
    camera.update(car, 1.0f / 60);
    const RaceCameraFrame& f = camera.frame();
    EXPECT_LT(f.eye.x, -4.0f);  // behind the car, which faces +x
    EXPECT_GT(f.eye.z, 1.0f);
    EXPECT_GT(f.direction.x, 0.9f);
    camera.setLookBack(true);
    // A single update has to bring the eye from more than 4 m behind the car to more than 4 m
    // ahead of it, so looking back is a cut and not a slow swing.
    camera.update(car, 1.0f / 60);
    EXPECT_GT(camera.frame().eye.x, 4.0f);
    EXPECT_LT(camera.frame().direction.x, -0.9f);

    // The shake starts at an impact of exactly 250; 249 must leave no trace.
    camera.impact(249);
    EXPECT_EQ(camera.shakeLeft(), 0.0f);
    camera.impact(250);
    EXPECT_FLOAT_EQ(camera.shakeLeft(), 0.3f);
    EXPECT_FLOAT_EQ(camera.shakeAmplitude(), 0.08f);
    camera.impact(5000);
    EXPECT_FLOAT_EQ(camera.shakeLeft(), 0.7f);
    EXPECT_FLOAT_EQ(camera.shakeAmplitude(), 0.16f);
    // One second of updates outlasts the 0.7 s shake, and the exact comparison with 0 shows that
    // the remaining time stops there and does not turn negative.
    for (int i = 0; i < 60; ++i) camera.update(car, 1.0f / 60);
    EXPECT_EQ(camera.shakeLeft(), 0.0f);
}

TEST(RaceCamera, ChaseViewStaysOnTheNearSideOfAWall) {
    const test::DemoRaceTrack& track = test::demoRaceTrack();
    // A car backed up to within a metre of the circuit's outer wall, facing
    // into the road: the eye behind it would be inside the wall.
    const Route route(track.routes, chooseRoute(track.routes, false), false);
    const RoutePose pose = route.poseAt(100);
    // The direction turned a quarter to the left: (1, 0) becomes (0, 1).
    const Vec3 left{-pose.direction.y, pose.direction.x, 0};
    // Find the wall beside the road.
    SegmentHit hit;
    const Vec3 from = pose.position + Vec3{0, 0, 1};
    // Looks up to 30 m to the left and, only if nothing is there, to the right. hit then belongs
    // to whichever side had the wall.
    ASSERT_TRUE(track.collision->segmentHit(from, from + left * 30, kKindWall, hit) ||
                track.collision->segmentHit(from, from - left * 30, kKindWall, hit));
    // Horizontal unit vector from the road towards the wall; the height is removed so that the car
    // is moved sideways only.
    Vec3 out = hit.point - from;
    out.z = 0;
    out = out / length(out);
    CarPhysics car(track.car("RX7"), *track.collision);
    const Vec3 at = hit.point - out * 2.5f;
    // The negated vector turns the car's nose to the road, which puts the wall, 2.5 m from its
    // origin, on the side where the chase eye wants to be.
    car.place(at.x, at.y, std::atan2(-out.y, -out.x), 5);
    // The other camera tests pass nullptr; this one needs the collision, or the camera could not
    // know of the wall.
    RaceCamera camera(track.collision.get(), CameraView::Far);
    camera.update(car, 1.0f / 60);
    SegmentHit blocked;
    // From a point 1 m above the car's origin to the eye no wall may lie in between.
    const Vec3 target = car.pose().origin + Vec3{0, 0, 1};
    EXPECT_FALSE(track.collision->segmentHit(target, camera.frame().eye, kKindWall, blocked));
}

}  // namespace
}  // namespace velk
