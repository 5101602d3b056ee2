// The computer driver's speed limit, pedals, line lookup and stall recovery on
// hand-made routes, and its capability test on the demo garage's cars.
#include "engine/race/computer_driver.h"
#include "engine/race/driver_capability.h"

#include "race/demo_race_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velk {
namespace {

// A straight open route along +x, `length` metres.
RouteNetwork straightNetwork(float length) {
    // Eleven evenly spaced nodes, 0 to 10, with endNode one past the last. For 1000 m they lie 100
    // m apart, and since the route follows the x axis a node's distance equals its x.
    RouteNetwork n;
    RouteRecord r;
    r.closed = false;
    r.firstNode = 0;
    r.endNode = 11;
    r.length = length;
    n.routes.push_back(r);
    for (int i = 0; i <= 10; ++i) {
        RouteNode node;
        node.x = length * static_cast<float>(i) / 10;
        node.distance = node.x;
        n.nodes.push_back(node);
    }
    return n;
}

// A closed circle of radius `radius`, counter-clockwise.
RouteNetwork circleNetwork(float radius, int nodes) {
    // The last node stops one step short of the first, because a closed route joins them itself.
    // Distances are measured along the true circle: with radius 50 and 128 nodes, one step is
    // 314.16 / 128, about 2.45 m.
    RouteNetwork n;
    RouteRecord r;
    r.closed = true;
    r.firstNode = 0;
    r.endNode = static_cast<std::int16_t>(nodes);
    r.length = 2 * std::numbers::pi_v<float> * radius;
    n.routes.push_back(r);
    for (int i = 0; i < nodes; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(nodes);
        RouteNode node;
        node.x = radius * std::cos(a);
        node.y = radius * std::sin(a);
        node.distance = r.length * static_cast<float>(i) / static_cast<float>(nodes);
        n.nodes.push_back(node);
    }
    return n;
}

// Round figures that make expected results easy to work out by hand; tests change just the top
// speed.
DriverCapability capability(float top = 70) {
    DriverCapability c;
    c.lateralAcceleration = 8;
    c.deceleration = 8;
    c.topSpeed = top;
    return c;
}

// The car sits on the centre of a straight route and points along it, so steering can come only
// from the racing line and not from a heading error.
DriverState movingAlongX(float x, float speed) {
    DriverState s;
    s.position = {x, 0, 0};
    s.forward = {1, 0, 0};
    s.velocity = {speed, 0, 0};
    return s;
}

TEST(ComputerDriver, HorizonGrowsWithSpeedUpTo220Metres) {
    const Route route(straightNetwork(1000), 0, false);
    const ComputerDriver driver(route, {}, capability());
    // The values fit 30 m plus the braking distance v² / (2 · 8): at 50 m/s that is 156.25 + 30.
    // At 80 m/s it would be 430, which the cap cuts to 220, and a standing car still looks 30 m
    // ahead.
    EXPECT_FLOAT_EQ(driver.horizon(50), 186.25f);
    EXPECT_FLOAT_EQ(driver.horizon(80), 220.0f);
    EXPECT_FLOAT_EQ(driver.horizon(0), 30.0f);
}

TEST(ComputerDriver, StraightRouteAllowsTheTopSpeed) {
    const Route route(straightNetwork(1000), 0, false);
    const ComputerDriver driver(route, {}, capability());
    EXPECT_LE(driver.curvatureAt(500), 0.0001f);
    // At 40 m/s the driver looks 130 m ahead, to 630 m, so the end of the route stays out of view
    // and cannot affect the limit.
    EXPECT_FLOAT_EQ(driver.speedLimit(500, 40), 70.0f);
}

TEST(ComputerDriver, BendLimitsTheSpeedAndTheLimitRisesWithDistance) {
    // A circle of 50 m: κ = 0.02, corner speed √(8 / 0.02) = 20 m/s.
    const Route route(circleNetwork(50, 128), 0, false);
    DriverSettings rough;
    rough.smooth = false;
    const ComputerDriver driver(route, {}, capability(), rough);
    // The tolerance allows for a circle made of 128 straight pieces. The bend is the same all the
    // way round, so nothing ahead is tighter than the point asked about, and the smoothed and the
    // rough driver must agree on 20 m/s.
    EXPECT_NEAR(driver.curvatureAt(100), 0.02f, 0.001f);
    EXPECT_NEAR(driver.speedLimit(100, 10), 20.0f, 0.5f);
    const ComputerDriver smooth(route, {}, capability());
    EXPECT_NEAR(smooth.speedLimit(100, 10), 20.0f, 0.5f);
}

TEST(ComputerDriver, PedalsFollowTheGapToTheLimit) {
    const Route route(straightNetwork(1000), 0, false);
    struct Case {
        float speed;
        float throttle;
        float brake;
    };
    // Limit 30 m/s: 10 slower gives full throttle, 1 slower half, 0.4 faster
    // nothing, 2 faster a brake of 0.6.
    for (const Case c : {Case{20, 1, 0}, Case{29, 0.5f, 0}, Case{30.4f, 0, 0}, Case{32, 0, 0.6f}}) {
        // A new driver for each case, so no timer or steering state carries over from the one
        // before.
        ComputerDriver driver(route, {}, capability(30));
        const DriverOutput out = driver.drive(movingAlongX(100, c.speed), 1.0f / 60, true);
        EXPECT_NEAR(out.throttle, c.throttle, 1e-4f) << c.speed;
        EXPECT_NEAR(out.brake, c.brake, 1e-4f) << c.speed;
        EXPECT_FALSE(out.reverse);
    }
    // The last argument is false here: the driver must hold the car on the brake although the
    // limit would allow full throttle.
    ComputerDriver waiting(route, {}, capability(30));
    const DriverOutput out = waiting.drive(movingAlongX(100, 0), 1.0f / 60, false);
    EXPECT_EQ(out.throttle, 0.0f);
    EXPECT_EQ(out.brake, 1.0f);
}

TEST(ComputerDriver, SteersTowardsTheLineAhead) {
    const Route route(straightNetwork(1000), 0, false);
    // The line 3 m to the left everywhere: a car on the centre steers left.
    ComputerDriver left(route, std::vector<float>(501, 3.0f), capability());
    EXPECT_GT(left.drive(movingAlongX(100, 20), 1.0f / 60, true).steer, 0.05f);
    ComputerDriver right(route, std::vector<float>(501, -3.0f), capability());
    EXPECT_LT(right.drive(movingAlongX(100, 20), 1.0f / 60, true).steer, -0.05f);
}

TEST(ComputerDriver, RacingLineLookupRoundsWrapsAndInterpolates) {
    const Route loop(circleNetwork(50, 64), 0, false);
    // The loop is about 314.16 m long, which gives 158 samples, the last covering less than 2 m.
    std::vector<float> line(static_cast<std::size_t>(std::ceil(loop.length() / 2)), 0.0f);
    line[0] = 1;
    line[1] = 3;
    line.back() = -1;
    DriverSettings nearest;
    nearest.smooth = false;
    const ComputerDriver rough(loop, line, capability(), nearest);
    // 0.9 m is 0.45 of a sample step; floor(0.45 + 0.5) = 0 picks the first sample.
    EXPECT_EQ(rough.racingLineAt(0.9f), 1.0f);
    EXPECT_EQ(rough.racingLineAt(1.0f), 3.0f);  // floor(0.5 + 0.5) = 1
    // The index wraps, not the distance: floor(-1 + 0.5) = -1 becomes sample 157. Adding the loop
    // length to -2 m first would land on sample 156, which holds 0.
    EXPECT_EQ(rough.racingLineAt(-2.0f), -1.0f);  // wraps to the last sample
    const ComputerDriver smooth(loop, line, capability());
    // Halfway between samples 0 and 1: (1 + 3) / 2 = 2. At -1 m the neighbours are the last sample
    // and the first, so (-1 + 1) / 2 = 0.
    EXPECT_FLOAT_EQ(smooth.racingLineAt(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(smooth.racingLineAt(-1.0f), 0.0f);

    const Route open(straightNetwork(100), 0, false);
    // An open route does not wrap. Positions before the start use the first sample, and 50 m would
    // be sample 25, so it is held at the last of the three.
    const ComputerDriver clamped(open, {5, 6, 7}, capability(), nearest);
    EXPECT_EQ(clamped.racingLineAt(-10), 5.0f);
    EXPECT_EQ(clamped.racingLineAt(50), 7.0f);
}

TEST(ComputerDriver, StalledCarReversesWithTheWheelTurnedTheOtherWay) {
    const Route route(straightNetwork(1000), 0, false);
    ComputerDriver driver(route, std::vector<float>(501, 3.0f), capability());
    const float dt = 1.0f / 60;
    const DriverSettings& s = driver.settings();
    float steer = 0;
    int frames = 0;
    DriverOutput out;
    // The car is reported as standing still in each frame, so only the stall timer can bring on
    // the reverse. `steer` keeps the last forward value for the comparison below, and 600 frames,
    // or 10 s, bound the wait.
    do {
        out = driver.drive(movingAlongX(100, 0), dt, true);
        if (!out.reverse) steer = out.steer;
        ++frames;
    } while (!out.reverse && frames < 600);
    ASSERT_TRUE(out.reverse);
    EXPECT_NEAR(static_cast<float>(frames) * dt, s.stuckTime, 0.1f);
    EXPECT_FLOAT_EQ(out.throttle, 0.6f);
    EXPECT_EQ(out.brake, 0.0f);
    EXPECT_FLOAT_EQ(out.steer, -steer);
    // The reverse lasts its time, then the driver goes forwards again.
    int reversing = 1;
    while (driver.drive(movingAlongX(100, 0), dt, true).reverse) ++reversing;
    EXPECT_NEAR(static_cast<float>(reversing) * dt, s.reverseTime, 0.05f);

    // `out` is still the first reversing frame. Its throttle of 0.6 comes out as brake, because
    // backing up is done with the brake pedal.
    const DriveControls c = toDriveControls(out);
    EXPECT_EQ(c.throttle, 0.0f);
    EXPECT_FLOAT_EQ(c.brake, 0.6f);
}

TEST(ComputerDriver, AsksForAResetOnlyWellOffTheRouteForAWhile) {
    const Route route(straightNetwork(1000), 0, false);
    ComputerDriver driver(route, {}, capability());
    const float dt = 1.0f / 60;
    DriverState lost = movingAlongX(100, 5);
    lost.position.y = 20;  // on the road's edge: never
    for (int i = 0; i < 600; ++i) driver.drive(lost, dt, true);
    EXPECT_FALSE(driver.wantsReset());
    lost.position.y = 60;
    // Time is counted from the move to 60 m. Had the ten seconds at 20 m been counted too, the
    // reset would come sooner than offRouteTime.
    float t = 0;
    while (!driver.wantsReset() && t < 20) {
        driver.drive(lost, dt, true);
        t += dt;
    }
    EXPECT_NEAR(t, driver.settings().offRouteTime, 0.05f);
    // One frame back on the route is enough to withdraw the request.
    driver.drive(movingAlongX(100, 5), dt, true);
    EXPECT_FALSE(driver.wantsReset());
}

TEST(DriverCapability, DemoCarsCornerAndBrakeLikeRoadCars) {
    const test::DemoRaceTrack& track = test::demoRaceTrack();
    for (const char* name : {"RX7", "WIESEL", "TEMPEST"}) {
        const DriverCapability c = measureCapability(track.car(name), HandlingMode::Normal, 0);
        EXPECT_TRUE(c.lateralMeasured) << name;
        // The 0.8 scales both ends of a plausible range, giving 2.4 to 12 m/s² for cornering and
        // 3.2 to 12 for braking.
        EXPECT_GT(c.lateralAcceleration, 0.8f * 3.0f) << name;
        EXPECT_LT(c.lateralAcceleration, 0.8f * 15.0f) << name;
        EXPECT_GT(c.deceleration, 0.8f * 4.0f) << name;
        EXPECT_LT(c.deceleration, 0.8f * 15.0f) << name;
        EXPECT_EQ(c.topSpeed, 70.0f);
    }
}

TEST(DriverCapability, CarWithoutAUsableRunFallsBackToALoggedValue) {
    // Steering wired the wrong way round: every run turns against its input,
    // so no run gives a positive lateral acceleration.
    VehicleParams slick = test::demoRaceTrack().car("RX7");
    slick.steeringFactor = -1;
    test::LogCapture log;
    const DriverCapability c = measureCapability(slick, HandlingMode::Normal, 0);
    EXPECT_FALSE(c.lateralMeasured);
    // The fallback is reduced by the same safety factor as is applied here, and the logged 5.6 is
    // the value after that reduction.
    EXPECT_FLOAT_EQ(c.lateralAcceleration, kFallbackLateralAcceleration * kCapabilitySafety);
    EXPECT_TRUE(log.anyStartsWith("Rennen: RX7 Querbeschleunigung nicht messbar, nehme 5.6"));
}

}  // namespace
}  // namespace velk
