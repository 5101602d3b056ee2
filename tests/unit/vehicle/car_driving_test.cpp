// The car driven as a driver would: standing, accelerating through the
// gears, braking, cornering, sliding, reversing and waiting at the start.
#include "engine/vehicle/car_physics.h"

#include "vehicle/test_car.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

using test::drive;
using test::kFrame;
using test::testCar;
using test::throttle;

// The heading and the position are off the axes and the ground is at height 3, so the car has to
// rest in a general pose and not just at the origin. Ten seconds let a slow creep add up to more
// than the 5 mm allowed.
TEST(CarDriving, StandsStillOnFlatGroundForTenSeconds) {
    FlatGround ground(3);
    CarPhysics car(testCar(), ground);
    car.place(10, -4, 0.7f, 3);
    const Vec3 start = car.position();
    drive(car, DriveControls{}, 10);
    EXPECT_LT(test::horizontalDistance(car.position(), start), 0.005f);
    EXPECT_NEAR(car.position().z, start.z, 0.01f);
    EXPECT_LT(car.speed(), 0.01f);
    EXPECT_EQ(car.wheelsOnGround(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_LT(car.wheel(i).skid, 1e-3f) << i;
}

// The arguments of place() are x, y, the heading in radians and the height of the ground. The
// pose, the wheels and the matrix are all checked against these before any step has run.
TEST(CarDriving, PlaceStandsTheCarOnItsTyres) {
    FlatGround ground(3);
    CarPhysics car(testCar(), ground);
    car.place(10, -4, 1.5f, 3);
    const CarPose pose = car.pose();
    EXPECT_NEAR(pose.origin.x, 10, 1e-4f);
    EXPECT_NEAR(pose.origin.y, -4, 1e-4f);
    EXPECT_NEAR(pose.origin.z, 3, 1e-4f);  // the fixture's axles sit one tyre radius above the origin
    EXPECT_NEAR(pose.forward.x, std::cos(1.5f), 1e-5f);
    EXPECT_NEAR(pose.forward.y, std::sin(1.5f), 1e-5f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(car.wheel(i).contact);
        // The wheel centre sits one tyre radius, 0.31, above the ground at 3.
        EXPECT_NEAR(car.wheel(i).position.z, 3 + 0.31f, 1e-3f);
    }
    EXPECT_EQ(car.gear(), kGearNeutral);
    EXPECT_NEAR(car.engineRpm(), 900, 1);
    // The pose matrix takes car space to the world.
    const Mat4 m = car.poseMatrix();
    // The params hold wheel positions in car space and wheel(i) holds them in the world, so
    // poseMatrix() has to take one to the other for all four wheels.
    for (int i = 0; i < 4; ++i) {
        const Vec3 wheel = transformPoint(m, car.params().wheels[static_cast<std::size_t>(i)].position);
        EXPECT_NEAR(wheel.x, car.wheel(i).position.x, 1e-4f);
        EXPECT_NEAR(wheel.y, car.wheel(i).position.y, 1e-4f);
        EXPECT_NEAR(wheel.z, car.wheel(i).position.z, 1e-4f);
    }
    // position() is the centre of mass in the world, not the pose's origin. Mixing the two up
    // shifts a comparison by the offset of the centre of mass.
    const Vec3 com = transformPoint(m, car.params().centreOfMass);
    EXPECT_NEAR(com.x, car.position().x, 1e-4f);
    EXPECT_NEAR(com.z, car.position().z, 1e-4f);
}

TEST(CarDriving, FullThrottleShiftsUpThroughTheGearsToATopSpeed) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0, 0);
    int highest = 0;
    int previous = car.gear();
    bool onlyUpward = true;
    float speedAt100 = -1;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        car.step(throttle(1), kFrame);
        // Only a fall to first gear or higher counts as a down-shift. A drop to neutral is let
        // through.
        if (car.gear() < previous && car.gear() >= kGearFirst) onlyUpward = false;
        previous = car.gear();
        highest = std::max(highest, car.gear());
        // This stores the time, not the speed, at which 100 km/h (27.8 m/s) is first reached. The
        // -1 means not yet, and it also makes the lower bound below fail if the car never gets
        // there.
        if (speedAt100 < 0 && car.forwardSpeed() >= 100 / 3.6f) speedAt100 = car.totalTime();
    }
    EXPECT_EQ(highest, car.topGear());
    EXPECT_TRUE(onlyUpward);
    // 0 to 100 km/h in a plausible time for 250 N·m in 1.3 t.
    EXPECT_GT(speedAt100, 3.5f);
    EXPECT_LT(speedAt100, 10.0f);
    // Top speed: the rev limiter in top gear, 6950 rpm at 3.28 overall ratio.
    EXPECT_GT(car.forwardSpeed(), 60);
    // 6950 rpm is 728 rad/s; divided by 3.28 that is 222 rad/s at the wheel, and times the 0.31
    // tyre radius about 69 m/s, which lies inside the 60 to 72 window.
    EXPECT_LT(car.forwardSpeed(), 72);
    EXPECT_LT(std::fabs(car.position().y), 0.5f);
}

