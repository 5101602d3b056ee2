// Whatever the driver, the record or the car's attitude, no state turns into
// NaN or infinity and no energy appears from nowhere.
#include "engine/vehicle/car_physics.h"

#include "vehicle/test_car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace velk {
namespace {

using test::carIsFinite;
using test::drive;
using test::kFrame;
using test::testCar;
using test::throttle;

DriveControls randomControls(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0, 1);
    DriveControls c;
    // One draw picks the case and a second the value: about 70 % of calls get a partial throttle,
    // the rest full. The second draw is skipped at full throttle, so calls use up different
    // amounts of the sequence, and an added or reordered draw changes the whole run of a seed.
    c.throttle = unit(random) < 0.7f ? unit(random) : 1.0f;
    c.brake = unit(random) < 0.3f ? unit(random) : 0.0f;
    c.steer = unit(random) * 2 - 1;
    c.handbrake = unit(random) < 0.15f ? 1.0f : 0.0f;
    const float s = unit(random);
    // A single draw serves both directions: the lowest tenth asks for a down-shift, the highest
    // for an up-shift, the 80 % between for none.
    c.shift = s < 0.1f ? -1 : s > 0.9f ? 1 : 0;
    c.automatic = unit(random) < 0.8f;
    c.nitrous = unit(random) < 0.05f;
    return c;
}

// Minutes of a random driver; returns the highest speed seen.
float randomRun(HandlingMode mode, float dt, float seconds, unsigned seed) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    // The remainder gives 0, 1 or 2, so seeds 1 and 2 differ in this setting too, not just in
    // their controls.
    car.setMode(mode, static_cast<int>(seed % 3));
    car.place(0, 0, 0, 0);
    std::mt19937 random(seed);
    float fastest = 0;
    const int steps = static_cast<int>(seconds / dt);
    for (int i = 0; i < steps; ++i) {
        car.step(randomControls(random), dt);
        // Leaves at the first bad step, because comparisons with NaN are false and the checks
        // below would fail again on the steps that follow. ADD_FAILURE stands here because ASSERT
        // macros cannot be used in a function that returns a value.
        if (!carIsFinite(car)) {
            ADD_FAILURE() << "not finite after " << car.totalTime() << " s";
            return fastest;
        }
        fastest = std::max(fastest, car.speed());
        EXPECT_LT(car.position().z, 4) << car.totalTime();
        EXPECT_GT(car.position().z, -1) << car.totalTime();
        EXPECT_LT(length(car.angularVelocity()), 20) << car.totalTime();
        EXPECT_GE(car.gear(), kGearReverse);
        EXPECT_LE(car.gear(), car.topGear());
        EXPECT_GE(car.engineRpm(), 899);
        EXPECT_LE(car.engineRpm(), 7001);
    }
    return fastest;
}

TEST(CarRobustness, RandomDrivingAtTwentyTimesSpeed) {
    // Twenty frames' time in every step: 76 sub-steps of controls held.
    for (HandlingMode mode : {HandlingMode::Normal, HandlingMode::Drag, HandlingMode::Drift}) {
        // Adding the mode to the seed gives each mode its own sequence of controls.
        const float fastest = randomRun(mode, 20 * kFrame, 240, 7 + static_cast<unsigned>(mode));
        // Nothing but the engine drives the car: never above its top speed.
        EXPECT_LT(fastest, 75) << static_cast<int>(mode);
        // A car that stood still would pass the upper bound as well; this one shows that it was
        // really driven.
        EXPECT_GT(fastest, 5) << static_cast<int>(mode);
    }
}

TEST(CarRobustness, RandomDrivingFrameByFrame) {
    for (unsigned seed : {1u, 2u}) EXPECT_LT(randomRun(HandlingMode::Normal, kFrame, 120, seed), 75);
}

