// The car's rules at their edges: time steps, the rev limiter, counter-steer,
// nitrous portions, engine heat, drag shifting, drive classes, shift points
// and building a car from its record.
#include "engine/vehicle/car_physics.h"

#include "support/error_text.h"
#include "vehicle/test_car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velk {
namespace {

using test::drive;
using test::kFrame;
using test::testCar;
using test::throttle;

TEST(CarRules, RefusesARecordWithoutMassOrWithTooManyGears) {
    const struct {
        float mass;
        int gears;
        bool refused;
    } cases[] = {
        {1.3f, 6, false}, {1.3f, 1, false}, {0, 6, true}, {-1, 6, true},
        {std::nanf(""), 6, true}, {1.3f, 0, true}, {1.3f, 7, true},
    };
    FlatGround ground;
    for (const auto& c : cases) {
        VehicleParams p = testCar();
        p.mass = c.mass;
        p.gearCount = c.gears;
        const std::string error = test::runtimeErrorOf([&] { CarPhysics car(p, ground); });
        if (c.refused) EXPECT_EQ(error, "Auto TESTCOUPE: Masse oder Gangzahl unplausibel") << c.mass << " " << c.gears;
        else EXPECT_EQ(error, "(no runtime error)") << c.mass << " " << c.gears;
    }
}

TEST(CarRules, ZeroOrNegativeTimeLeavesTheCarAlone) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.placeMoving(0, 0, 0.3f, 0, 15, true);
    drive(car, throttle(1, 0.4f), 0.5f);
    const Vec3 position = car.position();
    const Vec3 velocity = car.velocity();
    const float time = car.totalTime(), rpm = car.engineRpm(), steer = car.steeringAngle();
    DriveControls c = throttle(1, -1);
    c.nitrous = true;
    for (float dt : {0.0f, -0.1f, std::nanf(""), std::numeric_limits<float>::infinity()}) car.step(c, dt);
    EXPECT_EQ(car.position(), position);
    EXPECT_EQ(car.velocity(), velocity);
    EXPECT_EQ(car.totalTime(), time);
    EXPECT_EQ(car.engineRpm(), rpm);
    EXPECT_EQ(car.steeringAngle(), steer);
    EXPECT_FALSE(car.nitrousBurning());
}

TEST(CarRules, FramesAreCutIntoSubStepsOfAtMost4point4Milliseconds) {
    // Each sub-step asks the ground once per wheel.
    const struct {
        float dt;
        int subSteps;
    } cases[] = {{0.0043f, 1}, {0.0044f, 2}, {1.0f / 60, 4}, {0.1f, 23}};
    for (const auto& c : cases) {
        test::CountingGround ground;
        CarPhysics car(testCar(), ground);
        car.place(0, 0, 0, 0);
        ground.queries = 0;
        car.step(DriveControls{}, c.dt);
        EXPECT_EQ(ground.queries, 4 * c.subSteps) << c.dt;
        EXPECT_FLOAT_EQ(car.totalTime(), c.dt);
    }
}

TEST(CarRules, RevLimiterCutsFirstGearFor55Milliseconds) {
    // In the air the wheels spin freely, so the engine reaches the limiter in
    // first gear and the automatic box, wanting all wheels down, keeps it there.
    test::NoGround nowhere;
    CarPhysics car(testCar(), nowhere);
    car.place(0, 0, 0, 100);
    const float dt = 0.0005f;
    float cutStart = -1;
    float cutLength = -1;
    bool wasCutting = false;
    for (int i = 0; i < 8000 && cutLength < 0; ++i) {
        car.step(throttle(1), dt);
        const bool cutting = car.revLimiterCutting();
        if (cutting && !wasCutting) {
            cutStart = car.totalTime();
            EXPECT_GT(car.engineRpm(), car.params().maxRpm - 50 - 30);
        }
        if (!cutting && wasCutting) cutLength = car.totalTime() - cutStart;
        wasCutting = cutting;
    }
    EXPECT_EQ(car.gear(), kGearFirst);
    EXPECT_NEAR(cutLength, 0.055f, 0.0011f);
}