TEST(CarDriving, UpShiftsHappenNearTheShiftPoints) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0, 0);
    float lastRpm = car.engineRpm();
    int gear = car.gear();
    int shifts = 0;
    for (int frame = 0; frame < 30 * 60; ++frame) {
        car.step(throttle(1), kFrame);
        // The target gear changes when the box asks for a shift, so lastRpm, taken after the step
        // before, is the engine speed that led to the request. Requiring first gear or higher
        // keeps the move out of neutral from being counted.
        if (car.targetGear() > gear && gear >= kGearFirst) {
            // The box asks for the next gear within its jitter below the point.
            EXPECT_GE(lastRpm, car.upShiftRpm(gear) - 100 - 150) << "gear " << gear;
            EXPECT_LE(lastRpm, car.params().maxRpm) << "gear " << gear;
            ++shifts;
        }
        gear = car.targetGear();
        lastRpm = car.engineRpm();
    }
    EXPECT_GE(shifts, 4);
}

TEST(CarDriving, BrakingStopsTheCarInAStraightLine) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.placeMoving(0, 0, 0, 0, 30, true);
    DriveControls brake;
    brake.brake = 1;
    float stoppedAt = -1;
    for (int frame = 0; frame < 10 * 60 && stoppedAt < 0; ++frame) {
        car.step(brake, kFrame);
        // The loop ends as soon as the car is nearly at rest. Holding the brake longer would
        // engage reverse, as HoldingTheBrakeAtAStandstillBacksTheCarAway shows, and the position
        // checks would then see the car backing up.
        if (car.forwardSpeed() < 0.5f) stoppedAt = car.totalTime();
    }
    ASSERT_GT(stoppedAt, 0);
    // 30 m/s at about 0.8 g.
    EXPECT_GT(stoppedAt, 2.5f);
    EXPECT_LT(stoppedAt, 6.0f);
    // At 0.8 g, about 7.85 m/s², 30 m/s takes 3.8 s and 57 m to lose, which leaves room in both
    // the time window and this limit.
    EXPECT_LT(car.position().x, 75);
    EXPECT_LT(std::fabs(car.position().y), 0.2f);
    EXPECT_LT(std::fabs(car.slipAngle()), 0.05f);
}

TEST(CarDriving, MirroredSteeringGivesMirroredPaths) {
    FlatGround ground;
    CarPhysics left(testCar(), ground);
    CarPhysics right(testCar(), ground);
    left.placeMoving(0, 0, 0, 0, 20, true);
    right.placeMoving(0, 0, 0, 0, 20, true);
    for (int frame = 0; frame < 5 * 60; ++frame) {
        // The steering changes sides at frame 150, so the mirror has to hold through the reversal
        // as well as in a steady turn.
        const float steer = frame < 150 ? 0.5f : -0.3f;
        left.step(throttle(0.6f, steer), kFrame);
        right.step(throttle(0.6f, -steer), kFrame);
        // An ASSERT stops at the first frame where the paths part and prints it. Carrying on would
        // only repeat a difference that grows from there.
        ASSERT_NEAR(left.position().x, right.position().x, 0.01f) << frame;
        ASSERT_NEAR(left.position().y, -right.position().y, 0.01f) << frame;
    }
    EXPECT_GT(left.position().y, 10);  // it did turn left
    EXPECT_NEAR(left.slipAngle(), -right.slipAngle(), 1e-3f);
}

