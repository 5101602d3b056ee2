// The catch-up factor and the nitrous wait from the tuning block, including
// blocks whose values no sensible file would hold.
#include "engine/race/driver_aids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velk {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Distance curves from -100 m to +100 m: low level 0 → 0.1 at -100, high level
// ×2; place tables low = index / 100, high = index / 50; start time 3 s.
RacerAITuning tuning() {
    RacerAITuning t;
    for (int table = 0; table < 8; ++table) {
        const float scale = table < 4 ? 1.0f : 2.0f;
        for (int pair = 0; pair < 11; ++pair) {
            const float x = -100.0f + 20.0f * static_cast<float>(pair);
            t.values[static_cast<std::size_t>(table * 22 + pair * 2)] = x;
            t.values[static_cast<std::size_t>(table * 22 + pair * 2 + 1)] = -x / 1000.0f * scale;
        }
    }
    for (int p = 0; p < 16; ++p) {
        t.values[static_cast<std::size_t>(176 + p)] = static_cast<float>(p) / 100.0f;
        t.values[static_cast<std::size_t>(192 + p)] = static_cast<float>(p) / 50.0f;
    }
    for (int level = 0; level < 10; ++level) {
        t.values[static_cast<std::size_t>(237 + 21 * level)] = 20.0f - static_cast<float>(level);
        t.values[static_cast<std::size_t>(243 + 21 * level)] = 3.0f;
    }
    t.values[521] = 2.0f;
    return t;
}

CatchUpInput behind(int level) {
    CatchUpInput in;
    in.level = level;
    in.raceTime = 10;
    in.distance = -50;
    in.ownSpeed = 30;
    in.playerSpeed = 30;
    in.ownPlace = 3;
    in.playerPlace = 2;
    return in;
}

TEST(DriverAids, CatchUpFollowsTheLevelsTablesAndPlaces) {
    const DriverAids aids(tuning());
    // Level 0, one place behind: p = 7; distance term 0.05; place term 0.07.
    EXPECT_NEAR(aids.catchUpFactor(behind(0)), 1.0f + 0.07f + 0.05f, 1e-5f);
    // Level 9 uses the high tables alone.
    EXPECT_NEAR(aids.catchUpFactor(behind(9)), 1.0f + 0.14f + 0.10f, 1e-5f);
    // One place ahead of the player: p = 8.
    CatchUpInput ahead = behind(0);
    ahead.ownPlace = 1;
    ahead.distance = 50;
    EXPECT_NEAR(aids.catchUpFactor(ahead), 1.0f + 0.08f - 0.05f, 1e-5f);
    // Faster than the player right beside him: the speed term is limited to -0.05.
    CatchUpInput close = behind(0);
    close.distance = 0;
    close.ownSpeed = 50;
    close.playerSpeed = 10;
    EXPECT_NEAR(aids.catchUpFactor(close), 1.0f + 0.07f + 0.0f - 0.05f, 1e-5f);
}

TEST(DriverAids, NoCatchUpBeforeTheStartTimeOrWithoutADistance) {
    const DriverAids aids(tuning());
    CatchUpInput early = behind(5);
    early.raceTime = 2.9f;
    EXPECT_EQ(aids.catchUpFactor(early), 1.0f);
    CatchUpInput far = behind(5);
    far.distance = kNoCatchUpDistance;
    EXPECT_EQ(aids.catchUpFactor(far), 1.0f);
    far.distance = kNaN;
    EXPECT_EQ(aids.catchUpFactor(far), 1.0f);
}

TEST(DriverAids, LongRacesAndHeavyTrafficChooseTheirCurves) {
    RacerAITuning t = tuning();
    // Variant 3 (long race, heavy traffic) of the low curves gives 1 everywhere.
    for (int pair = 0; pair < 11; ++pair) t.values[static_cast<std::size_t>(3 * 22 + pair * 2 + 1)] = 1.0f;
    const DriverAids aids(t);
    CatchUpInput in = behind(0);
    in.laps = 4;
    in.trafficLevel = 2;
    EXPECT_NEAR(aids.catchUpFactor(in), 1.0f + 0.07f + 1.0f, 1e-5f);
    in.pointToPoint = true;  // a sprint is never long
    EXPECT_NEAR(aids.catchUpFactor(in), 1.0f + 0.07f + 0.05f, 1e-5f);
}

