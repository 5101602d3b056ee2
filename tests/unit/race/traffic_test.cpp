// The city traffic on the demo city's roads: models by region, cars that stay
// on their lanes, ramp their speed, never overlap, wait at junctions and are
// recycled around the player; a hit car braking to a halt; the same seed
// giving the same traffic.
#include "engine/race/traffic.h"

#include "engine/data/file_access.h"
#include "engine/data/name_hash.h"
#include "race/demo_race_fixture.h"
#include "support/log_capture.h"
#include "tools/gamegen/demo_roads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velk {
namespace {

// One simulation step, 1/60 s, so a loop of 60 * n steps covers n seconds of traffic.
constexpr float kStep = 1.0f / 60;

RoadNetwork demoRoads() {
    gamegen::ChunkWriter w;
    gamegen::writeDemoRoads(w);
    return loadRoadNetwork(makeChunkFile("Tracks\\TRACKB1001.lzc", w.finish()));
}

std::vector<TrafficModel> demoModels(int region = 0) {
    return trafficModels(test::demoRaceTrack().cars, region, [](const std::string&) { return std::vector<int>{1, 2, 3}; });
}

// The player driving the circuit at a steady speed, placed each step.
struct Player {
    const gamegen::CityLayout layout = gamegen::demoCityLayout();
    FlatGround ground{0};
    CarPhysics car{test::demoRaceTrack().car("RX7"), ground};
    float distance = 0;
    float speed;

    explicit Player(float metresPerSecond) : speed(metresPerSecond) { move(0); }
    void move(float dt) {
        // Wraps the distance at the end of a lap, so the circuit is looked up with a value inside
        // one round however long the run lasts. At 22 m/s a step adds about 0.37 m.
        distance = std::fmod(distance + speed * dt, layout.circuitLength());
        const gamegen::CircuitPoint p = gamegen::circuitPointAt(layout, distance);
        car.placeMoving(p.x, p.y, p.heading, 0, speed, true);
    }
};

// Joins player and traffic into one repeatable run. race keeps the address of this object's own
// player.car, so a run must stay where it was built: a copied race list would still point at the
// car of the first object.
struct TrafficRun {
    FlatGround ground{0};
    Player player;
    TrafficSystem traffic;
    std::vector<CarPhysics*> race{&player.car};