TEST(CarRules, CounterSteerFlagNeedsForty) {
    // Set at 15 m/s with 8 degrees of slip, cleared on the next frame
    // because 15 m/s is below 40 mph.
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.placeMoving(0, 0, 0, 0, 15, true);
    // Push the car sideways so that it travels 8 degrees right of its heading.
    const float sideways = 15 * std::tan(8 / 57.29578f);
    car.applyImpulse(car.position(), Vec3{0, -sideways * car.mass(), 0});
    ASSERT_NEAR(car.slipAngle() * 57.29578f, 8, 0.1f);
    car.step(throttle(1), 0.001f);
    EXPECT_TRUE(car.counterSteering());
    car.step(throttle(1), 0.001f);
    EXPECT_FALSE(car.counterSteering());
}

TEST(CarRules, CounterSteerFlagStaysAboveFortyMph) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.placeMoving(0, 0, 0, 0, 25, true);
    const float sideways = 25 * std::tan(8 / 57.29578f);
    car.applyImpulse(car.position(), Vec3{0, -sideways * car.mass(), 0});
    car.step(throttle(1), 0.001f);
    car.step(throttle(1), 0.001f);
    EXPECT_TRUE(car.counterSteering());
}

float burnLength(int shots, float capacity) {
    FlatGround ground;
    VehicleParams p = testCar();
    p.nitrousShots = shots;
    p.nitrousCapacity = capacity;
    CarPhysics car(p, ground);
    car.place(0, 0, 0, 0);
    DriveControls c;
    c.nitrous = true;
    car.step(c, 0.01f);
    c.nitrous = false;
    float burning = 0;
    for (int i = 0; i < 2000 && car.nitrousBurning(); ++i) {
        burning += 0.01f;
        car.step(c, 0.01f);
    }
    EXPECT_FLOAT_EQ(car.nitrousLeft(), 0) << shots;
    return burning;
}

TEST(CarRules, NitrousPortionsDivideTheCapacity) {
    // One shot pays the whole capacity at the press and burns no longer than
    // the frame; two shots pay half and burn the other half.
    EXPECT_LE(burnLength(1, 6), 0.011f);
    EXPECT_NEAR(burnLength(2, 6), 3, 0.011f);
    EXPECT_NEAR(burnLength(3, 6), 4, 0.011f);
    EXPECT_NEAR(burnLength(0, 6), 6, 0.011f);  // no portions: nothing to pay
}

TEST(CarRules, StoppedNitrousKeepsTheRestForTheNextPress) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);  // 6 s in three portions
    car.place(0, 0, 0, 0);
    DriveControls c;
    c.nitrous = true;
    car.step(c, 0.01f);
    EXPECT_NEAR(car.nitrousLeft(), 4, 1e-3f);
    c.nitrous = false;
    drive(car, c, 0.99f, 0.01f);
    car.stopNitrous();
    EXPECT_FALSE(car.nitrousBurning());
    EXPECT_NEAR(car.nitrousLeft(), 3, 0.011f);
    // Placing again (a reset) does not refill.
    car.place(0, 0, 0, 0);
    EXPECT_NEAR(car.nitrousLeft(), 3, 0.011f);
    c.nitrous = true;
    car.step(c, 0.01f);
    EXPECT_TRUE(car.nitrousBurning());
    EXPECT_NEAR(car.nitrousLeft(), 3, 0.011f);  // the portion was paid by the first press
}

TEST(CarRules, HeatTakesTorqueAwayAbovePointSeven) {
    const struct {
        float heat, factor;
    } cases[] = {{0, 1}, {0.7f, 1}, {0.85f, 0.5f / 1.1f}, {1, 0}, {1.2f, 0}};
    for (const auto& c : cases) EXPECT_NEAR(heatTorqueFactor(c.heat), c.factor, 1e-5f) << c.heat;
}

TEST(CarRules, DragEngineRevvedAtTheLimiterBlowsAfterItIsHot) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.setMode(HandlingMode::Drag, 0);
    car.place(0, 0, 0, 0);
    car.holdAtStart(true);
    drive(car, throttle(1), 2);
    // Rising 0.35 per second above the redline, less the dips of the limiter.
    EXPECT_GT(car.engineHeat(), 0.4f);
    EXPECT_LT(car.engineHeat(), 0.7f);
    drive(car, throttle(1), 1.5f);
    EXPECT_FALSE(car.engineBlown());  // hot for less than a second
    EXPECT_GE(car.engineHeat(), 0.95f);
    drive(car, throttle(1), 1);
    EXPECT_TRUE(car.engineBlown());
    drive(car, DriveControls{}, 20);
    EXPECT_TRUE(car.engineBlown());  // stays blown
    EXPECT_EQ(car.engineHeat(), 0);
}