TEST(DriverAids, LevelsOutsideTheTableAreClamped) {
    const DriverAids aids(tuning());
    EXPECT_EQ(aids.nitrousWait(-3), 20.0f);
    EXPECT_EQ(aids.nitrousWait(12), 11.0f);
    EXPECT_EQ(aids.catchUpFactor(behind(40)), aids.catchUpFactor(behind(9)));
    EXPECT_EQ(aids.catchUpFactor(behind(-1)), aids.catchUpFactor(behind(0)));
}

TEST(DriverAids, UnusableFileValuesGiveSafeOnes) {
    struct Case {
        const char* what;
        float interval;
        float expected;
    };
    for (const Case c : {Case{"zero", 0.0f, 1.0f}, Case{"negative", -2.0f, 1.0f}, Case{"NaN", kNaN, 1.0f},
                         Case{"below a step", 0.001f, 1.0f / 60.0f}, Case{"sound", 2.0f, 2.0f}}) {
        RacerAITuning t = tuning();
        t.values[521] = c.interval;
        EXPECT_FLOAT_EQ(DriverAids(t).catchUpInterval(), c.expected) << c.what;
    }

    // Repeated and falling x values, and a NaN, in the curves: no division by
    // zero, a finite factor.
    RacerAITuning t = tuning();
    for (int table = 0; table < 8; ++table)
        for (int pair = 0; pair < 11; ++pair) t.values[static_cast<std::size_t>(table * 22 + pair * 2)] = 0.0f;
    t.values[2] = -10.0f;  // falls below the first x
    t.values[5] = kNaN;
    const DriverAids flat(t);
    for (const float d : {-60.0f, -0.0f, 0.0f, 30.0f}) {
        CatchUpInput in = behind(4);
        in.distance = d;
        EXPECT_TRUE(std::isfinite(flat.catchUpFactor(in))) << d;
    }

    // Finite values whose sum overflows: the factor becomes 1.
    RacerAITuning huge = tuning();
    huge.values[176 + 7] = huge.values[192 + 7] = 3e38f;
    for (int table = 0; table < 8; ++table)
        for (int pair = 0; pair < 11; ++pair) huge.values[static_cast<std::size_t>(table * 22 + pair * 2 + 1)] = 3e38f;
    EXPECT_EQ(DriverAids(huge).catchUpFactor(behind(4)), 1.0f);
    // Infinite place values are read as 0.
    RacerAITuning bad = tuning();
    bad.values[183] = std::numeric_limits<float>::infinity();
    bad.values[199] = -std::numeric_limits<float>::infinity();
    EXPECT_NEAR(DriverAids(bad).catchUpFactor(behind(0)), 1.0f + 0.05f, 1e-5f);

    // A nitrous wait that is not positive would fire every step.
    RacerAITuning wait = tuning();
    wait.values[237 + 21 * 2] = 0.0f;
    wait.values[237 + 21 * 3] = kNaN;
    EXPECT_GT(DriverAids(wait).nitrousWait(2), 0.0f);
    EXPECT_GT(DriverAids(wait).nitrousWait(3), 0.0f);
}

TEST(DriverAids, RisingPairCurveDropsPairsThatDoNotRise) {
    const float values[] = {0, 1, 10, 2, 10, 5, 5, 7, 20, 4};
    const PairCurve curve = risingPairCurve(values, 5);
    ASSERT_EQ(curve.points().size(), 3u);
    EXPECT_FLOAT_EQ(curve(5), 1.5f);
    EXPECT_FLOAT_EQ(curve(15), 3.0f);
}

}  // namespace
}  // namespace velk