    TrafficRun(int level, std::uint32_t seed, float playerSpeed)
        : player(playerSpeed), traffic(demoRoads(), demoModels(), ground, TrafficSetup{level, seed, nullptr, {}}) {}
    void step() {
        // The player moves first, so the traffic is given its position of this step rather than of
        // the last one.
        player.move(kStep);
        traffic.step(kStep, race);
    }
};

// Two cars' boxes on the ground overlap (separating axes of two rectangles).
bool boxesOverlap(const CarPose& a, const CarPose& b, float length, float width) {
    // For two rectangles the edge directions of both are enough: if their shadows on one of these
    // axes do not overlap, the boxes are apart.
    const Vec3 axes[] = {a.forward, a.left, b.forward, b.left};
    const Vec3 between = b.origin - a.origin;
    for (Vec3 axis : axes) {
        // Drops the height so the test runs on the ground plane. A forward vector on a slope gets
        // shorter by this and has to be scaled back to length 1 below.
        axis = Vec3{axis.x, axis.y, 0};
        const float l = std::hypot(axis.x, axis.y);
        // A nearly vertical axis has no direction on the ground, and dividing by its tiny length
        // would give a meaningless one.
        if (l < 1e-4f) continue;
        axis = axis / l;
        // Half the box's shadow on the axis. Two parallel boxes 1.7 m wide each reach 0.85 m
        // sideways, so with their centres 1.7 m apart they just touch.
        const auto extent = [&](const CarPose& p) {
            return length / 2 * std::fabs(dot(p.forward, axis)) + width / 2 * std::fabs(dot(p.left, axis));
        };
        // Touching counts as apart, and one separating axis settles the answer.
        if (std::fabs(dot(between, axis)) >= extent(a) + extent(b)) return false;
    }
    return true;
}

TEST(TrafficModels, RegionOfTheTrackNumber) {
    const std::pair<int, int> cases[] = {{1001, 0}, {1000, 0}, {4000, 0}, {5, 0}, {15, 0}, {21, 1},
                                         {35, 2},   {49, 3},   {55, 4},   {65, 4}, {999, 4}};
    for (const auto& [track, region] : cases) EXPECT_EQ(trafficRegion(track), region) << track;
}

TEST(TrafficModels, TrafficCarsWithSkinsAndAWeightForTheRegion) {
    const std::vector<TrafficModel> all = demoModels(0);
    ASSERT_EQ(all.size(), 6u);
    for (const TrafficModel& m : all) {
        EXPECT_EQ(m.params.usage, 2);
        EXPECT_GT(m.weight, 0);
    }
    // Region 1 gives some of them weight 0: they stay out.
    const std::vector<TrafficModel> region1 = demoModels(1);
    EXPECT_LT(region1.size(), all.size());
    EXPECT_FALSE(region1.empty());
    // No skins, no model.
    EXPECT_TRUE(trafficModels(test::demoRaceTrack().cars, 0, [](const std::string&) { return std::vector<int>{}; }).empty());
    // The skin numbers a car's texture pack holds.
    const std::vector<std::uint32_t> hashes{nameHash("TAXI_SKIN1"), nameHash("TAXI_SKIN3"), nameHash("BUS_SKIN2")};
    // Only hashes under the car's own name count: the bus skin is left out, and the gap stays a
    // gap, giving 1 and 3 rather than 1 and 2.
    EXPECT_EQ(trafficSkinsIn("TAXI", hashes), (std::vector<int>{1, 3}));
}

TEST(TrafficModels, WeightedChoiceFollowsTheWeights) {
    std::vector<TrafficModel> models = demoModels(0);
    TrafficRandom random(3);
    std::vector<int> seen(models.size(), 0);
    // chooseTrafficModel returns an index into models. With 6000 draws, a model whose share is
    // 0.25 may be picked 1320 to 1680 times under the 0.03 tolerance.
    for (int i = 0; i < 6000; ++i) ++seen[static_cast<std::size_t>(chooseTrafficModel(models, random))];
    int total = 0;
    for (const TrafficModel& m : models) total += m.weight;
    for (std::size_t i = 0; i < models.size(); ++i)
        EXPECT_NEAR(seen[i] / 6000.0, static_cast<double>(models[i].weight) / total, 0.03) << models[i].name;
    EXPECT_EQ(chooseTrafficModel({}, random), -1);
}

TEST(Traffic, NoModelsMeansNoCarsAndSaysSo) {
    // Has to exist before the traffic is built, because the message is expected from the
    // constructor and not from a step.
    test::LogCapture log;
    FlatGround ground(0);
    TrafficSystem traffic(demoRoads(), {}, ground, TrafficSetup{2, 1, nullptr, {}});
    EXPECT_EQ(traffic.carCount(), 0u);
    EXPECT_TRUE(log.contains("Verkehr: keine Verkehrsmodelle, Rennen ohne Verkehrsautos"));
    Player player(10);
    std::vector<CarPhysics*> race{&player.car};
    for (int i = 0; i < 60; ++i) traffic.step(kStep, race);
    EXPECT_EQ(traffic.counts().respawned, 0);
}

TEST(Traffic, CarsPerLevel) {
    FlatGround ground(0);
    // Each level adds 8 cars up to level 3; 7 is held at the 24 of level 3, and -1 counts as no
    // traffic.
    const std::pair<int, unsigned> cases[] = {{0, 0}, {1, 8}, {2, 16}, {3, 24}, {7, 24}, {-1, 0}};
    for (const auto& [level, cars] : cases) {
        EXPECT_EQ(TrafficSystem(demoRoads(), demoModels(), ground, TrafficSetup{level, 1, nullptr, {}}).carCount(), cars)
            << level;
    }
    // A network without lanes has no place for a car.
    EXPECT_EQ(TrafficSystem(RoadNetwork{}, demoModels(), ground, TrafficSetup{3, 1, nullptr, {}}).carCount(), 0u);
}

TEST(Traffic, DrivesTheLanesWithoutOverlapsAndWaitsAtJunctions) {
    TrafficRun run(3, 11, 22);
    const gamegen::CityLayout layout = gamegen::demoCityLayout();
    std::vector<float> lastSpeed(run.traffic.carCount(), 0);
    // Starting as Free keeps the speed check away from a car's first driving step, when lastSpeed
    // holds no reading yet.
    std::vector<TrafficState> lastState(run.traffic.carCount(), TrafficState::Free);
    std::vector<Vec3> lastOrigin(run.traffic.carCount());
    int waitedAtJunction = 0, drivingSteps = 0;
    for (int i = 0; i < 60 * 60; ++i) {
        run.step();
        const auto& cars = run.traffic.cars();
        for (std::size_t c = 0; c < cars.size(); ++c) {
            const TrafficCar& car = cars[c];
            // A car that is not driving is left out of the checks. Noting its state also switches
            // the speed check off for its first step back, when lastSpeed is out of date.
            if (car.state != TrafficState::Driving) {
                lastState[c] = car.state;
                continue;
            }
            ++drivingSteps;
            ASSERT_LT(layout.streetDistance(car.pose.origin.x, car.pose.origin.y), layout.roadHalfWidth) << "step " << i;
            // Speeds ramp up at 3 m/s² at most (a car set down anew starts over).
            const bool moved = length(car.pose.origin - lastOrigin[c]) > 1;
            // One step at 60 m/s is 1 m, so a longer jump is taken as a car set down anew. The
            // limit is on speeding up only, 3 / 60 = 0.05 m/s a step; braking may be sharper.
            if (lastState[c] == TrafficState::Driving && !moved) {
                EXPECT_LE(car.speed - lastSpeed[c], 3 * kStep + 1e-4f);
            }
            EXPECT_GE(car.wheelAngle, 0);
            EXPECT_LT(car.wheelAngle, 2 * std::numbers::pi_v<float>);
            // Counts each step of a car standing for a junction, not each car. It has to hold 7 to
            // 14 m from the node, which is looked up in the section the car is on.
            if (car.stop && car.speed < 0.3f) {
                const RoadSection& s = run.traffic.roads().sections[static_cast<std::size_t>(car.path.section)];
                const Vec3 node = s.nodes[static_cast<std::size_t>(car.junctionNode)].position;
                const float toNode = std::hypot(node.x - car.pose.origin.x, node.y - car.pose.origin.y);
                EXPECT_LT(toNode, 14.0f);
                EXPECT_GT(toNode, 7.0f);
                ++waitedAtJunction;
            }
            for (std::size_t o = c + 1; o < cars.size(); ++o) {
                if (cars[o].state != TrafficState::Driving) continue;
                ASSERT_FALSE(boxesOverlap(car.pose, cars[o].pose, 4.0f, 1.7f)) << "cars " << c << " and " << o << " step " << i << " | " << car.path.section << "/" << car.path.lane << "/" << car.path.direction << "/" << car.path.node << " " << car.pose.origin.x << "," << car.pose.origin.y << " v" << car.speed << " | " << cars[o].path.section << "/" << cars[o].path.lane << "/" << cars[o].path.direction << "/" << cars[o].path.node << " " << cars[o].pose.origin.x << "," << cars[o].pose.origin.y << " v" << cars[o].speed;
            }
            lastSpeed[c] = car.speed;
            lastState[c] = car.state;
            lastOrigin[c] = car.pose.origin;
        }
    }
    // 36000 driving steps in 3600 rounds mean that on average more than ten of the 24 cars are on
    // the road.
    EXPECT_GT(drivingSteps, 60 * 60 * 10);
    EXPECT_GT(waitedAtJunction, 0);
    // Driving past, the player leaves cars behind that come back ahead of it.
    const TrafficCounts counts = run.traffic.counts();
    EXPECT_GT(counts.respawned, static_cast<int>(run.traffic.carCount()));
    EXPECT_GT(counts.driving, 0);
    for (const TrafficCar& car : run.traffic.cars()) {
        if (car.state != TrafficState::Driving) continue;
        EXPECT_LT(std::hypot(car.pose.origin.x - run.player.car.position().x,
                             car.pose.origin.y - run.player.car.position().y),
                  kTrafficRecycleDistance + 40);
    }
}

TEST(Traffic, SameSeedSameTrafficOtherSeedOther) {
    const auto positions = [](std::uint32_t seed) {
        TrafficRun run(2, seed, 15);
        for (int i = 0; i < 60 * 20; ++i) run.step();
        std::vector<float> out;
        for (const TrafficCar& car : run.traffic.cars()) {
            out.push_back(static_cast<float>(car.state));
            out.push_back(car.pose.origin.x);
            out.push_back(car.pose.origin.y);
            // Skins run from 1 to 3 here, so model 2 with skin 3 becomes 23 and no other pair
            // gives the same number.
            out.push_back(static_cast<float>(car.model * 10 + car.skin));
        }
        return out;
    };
    const std::vector<float> first = positions(5);
    EXPECT_EQ(first, positions(5));
    EXPECT_NE(first, positions(6));
}

TEST(Traffic, AHitCarBecomesABodyAndBrakesToAHalt) {
    TrafficRun run(1, 3, 0);
    for (int i = 0; i < 60 * 3 && run.traffic.counts().driving == 0; ++i) run.step();
    const auto& cars = run.traffic.cars();
    std::size_t index = 0;
    while (index < cars.size() && cars[index].state != TrafficState::Driving) ++index;
    ASSERT_LT(index, cars.size());
    // A reference into the traffic's own list, read again after many more steps, so it relies on
    // the cars staying in place there.
    const TrafficCar& car = cars[index];
    ASSERT_GT(car.speed, 1.0f);

    // A race car rams it from the side at 20 m/s.
    FlatGround ground(0);
    CarPhysics rammer(test::demoRaceTrack().car("RX7"), ground);
    // Starts 2.5 m to the car's left and heads along -left, straight at its side, near enough for
    // contact within the single step below.
    const Vec3 at = car.pose.origin + car.pose.left * 2.5f;
    rammer.placeMoving(at.x, at.y, std::atan2(-car.pose.left.y, -car.pose.left.x), 0, 20, true);
    std::vector<CarPhysics*> race{&rammer};
    run.traffic.step(kStep, race);
    EXPECT_EQ(car.state, TrafficState::Hit);
    EXPECT_EQ(run.traffic.counts().hit, 1);
    EXPECT_GE(run.traffic.counts().bumps, 1);
    EXPECT_GT(run.traffic.largestImpact(), 0);
    ASSERT_TRUE(car.body);
    // The body started where the car drove, not at the origin.
    EXPECT_LT(std::hypot(car.body->position().x - car.pose.origin.x, car.body->position().y - car.pose.origin.y), 3.0f);

    // Left alone, it brakes to a halt and is then parked.
    std::vector<CarPhysics*> nobody;
    for (int i = 0; i < 60 * 15; ++i) run.traffic.step(kStep, nobody);
    // Coming to rest does not turn the car back into traffic: it stays Hit and keeps its body.
    EXPECT_EQ(car.state, TrafficState::Hit);
    EXPECT_LT(car.body->speed(), 0.3f);
    EXPECT_GT(car.stopTimer, 1.0f);
    EXPECT_EQ(run.traffic.counts().hit, 1);
}

}  // namespace
}  // namespace velk
