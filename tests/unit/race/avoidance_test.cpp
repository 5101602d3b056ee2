// The avoidance plan on its own: what concerns a driver, which side it takes,
// how fast it moves over and when it holds back.
#include "engine/race/avoidance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velk {
namespace {

constexpr float kStep = 1.0f / 60;

RoadObstacle ahead(float gap, float lateral, float speed) {
    RoadObstacle o;
    o.gap = gap;
    o.lateral = lateral;
    o.speed = speed;
    return o;
}

AvoidanceCar driving(float speed) {
    AvoidanceCar c;
    c.speed = speed;
    return c;
}

// The plan after `seconds` of steps with the same obstacles.
AvoidancePlan after(Avoidance& avoidance, const AvoidanceCar& self, const std::vector<RoadObstacle>& obstacles,
                    float seconds) {
    AvoidancePlan plan;
    for (float t = 0; t < seconds; t += kStep) plan = avoidance.plan(self, obstacles, kStep);
    return plan;
}

TEST(Avoidance, WhatConcernsTheDriver) {
    struct Case {
        float gap, speed, ownSpeed;
        bool concerns;
    };
    // Boxes of 2.2 m half length: 4.4 m between centres is bumper to bumper.
    for (const Case& c : {Case{12, 10, 10, true},    // 7.6 m clear: near enough at any speed
                          Case{20, 10, 10, false},   // 15.6 m clear, not closing in
                          Case{40, 10, 30, true},    // closing at 20 m/s: 10 + 50 m count
                          Case{70, 10, 30, false},
                          Case{8, 20, 10, false},    // pulling away
                          Case{3, 20, 10, true},     // alongside: still there
                          Case{-5, 0, 20, true},     // being passed
                          Case{-6, 0, 20, false}}) { // past: 4.4 + 1 m behind
        EXPECT_EQ(avoidanceConcerns(driving(c.ownSpeed), ahead(c.gap, 0, c.speed)), c.concerns)
            << c.gap << " " << c.speed << " " << c.ownSpeed;
    }
}

TEST(Avoidance, ClearLineNeedsNoShift) {
    Avoidance avoidance;
    // 2.5 m is the two half widths and the margin: a car 3 m aside leaves the line clear.
    const AvoidancePlan plan = after(avoidance, driving(20), {ahead(15, 3, 5)}, 1);
    EXPECT_EQ(plan.extraOffset, 0);
    EXPECT_FALSE(plan.slow);
}

TEST(Avoidance, BlockedLineShiftsToTheNearerSideAtALimitedRate) {
    Avoidance avoidance;
    // Slightly right of the line: the way round is on the left, 2.5 m beyond its centre.
    const std::vector<RoadObstacle> obstacles = {ahead(30, -0.5f, 5)};
    const AvoidancePlan first = avoidance.plan(driving(20), obstacles, kStep);
    EXPECT_NEAR(first.extraOffset, 3.5f * kStep, 1e-6f);
    const AvoidancePlan later = after(avoidance, driving(20), obstacles, 2);
    EXPECT_NEAR(later.extraOffset, 2.01f, 1e-4f);
    EXPECT_FALSE(later.slow);
    // Once past, the shift goes back to the line at the same rate.
    const std::vector<RoadObstacle> passed = {ahead(-10, -0.5f, 5)};
    EXPECT_NEAR(avoidance.plan(driving(20), passed, kStep).extraOffset, 2.01f - 3.5f * kStep, 1e-4f);
    EXPECT_EQ(after(avoidance, driving(20), passed, 1).extraOffset, 0);
}

TEST(Avoidance, TheSideTakenIsKeptAndTheRoadEdgeRespected) {
    Avoidance avoidance;
    after(avoidance, driving(20), {ahead(30, -0.5f, 5)}, 2);
    // Now the car ahead drifts a little left of the line: the right would be
    // nearer from the line, but the driver is already on the left.
    EXPECT_NEAR(after(avoidance, driving(20), {ahead(30, 0.3f, 5)}, 2).extraOffset, 2.81f, 1e-4f);

    // A road edge 3 m to the left leaves room only on the right.
    Avoidance narrow;
    RoadObstacle o = ahead(30, -0.5f, 5);
    o.roadLeft = 3;
    EXPECT_NEAR(after(narrow, driving(20), {o}, 3).extraOffset, -3.01f, 1e-4f);
}

TEST(Avoidance, NoWayRoundHoldsBackAtTheSpeedOfTheCarAhead) {
    // Cars at -3, 0 and 3 m block the whole road of ±4.5 m.
    const std::vector<float> laterals = {-3, 0, 3};
    struct Case {
        float gap, ownSpeed, speed, allowed;
    };
    // The gap to keep is 3 m and a quarter second of the own speed; beyond it
    // the speed still stops in time at 8 m/s², inside it a metre costs 1 m/s.
    for (const Case& c : {Case{30, 20, 8, 8 + std::sqrt(16 * 17.6f)},  // 25.6 m clear, 8 m to keep
                          Case{12, 10, 8, 8 + std::sqrt(16 * 2.1f)},   // 7.6 m clear, 5.5 m to keep
                          Case{8, 10, 8, 8 - 1.9f},                    // 3.6 m clear: 1.9 m too near
                          Case{6, 10, 0, 0}}) {                        // never backwards
        std::vector<RoadObstacle> wall;
        for (const float lateral : laterals) wall.push_back(ahead(c.gap, lateral, c.speed));
        Avoidance avoidance;
        const AvoidancePlan plan = avoidance.plan(driving(c.ownSpeed), wall, kStep);
        EXPECT_TRUE(plan.slow) << c.gap;
        EXPECT_EQ(plan.extraOffset, 0) << c.gap;
        EXPECT_NEAR(plan.speed, c.allowed, 1e-4f) << c.gap;
    }
}

TEST(Avoidance, TooCloseBehindHoldsBackUntilTheShiftClearsIt) {
    Avoidance avoidance;
    const std::vector<RoadObstacle> obstacles = {ahead(7, 0, 5)};
    const AvoidancePlan first = avoidance.plan(driving(10), obstacles, kStep);
    EXPECT_TRUE(first.slow);
    const AvoidancePlan later = after(avoidance, driving(10), obstacles, 1);
    EXPECT_FALSE(later.slow);
    EXPECT_NEAR(std::fabs(later.extraOffset), 2.51f, 1e-4f);
}

std::vector<RoadObstacle> wallAt(float gap, float speed, bool wrecks) {
    std::vector<RoadObstacle> wall;
    for (const float lateral : {-3.0f, 0.0f, 3.0f}) {
        wall.push_back(ahead(gap, lateral, speed));
        wall.back().wreck = wrecks;
    }
    return wall;
}

TEST(Avoidance, WrecksAreSteeredRoundButNeverWaitedFor) {
    Avoidance round;
    RoadObstacle wreck = ahead(30, -0.5f, 0);
    wreck.wreck = true;
    EXPECT_NEAR(after(round, driving(20), {wreck}, 2).extraOffset, 2.01f, 1e-4f);

    // Across the whole road: the driver keeps its line and its speed, and
    // still steers clear of a car among them that drives.
    std::vector<RoadObstacle> obstacles = wallAt(12, 0, true);
    Avoidance through;
    const AvoidancePlan plan = after(through, driving(10), obstacles, 1);
    EXPECT_FALSE(plan.slow);
    EXPECT_EQ(plan.extraOffset, 0);
    obstacles.push_back(ahead(14, 0.5f, 5));
    EXPECT_NEAR(after(through, driving(10), obstacles, 2).extraOffset, -2.01f, 1e-4f);
}

TEST(Avoidance, HeldUpAtWalkingPaceForThreeSecondsPushesThroughStandingCars) {
    Avoidance avoidance;
    const std::vector<RoadObstacle> standing = wallAt(8, 0, false);
    EXPECT_TRUE(after(avoidance, driving(0.5f), standing, 2.9f).slow);
    EXPECT_FALSE(avoidance.pushing());
    EXPECT_FALSE(after(avoidance, driving(0.5f), standing, 0.2f).slow);
    EXPECT_TRUE(avoidance.pushing());
    // Cars that move still count while it pushes.
    EXPECT_TRUE(avoidance.plan(driving(0.5f), wallAt(8, 1.5f, false), kStep).slow);
    // Ten seconds later it waits again.
    after(avoidance, driving(0.5f), standing, 10);
    EXPECT_FALSE(avoidance.pushing());
    EXPECT_TRUE(avoidance.plan(driving(0.5f), standing, kStep).slow);

    // Held back at speed is no standstill: patience lasts.
    Avoidance following;
    EXPECT_TRUE(after(following, driving(8), wallAt(12, 8, false), 10).slow);
    EXPECT_FALSE(following.pushing());
}

}  // namespace
}  // namespace velk