TEST(CarRobustness, ControlsOutsideTheirRangeAreHarmless) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.placeMoving(0, 0, 0, 0, 20, true);
    DriveControls c;
    // The same car takes the values one after another, so the finite ones at the end run on
    // whatever state NaN and the infinities left behind.
    for (float value : {nan, inf, -inf, 5.0f, -5.0f}) {
        c.throttle = c.brake = c.handbrake = c.steer = value;
        // NaN > 0 is false, so NaN asks for -1000. Converting the value itself to int would be
        // undefined for NaN and infinity.
        c.shift = static_cast<int>(value > 0 ? 1000 : -1000);
        drive(car, c, 0.5f);
        ASSERT_TRUE(carIsFinite(car)) << value;
    }
    car.setTorqueMultiplier(nan);
    car.setDragWindowFactor(-inf);
    car.applyImpulse({nan, 0, 0}, {1, 1, 1});
    car.applyImpulse(car.position(), {inf, 0, 0});
    car.moveBy({0, nan, 0});
    car.place(0, 0, nan, 0);
    car.placeMoving(0, 0, 0, 0, nan, true);
    // Two seconds of driving give a bad value stored by one of the calls above time to spread into
    // the state before the single check.
    drive(car, throttle(1, 0.5f), 2);
    EXPECT_TRUE(carIsFinite(car));
}

// A record field set to a value no car type should have.
struct BrokenRecord {
    std::string what;
    // std::function lets lambdas that capture nan share one array with those that capture nothing.
    std::function<void(VehicleParams&)> change;
};

TEST(CarRobustness, BrokenRecordValuesNeitherCrashNorPoisonTheState) {
    const float nan = std::nanf("");
    const BrokenRecord cases[] = {
        {"tyre radius 0", [](VehicleParams& p) { for (WheelParams& w : p.wheels) w.tyreRadius = 0; }},
        {"nominal load 0", [](VehicleParams& p) { for (TyreParams& t : p.tyre) t.nominalLoad = 0; }},
        {"peak slip angle 0", [](VehicleParams& p) { for (TyreParams& t : p.tyre) t.peakSlipAngle = 0; }},
        {"engine inertia 0", [](VehicleParams& p) { p.engineInertia = 0; }},
        {"inertia all 0", [](VehicleParams& p) { p.inertia = {}; }},
        {"inertia singular", [](VehicleParams& p) { p.inertia = {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0}; }},
        {"inertia scale 0", [](VehicleParams& p) { p.inertiaScale = 0; }},
        {"axles at one x", [](VehicleParams& p) { for (WheelParams& w : p.wheels) w.position.x = 0; }},
        {"track width 0", [](VehicleParams& p) { for (WheelParams& w : p.wheels) w.position.y = 0; }},
        {"clutch rate 0", [](VehicleParams& p) { p.clutchRate = 0; }},
        {"clutch capacity huge", [](VehicleParams& p) { p.clutchCapacity = 1e6f; }},
        {"gear ratios 0", [](VehicleParams& p) { p.ratios = {}; }},
        {"final drive 0", [](VehicleParams& p) { p.finalDrive = {}; }},
        {"idle above redline", [](VehicleParams& p) { p.idleRpm = 8000; }},
        {"idle 0", [](VehicleParams& p) { p.idleRpm = 0; }},
        {"torque NaN", [nan](VehicleParams& p) { p.torque[3] = nan; }},
        {"negative brakes", [](VehicleParams& p) { p.brakeTorque = -5; p.handbrakeTorque = -5; }},
        {"suspension range upside down", [](VehicleParams& p) {
             for (SuspensionParams& s : p.suspension) { s.bumpStop = -0.2f; s.fullExtension = 0.2f; } }},
        {"suspension NaN", [nan](VehicleParams& p) { p.suspension[0].springRate = nan; }},
        {"stiff springs", [](VehicleParams& p) { for (SuspensionParams& s : p.suspension) s.springRate = 1e5f; }},
        {"grip NaN", [nan](VehicleParams& p) { p.tyre[1].lateralGrip = nan; p.tyre[0].longitudinalGrip = nan; }},
        {"rear share NaN", [nan](VehicleParams& p) { p.rearDriveShare = nan; }},
        {"steering factor NaN", [nan](VehicleParams& p) { p.steeringFactor = nan; }},
        {"nitrous negative", [](VehicleParams& p) { p.nitrousCapacity = -3; p.nitrousShots = -1; }},
        {"downforce NaN", [nan](VehicleParams& p) { p.downforce[0] = nan; }},
        {"tiny mass", [](VehicleParams& p) { p.mass = 0.001f; }},
    };
    for (const BrokenRecord& broken : cases) {
        // Each case starts from an intact record, so a failure belongs to the one change named in
        // its message.
        VehicleParams p = testCar();
        broken.change(p);
        FlatGround ground;
        CarPhysics car(p, ground);
        car.place(0, 0, 0, 0);
        // Two phases reach different parts of the model: three seconds of full throttle in a bend
        // with nitrous, then two seconds without throttle, steering the other way with both brakes
        // on.
        DriveControls c = throttle(1, 0.6f);
        c.nitrous = true;
        drive(car, c, 3);
        c = throttle(0, -1);
        c.brake = 1;
        c.handbrake = 1;
        drive(car, c, 2);
        // An expectation rather than an assertion, so the remaining records still run. It asks for
        // finite state, not for plausible driving.
        EXPECT_TRUE(carIsFinite(car)) << broken.what;
    }
}

