/*
 * Checks how a free camera is placed and steered: a start pose worked out from route nodes and two
 * height lookups, a pose given as five numbers, and key input applied over time steps. It also
 * covers a track number parsed from text and a projection matrix. The inputs are plain values and
 * lambdas, so no world has to be loaded. The expected numbers fix the conventions too: z is up,
 * yaw 0 faces +x, and matrices act on row vectors.
 */
#include "engine/world/viewer_camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

constexpr float kPi = 3.14159265f;

TEST(ViewerStart, CarOnTheFirstNodeFacingTheSecondCameraBehindAndAbove) {
    // The ground lookup answers 2, so the scenery lookup's 99 must not show up in the result. The
    // camera stands 12 behind the first node and 4 above the ground: y = 20 - 12 = 8 and z = 2 + 4
    // = 6. Its pitch aims back down at the ground point.
    const ViewerStart s = viewerStart({{10, 20}, {10, 40}, {0, 0}}, [](float, float) { return std::optional(2.0f); },
                                      [](float, float) { return 99.0f; }, 0.5f);
    ASSERT_TRUE(s.onRoute);
    EXPECT_FLOAT_EQ(s.heading, kPi / 2);
    EXPECT_EQ(s.point.z, 2.0f);
    EXPECT_NEAR(s.carTransform.at(0, 1), 1, 1e-6);  // forward along +y
    EXPECT_EQ(s.carTransform.at(3, 0), 10.0f);
    // The last argument lifts the car only: 2 + 0.5, while point.z stays at 2.
    EXPECT_EQ(s.carTransform.at(3, 2), 2.5f);
    EXPECT_NEAR(s.camera.position.x, 10, 1e-5);
    EXPECT_NEAR(s.camera.position.y, 8, 1e-5);
    EXPECT_NEAR(s.camera.position.z, 6, 1e-5);
    EXPECT_NEAR(s.camera.yaw, kPi / 2, 1e-6);
    EXPECT_NEAR(s.camera.pitch, std::atan2(-4.0f, 12.0f), 1e-6);
}

TEST(ViewerStart, SceneryHeightWithoutGroundAndNoStartWithoutTwoNodes) {
    const ViewerStart s = viewerStart({{0, 0}, {5, 0}}, [](float, float) { return std::optional<float>(); },
                                      [](float, float) { return 7.0f; }, 0);
    EXPECT_EQ(s.point.z, 7.0f);
    const ViewerStart none =
        viewerStart({{3, 3}}, [](float, float) { return std::optional(1.0f); }, [](float, float) { return 0.0f; }, 0);
    EXPECT_FALSE(none.onRoute);
    EXPECT_EQ(none.camera.position, (Vec3{0, 0, 0}));
    EXPECT_EQ(none.camera.yaw, 0.0f);
    // Two nodes on one spot face +x instead of dividing by zero.
    const ViewerStart same =
        viewerStart({{3, 3}, {3, 3}}, [](float, float) { return std::optional(1.0f); }, [](float, float) { return 0.0f; }, 0);
    EXPECT_EQ(same.heading, 0.0f);
    EXPECT_TRUE(std::isfinite(same.camera.pitch));
}

TEST(ViewerCamera, OptionPutsTheCameraWhereverTheRouteSays) {
    // Angles come in degrees: yaw 90 turns to +y and pitch -45 tilts down. The ASSERT protects the
    // dereferences that follow.
    const auto c = cameraFromOption({10, 20, 30, 90, -45});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->position, (Vec3{10, 20, 30}));
    const Vec3 d = viewerDirection(*c);
    EXPECT_NEAR(d.x, 0, 1e-6);
    EXPECT_NEAR(d.y, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(d.z, -std::sqrt(0.5f), 1e-6);
    EXPECT_FALSE(cameraFromOption({1, 2, 3}));
}

TEST(ViewerCamera, KeysTurnAndMove) {
    ViewerCamera c;
    ViewerKeys up;
    up.up = true;
    for (int i = 0; i < 20; ++i) updateViewerCamera(c, up, 0.1f);
    EXPECT_FLOAT_EQ(c.pitch, 1.5f);  // clamped, not 3.2

    struct Case {
        bool shift;
        float distance;
    } cases[] = {{true, 60}, {false, 15}};
    for (const Case& k : cases) {
        ViewerCamera m;
        ViewerKeys keys;
        keys.forward = true;
        keys.shift = k.shift;
        // Half a second in five steps: 120 units a second with shift, 30 without.
        for (int i = 0; i < 5; ++i) updateViewerCamera(m, keys, 0.1f);
        EXPECT_NEAR(m.position.x, k.distance, 1e-4);
    }

    ViewerCamera side;  // facing +x: right is -y
    ViewerKeys right;
    right.strafeRight = true;
    updateViewerCamera(side, right, 1);
    EXPECT_NEAR(side.position.y, -30, 1e-4);
    ViewerKeys rise;
    rise.rise = true;
    updateViewerCamera(side, rise, 0.5f);
    EXPECT_NEAR(side.position.z, 15, 1e-4);
    ViewerKeys turn;
    turn.left = true;
    updateViewerCamera(side, turn, 0.5f);
    EXPECT_NEAR(side.yaw, 0.8f, 1e-6);
}

TEST(TrackText, NumberOfTheText) {
    // Leading blanks and a sign are accepted, trailing text is ignored, and text without a number
    // gives 0. Values beyond the int range stick at its limits; the minimum is written as a
    // subtraction because 2147483648 does not fit a 32-bit int.
    struct Case {
        const char* text;
        int number;
    } cases[] = {{"1001", 1001}, {"  35x", 35}, {"-7", -7}, {"+12", 12}, {"abc", 0}, {"", 0},
                 {"99999999999999", 2147483647}, {"-99999999999999", -2147483647 - 1}};
    for (const Case& c : cases) EXPECT_EQ(trackNumberOf(c.text), c.number) << c.text;
}

TEST(ViewerPerspective, ScalesFromTheFieldOfView) {
    const Mat4 p = viewerPerspective(13020, 640, 480, 0.5f, 3000);
    // Horizontal half angle trunc(13020 * 0.55) = 7161 of 65536 turns.
    EXPECT_NEAR(p.at(0, 0), 1 / std::tan(7161 * 2 * 3.14159265358979 / 65536), 1e-5);
    EXPECT_NEAR(p.at(1, 1), 1 / std::tan(5907 * 2 * 3.14159265358979 / 65536), 1e-5);
    // This 1 copies view depth into w, which makes the later divide a perspective one.
    EXPECT_EQ(p.at(2, 3), 1.0f);
    EXPECT_NEAR(p.at(3, 2), -0.5f * 3000 / 2999.5f, 1e-6);
    EXPECT_EQ(viewerPerspective(13020, 0, 480, 0.5f, 3000).m, p.m);  // width 0: aspect 0.75
    // The tangent of a zero angle is 0, so a plain reciprocal would be infinite here.
    EXPECT_TRUE(std::isfinite(viewerPerspective(0, 640, 480, 0.5f, 3000).at(0, 0)));
}

}  // namespace
}  // namespace velk
