/*
 * Drives the turntable camera through simulated frames and checks its angle, distance and
 * matrices. The angle and distance carry over between updates, and the eye and view are worked out
 * from them.
 */
#include "engine/vehicle/car_turntable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

TEST(CarTurntable, TurnsByItselfFasterWithRightBackwardsWithLeft) {
    struct Case {
        bool left, right;
        float rate;
    } cases[] = {{false, false, 0.4f}, {false, true, 1.9f}, {true, false, -1.5f}, {true, true, 0.0f}};
    for (const Case& c : cases) {
        CarTurntable t;
        t.update(c.left, c.right, false, false, 0.5f);
        // The keys add to a drift of 0.4 rad/s: right gives 0.4 + 1.5 = 1.9, left 0.4 - 1.9 =
        // -1.5, both 0.
        EXPECT_NEAR(t.angle, c.rate * 0.5f, 1e-6) << c.left << c.right;
    }
}

TEST(CarTurntable, DistanceStaysBetweenThreeAndThirtyMetres) {
    CarTurntable t;
    t.update(false, false, true, false, 10);
    EXPECT_EQ(t.distance, 3.0f);
    // From the near limit, one second outwards at 4 m/s gives 3 + 4 = 7.
    t.update(false, false, false, true, 1);
    EXPECT_EQ(t.distance, 7.0f);
    t.update(false, false, false, true, 100);
    EXPECT_EQ(t.distance, 30.0f);
}

TEST(CarTurntable, LooksAtTheCarFromAboveItsSide) {
    CarTurntable t;
    t.angle = 1.0f;
    t.distance = 10;
    const Vec3 eye = t.eye();
    EXPECT_NEAR(eye.x, std::cos(1.0f) * 10, 1e-5);
    EXPECT_NEAR(eye.z, 3.0f, 1e-6);
    const Vec3 target = transformPoint(t.view(), {0, 0, 0.5f});
    EXPECT_NEAR(target.x, 0, 1e-4);
    EXPECT_NEAR(target.y, 0, 1e-4);
    EXPECT_GT(target.z, 0);  // in front of the camera
    // Up in the world is up on the screen.
    EXPECT_GT(transformPoint(t.view(), {0, 0, 1.5f}).y, target.y);
    const Mat4 p = CarTurntable::projection(640, 480);
    EXPECT_NEAR(p.at(1, 1), 1 / std::tan(0.45f), 1e-5);
    // 480 / 640 = 0.75 keeps pixels square.
    EXPECT_NEAR(p.at(0, 0), p.at(1, 1) * 0.75f, 1e-5);
}

}  // namespace
}  // namespace velk
