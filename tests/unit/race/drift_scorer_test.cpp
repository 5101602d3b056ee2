#include "engine/race/drift_scorer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velk {
namespace {

constexpr float kStep = 1.0f / 60;

// A slide at `speed` m/s and `slip` radians, the yaw following the slip.
DriftInput slide(float time, float speed, float slip, int sliding = 0) {
    DriftInput in;
    in.time = time;
    in.speed = speed;
    in.slipAngle = slip;
    in.yawRate = slip > 0 ? 0.5f : -0.5f;
    in.wheelsSliding = sliding;
    return in;
}

// Feeds `seconds` of the same input from `time` on; returns the time after.
float feed(DriftScorer& s, DriftInput in, float seconds) {
    const int steps = static_cast<int>(std::lround(seconds / kStep));
    for (int i = 0; i < steps; ++i) {
        s.step(in);
        in.time += kStep;
    }
    return in.time;
}

TEST(DriftScorer, PointsNeedSlipAndSpeed) {
    struct Case {
        const char* what;
        float speed, slip;
        int sliding;
        double points;  // of one step
    };
    const double base = std::pow(20 / 10.083333, 2) * 0.3;
    const Case cases[] = {
        {"slip below 5 degrees", 20, 0.08f, 0, 0},
        {"too slow for level 0", 12, 0.3f, 0, 0},
        {"a slide", 20, 0.3f, 0, base},
        {"the other way", 20, -0.3f, 0, base},
        {"three wheels sliding", 20, 0.3f, 3, 3 * base},
        {"one wheel sliding", 20, 0.3f, 1, base},
        {"three wheels, below a quarter of the top speed", 12.6f, 0.3f, 3, std::pow(12.6 / 10.083333, 2) * 0.3},
    };
    for (const Case& c : cases) {
        DriftScorer s(0, 60);
        s.step(slide(0, c.speed, c.slip, c.sliding));
        EXPECT_NEAR(s.runPoints(), c.points, 1e-4) << c.what;
    }
}

TEST(DriftScorer, DriftIsBankedWithItsMultiplierAfterAPause) {
    DriftScorer s(0, 60);
    float t = feed(s, slide(0, 12.8f, 0.3f), 1.0f);
    // Too few points for a second multiplier; the slide ends and is banked a second later.
    const double run = s.runPoints();
    EXPECT_GT(run, 0);
    EXPECT_EQ(s.multiplier(), 1);
    DriftInput straight = slide(t, 12.8f, 0.0f);
    t = feed(s, straight, 0.5f);
    EXPECT_TRUE(s.drifting());
    feed(s, straight, 0.6f);
    EXPECT_FALSE(s.drifting());
    EXPECT_NEAR(s.totalPoints(), run, 1e-6);
    EXPECT_EQ(s.drifts(), 1);
}

TEST(DriftScorer, MultiplierRisesWithPointsAndSpeedAndDropsWhenNotHeld) {
    DriftScorer s(3, 80);
    // Level 3 needs 200 points for multiplier 2 and more than 8.333 + 1.389 m/s.
    float t = feed(s, slide(0, 20, 0.5f), 10.0f);
    EXPECT_GE(s.multiplier(), 3);
    const int reached = s.multiplier();
    // Slow, still sliding: held for 1.5 s, then one step down.
    DriftInput slow = slide(t, 2, 0.5f);
    t = feed(s, slow, 1.4f);
    EXPECT_EQ(s.multiplier(), reached);
    feed(s, slow, 0.2f);
    EXPECT_EQ(s.multiplier(), reached - 1);
}

TEST(DriftScorer, CrashLosesTheRunningDrift) {
    DriftScorer s(0, 60);
    float t = feed(s, slide(0, 20, 0.3f), 1.0f);
    ASSERT_GT(s.runPoints(), 0);
    DriftInput hit = slide(t, 20, 0.3f);
    hit.impact = 6;
    s.step(hit);
    EXPECT_EQ(s.runPoints(), 0);
    // A later touch, after the window, costs nothing.
    t = feed(s, slide(t + kStep, 20, 0.3f), 1.0f);
    const double kept = s.runPoints();
    DriftInput touch = slide(t, 20, 0.3f);
    touch.impact = 1;
    s.step(touch);
    EXPECT_GT(s.runPoints(), kept);
}

TEST(DriftScorer, LeavingTheRouteWarnsAndThenEndsTheRun) {
    DriftScorer s(0, 60);
    DriftInput off = slide(0, 20, 0.3f);
    off.offRoute = true;
    float t = feed(s, off, 0.9f);
    EXPECT_EQ(s.warning(), 0);
    t = feed(s, off, 0.2f);
    EXPECT_EQ(s.warning(), 3);
    t = feed(s, off, 1.0f);
    EXPECT_EQ(s.warning(), 2);
    EXPECT_GT(s.runPoints(), 0);
    off.time = t;
    feed(s, off, 2.0f);
    EXPECT_EQ(s.warning(), 0);
    EXPECT_EQ(s.runPoints(), 0);
    EXPECT_EQ(s.totalPoints(), 0);
}

TEST(DriftScorer, NonFiniteInputsScoreNothing) {
    DriftScorer s(7, std::nanf(""));
    EXPECT_EQ(s.level(), 3);
    DriftInput in = slide(0, std::nanf(""), 0.3f);
    s.step(in);
    in.speed = 20;
    in.slipAngle = std::nanf("");
    s.step(in);
    EXPECT_EQ(s.runPoints(), 0);
    EXPECT_TRUE(std::isfinite(s.totalPoints()));
}

}  // namespace
}  // namespace velk
