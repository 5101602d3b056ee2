// The car on a track's collision ground: flat, sloped and ending.
#include "engine/vehicle/car_physics.h"
#include "engine/world/track_collision.h"

#include "vehicle/test_car.h"
#include "world/collision_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

using test::drive;
using test::kFrame;
using test::testCar;
using test::throttle;

// A road 120 m long and 40 m wide along x, rising `grade` metres per metre,
// built from 10-m pieces so that every piece is one plane.
TrackCollision road(float grade, std::uint8_t surface = 0) {
    std::vector<gamegen::CollisionPolygonRecord> polygons;
    for (float x = -60; x < 60; x += 10)
        polygons.push_back(test::quad(x, -20, x + 10, 20, grade * x, grade * (x + 10), grade * (x + 10), grade * x, 0,
                                      surface));
    return TrackCollision(test::bundleOf(polygons));
}

TEST(CarGround, StandsStillOnAFlatTrackGround) {
    const TrackCollision ground = road(0, 8);
    CarPhysics car(testCar(), ground);
    car.place(3, 2, 0.5f, 0);
    const Vec3 start = car.position();
    drive(car, DriveControls{}, 10);
    EXPECT_LT(test::horizontalDistance(car.position(), start), 0.005f);
    EXPECT_NEAR(car.position().z, start.z, 0.01f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(car.wheel(i).contact);
        EXPECT_EQ(car.wheel(i).surface, 8);
    }
}

TEST(CarGround, RollsDownASteepSlopeWhenLeftAlone) {
    const TrackCollision ground = road(0.2f);
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0, 0);  // facing uphill
    EXPECT_NEAR(car.pose().origin.z, 0, 0.02f);
    drive(car, DriveControls{}, 5);
    EXPECT_LT(car.position().x, -5);
    EXPECT_LT(car.forwardSpeed(), -2);
    EXPECT_EQ(car.wheelsOnGround(), 4);
    EXPECT_NEAR(car.orientation().row[0].z, 0.2f / std::sqrt(1.04f), 0.01f);
}

TEST(CarGround, SettlesOnAGentleSlope) {
    // Below a nose-up of 0.15 the settle damping is allowed, and a slow car
    // on a gentle slope creeps to a stop instead of rolling away.
    const TrackCollision ground = road(0.1f);
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0, 0);
    drive(car, DriveControls{}, 8);
    EXPECT_GT(car.position().x, -4);
    EXPECT_LT(car.speed(), 0.3f);
}

TEST(CarGround, HandbrakeHoldsTheCarOnTheSlope) {
    const TrackCollision ground = road(0.2f);
    for (float heading : {0.0f, 3.14159f}) {
        CarPhysics car(testCar(), ground);
        car.place(0, 0, heading, 0);
        const Vec3 start = car.position();
        DriveControls c;
        c.handbrake = 1;
        drive(car, c, 5);
        // Locked tyres at rest slip a few centimetres a second on a 20 % grade.
        EXPECT_LT(test::horizontalDistance(car.position(), start), 0.5f) << heading;
        EXPECT_LT(car.speed(), 0.05f) << heading;
    }
}

TEST(CarGround, HeldAtTheStartTheBrakesHoldOnTheSlope) {
    const TrackCollision ground = road(0.2f);
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0, 0);
    car.holdAtStart(true);
    const Vec3 start = car.position();
    drive(car, throttle(1), 5);
    EXPECT_LT(test::horizontalDistance(car.position(), start), 0.5f);
    car.holdAtStart(false);
    drive(car, throttle(1), 4);
    EXPECT_GT(car.position().x, 15);  // climbs once let go
}

TEST(CarGround, FallsOffTheEndOfTheGround) {
    const TrackCollision ground = road(0);
    CarPhysics car(testCar(), ground);
    car.placeMoving(40, 0, 0, 0, 20, true);
    bool fell = false;
    for (int frame = 0; frame < 4 * 60; ++frame) {
        car.step(throttle(1), kFrame);
        ASSERT_TRUE(test::carIsFinite(car)) << frame;
        fell = fell || (car.position().x > 62 && car.wheelsOnGround() == 0);
    }
    EXPECT_TRUE(fell);
    EXPECT_LT(car.position().z, -5);
}

}  // namespace
}  // namespace velk