TEST(CarRules, OnlyDragEnginesHeatUp) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0, 0);
    car.holdAtStart(true);
    drive(car, throttle(1), 5);
    EXPECT_EQ(car.engineHeat(), 0);
    EXPECT_FALSE(car.engineBlown());
}

TEST(CarRules, NitrousOnTheDragLineIsAnEarlyStart) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.setMode(HandlingMode::Drag, 0);
    car.place(0, 0, 0, 0);
    car.holdAtStart(true);
    DriveControls c = throttle(1);
    c.nitrous = true;
    car.step(c, kFrame);
    EXPECT_FALSE(car.nitrousBurning());
    EXPECT_TRUE(car.earlyStart());
    EXPECT_LT(car.nitrousLeft(), 4.01f);  // the portion is gone

    CarPhysics fair(testCar(), ground);
    fair.setMode(HandlingMode::Drag, 0);
    fair.place(0, 0, 0, 0);
    fair.holdAtStart(true);
    drive(fair, throttle(1), 1);
    fair.holdAtStart(false);
    fair.step(c, kFrame);
    EXPECT_TRUE(fair.nitrousBurning());
    EXPECT_FALSE(fair.earlyStart());
}

// The shift quality of a drag up-shift from first gear asked for at the
// first frame whose engine speed reaches `offset` rpm from the shift point.
float dragShiftQuality(float offset) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.setMode(HandlingMode::Drag, 0);
    car.place(0, 0, 0, 0);
    DriveControls c = throttle(1);
    c.automatic = false;  // a manual drag car starts in first by itself
    for (int i = 0; i < 20000; ++i) {
        car.step(c, 0.0005f);
        if (car.gear() != kGearFirst || car.clutchState() != 3) continue;
        if (car.engineRpm() >= car.dragShiftWindow().point + offset) break;
    }
    EXPECT_EQ(car.gear(), kGearFirst);
    c.shift = 1;
    car.step(c, 0.0005f);
    return car.shiftQuality();
}