TEST(CarDriving, SteeringTurnsTheInnerWheelFurther) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.placeMoving(0, 0, 0, 0, 5, true);
    drive(car, throttle(0.5f, 1), 0.5f);
    // Positive steering turns left, towards +y, so wheel 0 is the inner front wheel and wheel 1
    // the outer one. Wheel 2 is at the rear and must not steer.
    EXPECT_GT(car.wheel(0).steerAngle, car.wheel(1).steerAngle);
    EXPECT_GT(car.wheel(1).steerAngle, 0);
    EXPECT_FLOAT_EQ(car.wheel(2).steerAngle, 0);
}

TEST(CarDriving, FullLockShrinksWithSpeed) {
    FlatGround ground;
    float angles[2] = {};
    const float speeds[2] = {5, 45};
    for (int k = 0; k < 2; ++k) {
        CarPhysics car(testCar(), ground);
        car.placeMoving(0, 0, 0, 0, speeds[k], true);
        drive(car, throttle(0, 1), 0.3f);
        angles[k] = car.steeringAngle();
    }
    // These angles are in degrees, unlike slipAngle(), which gives radians and is converted where
    // a test needs degrees.
    EXPECT_GT(angles[0], 40);
    EXPECT_LT(angles[1], angles[0] / 2);
    EXPECT_GT(angles[1], 1);
}

// The largest yaw slip (degrees) over a manoeuvre at 25 m/s: turn in,
// handbrake for the first frames (when asked), then steer and throttle.
float largestSlip(HandlingMode mode, bool handbrake) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.setMode(mode, 1);
    car.placeMoving(0, 0, 0, 0, 25, true);
    float largest = 0;
    for (int frame = 0; frame < 3 * 60; ++frame) {
        // The first 20 frames steer with no throttle, then full throttle follows at the same
        // steering. The handbrake covers exactly those 20 frames, so two runs in one mode differ
        // in nothing else.
        DriveControls c = throttle(frame < 20 ? 0 : 1, 0.6f);
        c.handbrake = handbrake && frame < 20 ? 1.0f : 0.0f;
        car.step(c, kFrame);
        largest = std::max(largest, std::fabs(car.slipAngle()) * 57.29578f);
    }
    return largest;
}

TEST(CarDriving, HandbrakeMakesTheRearSlide) {
    const float gripping = largestSlip(HandlingMode::Normal, false);
    const float sliding = largestSlip(HandlingMode::Normal, true);
    EXPECT_LT(gripping, 15);
    // The slide is measured against the gripping run, so the handbrake itself must add more than
    // 20 degrees.
    EXPECT_GT(sliding, gripping + 20);
}

TEST(CarDriving, HandbrakeLocksTheRearWheelsOnly) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.placeMoving(0, 0, 0, 0, 20, true);
    DriveControls c;
    c.handbrake = 1;
    drive(car, c, 0.2f);
    EXPECT_TRUE(car.wheel(2).locked);
    EXPECT_TRUE(car.wheel(3).locked);
    EXPECT_FALSE(car.wheel(0).locked);
    EXPECT_FLOAT_EQ(car.wheel(2).spin, 0);
    // Rolling freely at 20 m/s on a 0.31 radius is about 65 rad/s, so anything above 40 shows that
    // the front wheels still turn while the rear ones stand still.
    EXPECT_GT(car.wheel(0).spin, 40);
    EXPECT_FLOAT_EQ(car.wheel(2).skid, 1);
}

TEST(CarDriving, DriftModeLetsThePowerSlideTheRear) {
    // Full throttle through a bend: in normal mode the tyres hold, in drift
    // mode the rear steps out and stays out.
    float slidingTime[2] = {};
    float largest[2] = {};
    const HandlingMode modes[2] = {HandlingMode::Normal, HandlingMode::Drift};
    for (int k = 0; k < 2; ++k) {
        FlatGround ground;
        CarPhysics car(testCar(), ground);
        car.setMode(modes[k], 1);
        car.placeMoving(0, 0, 0, 0, 20, true);
        for (int frame = 0; frame < 4 * 60; ++frame) {
            car.step(throttle(1, 0.5f), kFrame);
            const float slip = std::fabs(car.slipAngle()) * 57.29578f;
            // Adds up the seconds spent beyond 15 degrees. The normal run must stay below that
            // angle throughout, so its time stays 0, while drift mode has to hold the slide for
            // over a second of the four and not just touch the angle once.
            if (slip > 15) slidingTime[k] += kFrame;
            largest[k] = std::max(largest[k], slip);
        }
    }
    EXPECT_LT(largest[0], 15);
    EXPECT_GT(largest[1], 20);
    EXPECT_GT(slidingTime[1], 1);
}

