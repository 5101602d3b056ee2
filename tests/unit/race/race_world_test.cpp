// The race world on the demo city: the fixed step, whole races with computer
// drivers, the test pilot and the path driver, the same race twice, and the
// handling of cars that stand still.
#include "engine/race/race_world.h"

#include "race/demo_race_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace velk {
namespace {

using test::demoRace;
using test::makeDemoWorld;

constexpr float kFrame = 1.0f / 60;

struct RaceRun {
    std::vector<RaceEvent> events;
    float time = 0;
};

// Frames of 1/60 s until the race is over or `limit` seconds have passed.
RaceRun runRace(RaceWorld& world, float limit) {
    RaceRun run;
    while (world.race().state() != RaceState::Over && run.time < limit) {
        world.update(kFrame);
        run.time += kFrame;
        for (const RaceEvent& e : world.takeEvents()) run.events.push_back(e);
    }
    return run;
}

int countEvents(const RaceRun& run, RaceEventType type, int participant) {
    int n = 0;
    for (const RaceEvent& e : run.events)
        if (e.type == type && e.participant == participant) ++n;
    return n;
}

TEST(RaceWorld, FramesRunWholeStepsAndKeepTheRest) {
    auto world = makeDemoWorld(demoRace({"RX7"}, DriverKind::Player, 1));
    world->update(0.1f);  // six steps, nothing left over
    EXPECT_EQ(world->steps(), 6);
    EXPECT_NEAR(world->accumulator(), 0.0f, 1e-5f);
    // Three frames of 0.005 s make 0.015 s, less than a step: none runs. The
    // fourth brings 0.02 s: one step, 0.0033 s left.
    for (int i = 0; i < 3; ++i) world->update(0.005f);
    EXPECT_EQ(world->steps(), 6);
    world->update(0.005f);
    EXPECT_EQ(world->steps(), 7);
    EXPECT_NEAR(world->accumulator(), 0.02f - kFrame, 1e-5f);
    // A long frame adds at most that frame's time, and a frame of more than
    // 0.25 s no more than itself: 0.5 s runs 30 steps.
    const long before = world->steps();
    world->update(0.5f);
    EXPECT_EQ(world->steps() - before, 30);
    EXPECT_NEAR(world->worldTime(), static_cast<float>(world->steps()) * kFrame, 1e-4f);
}

TEST(RaceWorld, CountdownHoldsEveryCarOnItsGridSlot) {
    auto world = makeDemoWorld(demoRace({"RX7", "FALKE", "KESTREL"}, DriverKind::Player));
    DriveControls flatOut;
    flatOut.throttle = 1;
    world->setPlayerControls(flatOut);
    for (int i = 0; i < 150; ++i) world->update(kFrame);  // 2.5 s: still counting down
    ASSERT_EQ(world->race().state(), RaceState::Countdown);
    for (std::size_t i = 0; i < world->cars().size(); ++i) {
        const Vec3 at = world->car(static_cast<int>(i)).physics->position();
        const GridSlot& slot = world->grid()[i];
        EXPECT_LT(std::hypot(at.x - slot.position.x, at.y - slot.position.y), 1.0f) << i;
    }
}

TEST(RaceWorld, ComputerDriversRaceTwoLapsOfTheDemoCity) {
    auto world = makeDemoWorld(demoRace({"RX7", "FALKE", "KESTREL", "ORKAN"}, DriverKind::TestPilot));
    const RaceRun run = runRace(*world, 400);
    ASSERT_EQ(world->race().state(), RaceState::Over) << "after " << run.time << " s";
    for (int i = 0; i < 4; ++i) {
        const RaceParticipant& p = world->race().participant(i);
        EXPECT_TRUE(p.finished()) << p.name;
        EXPECT_EQ(countEvents(run, RaceEventType::Lap, i), 2) << p.name;
        EXPECT_LE(countEvents(run, RaceEventType::Reset, i), 1) << p.name;
        if (i > 0) {
            // About 1.9 km a lap: a computer driver averages well above 15 m/s.
            EXPECT_LT(p.finishTime, 260.0f) << p.name;
        }
    }
    // The test pilot at 55 m/s wins.
    EXPECT_EQ(world->race().participant(0).finalPlace, 1);
    // The countdown came first, in order, before the start signal.
    ASSERT_GE(run.events.size(), 4u);
    EXPECT_EQ(run.events[0].type, RaceEventType::Countdown);
    EXPECT_EQ(run.events[0].value, 3);
    EXPECT_EQ(run.events[1].value, 2);
    EXPECT_EQ(run.events[2].value, 1);
    EXPECT_EQ(run.events[3].type, RaceEventType::Start);
}

TEST(RaceWorld, PathDriverTakesThePlayerRoundAlone) {
    auto world = makeDemoWorld(demoRace({"RX7"}, DriverKind::Autodrive, 1));
    const RaceRun run = runRace(*world, 200);
    const RaceParticipant& p = world->race().participant(0);
    EXPECT_TRUE(p.finished());
    EXPECT_EQ(countEvents(run, RaceEventType::Reset, 0), 0);
    EXPECT_LT(p.finishTime, 120.0f);
}

TEST(RaceWorld, SameRaceTwiceIsTheSameRace) {
    auto first = makeDemoWorld(demoRace({"RX7", "FALKE", "KESTREL", "ORKAN"}, DriverKind::Autodrive));
    auto second = makeDemoWorld(demoRace({"RX7", "FALKE", "KESTREL", "ORKAN"}, DriverKind::Autodrive));
    for (int frame = 0; frame < 60 * 40; ++frame) {
        first->update(kFrame);
        second->update(kFrame);
    }
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = first->car(i).physics->position(), b = second->car(i).physics->position();
        EXPECT_EQ(a.x, b.x) << i;
        EXPECT_EQ(a.y, b.y) << i;
        EXPECT_EQ(a.z, b.z) << i;
    }
}