TEST(CarRules, DragUpShiftsAreRatedAgainstTheShiftWindow) {
    FlatGround ground;
    CarPhysics probe(testCar(), ground);
    probe.placeMoving(0, 0, 0, 0, 5, true);
    const DragShiftWindow window = probe.dragShiftWindow();
    ASSERT_EQ(probe.gear(), kGearFirst);
    EXPECT_FLOAT_EQ(window.point, probe.upShiftRpm(kGearFirst));
    ASSERT_GT(window.width, 200);
    const struct {
        float offset, quality;
    } cases[] = {
        {0, 1},                       // right at the point: perfect
        {0.2f * window.width, -1},    // late
        {-0.2f * window.width, 0.85f},
        {-0.7f * window.width, 0.5f},
        {-1.2f * window.width, 0},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(dragShiftQuality(c.offset), c.quality) << c.offset;
}

TEST(CarRules, DriveClassFollowsTheRearShare) {
    const struct {
        float share;
        DriveClass drive;
        float launchMultiplier;
    } cases[] = {
        {0, DriveClass::Front, 1}, {0.1f, DriveClass::Front, 1}, {0.2f, DriveClass::AllWheel, 1.2f},
        {0.8f, DriveClass::AllWheel, 1.2f}, {0.81f, DriveClass::Rear, 1.1f}, {1, DriveClass::Rear, 1.1f},
    };
    FlatGround ground;
    for (const auto& c : cases) {
        VehicleParams p = testCar();
        p.rearDriveShare = c.share;
        CarPhysics car(p, ground);
        EXPECT_EQ(car.driveClass(), c.drive) << c.share;
        EXPECT_NEAR(car.launchRpm(), (900 + 5600 * 0.5f) * c.launchMultiplier, 0.5f) << c.share;
    }
}

TEST(CarRules, FrontAndAllWheelDriveCarsDriveToo) {
    for (float share : {0.0f, 0.5f}) {
        FlatGround ground;
        VehicleParams p = testCar();
        p.rearDriveShare = share;
        CarPhysics car(p, ground);
        car.place(0, 0, 0, 0);
        drive(car, throttle(1), 6);
        EXPECT_GT(car.forwardSpeed(), 20) << share;
        EXPECT_GE(car.gear(), kGearFirst + 1) << share;
    }
}

TEST(CarRules, ShiftPointsFollowTheTorqueCurve) {
    FlatGround ground;
    CarPhysics flat(testCar(), ground);
    // A curve that keeps rising never favours the next gear: shift just below the redline.
    for (int g = kGearFirst; g < flat.topGear(); ++g) EXPECT_FLOAT_EQ(flat.upShiftRpm(g), 6400) << g;
    EXPECT_FLOAT_EQ(flat.upShiftRpm(flat.topGear()), 6500);
    const VehicleParams& p = flat.params();
    EXPECT_NEAR(flat.downShiftRpm(kGearFirst + 1), 6400 * p.ratios[3] / p.ratios[2], 0.5f);

    // A curve that collapses at high revs makes the next gear pull harder early.
    VehicleParams peaky = testCar();
    peaky.torque = {0.1f, 0.2f, 0.3f, 0.3f, 0.12f, 0.06f, 0.05f, 0.05f, 0.05f};
    CarPhysics car(peaky, ground);
    const float first = car.upShiftRpm(kGearFirst);
    EXPECT_GE(first, (900 + 6500) / 2.0f);
    EXPECT_LT(first, 6000);
    EXPECT_EQ(std::fmod(first - 3700, 50.0f), 0);  // searched in steps of 50 from the middle
}

TEST(CarRules, PerformanceClassRisesWithPower) {
    FlatGround ground;
    int previous = -1;
    for (float scale : {0.3f, 1.0f, 2.0f, 4.0f}) {
        VehicleParams p = testCar();
        for (float& t : p.torque) t *= scale;
        CarPhysics car(p, ground);
        EXPECT_GE(car.performanceClass(), previous) << scale;
        EXPECT_GE(car.performanceClass(), 0);
        EXPECT_LE(car.performanceClass(), 3);
        previous = car.performanceClass();
    }
    EXPECT_EQ(previous, 3);
    VehicleParams weak = testCar();
    for (float& t : weak.torque) t *= 0.3f;
    EXPECT_EQ(CarPhysics(weak, ground).performanceClass(), 0);
}

TEST(CarRules, PlaceMovingEngagesASuitableGear) {
    for (float speed : {3.0f, 12.0f, 25.0f, 45.0f}) {
        FlatGround ground;
        CarPhysics car(testCar(), ground);
        car.placeMoving(0, 0, 0, 0, speed, true);
        EXPECT_EQ(car.clutchState(), 3) << speed;
        EXPECT_GE(car.gear(), kGearFirst) << speed;
        EXPECT_LT(car.engineRpm(), car.upShiftRpm(car.gear()) + 1) << speed;
        EXPECT_GE(car.engineRpm(), 900) << speed;
        EXPECT_NEAR(car.wheel(2).spin, speed / 0.31f, 1e-3f) << speed;
        EXPECT_NEAR(car.forwardSpeed(), speed, 1e-4f) << speed;
        drive(car, throttle(0.5f), 0.2f);
        EXPECT_NEAR(car.forwardSpeed(), speed, 2) << speed;
    }
    FlatGround ground;
    CarPhysics rolling(testCar(), ground);
    rolling.placeMoving(0, 0, 0, 0, 20, false);
    EXPECT_EQ(rolling.gear(), kGearNeutral);
    EXPECT_NEAR(rolling.forwardSpeed(), 20, 1e-4f);
}

TEST(CarRules, TorqueMultiplierNeverWeakensTheCar) {
    FlatGround ground;
    float speeds[3] = {};
    const float multipliers[3] = {1, 0.5f, 1.3f};
    for (int k = 0; k < 3; ++k) {
        CarPhysics car(testCar(), ground);
        car.setTorqueMultiplier(multipliers[k]);
        car.placeMoving(0, 0, 0, 0, 15, true);
        drive(car, throttle(1), 3);
        speeds[k] = car.forwardSpeed();
    }
    EXPECT_FLOAT_EQ(speeds[0], speeds[1]);
    EXPECT_GT(speeds[2], speeds[0] + 0.5f);
}

}  // namespace
}  // namespace velk
