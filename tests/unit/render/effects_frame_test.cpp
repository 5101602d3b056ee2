#include "engine/render/effects_frame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

constexpr float kDt = 1.0f / 60.0f;

BlurParameters blurOn(float strength) {
    BlurParameters p;
    p.on = true;
    p.strength = strength;
    return p;
}

// Two frames with the eye moving straight ahead at `speed`; returns the second.
BlurParameters atSpeed(BlurState& state, float speed, bool boost = false) {
    const ViewAxes axes;  // forward along world y
    state.parameters({0, 0, 0}, axes, kDt, boost);
    return state.parameters({0, speed * kDt, 0}, axes, kDt, boost);
}

TEST(EffectsFrame, BlurAmountsFollowEyeSpeedWithoutBoost) {
    struct Case {
        float speed;
        float strength;
        std::uint32_t blendFactor;
        bool on;
    } cases[] = {
        {0, 0, 0, false},        {25, 0, 0, false},      {26, 0.01f, 3, true},
        {75, 0.5f, 191, true},   {89, 0.64f, 244, true}, {100, 0.65f, 248, true},
        {125, 0.65f, 248, true}, {400, 0.65f, 248, true},
    };
    for (const Case& c : cases) {
        BlurState state;
        const BlurParameters p = atSpeed(state, c.speed);
        EXPECT_NEAR(p.eyeSpeed, c.speed, 0.01f) << c.speed;
        EXPECT_NEAR(p.strength, c.strength, 1e-4f) << c.speed;
        EXPECT_EQ(p.blendFactor, c.blendFactor) << c.speed;
        EXPECT_EQ(p.on, c.on) << c.speed;
    }
}

TEST(EffectsFrame, FadeRisesInFiveFramesAndFallsInTenWithinZeroToOne) {
    BlurState state;
    const ViewAxes axes;
    int frames = 0;
    BlurParameters p;
    while (state.fade() < 1.0f && frames < 100) {
        p = state.parameters({0, 0, 0}, axes, kDt, true);
        ++frames;
        EXPECT_LE(state.fade(), 1.0f);
    }
    EXPECT_EQ(frames, 5);
    // Standing still at full boost: the cap still holds.
    EXPECT_FLOAT_EQ(p.strength, 0.65f);
    EXPECT_EQ(p.blendFactor, 248u);
    EXPECT_FLOAT_EQ(state.parameters({0, 0, 0}, axes, kDt, true).strength, 0.65f);

    frames = 0;
    while (state.fade() > 0.0f && frames < 100) {
        p = state.parameters({0, 0, 0}, axes, kDt, false);
        ++frames;
        EXPECT_GE(state.fade(), 0.0f);
    }
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(p.strength, 0.0f);
    EXPECT_FALSE(p.on);
}

TEST(EffectsFrame, StandingStillOrWithoutTimeGivesNoBlur) {
    BlurState state;
    const ViewAxes axes;
    // The first frame has no last position; a zero step cannot make a speed.
    EXPECT_FALSE(state.parameters({100, 200, 3}, axes, kDt, false).on);
    EXPECT_FALSE(state.parameters({500, 200, 3}, axes, 0, false).on);
    const BlurParameters p = state.parameters({500, 200, 3}, axes, kDt, false);
    EXPECT_FALSE(p.on);
    EXPECT_EQ(p.first.left, 0.0f);
    EXPECT_EQ(p.blendFactor, 0u);
}

TEST(EffectsFrame, StepsFollowTheViewSpaceDirection) {
    // Moving straight ahead (view z): left = z, top = z, right = -z, bottom = -z, times h × 1.2.
    BlurState state;
    const BlurParameters p = atSpeed(state, 75);
    const float step = 1.0f * 0.00625f * 0.5f * 1.2f;
    EXPECT_NEAR(p.first.left, step, 1e-6f);
    EXPECT_NEAR(p.first.top, step, 1e-6f);
    EXPECT_NEAR(p.first.right, -step, 1e-6f);
    EXPECT_NEAR(p.first.bottom, -step, 1e-6f);
    EXPECT_NEAR(p.second.left, 4 * step, 1e-6f);
    EXPECT_NEAR(p.second.bottom, -4 * step, 1e-6f);

    // Moving sideways along the camera's right axis, which here is world x.
    BlurState side;
    side.parameters({0, 0, 0}, ViewAxes{}, kDt, false);
    const BlurParameters q = side.parameters({75 * kDt, 0, 0}, ViewAxes{}, kDt, false);
    EXPECT_NEAR(q.first.left, step, 1e-6f);
    EXPECT_NEAR(q.first.top, 0, 1e-6f);
    EXPECT_NEAR(q.first.right, step, 1e-6f);
    EXPECT_NEAR(q.first.bottom, 0, 1e-6f);
}

TEST(EffectsFrame, TargetSizesAreHalvedAndNeverEmpty) {
    struct Case {
        std::uint32_t width, height;
        TargetSizes sizes;
    } cases[] = {
        {1280, 960, {1280, 960, 640, 480}},
        {801, 601, {801, 601, 400, 300}},
        {1, 1, {1, 1, 1, 1}},
        {0, 0, {1, 1, 1, 1}},
        {3, 1, {3, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const TargetSizes s = effectsTargetSizes(c.width, c.height);
        EXPECT_EQ(s.sceneWidth, c.sizes.sceneWidth) << c.width << "x" << c.height;
        EXPECT_EQ(s.sceneHeight, c.sizes.sceneHeight) << c.width << "x" << c.height;
        EXPECT_EQ(s.halfWidth, c.sizes.halfWidth) << c.width << "x" << c.height;
        EXPECT_EQ(s.halfHeight, c.sizes.halfHeight) << c.width << "x" << c.height;
    }
}

TEST(EffectsFrame, StatisticsLineOncePerRaceSecond) {
    EffectsStatisticsClock clock;
    int lines = 0;
    for (int frame = 0; frame < 180; ++frame) lines += clock.advance(kDt) ? 1 : 0;
    EXPECT_EQ(lines, 3);
    EXPECT_FALSE(clock.advance(0));

    EffectsStatistics s;
    s.eyeSpeed = 75.04f;
    s.strength = 0.5f;
    s.blendFactor = 191;
    s.state = blurStateText(blurOn(0.5f), false, false);
    s.particles = 12;
    s.particleGroups = 3;
    s.playerSlip = 4.3f;
    s.smoke = 0.5f;
    s.glowQuads = 8;
    s.blurPasses = 42;
    EXPECT_EQ(effectsStatisticsLine(s),
              "Effekte: Auge 75.0 m/s, Unschärfe t 0.500 Blendfaktor 191 (an), Partikel 12 in 3 Gruppen, "
              "Schlupf Spieler max 4.3 m/s, Qualm 0.50, Lichtschein 8 Vierecke, Unschärfe-Durchläufe 42");
    EXPECT_EQ(blurStateText(BlurParameters{}, false, false), "aus");
    EXPECT_EQ(blurStateText(blurOn(0.65f), true, false), "Schub");
    EXPECT_EQ(blurStateText(blurOn(0.65f), true, true), "ohne Ziele");
}

}  // namespace
}  // namespace velk