TEST(CarRobustness, ACarRolledOnItsRoofStaysANumber) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0, 0);
    // A pure couple about the forward axis throws the car over.
    const Vec3 up = car.orientation().row[2], left = car.orientation().row[1];
    // The two impulses cancel as a push (12 - 12 = 0), but their moments add up to 2 · 12 = 24, so
    // the car rolls without being shoved sideways. The axes were copied beforehand, which keeps
    // the pair exactly opposite.
    car.applyImpulse(car.position() + up, left * 12);
    car.applyImpulse(car.position() - up, left * -12);
    std::mt19937 random(3);
    // The z part of the up axis is 1 on level wheels, 0 on the side and -1 on the roof.
    float lowestUp = 1;
    bool upsideDownWithoutWheels = false;
    for (int frame = 0; frame < 20 * 60; ++frame) {
        car.step(randomControls(random), kFrame);
        ASSERT_TRUE(carIsFinite(car)) << frame;
        lowestUp = std::min(lowestUp, car.orientation().row[2].z);
        // Below -0.5 the car is tilted by more than 120 degrees. The flag stays set, so the car
        // may right itself later in the run.
        if (car.orientation().row[2].z < -0.5f && car.wheelsOnGround() == 0) upsideDownWithoutWheels = true;
    }
    EXPECT_LT(lowestUp, -0.9f);
    // Wheels pointing at the sky find no ground to stand on.
    EXPECT_TRUE(upsideDownWithoutWheels);
}

TEST(CarRobustness, ACarOnItsSideFindsNoGroundUnderItsWheels) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0, 0);
    const Vec3 up = car.orientation().row[2], left = car.orientation().row[1];
    // The moment is 2 · 6.5 = 13, about half that of the roof test.
    car.applyImpulse(car.position() + up, left * 6.5f);
    car.applyImpulse(car.position() - up, left * -6.5f);
    bool onItsSide = false;
    for (int frame = 0; frame < 3 * 60; ++frame) {
        car.step(throttle(1, 1), kFrame);
        ASSERT_TRUE(carIsFinite(car)) << frame;
        const float upZ = car.orientation().row[2].z;
        // 0.08 is the sine of about 4.6 degrees, so this picks the frames in which the car lies
        // almost exactly on its side.
        if (std::fabs(upZ) < 0.08f) {
            onItsSide = true;
            EXPECT_EQ(car.wheelsOnGround(), 0) << frame;
        }
    }
    // Without this the test would pass when no frame met the condition and the wheel check did not
    // run.
    EXPECT_TRUE(onItsSide);
}

TEST(CarRobustness, AFallingCarIsBoundedAt200MetresPerSecond) {
    test::NoGround nowhere;
    CarPhysics car(testCar(), nowhere);
    car.place(0, 0, 0, 0);
    // At 9.81 m/s² an unbounded fall would reach about 294 m/s after 30 s, so the run is long
    // enough to arrive at the bound.
    drive(car, throttle(1), 30, 0.1f);
    EXPECT_NEAR(car.speed(), 200, 0.5f);
    EXPECT_TRUE(carIsFinite(car));
    EXPECT_EQ(car.wheelsOnGround(), 0);
}

}  // namespace
}  // namespace velk
