// Cars meeting each other, and a car meeting the ground from above.
#include "engine/vehicle/car_physics.h"

#include "vehicle/test_car.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

using test::drive;
using test::kFrame;
using test::testCar;

// Lets two cars collide in pairs, or drops one onto flat ground, and checks the motion that
// results. Cars are placed first, then stepped without driver input, and CarPhysics::collide is
// called after both have moved; it changes the cars themselves and returns whether they touched.
// The collision tests compare total momentum, speeds and positions around that call, while the
// drop test watches a single car until it has come to rest.
Vec3 momentum(const CarPhysics& car) { return car.velocity() * car.mass(); }

// Describes the first contact only and stays at its zero defaults if the cars never meet, so
// touched has to be checked before the other values are used.
struct Crash {
    bool touched = false;
    Vec3 before;  // total momentum just before the first contact
    Vec3 after;   // and just after it
    // The length of the velocity difference, which has no sign: it shows how fast the gap changes
    // but not whether the cars approach or part.
    float closingBefore = 0;
    float closingAfter = 0;
};

// Steps both cars (coasting) and lets them collide, as the race world does.
Crash crash(CarPhysics& a, CarPhysics& b, float seconds) {
    Crash result;
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
        a.step(DriveControls{}, kFrame);
        b.step(DriveControls{}, kFrame);
        // Measured after both steps and directly before the collision, so that forces acting
        // during a step do not count as lost momentum.
        const Vec3 before = momentum(a) + momentum(b);
        const float closing = length(b.velocity() - a.velocity());
        const bool touched = CarPhysics::collide(a, b);
        // Later contacts are still resolved but no longer overwrite the recorded values.
        if (touched && !result.touched) {
            result.touched = true;
            result.before = before;
            result.after = momentum(a) + momentum(b);
            result.closingBefore = closing;
            result.closingAfter = length(b.velocity() - a.velocity());
        }
    }
    return result;
}

TEST(CarCollision, HeadOnCarsBounceApartKeepingTheirMomentum) {
    FlatGround ground;
    CarPhysics a(testCar(), ground);
    CarPhysics b(testCar(), ground);
    a.placeMoving(0, 0, 0, 0, 12, false);
    // Turned by about pi, so it drives towards the first car. The 0.4 offset makes the hit
    // off-centre, and momentum has to be kept even so.
    b.placeMoving(20, 0.4f, 3.14159f, 0, 8, false);
    const Crash c = crash(a, b, 3);
    ASSERT_TRUE(c.touched);
    EXPECT_NEAR(c.after.x, c.before.x, 1e-3f);
    EXPECT_NEAR(c.after.y, c.before.y, 1e-3f);
    EXPECT_NEAR(c.after.z, c.before.z, 1e-3f);
    // They leave each other more slowly than they met, but they do leave.
    EXPECT_LT(c.closingAfter, c.closingBefore);
    // More than a car's length of 4.3, so the two are clear of each other.
    EXPECT_GT(b.position().x - a.position().x, 4.5f);
    EXPECT_LT(a.velocity().x, b.velocity().x + 1e-3f);
    EXPECT_FALSE(CarPhysics::collide(a, b));
    EXPECT_TRUE(test::carIsFinite(a));
    EXPECT_TRUE(test::carIsFinite(b));
}

TEST(CarCollision, AHeavyCarPushesALightOneAside) {
    FlatGround ground;
    VehicleParams heavy = testCar();
    heavy.mass = 3.5f;
    // Scales the inertia by the same factor as the mass, about 2.7, as for a heavier car of the
    // same shape.
    for (float& v : heavy.inertia) v *= 3.5f / 1.3f;
    CarPhysics truck(heavy, ground);
    CarPhysics car(testCar(), ground);
    truck.placeMoving(0, 0, 0, 0, 15, false);
    // The gap is 8 - 4.3 = 3.7, which takes about a quarter of a second at 15 and so fits well
    // into the one second simulated.
    car.placeMoving(8, 0, 0, 0, 0, false);
    const Crash c = crash(truck, car, 1);
    ASSERT_TRUE(c.touched);
    EXPECT_NEAR(c.after.x, c.before.x, 2e-3f);
    EXPECT_GT(car.velocity().x, 5);
    EXPECT_GT(truck.velocity().x, 3);
    EXPECT_LT(truck.velocity().x, 15);
}

TEST(CarCollision, SideBySideOverlapIsPushedApartWithoutAKick) {
    FlatGround ground;
    CarPhysics a(testCar(), ground);
    CarPhysics b(testCar(), ground);
    a.placeMoving(0, 0, 0, 0, 10, false);
    b.placeMoving(0, 1.5f, 0, 0, 10, false);  // boxes 1.8 m wide: 0.3 m overlap
    // Both cars move at the same velocity, so there is no closing speed to answer with an impulse.
    // Only the positions change, from 1.5 to 1.8 apart, and the second call finds no overlap left.
    ASSERT_TRUE(CarPhysics::collide(a, b));
    EXPECT_NEAR(b.position().y - a.position().y, 1.8f, 1e-3f);
    EXPECT_NEAR(a.velocity().x, 10, 1e-4f);
    EXPECT_NEAR(a.velocity().y, 0, 1e-4f);
    EXPECT_NEAR(b.velocity().y, 0, 1e-4f);
    EXPECT_FALSE(CarPhysics::collide(a, b));
}

TEST(CarCollision, CarsApartDoNotTouch) {
    FlatGround ground;
    CarPhysics a(testCar(), ground);
    CarPhysics b(testCar(), ground);
    a.place(0, 0, 0, 0);
    b.place(4.4f, 0, 0, 0);  // 4.3 m long: 0.1 m gap
    const Vec3 pa = a.position(), pb = b.position();
    EXPECT_FALSE(CarPhysics::collide(a, b));
    // Compared exactly, because a call that finds no contact must not move the cars at all.
    EXPECT_EQ(a.position(), pa);
    EXPECT_EQ(b.position(), pb);
    b.place(4.2f, 0, 0, 0);
    EXPECT_TRUE(CarPhysics::collide(a, b));
    // A car coincides with itself, so without a special case this would count as a full overlap.
    EXPECT_FALSE(CarPhysics::collide(a, a));
}

TEST(CarCollision, ADroppedCarSettlesOnItsWheels) {
    FlatGround ground;
    CarPhysics car(testCar(), ground);
    car.place(0, 0, 0.4f, 0);
    const Vec3 rest = car.position();
    // Lifts the car by 2.5 from the placed position, which was stored as the height it has to
    // return to.
    car.moveBy({0, 0, 2.5f});
    bool landed = false;
    for (int frame = 0; frame < 8 * 60; ++frame) {
        car.step(DriveControls{}, kFrame);
        landed = landed || car.wheelsOnGround() == 4;
        ASSERT_TRUE(test::carIsFinite(car)) << frame;
        ASSERT_GT(car.position().z, 0.1f) << frame;  // never falls through
    }
    EXPECT_TRUE(landed);
    EXPECT_EQ(car.wheelsOnGround(), 4);
    EXPECT_NEAR(car.position().z, rest.z, 0.02f);
    EXPECT_LT(car.speed(), 0.02f);
    EXPECT_LT(length(car.angularVelocity()), 0.02f);
    // The z part of the third row is 1 for a level car; 0.999 allows a tilt of about 2.6 degrees
    // and rules out a car lying on its roof.
    EXPECT_GT(car.orientation().row[2].z, 0.999f);
    EXPECT_LT(test::horizontalDistance(car.position(), rest), 0.5f);
}

}  // namespace
}  // namespace velk