TEST(CarDriving, NitrousAddsSpeed) {
    FlatGround ground;
    float speeds[2] = {};
    for (int k = 0; k < 2; ++k) {
        CarPhysics car(testCar(), ground);
        car.placeMoving(0, 0, 0, 0, 15, true);
        DriveControls c = throttle(1);
        c.nitrous = k == 1;
        // The request lasts for one step and is then cleared, so the gain in speed has to come
        // from a burn that goes on without it. The run without nitrous takes the same single step,
        // which keeps the driving times equal.
        car.step(c, kFrame);
        c.nitrous = false;
        if (k == 1) {
            EXPECT_TRUE(car.nitrousBurning());
        }
        drive(car, c, 3);
        speeds[k] = car.forwardSpeed();
    }
    EXPECT_GT(speeds[1], speeds[0] + 1.5f);
}

// With the controls left at their defaults, a brake held at rest acts as the reverse pedal. Tests
// that need a stationary car must therefore let go of the brake or call holdAtStart().
TEST(CarDriving, HoldingTheBrakeAtAStandstillBacksTheCarAway) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0, 0);
    DriveControls brake;
    brake.brake = 1;
    drive(car, brake, 3);
    EXPECT_EQ(car.gear(), kGearReverse);
    EXPECT_LT(car.forwardSpeed(), -1);
    EXPECT_LT(car.position().x, -1);
}

TEST(CarDriving, ThrottleAfterReverseReturnsToFirstGear) {
    for (bool automatic : {true, false}) {
        FlatGround ground;
        CarPhysics car(testCar(), ground);
        car.place(0, 0, 0, 0);
        DriveControls brake;
        brake.brake = 1;
        brake.automatic = automatic;
        drive(car, brake, 1);
        // If reverse was not reached, the way back to first gear would prove nothing, so the test
        // stops here. The brake engages reverse with the manual box too.
        ASSERT_EQ(car.gear(), kGearReverse) << automatic;
        DriveControls go = throttle(1);
        go.automatic = automatic;
        drive(car, go, 4);
        // This looks at the target gear, so a change still under way does not fail the check.
        EXPECT_EQ(car.targetGear() >= kGearFirst, true) << automatic;
        EXPECT_GT(car.forwardSpeed(), 3) << automatic;
    }
}

TEST(CarDriving, ManualGearboxShiftsOnlyWhenAsked) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0, 0);
    DriveControls c = throttle(1);
    c.automatic = false;
    drive(car, c, 1);
    EXPECT_EQ(car.gear(), kGearNeutral);  // placed in neutral, nobody shifted
    EXPECT_NEAR(car.forwardSpeed(), 0, 0.05f);
    // The shift request is set for one step and then cleared, so the test asks for a single gear
    // change.
    c.shift = 1;
    car.step(c, kFrame);
    c.shift = 0;
    drive(car, c, 6);
    EXPECT_EQ(car.gear(), kGearFirst);  // held at the limiter, no automatic up-shift
    EXPECT_GT(car.engineRpm(), 6500);
    c.shift = 1;
    car.step(c, kFrame);
    c.shift = 0;
    drive(car, c, 1);
    EXPECT_EQ(car.gear(), kGearFirst + 1);
}

TEST(CarDriving, GridCarsHeldOnFullBrakeStayOnTheirSlot) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0, 0);
    // Without the hold, the brake at rest would select reverse and the throttle would drive the
    // car off. With it the box stays in neutral, so the engine can rev while the car keeps its
    // place.
    car.holdAtStart(true);
    const Vec3 start = car.position();
    DriveControls revving;
    revving.brake = 1;
    drive(car, revving, 1.5f);
    revving.brake = 0;
    revving.throttle = 1;
    drive(car, revving, 1.5f);
    EXPECT_LT(test::horizontalDistance(car.position(), start), 0.02f);
    EXPECT_EQ(car.gear(), kGearNeutral);
    EXPECT_GT(car.engineRpm(), 5000);  // revving in neutral
    car.holdAtStart(false);
    // Once released, the throttle alone has to take the box out of neutral, with no shift request.
    drive(car, throttle(1), 2);
    EXPECT_GE(car.gear(), kGearFirst);
    EXPECT_GT(car.forwardSpeed(), 6);
}

}  // namespace
}  // namespace velk