TEST(RaceWorld, CarThatStandsStillIsPutBackAfterEightSeconds) {
    RaceWorldSetup setup = demoRace({"RX7", "FALKE"}, DriverKind::Player);
    // An engine without torque: the computer driver cannot move its car.
    setup.cars[1].params.torque = {};
    setup.cars[1].params.torqueBonus = {};
    setup.cars[1].params.nitrousCapacity = 0;
    auto world = makeDemoWorld(std::move(setup));
    float start = -1, reset = -1, t = 0;
    while (t < 30 && reset < 0) {
        world->update(kFrame);
        t += kFrame;
        for (const RaceEvent& e : world->takeEvents()) {
            if (e.type == RaceEventType::Start) start = t;
            if (e.type == RaceEventType::Reset && e.participant == 1) reset = t;
        }
    }
    ASSERT_GE(start, 0);
    ASSERT_GE(reset, 0);
    EXPECT_NEAR(reset - start, 8.0f, 0.1f);
}

TEST(RaceWorld, PlayerWithoutInputIsNeverResetByTheStuckRules) {
    auto world = makeDemoWorld(demoRace({"RX7"}, DriverKind::Player));
    const RaceRun run = runRace(*world, 25);
    EXPECT_EQ(countEvents(run, RaceEventType::Reset, 0), 0);
    // The player's own reset action works once the race runs.
    EXPECT_TRUE(world->requestPlayerReset());
    bool seen = false;
    for (const RaceEvent& e : world->takeEvents()) seen |= e.type == RaceEventType::Reset && e.participant == 0;
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace velk

namespace velk {
namespace {

// Frames until the start signal has come.
void runToStart(RaceWorld& world) {
    while (world.race().state() != RaceState::Running) {
        world.update(kFrame);
        world.takeEvents();
    }
}

TEST(RaceWorld, FallingCarIsResetAtOnce) {
    auto world = makeDemoWorld(demoRace({"RX7"}, DriverKind::Player));
    runToStart(*world);
    // Lifted high above the road: it falls, and once it drops faster than
    // 25 m/s with no wheel down it is put back.
    world->car(0).physics->moveBy({0, 0, 60});
    float t = 0, reset = -1;
    while (t < 5 && reset < 0) {
        world->update(kFrame);
        t += kFrame;
        for (const RaceEvent& e : world->takeEvents())
            if (e.type == RaceEventType::Reset && e.participant == 0) reset = t;
    }
    // From rest, 25 m/s of fall take 25 / 9.81 = 2.55 s.
    EXPECT_NEAR(reset, 2.55f, 0.15f);
    EXPECT_LT(world->car(0).physics->position().z, 3.0f);
}

// Traffic that shoves the race car it is told to, once, in a given step.
class ShovingTraffic final : public RaceTraffic {
public:
    ShovingTraffic(std::size_t victim, int atStep, Vec3 impulse) : victim_(victim), atStep_(atStep), impulse_(impulse) {}
    void step(float, std::span<CarPhysics* const> cars) override {
        if (steps_++ == atStep_) cars[victim_]->applyImpulse(cars[victim_]->position(), impulse_);
    }
    unsigned carCount() const override { return 1; }
    TrafficCounts counts() const override { return {}; }

private:
    std::size_t victim_;
    int atStep_;
    Vec3 impulse_;
    int steps_ = 0;
};

TEST(RaceWorld, KnockFromTheTrafficIsTheCarsImpact) {
    for (const std::size_t victim : {std::size_t{0}, std::size_t{1}}) {
        auto world = makeDemoWorld(demoRace({"RX7", "FALKE"}, DriverKind::Player));
        runToStart(*world);
        const float mass = world->car(static_cast<int>(victim)).physics->mass();
        // 3 m/s sideways in the next step: a closing speed of 300 cm/s.
        world->setTraffic(std::make_unique<ShovingTraffic>(victim, 0, Vec3{0, 3 * mass, 0}));
        world->step();
        EXPECT_NEAR(world->car(static_cast<int>(victim)).impact, 300.0f, 1.0f) << victim;
        EXPECT_NEAR(world->playerImpact(), victim == 0 ? 300.0f : 0.0f, 1.0f) << victim;
        world->step();
        EXPECT_LT(world->playerImpact(), 5.0f) << victim;
    }
}

TEST(RaceWorld, DriftRaceScoresThePlayersSlides) {
    RaceWorldSetup setup = demoRace({"RX7"}, DriverKind::Player);
    setup.mode = HandlingMode::Drift;
    auto world = makeDemoWorld(std::move(setup));
    ASSERT_NE(world->driftScorer(), nullptr);
    runToStart(*world);
    // Thrown into a bend at 25 m/s with the handbrake pulled: the tail steps out.
    CarPhysics& car = *world->car(0).physics;
    const CarPose pose = car.pose();
    car.placeMoving(car.position().x, car.position().y, std::atan2(pose.forward.y, pose.forward.x),
                    car.position().z, 25, true);
    float points = 0;
    for (int frame = 0; frame < 60 * 3; ++frame) {
        DriveControls c;
        c.throttle = 1;
        c.steer = frame < 60 ? 1.0f : 0.4f;
        c.handbrake = frame < 20 ? 1.0f : 0.0f;
        world->setPlayerControls(c);
        world->update(kFrame);
        world->takeEvents();
        points = std::max(points, static_cast<float>(world->driftScorer()->runPoints() +
                                                     world->driftScorer()->totalPoints()));
    }
    EXPECT_GT(points, 0.0f);
    EXPECT_EQ(makeDemoWorld(demoRace({"RX7"}, DriverKind::Player))->driftScorer(), nullptr);
}

}  // namespace
}  // namespace velk
